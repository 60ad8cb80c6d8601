#pragma once
// Requests from the panel to the host: the insert, the sign-in and feedback waits, the reminder
// and the statistics request, all posted as UM_HOST_REQUEST to the host window.

#include <QString>

namespace blockdock {

class HostChannel;
class PanelView;
class PromptService;
struct PanelState;

class HostRequests {
public:
    HostRequests(PanelState& state, PanelView& view, HostChannel& host, PromptService& prompts);

    bool hostAlive();
    // Posted, not sent; a dead or zero host window makes it fail silently.
    void postHostRequest(int code);
    // Sets the host window's text to path, then posts the insert code the operation word picks.
    void requestInsert(const QString& path);
    int insertCode() const;
    // Asks the host to sign the user in and waits, handling messages, until it answered.
    // Returns userId.
    int requestSignIn();
    // The same wait for the feedback page.
    void requestFeedback();

private:
    int waitForHost(int code);

    PanelState& state_;
    PanelView& view_;
    HostChannel& host_;
    PromptService& prompts_;
    // Counted ticks of every wait of the process; a reminder goes out on every third.
    int waitTicks_ = 0;
};

} // namespace blockdock
