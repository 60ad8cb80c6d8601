/*
 * Maps caller-chosen ids to QObject timers of the owning thread. Calls from other threads are
 * queued to that thread. The mutex guards the id map, which isActive reads from any thread.
 */
#include "QtTimerService.h"

#include <QThread>
#include <QTimerEvent>

namespace blockdock {

QtTimerService::QtTimerService(QObject* parent) : QObject(parent) {}

void QtTimerService::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void QtTimerService::start(int id, int intervalMs)
{
    // A start queued from another thread shows in isActive only after the owning thread has run
    // it.
    if (QThread::currentThread() == thread())
        startHere(id, intervalMs);
    else
        QMetaObject::invokeMethod(this, [this, id, intervalMs] { startHere(id, intervalMs); }, Qt::QueuedConnection);
}

void QtTimerService::stop(int id)
{
    if (QThread::currentThread() == thread())
        stopHere(id);
    else
        QMetaObject::invokeMethod(this, [this, id] { stopHere(id); }, Qt::QueuedConnection);
}

bool QtTimerService::isActive(int id) const
{
    std::lock_guard lock(mutex_);
    return qtTimerById_.count(id) != 0;
}

void QtTimerService::startHere(int id, int intervalMs)
{
    // Restarting an active id first kills its old Qt timer, so one id never holds two timers.
    stopHere(id);
    // Negative intervals are raised to 0.
    const int qtId = startTimer(std::max(intervalMs, 0), Qt::PreciseTimer);
    std::lock_guard lock(mutex_);
    qtTimerById_[id] = qtId;
}

void QtTimerService::stopHere(int id)
{
    int qtId = 0;
    {
        std::lock_guard lock(mutex_);
        const auto it = qtTimerById_.find(id);
        if (it == qtTimerById_.end())
            return;
        qtId = it->second;
        qtTimerById_.erase(it);
    }
    killTimer(qtId);
}

void QtTimerService::timerEvent(QTimerEvent* event)
{
    int id = 0;
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(qtTimerById_.begin(), qtTimerById_.end(),
                                     [&](const auto& entry) { return entry.second == event->timerId(); });
        if (it == qtTimerById_.end())
            return;
        id = it->first;
    }
    // The handler runs after the lock is released, so it may start or stop timers itself.
    if (handler_)
        handler_(id);
}

} // namespace blockdock
