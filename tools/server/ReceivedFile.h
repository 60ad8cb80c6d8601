#pragma once

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace blockdock::server {

// The file part of a multipart upload, written to a file of its own in the temporary folder
// as it arrives, so that no upload is held in memory. The file goes with this object unless
// released.
class ReceivedFile {
public:
    ReceivedFile() = default;
    ~ReceivedFile();
    ReceivedFile(ReceivedFile&& other) noexcept;
    ReceivedFile& operator=(ReceivedFile&&) = delete;
    ReceivedFile(const ReceivedFile&) = delete;
    ReceivedFile& operator=(const ReceivedFile&) = delete;

    [[nodiscard]] const std::string& fileName() const { return fileName_; }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::uintmax_t size() const { return size_; }
    // The file has been moved elsewhere and is no longer this object's.
    void release() { path_.clear(); }

    // Reads a multipart body whose part "file" holds the upload. `accept` sees that part's
    // file name before any of its bytes are read; refusing it ends the reading. Empty when the
    // body is not multipart, has no "file" part, is refused, breaks off or cannot be written.
    [[nodiscard]] static std::optional<ReceivedFile> Receive(const httplib::Request& req, const httplib::ContentReader& reader,
                                                             const std::filesystem::path& tmpDir,
                                                             const std::function<bool(const std::string& fileName)>& accept);

private:
    std::string fileName_;
    std::filesystem::path path_;
    std::uintmax_t size_ = 0;
};

}  // namespace blockdock::server
