#pragma once
// The prompt service on the program's own prompt and invisible modal wait.

#include "PromptService.h"

class QWidget;

namespace blockdock {

class SkinPromptService final : public PromptService {
public:
    explicit SkinPromptService(QWidget* owner) : owner_(owner) {}

    bool ask(const Prompt& prompt) override;
    void waitModally(int intervalMs, const std::function<bool()>& tick) override;

private:
    QWidget* owner_;
};

} // namespace blockdock
