#pragma once
// The text of a code editor as an HTML document that keeps its syntax colours.

#include <QString>

class TCodeEditor;

// A whole HTML page (UTF-8) with the editor's text in a preformatted block: each run of one
// lexer style is a span whose class carries that style's colours, boldness and slant. The
// title is the page's title. Characters HTML does not take (controls other than tab and line
// ends, noncharacters) are shown by a stand-in: a control picture, or U+FFFD.
QString ExportToHtml(const TCodeEditor &editor, const QString &title);
