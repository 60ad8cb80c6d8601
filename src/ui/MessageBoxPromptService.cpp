/*
 * Asks questions with a QMessageBox owned by the given widget, and waits modally in a local event
 * loop driven by a timer.
 */
#include "MessageBoxPromptService.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace blockdock {

bool MessageBoxPromptService::ask(const Prompt& prompt)
{
    QMessageBox box(owner_);
    box.setWindowTitle(prompt.caption);
    box.setText(prompt.line2.isEmpty() ? prompt.line1 : prompt.line1 + u'\n' + prompt.line2);
    QPushButton* ok = box.addButton(prompt.okText, QMessageBox::AcceptRole);
    if (prompt.twoButtons)
        box.addButton(prompt.cancelText, QMessageBox::RejectRole);
    box.exec();
    // Only a click on the OK button counts as yes; a click on the cancel button gives false.
    return box.clickedButton() == ok;
}

void MessageBoxPromptService::waitModally(int intervalMs, const std::function<bool()>& tick)
{
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (!tick())
            loop.quit();
    });
    timer.start(intervalMs);
    // User input is held back during the wait, while timers and other events still run. The loop
    // ends after the first tick that returns false.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace blockdock
