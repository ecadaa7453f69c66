#pragma once
// Keeps keys away from a widget, and from everything in it, for a moment after it appears. A
// question that pops up while the user types would otherwise take the keys that were typed
// for the text before anyone could read it: a letter, Space or Return answers a message box.
// Keys that reach it in that moment are dropped; clicks are not held back.

#include <QElapsedTimer>
#include <QObject>
#include <chrono>

class QWidget;

class TKeyInputGuard : public QObject {
    Q_OBJECT

public:
    // Guards the widget from now on; the moment starts again when the widget is shown. The guard
    // belongs to the widget.
    TKeyInputGuard(QWidget *guarded, std::chrono::milliseconds moment);

    bool Active() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Guards(const QObject *receiver) const;

    QWidget *FGuarded;
    std::chrono::milliseconds FMoment;
    QElapsedTimer FSince;
};
