/*
 * Holds one uploaded file written to a temporary path. Receive streams the first "file" part of a
 * multipart request to disk once the caller's accept check has passed, and the object then owns
 * that file, deleting it when destroyed unless it was moved from.
 */
#include "ReceivedFile.h"

#include "BlockStore.h"

#include <fstream>

namespace blockdock::server {

ReceivedFile::~ReceivedFile()
{
    // An empty path means no file was written or the object was moved from, so nothing is removed.
    if (!path_.empty()) {
        std::error_code error;
        std::filesystem::remove(path_, error);
    }
}

ReceivedFile::ReceivedFile(ReceivedFile&& other) noexcept
    : fileName_(std::move(other.fileName_)), path_(std::move(other.path_)), size_(other.size_)
{
    // Clearing the source path leaves one owner to delete the file.
    other.path_.clear();
}

std::optional<ReceivedFile> ReceivedFile::Receive(const httplib::Request& req, const httplib::ContentReader& reader,
                                                  const std::filesystem::path& tmpDir,
                                                  const std::function<bool(const std::string& fileName)>& accept)
{
    if (!req.is_multipart_form_data())
        return std::nullopt;
    ReceivedFile received;
    std::ofstream out;
    bool inFile = false;
    bool refused = false;
    const bool read = reader(
        [&](const httplib::MultipartFormData& part) {
            // Only the first "file" part counts; other parts ("parent_dir") are dropped.
            inFile = part.name == "file" && received.path_.empty();
            if (!inFile)
                return true;
            // accept sees the file name before any content is written; refusing stops the reader
            // at once.
            if (!accept(part.filename)) {
                refused = true;
                return false;
            }
            received.fileName_ = part.filename;
            std::error_code error;
            std::filesystem::create_directories(tmpDir, error);
            // Once set, path_ also marks that the "file" part was seen, so a later part of that
            // name is dropped.
            received.path_ = tmpDir / (RandomKey() + ".upload");
            out.open(received.path_, std::ios::binary | std::ios::trunc);
            return static_cast<bool>(out);
        },
        [&](const char* data, std::size_t length) {
            if (!inFile)
                return true;
            out.write(data, static_cast<std::streamsize>(length));
            // size_ counts the bytes handed over and becomes the received file's size.
            received.size_ += length;
            return static_cast<bool>(out);
        });
    out.close();
    // Fails on a broken read, a refusal, no "file" part or a write error; on each of these returns
    // the destructor of `received` removes any partial file.
    if (!read || refused || received.path_.empty() || !out)
        return std::nullopt;
    return received;
}

}  // namespace blockdock::server
