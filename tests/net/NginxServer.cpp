#include "NginxServer.h"

#include "LoopbackPort.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace blockdock::test {
namespace {

QString Config(const QString& dir, int port, bool tls)
{
    QString listen = QStringLiteral("listen 127.0.0.1:%1;").arg(port);
    if (tls) {
        listen = QStringLiteral("listen 127.0.0.1:%1 ssl; ssl_certificate %2/cert.pem; ssl_certificate_key %2/key.pem;")
                     .arg(port)
                     .arg(dir);
    }
    return QStringLiteral(R"(daemon off;
master_process off;
pid %1/nginx.pid;
error_log %1/error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path %1/tmp/body;
  proxy_temp_path %1/tmp/proxy;
  fastcgi_temp_path %1/tmp/fastcgi;
  uwsgi_temp_path %1/tmp/uwsgi;
  scgi_temp_path %1/tmp/scgi;
  default_type application/octet-stream;
  server {
    %2
    root %1/www;
    location = /moved { return 301 /files/small.bin; }
    location = /found { return 302 /files/small.bin; }
    location = /loop { return 302 /loop; }
    location /chunked/ { alias %1/www/files/; sub_filter_types *; sub_filter 'never-in-a-test-file' ''; }
  }
}
)")
        .arg(dir, listen);
}

} // namespace

NginxServer::NginxServer(bool tls) : tls_(tls)
{
    const QString dir = dir_.path();
    QDir().mkpath(dir + QStringLiteral("/www/files"));
    QDir().mkpath(dir + QStringLiteral("/tmp"));
    if (tls) {
        const int status = QProcess::execute(QStringLiteral("openssl"),
                                             {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                                              QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                              QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                                              QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-keyout"),
                                              dir + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                                              certificatePath()});
        if (status != 0)
            return;
    }
    // A port taken between the look-up and nginx's bind makes nginx exit; try another.
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
        port_ = FreeLoopbackPort();
        QFile config(dir + QStringLiteral("/nginx.conf"));
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        config.write(Config(dir, port_, tls).toUtf8());
        config.close();
        const QByteArray prefix = QFile::encodeName(dir);
        const QByteArray configPath = QFile::encodeName(config.fileName());
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execlp("nginx", "nginx", "-p", prefix.constData(), "-c", configPath.constData(), nullptr);
            ::_exit(127);
        }
        if (pid > 0 && WaitUntilListening(port_, pid))
            pid_ = pid;
    }
}

NginxServer::~NginxServer()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

QString NginxServer::root() const
{
    return dir_.path() + QStringLiteral("/www/files");
}

QString NginxServer::url(const QString& path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_).arg(path);
}

QString NginxServer::certificatePath() const
{
    return dir_.path() + QStringLiteral("/cert.pem");
}

QString NginxServer::errorLog() const
{
    return dir_.path() + QStringLiteral("/error.log");
}

} // namespace blockdock::test
