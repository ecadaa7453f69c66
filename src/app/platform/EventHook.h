#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

// Runs a routine for every event of one type that reaches the watched object; the event goes on
// to the object unless the hook is made to take it. The hook belongs to the object it watches, so
// it never outlives it; an owner whose routines outlive their own part deletes its hooks first.
class TEventHook : public QObject {
    Q_OBJECT

public:
    enum class TPass { On, Taken };

    TEventHook(QObject *watched, QEvent::Type type, std::function<void()> routine, TPass pass = TPass::On)
        : TEventHook(watched, type, [routine = std::move(routine), pass](QEvent &) {
              routine();
              return pass == TPass::Taken;
          })
    {
    }

    // The routine sees the event and tells whether it took it.
    TEventHook(QObject *watched, QEvent::Type type, std::function<bool(QEvent &)> routine)
        : QObject(watched), FType(type), FRoutine(std::move(routine))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == FType && FRoutine(*event))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type FType;
    std::function<bool(QEvent &)> FRoutine;
};
