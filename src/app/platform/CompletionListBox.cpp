/*
 * Builds the completion popup's list and the items it shows. Each item turns a named item style, a
 * fixed table of element definitions, into style elements sized from the list's font. It fills the
 * "text" and "detail" elements from its own text and detail, and lays the elements out at each
 * paint: right-docked ones first, then the others across what is left, then children in their
 * parent's area. The delegate paints the row background through the widget style, then each
 * laid-out element's text, elided to its box. The list is a frameless tool-tip window that takes
 * no focus, so the editor moves its selection through MoveSelection and hears clicks through
 * ItemChosen.
 */
#include "CompletionListBox.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <span>

namespace {

// Added to the font height to give every row's height: a font 16 pixels high gives rows of 22.
constexpr int ItemPadding = 6;
// Left margin of the "text" element, inside the row.
constexpr int TextIndent = 4;
// Width of the right-docked "laydetail" element, taken off what the other top-level elements may
// use.
constexpr double DetailWidth = 110;

// Parent names another element of the same table; a child shares its parent's area and hides with
// it. Width counts only for Left and Right docks, and a Left width of 0 means all the width left
// over. Secondary text is drawn in the placeholder colour unless the row is selected.
struct TElementDef {
    const char *Name;
    const char *Parent;
    TStyleElement::TDock Dock;
    double Width;
    int MarginLeft;
    Qt::Alignment Alignment;
    bool Secondary;
    bool Italic;
};

using TDock = TStyleElement::TDock;

// A plain item: its text, nothing else.
constexpr TElementDef PlainItemStyle[] = {
    {"text", "", TDock::Left, 0, TextIndent, Qt::AlignLeft | Qt::AlignVCenter, false, false},
};

// An item of the completion list: the name, its detail right after it, and its kind at the
// right edge.
constexpr TElementDef CompletionItemStyle[] = {
    {"text", "", TDock::Left, 0, TextIndent, Qt::AlignLeft | Qt::AlignVCenter, false, false},
    {"descript", "", TDock::Client, 0, 0, Qt::AlignLeft | Qt::AlignVCenter, true, false},
    {"laydetail", "", TDock::Right, DetailWidth, 0, Qt::AlignRight | Qt::AlignVCenter, false, false},
    {"detail", "laydetail", TDock::Client, 0, 0, Qt::AlignRight | Qt::AlignVCenter, true, true},
};

struct TItemStyleDef {
    const char *Name;
    std::span<const TElementDef> Elements;
};

constexpr TItemStyleDef ItemStyles[] = {
    {"menuAutoCompleteListStyle", CompletionItemStyle},
};

// The compare is case-sensitive; any name not in ItemStyles gets the plain style, which has only a
// "text" element.
std::span<const TElementDef> FindItemStyle(const QString &name)
{
    for (const TItemStyleDef &style : ItemStyles)
        if (name == QLatin1String(style.Name))
            return style.Elements;
    return PlainItemStyle;
}

class TCompletionItemDelegate : public QStyledItemDelegate {
public:
    TCompletionItemDelegate(TCompletionListBox *list) : QStyledItemDelegate(list), FList(list) {}

    // Every row is as wide as the viewport and ItemHeight tall, matching the list's uniform item
    // sizes.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {FList->viewport()->width(), FList->ItemHeight()};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The background is drawn with the text cleared, so the style paints selection and hover
        // but the elements draw the words; rows that are not TCompletionListItem get only this
        // background.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        QStyle *style = FList->style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, FList);
        const TCompletionListItem *item = FList->ListItem(index.row());
        if (!item)
            return;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &palette = option.palette;
        painter->save();
        for (const auto &[element, area] : item->Layout(option.rect.size())) {
            if (element->Text.isEmpty())
                continue;
            QColor color = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
            if (element->Secondary && !selected)
                color = palette.color(QPalette::PlaceholderText);
            painter->setPen(color);
            painter->setFont(element->Font);
            // The element's area is moved onto this row and narrowed by its margins; the elide
            // width is held at 0 or more for boxes that margins make negative.
            const QRectF box = area.translated(option.rect.topLeft()).adjusted(element->Margins.left(), 0,
                                                                                -element->Margins.right(), 0);
            const QString shown =
                QFontMetricsF(element->Font).elidedText(element->Text, Qt::ElideRight, std::max(0.0, box.width()));
            painter->drawText(box, static_cast<int>(element->Alignment) | Qt::TextSingleLine, shown);
        }
        painter->restore();
    }

private:
    TCompletionListBox *FList;
};

} // namespace

