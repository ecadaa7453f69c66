/*
 * Writes a syntax tree as XML in UTF-16 or UTF-8, using one templated walker, TreeWriter, that
 * emits every piece through an Output. AppendTree runs the walker twice. The first pass goes over
 * a Meter that only counts code units. The second goes over a Sink sized to that count, so the
 * string is allocated once. Both passes must emit the same pieces for the count to hold. Tag and
 * attribute prefixes are built at compile time for each character type. Values are escaped by
 * EncodedLength and Encode, whose specializations must agree on the length of every character.
 * WriteXMLUtf8 skips the measuring pass and lets the Sink grow as it writes.
 */
#include "PasParser.Writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <vector>

namespace pas {
namespace {

// DocumentText and WriteXMLUtf8 put this before the tree. NodeToXML and NodeToXMLUtf8 append
// elements without it.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>\n";

// Most that one UTF-16 unit of a value can grow to: "&quot;" in either encoding, or three
// bytes of UTF-8 (a surrogate pair gives four bytes for two units).
constexpr std::size_t kMaxUnitGrowth = 6;

template <typename CharT> using Tag = detail::FixedName<CharT>;

// An opening tag stops after its name, because positions and attributes follow before WriteStart
// adds ">" or "/>". A closing tag is complete. Names are upper-cased, so a node name abc gives
// "<ABC" and "</ABC>".
template <typename CharT> constexpr std::array<Tag<CharT>, SyntaxNodeTypeCount> MakeTags(bool closing)
{
    std::array<Tag<CharT>, SyntaxNodeTypeCount> tags{};
    for (std::size_t i = 0; i < tags.size(); ++i) {
        tags[i].Append(closing ? "</" : "<");
        for (char c : detail::NodeNames[i].View())
            tags[i].Append(detail::AsciiUpper(c));
        if (closing)
            tags[i].Append('>');
    }
    return tags;
}

// " name=\"" for each attribute name.
template <typename CharT> constexpr std::array<Tag<CharT>, AttributeNameCount> MakeAttributeHeads()
{
    std::array<Tag<CharT>, AttributeNameCount> heads{};
    for (std::size_t i = 0; i < heads.size(); ++i) {
        heads[i].Append(' ');
        heads[i].Append(detail::AttributeTexts[i]);
        heads[i].Append("=\"");
    }
    return heads;
}

// Holds one set of tables per output character type, all computed at compile time. Writing a tag
// or an attribute prefix is then one copy of a ready view, indexed by node type or attribute key.
template <typename CharT> struct Vocabulary {
    static constexpr auto OpenTags = MakeTags<CharT>(false);
    static constexpr auto CloseTags = MakeTags<CharT>(true);
    static constexpr auto AttributeHeads = MakeAttributeHeads<CharT>();
};

// Entity of each ASCII character that needs one, empty for the others.
constexpr std::array<std::string_view, 128> MakeEntities()
{
    // A code unit below 128 indexes this table directly. Every caller checks c < 128 before it
    // indexes.
    std::array<std::string_view, 128> entities{};
    entities['<'] = "&lt;";
    entities['>'] = "&gt;";
    entities['&'] = "&amp;";
    entities['"'] = "&quot;";
    entities['\''] = "&apos;";
    return entities;
}

constexpr auto kEntities = MakeEntities();

// Must equal the length that to_chars writes in Sink::PutInt, or the Meter's count is off.
// Example: -123 starts at 2 (the sign and the first digit), and rest runs 123, 12, 1, which gives
// 4. The negation is done in long long, so that the magnitude of the lowest int fits.
constexpr std::size_t DigitCount(int value)
{
    std::size_t count = value < 0 ? 2 : 1;
    for (long long rest = value < 0 ? -static_cast<long long>(value) : value; rest >= 10; rest /= 10)
        ++count;
    return count;
}

// Length of text after escaping, in code units of the output.
template <typename CharT> std::size_t EncodedLength(std::u16string_view text);

// Each unit stays one unit, and an escaped unit adds the length of its entity minus one. For
// example "a&b" gives 3 + 4 = 7.
template <> std::size_t EncodedLength<char16_t>(std::u16string_view text)
{
    std::size_t length = text.size();
    for (const char16_t c : text)
        if (c < 128)
            length += kEntities[c].empty() ? 0 : kEntities[c].size() - 1;
    return length;
}

// Counts bytes exactly as Sink<char>::Encode writes them. Below 0x80, a unit is its entity or one
// byte. Below 0x800 it is two bytes. A high surrogate followed by a low one is four bytes for the
// pair. Everything else is three bytes, including a lone surrogate, which Encode writes as U+FFFD.
template <> std::size_t EncodedLength<char>(std::u16string_view text)
{
    std::size_t length = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c < 0x80)
            length += kEntities[c].empty() ? 1 : kEntities[c].size();
        else if (c < 0x800)
            length += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
                 text[i + 1] <= 0xDFFF) {
            length += 4;
            ++i;
        } else
            length += 3;
    }
    return length;
}

