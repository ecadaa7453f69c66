#pragma once
// A layout that docks its widgets to the sides of the area in the order they were added: each
// left or right widget takes its own width from what remains, each top or bottom widget its
// own height, and client widgets share what is left. Hidden widgets take no room. Splitters
// (see Splitter.h) resize the widget they follow.

#include <QLayout>
#include <vector>

enum class TAlign { Left, Right, Top, Bottom, Client };

class TDockLayout : public QLayout {
    Q_OBJECT

public:
    explicit TDockLayout(QWidget *parent = nullptr);
    ~TDockLayout() override;

    // The size is the widget's width (left, right) or height (top, bottom); client widgets
    // take none. A size below the widget's minimum becomes that minimum.
    void AddWidget(QWidget *widget, TAlign align, double size = 0);
    double ItemSize(const QWidget *widget) const;
    void SetItemSize(QWidget *widget, double size);
    TAlign ItemAlign(const QWidget *widget) const;
    // The visible widget that a splitter resizes: the nearest one before it with the same
    // alignment; null when there is none.
    QWidget *SplitTarget(const QWidget *splitter) const;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct TItem {
        QLayoutItem *Item;
        TAlign Align;
        double Size;
    };
    const TItem *Find(const QWidget *widget) const;
    static double Clamped(const TItem &item, double size);

    std::vector<TItem> FItems;
};
