#pragma once
// blockdock-server over a fresh copy of the sample libraries, on a free loopback port.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace blockdock::test {

// Starts blockdock-server with these arguments (which must listen on a free port) and waits for
// its address, "http://127.0.0.1:port"; empty when it did not start.
QString StartServerProcess(QProcess& server, const QStringList& arguments);

class SampleServer {
public:
    SampleServer();
    // Over data, a folder the server made with --make-sample and the test may have changed since.
    explicit SampleServer(const QString& data);
    ~SampleServer();
    // "http://127.0.0.1:port"; empty when the server did not start.
    const QString& root() const { return root_; }
    QString dataFolder() const { return data_.path(); }

    // Writes the sample data into folder; false when the server could not.
    static bool MakeSample(const QString& folder);

private:
    void start(const QString& data);

    QTemporaryDir data_;
    QProcess server_;
    QString root_;
};

} // namespace blockdock::test