TCompletionListItem::TCompletionListItem(const QString &text, const QString &styleLookup)
    : QListWidgetItem(nullptr, ItemType), FText(text), FStyleLookup(styleLookup)
{
    // Keeps QListWidgetItem's own text equal to FText.
    QListWidgetItem::setText(text);
}

// Text goes to both copies; Changed refills the elements only once a style is applied and no
// update is open.
void TCompletionListItem::SetText(const QString &value)
{
    FText = value;
    QListWidgetItem::setText(value);
    Changed();
}

void TCompletionListItem::SetDetail(const QString &value)
{
    FDetail = value;
    Changed();
}

void TCompletionListItem::EndUpdate()
{
    // An unmatched EndUpdate is ignored, so the count never drops below zero.
    if (FUpdating > 0)
        --FUpdating;
}

void TCompletionListItem::Changed()
{
    if (!Updating() && FStyleApplied)
        FillElements();
}

// Only elements the style has are filled: with the plain style the detail has nowhere to show.
void TCompletionListItem::FillElements()
{
    if (TStyleElement *text = FindStyleResource(QStringLiteral("text")))
        text->Text = FText;
    if (TStyleElement *detail = FindStyleResource(QStringLiteral("detail")))
        detail->Text = FDetail;
    if (QListWidget *list = listWidget())
        list->viewport()->update();
}

// Rebuilds every element from the style table, dropping earlier SetStylesData changes, then lets
// OnApplyStyleLookup adjust them.
void TCompletionListItem::ApplyStyleLookup()
{
    // The owning list, when there is one, is taken to be a TCompletionListBox; without one the
    // application font is used.
    const auto *list = static_cast<const TCompletionListBox *>(listWidget());
    const QFont font = list ? list->font() : QApplication::font();
    const double height = list ? list->ItemHeight() : QFontMetricsF(font).height() + ItemPadding;
    FElements.clear();
    for (const TElementDef &def : FindItemStyle(FStyleLookup)) {
        TStyleElement element;
        element.Name = QLatin1String(def.Name);
        element.Parent = QLatin1String(def.Parent);
        element.Dock = def.Dock;
        element.Width = def.Width;
        element.Height = height;
        element.Margins = QMargins(def.MarginLeft, 0, 0, 0);
        element.Font = font;
        element.Font.setItalic(def.Italic);
        element.Alignment = def.Alignment;
        element.Secondary = def.Secondary;
        FElements.push_back(element);
    }
    FStyleApplied = true;
    FillElements();
    if (OnApplyStyleLookup)
        OnApplyStyleLookup(*this);
}

// The pointer points into FElements and stays good only until the next ApplyStyleLookup clears it.
TStyleElement *TCompletionListItem::FindStyleResource(const QString &name)
{
    auto found = std::find_if(FElements.begin(), FElements.end(), [&](const TStyleElement &e) { return e.Name == name; });
    return found == FElements.end() ? nullptr : &*found;
}

const TStyleElement *TCompletionListItem::FindStyleResource(const QString &name) const
{
    return const_cast<TCompletionListItem *>(this)->FindStyleResource(name);
}

// A path is "element.property", split at the first dot: "text.margins.left" reads element "text",
// property "margins.left". A path with no dot, an unknown element or an unknown property gives an
// invalid QVariant.
QVariant TCompletionListItem::StylesData(const QString &path) const
{
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    const TStyleElement *element = FindStyleResource(path.left(dot));
    if (dot < 0 || !element)
        return {};
    const QStringView property = QStringView(path).mid(dot + 1);
    if (property == u"text")
        return element->Text;
    if (property == u"visible")
        return element->Visible;
    if (property == u"width")
        return element->Width;
    if (property == u"margins.left")
        return element->Margins.left();
    return {};
}

