/*
 * Runs blockdock-server as a child process on a free loopback port and takes its root URL from the
 * "listening on" line it prints. The default constructor first has the server write sample data
 * into a temporary folder with --make-sample, while the other constructor serves a folder the test
 * gives. An empty root means the server did not start; the destructor terminates the process and
 * waits for it.
 */
#include "SampleServer.h"

namespace blockdock::test {

QString StartServerProcess(QProcess& server, const QStringList& arguments)
{
    server.start(QStringLiteral(BLOCKDOCK_SERVER), arguments);
    const QByteArray prefix("listening on ");
    // Keeps reading while output arrives within 20 s or a whole line is already buffered.
    while (server.waitForReadyRead(20000) || server.canReadLine()) {
        // A partial line is left buffered until the rest arrives.
        if (!server.canReadLine())
            continue;
        const QByteArray line = server.readLine().trimmed();
        // The text after the prefix is the root URL, read as Latin-1.
        if (line.startsWith(prefix))
            return QString::fromLatin1(line.mid(prefix.size()));
    }
    // Empty when the process ended or went silent for 20 s without printing the line.
    return {};
}

SampleServer::SampleServer()
{
    // When the sample cannot be made the server is not started and root_ stays empty.
    if (MakeSample(data_.path()))
        start(data_.path());
}

SampleServer::SampleServer(const QString& data)
{
    start(data);
}

bool SampleServer::MakeSample(const QString& folder)
{
    QProcess sample;
    sample.start(QStringLiteral(BLOCKDOCK_SERVER), {QStringLiteral("--make-sample"), folder});
    // Only a normal exit with code 0 within 60 s counts as success.
    return sample.waitForFinished(60000) && sample.exitStatus() == QProcess::NormalExit && sample.exitCode() == 0;
}

void SampleServer::start(const QString& data)
{
    root_ = StartServerProcess(server_, {QStringLiteral("--data"), data, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
}

SampleServer::~SampleServer()
{
    // terminate asks the server to stop, and the wait lets it finish before the QProcess is
    // destroyed.
    server_.terminate();
    server_.waitForFinished();
}

} // namespace blockdock::test
