/*
 * Runs at most one install worker thread at a time. startInstall joins the previous worker, then
 * posts an immediate failure or starts a thread that runs PackageInstallWorker and clears running_
 * afterwards.
 */
#include "PackageInstaller.h"

#include "Message.h"
#include "MessagePump.h"
#include "PackageInstallWorker.h"
#include "PanelState.h"

namespace blockdock {

PackageInstaller::PackageInstaller(MessagePump& panel, QString libraryRoot)
    : panel_(panel), libraryRoot_(std::move(libraryRoot))
{
}

PackageInstaller::~PackageInstaller()
{
    // Joining here keeps the worker from posting to panel_ after this object is gone.
    waitForWorker();
}

void PackageInstaller::watch(const PanelState& state)
{
    state_ = &state;
}

void PackageInstaller::startInstall()
{
    // The previous worker has posted its last report by now, or is about to.
    waitForWorker();
    if (!state_ || state_->pendingLibraries.isEmpty()) {
        panel_.post(Message{UM_DOWNLOAD_PROGRESS, 5, 0});
        return;
    }
    // The job is copied into the thread, so the worker never reads state_ once it has started.
    PackageInstallJob job{state_->pendingLibraries.front(), {}, libraryRoot_};
    job.record = FindLibraryRecord(state_->catalogue, job.library);
    if (job.record.name.isEmpty()) {
        panel_.post(Message{UM_DOWNLOAD_PROGRESS, 1, 0});
        return;
    }
    running_ = true;
    worker_ = std::thread([this, job = std::move(job)] {
        PackageInstallWorker(job, panel_);
        running_ = false;
    });
}

bool PackageInstaller::installRunning() const
{
    return running_;
}

void PackageInstaller::waitForWorker()
{
    if (worker_.joinable())
        worker_.join();
}

} // namespace blockdock
