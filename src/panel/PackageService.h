#pragma once
// Library package installs as the panel controller uses them. The packages subsystem implements it.

namespace blockdock {

class PackageService {
public:
    virtual ~PackageService() = default;

    // Starts the install worker for the first of the pending libraries. It reports with
    // UM_DOWNLOAD_PROGRESS.
    virtual void startInstall() = 0;
    virtual bool installRunning() const = 0;
};

} // namespace blockdock
