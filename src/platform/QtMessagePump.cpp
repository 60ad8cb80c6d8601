#include "QtMessagePump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <atomic>

namespace blockdock {
namespace {

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent final : public QEvent {
public:
    explicit MessageEvent(const Message& m) : QEvent(kMessageEvent), message(m) {}
    Message message;
};

} // namespace

QtMessagePump::QtMessagePump(QObject* parent) : QObject(parent) {}

void QtMessagePump::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void QtMessagePump::post(const Message& message)
{
    QCoreApplication::postEvent(this, new MessageEvent(message));
}

std::int64_t QtMessagePump::send(const Message& message)
{
    if (QThread::currentThread() == thread())
        return handler_ ? handler_(message) : 0;
    // A blocking queued call travels through the same event queue as the posts, so it is handled
    // after everything this thread posted before it. Qt's queue orders the hand-over both ways; the
    // atomics only show that order to ThreadSanitizer, which does not see inside Qt.
    std::atomic<bool> handedOver{false};
    std::atomic<std::int64_t> result{0};
    handedOver.store(true, std::memory_order_release);
    QMetaObject::invokeMethod(
        this,
        [&] {
            (void)handedOver.load(std::memory_order_acquire);
            result.store(handler_ ? handler_(message) : 0, std::memory_order_release);
        },
        Qt::BlockingQueuedConnection);
    return result.load(std::memory_order_acquire);
}

void QtMessagePump::customEvent(QEvent* event)
{
    if (event->type() == kMessageEvent && handler_)
        handler_(static_cast<MessageEvent*>(event)->message);
}

} // namespace blockdock