// Takes the same paths as StylesData and ignores ones it does not know. The left margin is
// rounded, so 3.6 becomes 4. It only repaints, so a later FillElements writes over "text" and
// "detail" texts set here.
void TCompletionListItem::SetStylesData(const QString &path, const QVariant &value)
{
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    TStyleElement *element = FindStyleResource(path.left(dot));
    if (dot < 0 || !element)
        return;
    const QStringView property = QStringView(path).mid(dot + 1);
    if (property == u"text")
        element->Text = value.toString();
    else if (property == u"visible")
        element->Visible = value.toBool();
    else if (property == u"width")
        element->Width = value.toDouble();
    else if (property == u"margins.left")
        element->Margins.setLeft(static_cast<int>(std::lround(value.toDouble())));
    if (QListWidget *list = listWidget())
        list->viewport()->update();
}

// Areas are relative to the row's top-left corner, listed in the order they are laid out.
std::vector<std::pair<const TStyleElement *, QRectF>> TCompletionListItem::Layout(const QSizeF &size) const
{
    auto visible = [this](const TStyleElement &e) {
        if (!e.Visible)
            return false;
        const TStyleElement *parent = e.Parent.isEmpty() ? nullptr : FindStyleResource(e.Parent);
        return !parent || parent->Visible;
    };
    // Elements docked on the right take their width off the width the others may use.
    double right = size.width();
    std::vector<std::pair<const TStyleElement *, QRectF>> areas;
    for (const TStyleElement &e : FElements)
        if (e.Parent.isEmpty() && e.Dock == TDock::Right && visible(e)) {
            // Right-docked elements stack leftwards in table order. With a row 300 wide, laydetail
            // takes 190 to 300 and leaves 190.
            right -= e.Width;
            areas.emplace_back(&e, QRectF(right, 0, e.Width, size.height()));
        }
    // A row narrower than its right-docked elements leaves zero width, not a negative one.
    right = std::max(0.0, right);
    for (const TStyleElement &e : FElements) {
        if (!e.Parent.isEmpty() || e.Dock == TDock::Right || !visible(e))
            continue;
        // All these areas start at x = 0: in the 300-wide example, text and descript both get 0 to
        // 190.
        const double width = e.Dock == TDock::Left && e.Width > 0 ? std::min(e.Width, right) : right;
        areas.emplace_back(&e, QRectF(0, 0, width, size.height()));
    }
    for (const TStyleElement &e : FElements) {
        if (e.Parent.isEmpty() || !visible(e))
            continue;
        // A child whose parent got no area, hidden or unknown, is left out.
        auto parent = std::find_if(areas.begin(), areas.end(), [&](const auto &a) { return a.first->Name == e.Parent; });
        if (parent != areas.end())
            areas.emplace_back(&e, parent->second);
    }
    return areas;
}

TCompletionListBox::TCompletionListBox(QWidget *parent) : QListWidget(parent)
{
    // A window of its own that never takes the focus: the editor keeps the keyboard and hands
    // the list its navigation keys.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setItemDelegate(new TCompletionItemDelegate(this));
    // A click reports the clicked item's row through ItemChosen.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { emit ItemChosen(row(item)); });
}

TCompletionListItem *TCompletionListBox::AddItem(const QString &text)
{
    // New items take the list's default item style. They join the list before ApplyStyleLookup
    // runs, so their elements get the list's font and row height.
    auto *item = new TCompletionListItem(text, FDefaultItemStyle);
    addItem(item);
    item->ApplyStyleLookup();
    return item;
}

TCompletionListItem *TCompletionListBox::ListItem(int row) const
{
    // Null for a row out of range or an item of another type.
    QListWidgetItem *found = item(row);
    return found && found->type() == TCompletionListItem::ItemType ? static_cast<TCompletionListItem *>(found)
                                                                   : nullptr;
}

int TCompletionListBox::ItemHeight() const
{
    return QFontMetrics(font()).height() + ItemPadding;
}

void TCompletionListBox::MoveSelection(int delta)
{
    if (count() == 0)
        return;
    // With no current row (-1) the move counts from row 0. The result is clamped, not wrapped:
    // with 5 rows, row 3 moved by +10 lands on row 4.
    const int current = std::max(0, currentRow());
    setCurrentRow(std::clamp(current + delta, 0, count() - 1));
}
