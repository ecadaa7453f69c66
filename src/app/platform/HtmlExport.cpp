#include "HtmlExport.h"

#include "CodeEditor.h"

#include <QByteArray>
#include <set>

namespace {

// Scintilla gives colours as 0xBBGGRR.
QString CssColor(long bgr)
{
    const auto value = static_cast<unsigned long>(bgr);
    const unsigned r = value & 0xFF, g = (value >> 8) & 0xFF, b = (value >> 16) & 0xFF;
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'));
}

constexpr char16_t Replacement = 0xFFFD;

// HTML takes no control character but white space, and no noncharacter, not even written as a
// character reference; each is shown by a stand-in, so the page stays valid and shows where it
// stood: the control picture of a C0 control or DEL, the replacement character for the others.
// Zero for a character that stands as it is.
char16_t StandIn(char32_t c)
{
    if (c == '\t' || c == '\n' || c == '\r')
        return 0;
    if (c < 0x20)
        return static_cast<char16_t>(0x2400 + c);
    if (c == 0x7F)
        return 0x2421;
    if ((c >= 0x80 && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
        return Replacement;
    return 0;
}

// Escaped for a preformatted block; every line end becomes a line feed.
QString EscapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\r':
            out += QLatin1Char('\n');
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            break;
        default:
            // The text comes from UTF-8, so a surrogate always has its partner; the pair is
            // one character, which may be a noncharacter too.
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                const QChar low = text[++i];
                if (const char16_t standIn = StandIn(QChar::surrogateToUcs4(c, low))) {
                    out += QChar(standIn);
                } else {
                    out += c;
                    out += low;
                }
            } else if (const char16_t standIn = StandIn(c.unicode())) {
                out += QChar(standIn);
            } else {
                out += c;
            }
        }
    }
    return out;
}

QString StyleRule(const TCodeEditor &editor, int style)
{
    QString rule = QStringLiteral(".s%1 { color: %2; background: %3;")
                       .arg(style)
                       .arg(CssColor(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style)),
                            CssColor(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, style)));
    if (editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, style))
        rule += QLatin1String(" font-weight: bold;");
    if (editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, style))
        rule += QLatin1String(" font-style: italic;");
    return rule + QLatin1String(" }\n");
}

} // namespace

QString ExportToHtml(const TCodeEditor &editor, const QString &title)
{
    // Scintilla styles lazily, only what has been shown; the whole text is styled first.
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    QByteArray bytes(length + 1, '\0');
    editor.SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                         static_cast<void *>(bytes.data()));
    bytes.truncate(length);

    std::set<int> used;
    QString body;
    long start = 0;
    while (start < length) {
        const int style = static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, start));
        long end = start + 1;
        while (end < length && editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, end) == style)
            ++end;
        used.insert(style);
        body += QStringLiteral("<span class=\"s%1\">").arg(style);
        body += EscapeText(QString::fromUtf8(bytes.constData() + start, end - start));
        body += QLatin1String("</span>");
        start = end;
    }

    const int base = QsciScintillaBase::STYLE_DEFAULT;
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                                  "<style>\nbody { color: %2; background: %3; }\n"
                                  "pre { font-family: 'Courier New', monospace; }\n")
                       .arg(EscapeText(title),
                            CssColor(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, base)),
                            CssColor(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, base)));
    for (int style : used)
        html += StyleRule(editor, style);
    // A browser drops a line end right after <pre>: the page gives it one of its own, so that a
    // text beginning with an empty line keeps it.
    html += QLatin1String("</style>\n</head>\n<body>\n<pre>\n");
    html += body;
    html += QLatin1String("</pre>\n</body>\n</html>\n");
    return html;
}
