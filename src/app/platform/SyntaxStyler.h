#pragma once
// A syntax styler: the colouring model of one language (its elements with their colours, the
// comment, number, highlight and URL colours, its file extensions and its completion words).
// Editors that use a styler build their own lexer from it and follow its colour changes.

#include "AlphaColor.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

class QsciLexer;

// The QScintilla lexer a styler colours through.
enum class TLexerKind { Pascal, Css, Basic, JavaScript, Html, Xml, Sql, CSharp, Cpp, Java };

// The colours a styler keeps besides its elements, with their names in the settings file.
#define QB_STYLER_COLORS(X)                                                                        \
    X(Comment, "CommentStyle")                                                                     \
    X(Number, "NumberStyle")                                                                       \
    X(Highlight, "HighlightStyle")                                                                 \
    X(HighlightBackground, "HighlightStyleBackground")                                             \
    X(Url, "URLStyle")

enum class TStylerColor {
#define QB_STYLER_COLOR_ENUM(name, key) name,
    QB_STYLER_COLORS(QB_STYLER_COLOR_ENUM)
#undef QB_STYLER_COLOR_ENUM
};

inline constexpr TStylerColor AllStylerColors[] = {
#define QB_STYLER_COLOR_LIST(name, key) TStylerColor::name,
    QB_STYLER_COLORS(QB_STYLER_COLOR_LIST)
#undef QB_STYLER_COLOR_LIST
};

const char *StylerColorKey(TStylerColor color);

// One element of a styler: a named group of the lexer's styles drawn in one colour.
struct TElementDef {
    const char *Info;
    std::span<const int> LexerStyles;
    TAlphaColor FontColor;
};

struct TStylerDef {
    const char *ComponentName;
    const char *Description;
    const char *StylerName;
    const char *Extensions;
    TLexerKind Lexer;
    std::span<const TElementDef> Elements;
    std::span<const int> CommentStyles;
    std::span<const int> NumberStyles;
    TAlphaColor Colors[std::size(AllStylerColors)];
};

struct TStylerElement {
    QString Info;
    TAlphaColor FontColor;
    std::span<const int> LexerStyles;
};

class TSyntaxStyler : public QObject {
    Q_OBJECT

public:
    explicit TSyntaxStyler(const TStylerDef &def, QObject *parent = nullptr);

    const QString &ComponentName() const { return FComponentName; }
    const QString &Description() const { return FDescription; }
    const QString &StylerName() const { return FStylerName; }
    const QString &Extensions() const { return FExtensions; }
    TLexerKind Lexer() const { return FDef.Lexer; }

    const std::vector<TStylerElement> &AllStyles() const { return FElements; }
    void SetFontColor(std::size_t element, TAlphaColor color);
    TAlphaColor Color(TStylerColor which) const;
    void SetColor(TStylerColor which, TAlphaColor color);

    // The words the editor offers for completion with this styler.
    const QStringList &AutoCompletionWords() const { return FListAuto; }
    void AddAutoCompletionWords(const QStringList &words);

    // A new lexer of the styler's language, owned by the parent; ApplyTo colours it.
    QsciLexer *CreateLexer(QObject *parent) const;
    // Every style gets the font, the paper and the default text colour; the styler's elements,
    // comments and numbers then get their own colours.
    void ApplyTo(QsciLexer &lexer, const QFont &font, TAlphaColor textColor, TAlphaColor paper) const;

signals:
    void Changed();

private:
    const TStylerDef &FDef;
    QString FComponentName;
    QString FDescription;
    QString FStylerName;
    QString FExtensions;
    std::vector<TStylerElement> FElements;
    TAlphaColor FColors[std::size(AllStylerColors)];
    QStringList FListAuto;
};

// The definitions of the ten stylers of the main window, in declaration order.
std::span<const TStylerDef> SystemStylerDefs();