// Counts what a Sink writes, so that the text is allocated once at its final size: growing a
// large string copies it and touches fresh pages again and again.
template <typename CharT> class Meter {
public:
    void Put(CharT) { ++FSize; }
    void Put(std::basic_string_view<CharT> text) { FSize += text.size(); }
    void PutAscii(std::string_view text) { FSize += text.size(); }
    void PutBlanks(std::size_t count) { FSize += count; }
    void PutInt(int value) { FSize += DigitCount(value); }
    // Uses the exact escaped length, so the total equals what the Sink later writes for the same
    // value.
    void PutEncoded(std::u16string_view text) { FSize += EncodedLength<CharT>(text); }
    std::size_t Size() const { return FSize; }

private:
    std::size_t FSize = 0;
};

// Appends to a string that is sized in advance and kept larger than its content while
// writing, so that the hot path stores characters through a pointer. Every piece checks for
// room, so a wrong estimate costs a reallocation, never a write past the end.
template <typename CharT> class Sink {
public:
    // Keeps what out already holds and appends after it. The string is resized, not just reserved,
    // so Cursor may write anywhere below size(). FUsed marks where the real content ends.
    Sink(std::basic_string<CharT> &out, std::size_t expected) : FOut(out), FUsed(out.size())
    {
        FOut.resize(FUsed + expected);
    }
    Sink(const Sink &) = delete;
    Sink &operator=(const Sink &) = delete;
    // Trims the unused tail. This also happens when a cancellation exception stops the walk
    // partway, and out then keeps the pieces written so far.
    ~Sink() { FOut.resize(FUsed); }

    void Put(CharT c)
    {
        Reserve(1);
        FOut[FUsed++] = c;
    }

    void Put(std::basic_string_view<CharT> text)
    {
        Reserve(text.size());
        std::copy(text.begin(), text.end(), Cursor());
        FUsed += text.size();
    }

    void PutAscii(std::string_view text)
    {
        Reserve(text.size());
        std::copy(text.begin(), text.end(), Cursor());
        FUsed += text.size();
    }

    void PutBlanks(std::size_t count)
    {
        Reserve(count);
        std::fill_n(Cursor(), count, CharT(' '));
        FUsed += count;
    }

    void PutInt(int value)
    {
        // Sixteen characters hold any int in decimal, since the longest, with its sign, is eleven.
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        PutAscii(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    }

    void PutEncoded(std::u16string_view text)
    {
        // The exact length is only worked out when the cheap bound does not fit.
        if (FOut.size() - FUsed < kMaxUnitGrowth * text.size())
            Reserve(EncodedLength<CharT>(text));
        Encode(text);
    }

private:
    // Grows to at least double the size, so many small requests cost amortized constant time.
    // Example: size 100, used 90 and room 20 give max(200, 110) = 200.
    void Reserve(std::size_t room)
    {
        if (FOut.size() - FUsed < room)
            FOut.resize(std::max(FOut.size() * 2, FUsed + room));
    }

    void Encode(std::u16string_view text);

    // The pointer holds only until the next Reserve, because resize may move the buffer. Each
    // piece therefore takes it after reserving.
    CharT *Cursor() { return FOut.data() + FUsed; }

    std::basic_string<CharT> &FOut;
    std::size_t FUsed;
};

// Copies every unit unchanged except the five escaped characters. Surrogates, lone ones included,
// pass through as they are.
template <> void Sink<char16_t>::Encode(std::u16string_view text)
{
    char16_t *p = Cursor();
    for (const char16_t c : text) {
        if (c < 128 && !kEntities[c].empty()) {
            for (const char e : kEntities[c])
                *p++ = static_cast<char16_t>(e);
        } else {
            *p++ = c;
        }
    }
    FUsed = static_cast<std::size_t>(p - FOut.data());
}

// Pairs a high surrogate with a following low one into one code point. A surrogate without its
// partner becomes U+FFFD. The point then goes out as two, three or four UTF-8 bytes.
template <> void Sink<char>::Encode(std::u16string_view text)
{
    char *p = Cursor();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = text[i];
        if (cp < 0x80) {
            const std::string_view entity = kEntities[cp];
            if (entity.empty())
                *p++ = static_cast<char>(cp);
            else
                p = std::copy(entity.begin(), entity.end(), p);
            continue;
        }
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
            // written as four bytes.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x800) {
            *p++ = static_cast<char>(0xC0 | (cp >> 6));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (cp >> 12));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (cp >> 18));
            *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    FUsed = static_cast<std::size_t>(p - FOut.data());
}

