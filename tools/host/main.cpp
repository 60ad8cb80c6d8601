// tinydraft-host: the reference host for the Blockdock panel. See --help and docs/host-link.md.
#include "HostOptions.h"
#include "TinydraftHost.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::signal(SIGPIPE, SIG_IGN);
    // An installed host starts the panel installed beside it; one in the build tree, the one built.
    const QString besideHost = QCoreApplication::applicationDirPath() + QStringLiteral("/blockdock");
    const QString panel = QFileInfo::exists(besideHost) ? besideHost : QStringLiteral(BLOCKDOCK_PANEL_PATH);
    const auto parsed = tinydraft::ParseHostOptions(app.arguments(), panel);
    if (const auto* help = std::get_if<tinydraft::HelpRequested>(&parsed)) {
        std::fputs(help->text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (const auto* error = std::get_if<tinydraft::OptionError>(&parsed)) {
        std::fprintf(stderr, "tinydraft-host: %s (see --help)\n", error->message.toLocal8Bit().constData());
        return 2;
    }
    tinydraft::TinydraftHost host(std::get<tinydraft::HostOptions>(parsed));
    if (!host.start())
        return 1;
    return app.exec();
}
