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

// A notice: one button, "确定".
inline Prompt Notice(const QString& caption, const QString& line1, const QString& line2 = {})
{
    Prompt prompt;
    prompt.caption = caption;
    prompt.line1 = line1;
    prompt.line2 = line2;
    prompt.okText = QStringLiteral("确定");
    return prompt;
}

// A question: two buttons, the first one accepts.
inline Prompt Question(const QString& caption, const QString& line1, const QString& line2, const QString& okText,
                       const QString& cancelText)
{
    Prompt prompt;
    prompt.caption = caption;
    prompt.twoButtons = true;
    prompt.line1 = line1;
    prompt.line2 = line2;
    prompt.okText = okText;
    prompt.cancelText = cancelText;
    return prompt;
}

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
