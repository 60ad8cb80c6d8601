/*
 * Decides whether a named library can be shown. It checks the name and makes sure the library root
 * and its show list exist. It then reads the list twice, so that a chooser opened on a full list
 * can free room. The name is appended only when it is absent and there is room, and the outcome
 * tells the panel which of these happened.
 */
#include "ShowLibrary.h"

#include "FileOps.h"
#include "MessagePump.h"
#include "PromptService.h"
#include "SafeName.h"
#include "ShowList.h"

#include <QFileInfo>

#include <algorithm>

namespace blockdock {
namespace {

constexpr int kReloadShownLibraries = 6;

Prompt LimitPrompt()
{
    Prompt prompt;
    prompt.caption = QStringLiteral("Plinthos");
    prompt.line1 = QStringLiteral("最多可添加%1个分类").arg(kMaxShownLibraries);
    prompt.okText = QStringLiteral("去管理");
    return prompt;
}

} // namespace

Prompt LibraryRootPrompt(const QString& libraryRoot)
{
    return Notice(QStringLiteral("Plinthos"), QStringLiteral("图库文件夹无法写入"), libraryRoot);
}

ShowLibraryOutcome ShowLibrary(const QString& libraryRoot, const QString& name, PromptService& prompts,
                               LibraryChooser& chooser, MessagePump& panel)
{
    // The name becomes a folder under the library root; an empty one is listed and never shown.
    if (!name.isEmpty() && !IsLibraryName(name))
        return ShowLibraryOutcome::Refused;
    // When the root cannot be made, the user is told through LibraryRootPrompt and the request is
    // refused; the answer is ignored.
    if (!MakeDirs(libraryRoot)) {
        (void)prompts.ask(LibraryRootPrompt(libraryRoot));
        return ShowLibraryOutcome::Refused;
    }
    if (!QFileInfo::exists(ShowFilePath(libraryRoot)))
        (void)WriteShowList(libraryRoot, {});

    bool listed = false;
    bool full = false;
    // Twice: the chooser opened by the first run may rewrite the file.
    for (int run = 0; run < 2; ++run) {
        const std::vector<ShownLibrary> libraries = ReadShowList(libraryRoot);
        listed = std::any_of(libraries.begin(), libraries.end(), [&name](const ShownLibrary& l) { return l.name == name; });
        full = libraries.size() >= static_cast<size_t>(kMaxShownLibraries);
        // Only the first run may prompt or open the chooser; the second run just rereads. So a
        // list still holding 101 entries after the chooser ends as Refused.
        if (run == 0 && full && !listed && prompts.ask(LimitPrompt()) && chooser.open())
            panel.send(Message{UM_PANEL_ACTION, kReloadShownLibraries, 0});
    }
    if (listed)
        return ShowLibraryOutcome::Listed;
    if (full)
        return ShowLibraryOutcome::Refused;
    // An empty name passes the name check above and, when not already listed, is appended as an
    // empty item.
    return AppendShownLibrary(libraryRoot, name) ? ShowLibraryOutcome::Added : ShowLibraryOutcome::Refused;
}

} // namespace blockdock
