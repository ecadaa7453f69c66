#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

// Runs a routine for every event of one type that reaches the watched object; the event goes on
// to the object. The hook belongs to the object it watches, so it never outlives it.
class TEventHook : public QObject {
public:
    TEventHook(QObject *watched, QEvent::Type type, std::function<void()> routine)
        : QObject(watched), FType(type), FRoutine(std::move(routine))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == FType)
            FRoutine();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type FType;
    std::function<void()> FRoutine;
};
