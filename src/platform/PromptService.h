#pragma once
// Everything the user must answer or acknowledge goes through this service; the panel logic never
// shows a window itself. The logic calls it synchronously on the panel thread.

#include <QString>

#include <functional>

namespace blockdock {

struct Prompt {
    QString caption;
    bool twoButtons = false;
    QString line1;
    QString line2;  // empty: a one-line message
    QString okText;
    QString cancelText;
};

class PromptService {
public:
    virtual ~PromptService() = default;

    // Shows the prompt modally. True when the confirming button was pressed; false for cancel
    // or close.
    virtual bool ask(const Prompt& prompt) = 0;

    // Holds the panel thread in an invisible modal wait that keeps handling messages, calling
    // tick every intervalMs until tick returns false.
    virtual void waitModally(int intervalMs, const std::function<bool()>& tick) = 0;
};

} // namespace blockdock
