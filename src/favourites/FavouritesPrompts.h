#pragma once
// The prompts of the favourites: notices with the one button "确定", and questions whose first
// button accepts.

#include "PromptService.h"

namespace blockdock {

inline Prompt Notice(const QString& caption, const QString& line1, const QString& line2 = {})
{
    Prompt prompt;
    prompt.caption = caption;
    prompt.line1 = line1;
    prompt.line2 = line2;
    prompt.okText = QStringLiteral("确定");
    return prompt;
}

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

} // namespace blockdock
