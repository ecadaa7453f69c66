#pragma once
// Visual Basic colouring through Scintilla's own "vb" lexer, which QScintilla has no class for.

#include <Qsci/qscilexer.h>

class TBasicLexer : public QsciLexer {
public:
    // The styles of Scintilla's "vb" lexer.
    enum {
        Default = 0, Comment = 1, Number = 2, Keyword = 3, String = 4, Preprocessor = 5,
        Operator = 6, Identifier = 7, Date = 8, UnclosedString = 9, Keyword2 = 10,
        Keyword3 = 11, Keyword4 = 12, Constant = 13, Asm = 14, Label = 15, Error = 16,
        HexNumber = 17, BinNumber = 18, CommentBlock = 19, DocLine = 20, DocBlock = 21,
        DocKeyword = 22,
    };

    explicit TBasicLexer(QObject *parent = nullptr) : QsciLexer(parent) {}

    const char *language() const override { return "Basic"; }
    int lexerId() const override;
    bool caseSensitive() const override { return false; }
    const char *keywords(int set) const override;
    QString description(int style) const override;
};
