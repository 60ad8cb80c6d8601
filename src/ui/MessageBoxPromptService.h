#pragma once
// The prompt service on Qt's standard message box and a hidden modal loop. It stands in until
// the panel's own skinned prompt exists.

#include "PromptService.h"

class QWidget;

namespace blockdock {

class MessageBoxPromptService final : public PromptService {
public:
    explicit MessageBoxPromptService(QWidget* owner) : owner_(owner) {}

    bool ask(const Prompt& prompt) override;
    void waitModally(int intervalMs, const std::function<bool()>& tick) override;

private:
    QWidget* owner_;
};

} // namespace blockdock
