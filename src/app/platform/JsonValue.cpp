/*
 * Parses JSON text into TJSONValue trees with a recursive-descent parser and writes trees back as
 * compact text. TJSONParser walks one QStringView with a single position: Value looks at the next
 * character and hands off to the object, array, string or number reader. Each reader moves the
 * position past what it read and recurses through Value with the depth one higher. The first
 * error's text and offset are kept, and the failure travels back up as nullopt; numbers keep their
 * literal text, so writing a parsed tree gives back the same digits.
 */
#include "JsonValue.h"

namespace {

// Value refuses a depth above this; the top value is at depth 0, so a number inside 256 nested
// arrays is read and one inside 257 is refused.
constexpr int MaxDepth = 256;

// The value of a hexadecimal digit, or -1.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

class TJSONParser {
public:
    explicit TJSONParser(QStringView text) : FText(text) {}

    std::optional<TJSONValue> Parse(QString *error)
    {
        SkipBlanks();
        // Leading blanks are skipped here because Value expects to stand on the value's first
        // character.
        std::optional<TJSONValue> value = Value(0);
        if (value) {
            SkipBlanks();
            // Only blanks may follow the one value: "1 2" fails with "text after the value" at
            // offset 2.
            if (FPos != FText.size()) {
                Error(QStringLiteral("text after the value"));
                value.reset();
            }
        }
        if (!value && error)
            *error = QStringLiteral("%1 at offset %2").arg(FError).arg(FErrorPos);
        return value;
    }

private:
    bool AtEnd() const { return FPos >= FText.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : FText[FPos]; }

    void SkipBlanks()
    {
        while (!AtEnd() && (Peek() == u' ' || Peek() == u'\t' || Peek() == u'\n' || Peek() == u'\r'))
            ++FPos;
    }

    // Keeps only the first reason and where it happened; returning nullopt_t lets every reader
    // write return Error(...) whatever optional type it returns.
    std::nullopt_t Error(const QString &text)
    {
        if (FError.isEmpty()) {
            FError = text;
            FErrorPos = FPos;
        }
        return std::nullopt;
    }

    // Matches the word at the position without looking at what follows, so "trueX" reads true and
    // leaves the X to fail as the next token.
    bool Literal(QStringView word)
    {
        if (FText.mid(FPos).startsWith(word)) {
            FPos += word.size();
            return true;
        }
        return false;
    }

    std::optional<TJSONValue> Value(int depth)
    {
        if (depth > MaxDepth)
            return Error(QStringLiteral("nesting too deep"));
        if (AtEnd())
            return Error(QStringLiteral("unexpected end of the text"));
        const QChar c = Peek();
        if (c == u'{')
            return ObjectValue(depth);
        if (c == u'[')
            return ArrayValue(depth);
        if (c == u'"') {
            std::optional<QString> text = StringText();
            if (!text)
                return std::nullopt;
            return TJSONValue::String(std::move(*text));
        }
        if (c == u'-' || (c >= u'0' && c <= u'9'))
            return NumberValue();
        if (Literal(u"true"))
            return TJSONValue::Boolean(true);
        if (Literal(u"false"))
            return TJSONValue::Boolean(false);
        if (Literal(u"null"))
            return TJSONValue();
        return Error(QStringLiteral("unexpected character"));
    }

    std::optional<TJSONValue> ObjectValue(int depth)
    {
        ++FPos;
        TJSONValue object = TJSONValue::Object();
        SkipBlanks();
        // Peek gives a null QChar at the end of the text, which matches no character tested here,
        // so "{" alone fails with "a member name expected".
        if (Peek() == u'}') {
            ++FPos;
            return object;
        }
        for (;;) {
            SkipBlanks();
            if (Peek() != u'"')
                return Error(QStringLiteral("a member name expected"));
            std::optional<QString> name = StringText();
            if (!name)
                return std::nullopt;
            SkipBlanks();
            if (Peek() != u':')
                return Error(QStringLiteral("\":\" expected"));
            ++FPos;
            SkipBlanks();
            std::optional<TJSONValue> value = Value(depth + 1);
            if (!value)
                return std::nullopt;
            // Duplicate names are all kept in order; Find returns the last of them.
            object.AddPair(*name, std::move(*value));
            SkipBlanks();
            if (Peek() == u',') {
                ++FPos;
                continue;
            }
            if (Peek() == u'}') {
                ++FPos;
                return object;
            }
            return Error(QStringLiteral("\",\" or \"}\" expected"));
        }
    }

    std::optional<TJSONValue> ArrayValue(int depth)
    {
        ++FPos;
        TJSONValue array = TJSONValue::Array();
        SkipBlanks();
        // An empty array returns before any Value call; a comma before "]" fails because Value
        // then meets "]" as an unexpected character.
        if (Peek() == u']') {
            ++FPos;
            return array;
        }
        for (;;) {
            SkipBlanks();
            std::optional<TJSONValue> value = Value(depth + 1);
            if (!value)
                return std::nullopt;
            array.Append(std::move(*value));
            SkipBlanks();
            if (Peek() == u',') {
                ++FPos;
                continue;
            }
            if (Peek() == u']') {
                ++FPos;
                return array;
            }
            return Error(QStringLiteral("\",\" or \"]\" expected"));
        }
    }

