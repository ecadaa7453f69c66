#pragma once
// Writes a syntax tree as the XML text that code intelligence reads: one element per node,
// positions first, then the value, then the node's attributes in their map order.

#include "PasParser.Cancel.h"
#include "PasParser.SyntaxTree.h"

#include <string>
#include <string_view>

namespace pas {

class TSyntaxTreeWriter {
public:
    TSyntaxTreeWriter() = delete;

    // The declaration line, then the tree under root (root included). Formatted text has one
    // element tag per line, indented by two blanks per level, every line ended by LF.
    static std::u16string ToXML(const TSyntaxNode &root, bool formatted);
    // Appends the elements of node and its subtree, node at indentation level 0.
    static void NodeToXML(std::u16string &builder, const TSyntaxNode &node, bool formatted);

    // The same text as ToXML, encoded as UTF-8 (lone surrogates become U+FFFD). Once the flag
    // is set, the writing stops within a few thousand nodes with EParseCancelled.
    static std::string ToXMLUtf8(const TSyntaxNode &root, bool formatted, const TCancelFlag *cancel = nullptr);
    // The same text in place of out's content, reusing its memory: a caller that writes many
    // documents one after another keeps one string for them.
    static void WriteXMLUtf8(std::string &out, const TSyntaxNode &root, bool formatted);
    static void NodeToXMLUtf8(std::string &builder, const TSyntaxNode &node, bool formatted);
};

// data with < > & " ' replaced by their entities; every other character is kept as it is.
std::u16string XMLEncode(std::u16string_view data);

} // namespace pas
