// A window in a process of its own for the host link tests. Usage: hostlink_peer FOLDER [ALIAS]
// Prints "window N", then one line per event: "post ID WPARAM LPARAM", "text PERCENT-ENCODED",
// "copy SENDER CODE PERCENT-ENCODED". Copy-data is answered true when the text is "yes".
// A posted message 0x12 (quit) closes the window and ends the process with exit code 0.
#include "hostlink/HostLinkWindow.h"

#include <QUrl>

#include <condition_variable>
#include <cstdio>
#include <mutex>

using namespace blockdock;

namespace {

constexpr std::uint32_t Quit = 0x12;

std::mutex mutex;
std::condition_variable quitSignal;
bool quit = false;

void print(const QByteArray& line)
{
    const std::lock_guard lock(mutex);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    HostLinkHandlers handlers;
    handlers.posted = [](const Message& m) {
        print("post " + QByteArray::number(m.id) + ' ' + QByteArray::number(m.wParam) + ' ' +
              QByteArray::number(m.lParam));
        if (m.id == Quit) {
            const std::lock_guard lock(mutex);
            quit = true;
            quitSignal.notify_one();
        }
    };
    handlers.textSet = [](const QString& text) { print("text " + QUrl::toPercentEncoding(text)); };
    handlers.copyData = [](WindowHandle sender, std::uint32_t code, const QString& text) {
        print("copy " + QByteArray::number(sender) + ' ' + QByteArray::number(code) + ' ' +
              QUrl::toPercentEncoding(text));
        return text == QStringLiteral("yes");
    };
    auto window = HostLinkWindow::open(QString::fromLocal8Bit(argv[1]), std::move(handlers),
                                       argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    if (!window)
        return 1;
    print("window " + QByteArray::number(window->handle()));
    std::unique_lock lock(mutex);
    quitSignal.wait(lock, [] { return quit; });
    lock.unlock();
    window.reset();
    return 0;
}