// Output is Meter or Sink. Both offer the same Put members, so one walk serves both the counting
// pass and the writing pass.
template <typename CharT, typename Output> class TreeWriter {
public:
    TreeWriter(Output &out, bool formatted, const TCancelFlag *cancel = nullptr)
        : FSink(out), FFormatted(formatted), FCancel(cancel)
    {
    }

    // Walks with an explicit stack of open elements, so the depth of the tree is not limited
    // by the thread's stack.
    void Write(const TSyntaxNode &root)
    {
        // The root sits at depth 0. A root without children is written whole and nothing is
        // opened.
        if (!WriteStart(root, 0))
            return;
        // Each Frame holds an open node and the index of its next child to write.
        std::vector<Frame> open{{&root, 0}};
        std::size_t written = 0;
        while (!open.empty()) {
            // This reference is not used after push_back, which may move the vector's elements.
            Frame &frame = open.back();
            const auto &children = frame.Node->ChildNodes();
            if (frame.Next < children.size()) {
                // Cancellation is checked once every 4096 child nodes. The root is not counted.
                if (++written % kCancelCheckNodes == 0)
                    CheckCancelled(FCancel);
                const TSyntaxNode &child = *children[frame.Next++];
                // The child's depth equals the number of elements open above it.
                if (WriteStart(child, open.size()))
                    open.push_back({&child, 0});
            } else {
                // The closing tag gets its start tag's depth, which is one less than the number of
                // frames before the pop.
                WriteEnd(*frame.Node, open.size() - 1);
                open.pop_back();
            }
        }
    }

private:
    struct Frame {
        const TSyntaxNode *Node;
        std::size_t Next;
    };

    using Words = Vocabulary<CharT>;

    // Unformatted text has no indentation. Together with the missing line breaks, the whole tree
    // ends up on one line.
    std::size_t Indent(std::size_t depth) const { return FFormatted ? 2 * depth : 0; }

    void PutPosition(std::string_view head, int value)
    {
        FSink.PutAscii(head);
        FSink.PutInt(value);
        FSink.Put(CharT('"'));
    }

    // Writes the start tag, or the whole element when the node has no children; true when
    // the element is left open.
    bool WriteStart(const TSyntaxNode &node, std::size_t depth)
    {
        const TValuedSyntaxNode *valued = node.AsValued();
        const bool hasChildren = node.HasChildren();
        FSink.PutBlanks(Indent(depth));
        FSink.Put(Words::OpenTags[static_cast<std::size_t>(node.Typ())].View());
        // A compound node gets begin and end positions. Every other node gets only line and col.
        if (const TCompoundSyntaxNode *compound = node.AsCompound()) {
            PutPosition(" begin_line=\"", node.Line());
            PutPosition(" begin_col=\"", node.Col());
            PutPosition(" end_line=\"", compound->EndLine());
            PutPosition(" end_col=\"", compound->EndCol());
        } else {
            PutPosition(" line=\"", node.Line());
            PutPosition(" col=\"", node.Col());
        }
        if (valued) {
            FSink.PutAscii(" value=\"");
            FSink.PutEncoded(valued->Value());
            FSink.Put(CharT('"'));
        }
        // The output order of the attributes is the order in which node.Attributes() iterates.
        for (const auto &entry : node.Attributes()) {
            FSink.Put(Words::AttributeHeads[static_cast<std::size_t>(entry.Key)].View());
            FSink.PutEncoded(entry.Value);
            FSink.Put(CharT('"'));
        }
        // A node without children closes itself with "/>". WriteEnd is never called for it.
        if (!hasChildren)
            FSink.Put(CharT('/'));
        FSink.Put(CharT('>'));
        if (FFormatted)
            FSink.Put(CharT('\n'));
        return hasChildren;
    }

    void WriteEnd(const TSyntaxNode &node, std::size_t depth)
    {
        const auto &tag = Words::CloseTags[static_cast<std::size_t>(node.Typ())];
        FSink.PutBlanks(Indent(depth));
        FSink.Put(tag.View());
        if (FFormatted)
            FSink.Put(CharT('\n'));
    }

    static constexpr std::size_t kCancelCheckNodes = 4096;

    Output &FSink;
    bool FFormatted;
    const TCancelFlag *FCancel;
};

