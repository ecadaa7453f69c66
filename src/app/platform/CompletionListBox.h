#pragma once
// The code editor's completion popup: a list box floating under the caret whose items are
// drawn from style elements. An item's style (looked up by name) gives it its elements, such as
// a "text" element for the name; applying the style fills them and then runs the item's
// style-applied handler, which may fill and lay out the rest. Elements are data drawn by the
// list, so long lists cost no widget per item.

#include <QFont>
#include <QListWidget>
#include <QMargins>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

// One drawn part of a list item.
struct TStyleElement {
    // Where the element sits in the item: from the left edge, at the right edge, or over the
    // width between them.
    enum class TDock { Left, Right, Client };

    QString Name;
    // The element whose area holds this one; a hidden parent hides it.
    QString Parent;
    TDock Dock = TDock::Client;
    QString Text;
    bool Visible = true;
    double Width = 0;
    double Height = 0;
    QMargins Margins;
    QFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Drawn in the palette's dimmer text colour.
    bool Secondary = false;
};

class TCompletionListItem : public QListWidgetItem {
public:
    static constexpr int ItemType = QListWidgetItem::UserType + 1;

    TCompletionListItem(const QString &text, const QString &styleLookup);

    const QString &Text() const { return FText; }
    void SetText(const QString &value);
    // The item's second text, free for the handlers.
    const QString &TagString() const { return FTagString; }
    void SetTagString(const QString &value) { FTagString = value; }
    // The detail text, shown by a "detail" element when the style has one.
    const QString &Detail() const { return FDetail; }
    void SetDetail(const QString &value);

    const QString &StyleLookup() const { return FStyleLookup; }
    // Runs after the style has been applied, with the elements filled from the item.
    std::function<void(TCompletionListItem &)> OnApplyStyleLookup;

    // Changes between the two calls fill no element.
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();
    bool Updating() const { return FUpdating > 0; }
    // The next ApplyStyleLookup builds the elements anew from the style.
    void NeedStyleLookup() { FStyleApplied = false; }
    void ApplyStyleLookup();

    TStyleElement *FindStyleResource(const QString &name);
    const TStyleElement *FindStyleResource(const QString &name) const;
    // A value of an element by path "element.text", "element.visible", "element.width" or
    // "element.margins.left"; an unknown element or property reads as an invalid value and is
    // not written.
    QVariant StylesData(const QString &path) const;
    void SetStylesData(const QString &path, const QVariant &value);

    // The element areas within an item of the given size.
    std::vector<std::pair<const TStyleElement *, QRectF>> Layout(const QSizeF &size) const;

private:
    void FillElements();
    void Changed();

    QString FText;
    QString FTagString;
    QString FDetail;
    QString FStyleLookup;
    std::vector<TStyleElement> FElements;
    int FUpdating = 0;
    bool FStyleApplied = false;
};

class TCompletionListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TCompletionListBox(QWidget *parent = nullptr);

    // The style that new items look up.
    const QString &DefaultItemStyle() const { return FDefaultItemStyle; }
    void SetDefaultItemStyle(const QString &value) { FDefaultItemStyle = value; }

    // A new last item with the default style, already applied.
    TCompletionListItem *AddItem(const QString &text);
    TCompletionListItem *ListItem(int row) const;
    // The height of one item.
    int ItemHeight() const;
    // Moves the selection by a number of items, staying within the list.
    void MoveSelection(int delta);

signals:
    void ItemChosen(int row);

private:
    QString FDefaultItemStyle;
};
