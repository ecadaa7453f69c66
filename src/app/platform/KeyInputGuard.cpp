#include "KeyInputGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

TKeyInputGuard::TKeyInputGuard(QWidget *guarded, std::chrono::milliseconds moment)
    : QObject(guarded), FGuarded(guarded), FMoment(moment)
{
    FSince.start();
    // Keys go to the focused widget inside, which only the application sees them reach.
    QCoreApplication::instance()->installEventFilter(this);
}

bool TKeyInputGuard::Active() const
{
    return !FSince.hasExpired(FMoment.count());
}

bool TKeyInputGuard::Guards(const QObject *receiver) const
{
    const auto *widget = qobject_cast<const QWidget *>(receiver);
    return widget && (widget == FGuarded || FGuarded->isAncestorOf(widget));
}

bool TKeyInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == FGuarded)
            FSince.start();
        break;
    case QEvent::ShortcutOverride:
        // Taken here, so that no shortcut (a button's mnemonic) acts on the key either.
        if (Active() && Guards(watched)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (Active() && Guards(watched))
            return true;
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
