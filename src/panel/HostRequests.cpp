/*
 * Sends requests to the host as UM_HOST_REQUEST posts that carry the panel's own window and a
 * code, only while a host window is known. Sign-in and feedback disable and hide the panel, set
 * userId to -2 and run a modal wait; the handlers for copy-data 416 and commands 5 and 6 change
 * userId during that wait, which ends it, and a vanished host window ends it too.
 */
#include "HostRequests.h"

#include "HostChannel.h"
#include "PanelIds.h"
#include "PanelState.h"
#include "PanelView.h"
#include "PromptService.h"

namespace blockdock {
namespace {

constexpr int kWaitTickMs = 800;
constexpr int kTicksPerReminder = 3;
// The userId value that marks a running wait.
constexpr int kWaitingForHost = -2;

} // namespace

HostRequests::HostRequests(PanelState& state, PanelView& view, HostChannel& host, PromptService& prompts)
    : state_(state), view_(view), host_(host), prompts_(prompts)
{
}

bool HostRequests::hostAlive()
{
    return state_.hostWindow != 0 && host_.isWindow(state_.hostWindow);
}

void HostRequests::postHostRequest(int code)
{
    if (state_.hostWindow == 0)
        return;
    host_.post(state_.hostWindow, Message{UM_HOST_REQUEST, host_.self(), code});
}

int HostRequests::insertCode() const
{
    if (state_.hostOperation == u"YL")
        return kRequestInsertYL;
    if (state_.hostOperation == u"PMMC")
        return kRequestInsertPMMC;
    return kRequestInsert;
}

void HostRequests::requestInsert(const QString& path)
{
    // Both go over one connection, so the host reads the text before the request arrives.
    host_.setWindowText(state_.hostWindow, path);
    postHostRequest(insertCode());
}

int HostRequests::requestSignIn()
{
    return waitForHost(kRequestSignIn);
}

void HostRequests::requestFeedback()
{
    waitForHost(kRequestFeedback);
}

int HostRequests::waitForHost(int code)
{
    state_.userId = kWaitingForHost;
    if (code == kRequestSignIn) {
        view_.hidePanel();
        view_.enablePanel(false);
    } else {
        view_.enablePanel(false);
        view_.hidePanel();
    }
    postHostRequest(code);
    // The host answers with copy-data 416 or command 5 or 6, handled inside the wait.
    prompts_.waitModally(kWaitTickMs, [this] {
        // Returning false ends the wait. With 800 ms ticks a reminder goes out about every 2.4 s;
        // waitTicks_ carries over between waits, so the first reminder of a wait can come sooner.
        if (state_.userId != kWaitingForHost || !hostAlive())
            return false;
        if (++waitTicks_ >= kTicksPerReminder) {
            waitTicks_ = 0;
            postHostRequest(kRequestReminder);
        }
        return true;
    });
    view_.showPanel();
    view_.enablePanel(true);
    // The host's number, -1 after sign-out, or still -2 when the wait ended because the host
    // window vanished.
    return state_.userId;
}

} // namespace blockdock
