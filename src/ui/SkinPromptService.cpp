/*
 * Each call builds a fresh dialog on the stack over owner_ and blocks in exec() until that dialog
 * ends.
 */
#include "SkinPromptService.h"

#include "DomodalDlg.h"
#include "PopTipDlg.h"

namespace blockdock {

bool SkinPromptService::ask(const Prompt& prompt)
{
    CPopTipDlg dialog(owner_);
    dialog.SetupPrompt(prompt.caption, prompt.twoButtons, prompt.line1, prompt.line2, prompt.okText, prompt.cancelText);
    return dialog.ShowPrompt();
}

void SkinPromptService::waitModally(int intervalMs, const std::function<bool()>& tick)
{
    CDomodalDlg dialog(owner_, intervalMs, tick);
    dialog.exec();
}

} // namespace blockdock
