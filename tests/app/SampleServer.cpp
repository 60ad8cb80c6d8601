#include "SampleServer.h"

namespace blockdock::test {

SampleServer::SampleServer()
{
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
    return sample.waitForFinished(60000) && sample.exitStatus() == QProcess::NormalExit && sample.exitCode() == 0;
}

void SampleServer::start(const QString& data)
{
    server_.start(QStringLiteral(BLOCKDOCK_SERVER), {QStringLiteral("--data"), data, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")});
    const QByteArray prefix("listening on ");
    while (server_.waitForReadyRead(20000) || server_.canReadLine()) {
        if (!server_.canReadLine())
            continue;
        const QByteArray line = server_.readLine().trimmed();
        if (line.startsWith(prefix)) {
            root_ = QString::fromLatin1(line.mid(prefix.size()));
            return;
        }
    }
}

SampleServer::~SampleServer()
{
    server_.terminate();
    server_.waitForFinished();
}

} // namespace blockdock::test
