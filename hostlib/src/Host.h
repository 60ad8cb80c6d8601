#pragma once
// The host's side of the link: its window, the panel it started, and what it sends the panel.
// Single-threaded: everything happens in the caller's calls, callbacks inside dispatch().

#include "blockdock/host.h"

#include "PanelProcess.h"
#include "Windows.h"
#include "Wire.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct blockdock_host {
public:
    // Nullptr with errno set when no window can be opened.
    static std::unique_ptr<blockdock_host> open(const blockdock_host_callbacks& callbacks);
    ~blockdock_host();

    std::uint64_t window() const { return listener_.handle; }
    const std::string& folder() const { return folder_; }
    const std::string& error() const { return error_; }
    int fd() const { return epoll_.get(); }
    const blockdock::host::PanelProcess& panel() const { return panel_; }

    bool startPanel(const std::string& program, const std::optional<std::string>& argument, bool stdoutToStderr);
    std::uint64_t panelWindow();
    bool isWindow(std::uint64_t window);
    bool post(const blockdock::host::PostFrame& message);
    bool copyData(std::uint32_t code, const std::string& text, int* result);
    bool endPanel(int timeoutMs);
    void dispatch();
    bool wait(int timeoutMs);
    bool fail(std::string reason);

private:
    struct Incoming;
    blockdock_host() = default;

    void handleReady(int fd);
    void acceptAll();
    void serve(int fd);
    bool handle(const blockdock::host::Frame& frame, int fd);
    void request(const blockdock::host::PostFrame& post);
    void adoptPanelWindow(std::uint64_t window);
    void lookForPanelWindow();
    void setTimer(bool on);
    void panelEnded();
    void watch(int fd, std::uint32_t events, int operation);
    void log(const std::string& line);
    // The target's connection, connected afresh when the window closed the old one; -1 when the
    // window is not alive.
    int connectTo(std::uint64_t target);
    bool send(std::uint64_t target, const blockdock::host::Frame& frame);

    blockdock_host_callbacks callbacks_{};
    std::string folder_;
    blockdock::host::Listener listener_;
    blockdock::host::UniqueFd epoll_;
    blockdock::host::UniqueFd timer_; // looks for the started panel's window until it is known
    std::map<int, std::unique_ptr<Incoming>> incoming_;
    std::map<std::uint64_t, blockdock::host::UniqueFd> outgoing_;
    std::string text_; // this window's text, as the panel last set it
    std::uint64_t panelWindow_ = 0;
    blockdock::host::PanelProcess panel_;
    std::string error_;
};
