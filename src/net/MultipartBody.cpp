/*
 * Builds the multipart upload body: open reads the file's size and prepares the fixed text before
 * and after the file, contentLength adds the three sizes, and send writes them in order through
 * the caller's Write. open must succeed before either of the other two is used.
 */
#include "MultipartBody.h"

#include "Progress.h"
#include "WireTexts.h"

#include <algorithm>
#include <vector>

namespace blockdock {
namespace {

constexpr std::int64_t kPieceSize = 65536;

} // namespace

QByteArray MultipartBody::contentType()
{
    return QByteArray("multipart/form-data; boundary=") + kMultipartBoundary;
}

bool MultipartBody::open(const QString& parentDir, const QString& filePath)
{
    // Only "/" separates the name, so a path using only backslashes is refused.
    const qsizetype slash = filePath.lastIndexOf(u'/');
    if (slash < 0)
        return false;
    file_.setFileName(filePath);
    if (!file_.open(QIODevice::ReadOnly))
        return false;
    fileSize_ = file_.size();

    const QByteArray boundary = kMultipartBoundary;
    head_ = "--" + boundary + "\r\n"
            "Content-Disposition: form-data; name=\"parent_dir\"\r\n\r\n"
            + parentDir.toUtf8() + "\r\n"
            "--" + boundary + "\r\n"
            "Content-Disposition: form-data; name=\"file\";filename=\"" + filePath.mid(slash + 1).toUtf8() + "\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n";
    tail_ = "\r\n--" + boundary + "--\r\n";
    return true;
}

std::int64_t MultipartBody::contentLength() const
{
    return head_.size() + fileSize_ + tail_.size();
}

bool MultipartBody::send(const Write& write, MessagePump* progress)
{
    if (!write(head_.constData(), static_cast<std::size_t>(head_.size())))
        return false;
    std::vector<char> piece(kPieceSize);
    std::int64_t sent = 0;
    while (sent < fileSize_) {
        // A 100,000-byte file goes out as 65,536 and then 34,464 bytes, with a progress report
        // after each.
        const std::int64_t wanted = std::min(kPieceSize, fileSize_ - sent);
        const std::int64_t got = file_.read(piece.data(), wanted);
        // A read that gives nothing before fileSize_ is reached stops the body short of its
        // declared length and fails.
        if (got <= 0)
            return false;
        if (!write(piece.data(), static_cast<std::size_t>(got)))
            return false;
        sent += got;
        PostUploadProgress(progress, UploadPercentLess15(sent, fileSize_));
    }
    return write(tail_.constData(), static_cast<std::size_t>(tail_.size()));
}

} // namespace blockdock
