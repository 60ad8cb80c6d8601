#pragma once
// Library package installs as the panel controller starts them: one worker thread at a time.
// Panel thread only.

#include "PackageService.h"

#include <QString>

#include <atomic>
#include <thread>

namespace blockdock {

class MessagePump;
struct PanelState;

class PackageInstaller final : public PackageService {
public:
    // panel: the panel's queue, which the worker reports to. libraryRoot: empty when not set.
    PackageInstaller(MessagePump& panel, QString libraryRoot);
    // Waits for the worker, so none outlives the queue it posts to.
    ~PackageInstaller() override;
    PackageInstaller(const PackageInstaller&) = delete;
    PackageInstaller& operator=(const PackageInstaller&) = delete;

    // The state startInstall reads the first pending library and the catalogue from. Set once the
    // controller that owns it exists, before the first install.
    void watch(const PanelState& state);

    // Installs the first of the pending libraries on a new worker, after the previous worker ended.
    // Without one, or without its catalogue record, it reports failure (UM_DOWNLOAD_PROGRESS 5, or
    // 1 with 0) as the worker would.
    void startInstall() override;
    // From the start until the worker's last report has been posted.
    bool installRunning() const override;

    void waitForWorker();

private:
    MessagePump& panel_;
    QString libraryRoot_;
    const PanelState* state_ = nullptr;
    std::thread worker_;
    std::atomic<bool> running_{false};
};

} // namespace blockdock
