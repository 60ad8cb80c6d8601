#pragma once

#include <filesystem>

namespace blockdock::server {

// A fresh folder with a random name inside `parent`, removed with everything in it when this
// object goes. path() is empty when the folder could not be made.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::filesystem::path& parent);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace blockdock::server
