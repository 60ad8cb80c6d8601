#pragma once
// MessagePump on Qt's event queue: posted messages become events of the thread that created it.

#include "MessagePump.h"

#include <QObject>

namespace blockdock {

class QtMessagePump final : public QObject, public MessagePump {
    Q_OBJECT
public:
    explicit QtMessagePump(QObject* parent = nullptr);

    void setHandler(Handler handler) override;
    void post(const Message& message) override;
    std::int64_t send(const Message& message) override;

protected:
    void customEvent(QEvent* event) override;

private:
    Handler handler_;
};

} // namespace blockdock
