#pragma once
// The multipart/form-data body that back ends 0 and 1 send, with the fixed boundary: the
// parent_dir field, then the file. Sent piece by piece, so the file is never held whole.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>

namespace blockdock {

class MessagePump;

class MultipartBody {
public:
    using Write = std::function<bool(const char* data, std::size_t size)>;

    // "multipart/form-data; boundary=" and the boundary.
    static QByteArray contentType();

    // False when filePath has no "/" (there is no file name to send) or the file cannot be
    // opened. Names go in as UTF-8 without any escaping.
    bool open(const QString& parentDir, const QString& filePath);

    std::int64_t contentLength() const;

    // Lines 1-6, the file in 65,536-byte pieces (a progress report after each piece, the share
    // sent less 15), then the closing boundary. False as soon as a write or a read fails.
    bool send(const Write& write, MessagePump* progress);

private:
    QByteArray head_;
    QByteArray tail_;
    QFile file_;
    std::int64_t fileSize_ = 0;
};

} // namespace blockdock