    // Every character but the quote and the backslash stands for itself, control characters
    // included; a backslash starts one of the standard escapes.
    std::optional<QString> StringText()
    {
        ++FPos;
        QString text;
        for (;;) {
            if (AtEnd())
                return Error(QStringLiteral("unterminated string"));
            // Each character is consumed before it is tested, so FPos already stands after the
            // quote or backslash in the branches below.
            const QChar c = FText[FPos++];
            if (c == u'"')
                return text;
            if (c != u'\\') {
                text += c;
                continue;
            }
            if (AtEnd())
                return Error(QStringLiteral("unterminated string"));
            const QChar e = FText[FPos++];
            switch (e.unicode()) {
            case u'"': text += u'"'; break;
            case u'\\': text += u'\\'; break;
            case u'/': text += u'/'; break;
            case u'b': text += u'\b'; break;
            case u'f': text += u'\f'; break;
            case u'n': text += u'\n'; break;
            case u'r': text += u'\r'; break;
            case u't': text += u'\t'; break;
            case u'u': {
                // Exactly four hexadecimal digits: a number parser would also take a sign,
                // a "0x" prefix or leading blanks.
                char16_t code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = AtEnd() ? -1 : HexDigit(FText[FPos]);
                    if (digit < 0) {
                        FPos -= i + 1;
                        return Error(QStringLiteral("bad \\u escape"));
                    }
                    // Each escape adds one UTF-16 code unit, so a surrogate pair written as two
                    // escapes joins into one character.
                    code = static_cast<char16_t>(code * 16 + digit);
                    ++FPos;
                }
                text += QChar(code);
                break;
            }
            default:
                // Steps back onto the letter after the backslash, which becomes the error offset.
                --FPos;
                return Error(QStringLiteral("bad escape"));
            }
        }
    }

    std::optional<TJSONValue> NumberValue()
    {
        const qsizetype start = FPos;
        const auto digits = [this] {
            const qsizetype from = FPos;
            while (!AtEnd() && Peek() >= u'0' && Peek() <= u'9')
                ++FPos;
            return FPos > from;
        };
        if (Peek() == u'-')
            ++FPos;
        // A leading 0 takes no further digits: "01" reads as 0 and the 1 is left to fail as the
        // next token.
        if (Peek() == u'0')
            ++FPos;
        else if (!digits())
            return Error(QStringLiteral("bad number"));
        if (Peek() == u'.') {
            ++FPos;
            if (!digits())
                return Error(QStringLiteral("bad number"));
        }
        if (Peek() == u'e' || Peek() == u'E') {
            ++FPos;
            if (Peek() == u'+' || Peek() == u'-')
                ++FPos;
            // An exponent needs at least one digit, so "1e" and "1e+" fail while "1E-5" is read.
            if (!digits())
                return Error(QStringLiteral("bad number"));
        }
        // Keeps the literal text, so a value such as 1.10 or 12345678901234567890 loses nothing
        // and is written back as it was read.
        return TJSONValue::Number(FText.mid(start, FPos - start).toString());
    }

    QStringView FText;
    qsizetype FPos = 0;
    QString FError;
    qsizetype FErrorPos = 0;
};

// Escaping only the quote and the backslash is enough for ParseJSON, which takes raw control
// characters inside strings.
void AppendString(QString &out, const QString &text)
{
    out += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
    }
    out += u'"';
}

// Arrays and objects nest no deeper than the parser takes, so the writer's recursion is as
// bounded as the values it is given.
void Append(QString &out, const TJSONValue &value)
{
    switch (value.Kind()) {
    case TJSONValue::TKind::Null: out += QStringLiteral("null"); break;
    case TJSONValue::TKind::False: out += QStringLiteral("false"); break;
    case TJSONValue::TKind::True: out += QStringLiteral("true"); break;
    case TJSONValue::TKind::Number: out += value.Text(); break;
    case TJSONValue::TKind::String: AppendString(out, value.Text()); break;
    case TJSONValue::TKind::Array: {
        out += u'[';
        bool first = true;
        // Commas go between items only, so an empty array is written as [].
        for (const TJSONValue &item : value.Items()) {
            if (!first)
                out += u',';
            first = false;
            Append(out, item);
        }
        out += u']';
        break;
    }
    case TJSONValue::TKind::Object: {
        out += u'{';
        bool first = true;
        // Members are written in their stored order, duplicates included.
        for (const auto &[name, member] : value.Members()) {
            if (!first)
                out += u',';
            first = false;
            AppendString(out, name);
            out += u':';
            Append(out, member);
        }
        out += u'}';
        break;
    }
    }
}

} // namespace

TJSONValue TJSONValue::String(QString text)
{
    // Each factory starts from a default Null value and sets only the fields its kind uses.
    TJSONValue v;
    v.FKind = TKind::String;
    v.FText = std::move(text);
    return v;
}

TJSONValue TJSONValue::Number(QString text)
{
    TJSONValue v;
    v.FKind = TKind::Number;
    v.FText = std::move(text);
    return v;
}

TJSONValue TJSONValue::Boolean(bool value)
{
    TJSONValue v;
    v.FKind = value ? TKind::True : TKind::False;
    return v;
}

TJSONValue TJSONValue::Array()
{
    TJSONValue v;
    v.FKind = TKind::Array;
    return v;
}

TJSONValue TJSONValue::Object()
{
    TJSONValue v;
    v.FKind = TKind::Object;
    return v;
}

const TJSONValue *TJSONValue::Find(const QString &name) const
{
    // Walks backwards, so among duplicate names the last one added wins.
    for (auto it = FMembers.rbegin(); it != FMembers.rend(); ++it)
        if (it->first == name)
            return &it->second;
    return nullptr;
}

std::optional<TJSONValue> ParseJSON(QStringView text, QString *error)
{
    return TJSONParser(text).Parse(error);
}

QString ToCompactJSON(const TJSONValue &value)
{
    QString out;
    Append(out, value);
    return out;
}
