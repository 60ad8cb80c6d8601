#include "SampleServer.h"

namespace blockdock::test {

QString StartServerProcess(QProcess& server, const QStringList& arguments)
{
    server.start(QStringLiteral(BLOCKDOCK_SERVER), arguments);
    const QByteArray prefix("listening on ");
    while (server.waitForReadyRead(20000) || server.canReadLine()) {
        if (!server.canReadLine())
            continue;
        const QByteArray line = server.readLine().trimmed();
        if (line.startsWith(prefix))
            return QString::fromLatin1(line.mid(prefix.size()));
    }
    return {};
}

SampleServer::SampleServer()
{
    QProcess sample;
    sample.start(QStringLiteral(BLOCKDOCK_SERVER), {QStringLiteral("--make-sample"), data_.path()});
    if (!sample.waitForFinished(60000) || sample.exitCode() != 0)
        return;
    root_ = StartServerProcess(server_, {QStringLiteral("--data"), data_.path(), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
}

SampleServer::~SampleServer()
{
    server_.terminate();
    server_.waitForFinished();
}

} // namespace blockdock::test
