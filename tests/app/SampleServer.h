#pragma once
// blockdock-server over a fresh copy of the sample libraries, on a free loopback port.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace blockdock::test {

class SampleServer {
public:
    SampleServer();
    ~SampleServer();
    // "http://127.0.0.1:port"; empty when the server did not start.
    const QString& root() const { return root_; }
    QString dataFolder() const { return data_.path(); }

private:
    QTemporaryDir data_;
    QProcess server_;
    QString root_;
};

} // namespace blockdock::test
