#include "PanelController.h"

#include "DataRoot.h"
#include "Decimal.h"
#include "DisplayScale.h"
#include "FileOps.h"
#include "PanelView.h"
#include "TimerService.h"

#include <QDir>

namespace blockdock {
namespace {

constexpr std::uint64_t kShow = 1;
constexpr std::uint64_t kEnd = 2;
constexpr std::uint64_t kHide = 3;
constexpr std::uint64_t kClearOperation = 4;
constexpr std::uint64_t kSetUserNumber = 5;

const QString kIdentitySeparator = QStringLiteral("&^&");

} // namespace

PanelController::PanelController(PanelView& view, TimerService& timers) : view_(view), timers_(timers) {}

bool PanelController::handleCopyData(std::uint32_t code, const QString& text)
{
    switch (code) {
    case kCopyDataOperation:
        state_.hostOperation = text;
        break;
    case kCopyDataUserToken:
        state_.usertoken = text;
        break;
    case kCopyDataUserIdentity: {
        // Only the first separator splits. Without one, the number counts as empty and the token
        // starts at the third character, where it would follow a separator at -1.
        const qsizetype separator = text.indexOf(kIdentitySeparator);
        const QString number = separator < 0 ? QString() : text.left(separator);
        state_.userId = number.isEmpty() ? 1 : DecimalToInt(number);
        state_.usertoken = text.mid(separator + kIdentitySeparator.size());
        break;
    }
    default:
        break;
    }
    return false;
}

std::int64_t PanelController::handleMessage(const Message& message)
{
    if (message.id == UM_HOST_COMMAND)
        handleHostCommand(message.wParam, message.lParam);
    return 0;
}

bool PanelController::isFromHost(std::int64_t lParam) const
{
    return static_cast<std::uint32_t>(lParam) == static_cast<std::uint32_t>(state_.hostWindow);
}

void PanelController::handleHostCommand(std::uint64_t code, std::int64_t lParam)
{
    switch (code) {
    case kShow:
        state_.hostWindow = static_cast<WindowHandle>(lParam);
        view_.showPanel();
        timers_.start(kTimerRepaintRightEdge, 400);
        break;
    case kEnd:
        if (!isFromHost(lParam))
            return;
        view_.hidePanel();
        DeleteTree(GetLibraryRoot() + QStringLiteral("/search"));
        view_.quit(0);
        break;
    case kHide:
        if (isFromHost(lParam))
            view_.hidePanel();
        break;
    case kClearOperation:
        if (isFromHost(lParam))
            state_.hostOperation.clear();
        break;
    case kSetUserNumber:
        state_.userId = static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam));
        break;
    default:
        break;
    }
}

void PanelController::handleTimer(int id)
{
    if (id == kTimerRepaintRightEdge) {
        timers_.stop(id);
        const int strip = Scaled(35);
        view_.repaint(view_.clientWidth() - strip, 0, strip, view_.clientHeight());
    }
}

void PanelController::handleSystemClose()
{
    state_.hostOperation.clear();
    view_.quit(0);
}

} // namespace blockdock
