#pragma once
// nginx on 127.0.0.1 for the tests, run from a configuration written into a temporary folder,
// one process in the foreground, everything it writes kept in that folder. Serves files from
// root() and these extra locations:
//   /moved -> 301 to /files/small.bin, /found -> 302 to /files/small.bin, /loop -> 302 to itself,
//   /chunked/<file> -> the file without a length (chunked for HTTP/1.1, until close for 1.0).
// With tls set it speaks https with a self-signed certificate for 127.0.0.1 (certificatePath()).

#include <QString>
#include <QTemporaryDir>

namespace blockdock::test {

class NginxServer {
public:
    explicit NginxServer(bool tls = false);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool running() const { return pid_ > 0; }
    // The folder served at "/files/".
    QString root() const;
    QString url(const QString& path) const;
    QString certificatePath() const;
    QString errorLog() const;

private:
    QTemporaryDir dir_;
    bool tls_;
    int port_ = 0;
    int pid_ = -1;
};

} // namespace blockdock::test