// Both walks must see the same tree, flag and format. If cancellation fires during the measuring
// walk, out is left untouched.
template <typename CharT>
void AppendTree(std::basic_string<CharT> &out, const TSyntaxNode &root, bool formatted,
                const TCancelFlag *cancel = nullptr)
{
    Meter<CharT> meter;
    TreeWriter<CharT, Meter<CharT>>(meter, formatted, cancel).Write(root);
    Sink<CharT> sink(out, meter.Size());
    TreeWriter<CharT, Sink<CharT>>(sink, formatted, cancel).Write(root);
}

template <typename CharT>
std::basic_string<CharT> DocumentText(const TSyntaxNode &root, bool formatted, const TCancelFlag *cancel = nullptr)
{
    // The ASCII declaration is widened one char at a time to the output character type.
    std::basic_string<CharT> text(kDeclaration.begin(), kDeclaration.end());
    AppendTree(text, root, formatted, cancel);
    return text;
}

} // namespace

// Passes no cancel flag, so this writing always runs to its end.
std::u16string TSyntaxTreeWriter::ToXML(const TSyntaxNode &root, bool formatted)
{
    return DocumentText<char16_t>(root, formatted);
}

void TSyntaxTreeWriter::NodeToXML(std::u16string &builder, const TSyntaxNode &node, bool formatted)
{
    AppendTree(builder, node, formatted);
}

std::string TSyntaxTreeWriter::ToXMLUtf8(const TSyntaxNode &root, bool formatted, const TCancelFlag *cancel)
{
    return DocumentText<char>(root, formatted, cancel);
}

void TSyntaxTreeWriter::WriteXMLUtf8(std::string &out, const TSyntaxNode &root, bool formatted)
{
    // The expected size is the free capacity, capped at 4096 units. Reserve grows the string past
    // that as pieces arrive.
    out.assign(kDeclaration);
    // Memory that the string already holds is grown into without copies, so measuring the
    // text first would only walk the tree twice.
    Sink<char> sink(out, std::min<std::size_t>(out.capacity() - out.size(), 4096));
    TreeWriter<char, Sink<char>>(sink, formatted).Write(root);
}

void TSyntaxTreeWriter::NodeToXMLUtf8(std::string &builder, const TSyntaxNode &node, bool formatted)
{
    AppendTree(builder, node, formatted);
}

std::u16string XMLEncode(std::u16string_view data)
{
    std::u16string encoded;
    // The length is exact, so PutEncoded needs no growth. The temporary Sink trims encoded before
    // the return.
    Sink<char16_t>(encoded, EncodedLength<char16_t>(data)).PutEncoded(data);
    return encoded;
}

} // namespace pas
