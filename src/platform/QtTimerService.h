#pragma once

#include "TimerService.h"

#include <QObject>

#include <map>
#include <mutex>

namespace blockdock {

// TimerService on QObject timers of the thread that created it.
class QtTimerService final : public QObject, public TimerService {
    Q_OBJECT
public:
    explicit QtTimerService(QObject* parent = nullptr);

    void setHandler(Handler handler) override;
    void start(int id, int intervalMs) override;
    void stop(int id) override;
    bool isActive(int id) const override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void startHere(int id, int intervalMs);
    void stopHere(int id);

    Handler handler_;
    mutable std::mutex mutex_;
    std::map<int, int> qtTimerById_;  // our id -> Qt's timer id
};

} // namespace blockdock
