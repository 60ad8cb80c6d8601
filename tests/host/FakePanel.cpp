// Stands in for the panel in tinydraft-host's tests. Started as "fake-panel RECORD" by the host.
// It registers the "panel" alias and reports everything it gets back to the host as a
// statistics request (16) whose host window text tells what happened:
//   at start "record RECORD"; then "post ID WPARAM LPARAM" and "copy CODE TEXT".
// Copy-data 999 makes it post the request whose code is the text; copy-data 998 ends it with the
// text as exit code; host command 2 carrying the host's window ends it with exit code 0.
#include "hostlink/HostLink.h"
#include "hostlink/HostLinkWindow.h"

#include "RuntimeDirectory.h"

#include <QRegularExpression>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

using namespace blockdock;

namespace {

std::mutex mutex;
std::condition_variable ended;
std::optional<int> exitCode;

void endWith(int code)
{
    const std::lock_guard lock(mutex);
    exitCode = code;
    ended.notify_one();
}

} // namespace

int main(int argc, char** argv)
{
    const QString record = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    const auto hwnd = QRegularExpression(QStringLiteral("hwnd=\"(\\d+)\"")).match(record);
    const WindowHandle host = hwnd.hasMatch() ? hwnd.captured(1).toULongLong() : 0;
    const auto folder = UserRuntimeDirectory();
    if (!folder)
        return 90;

    // Built before the window, whose handlers use it at once; it never sends copy-data, so it
    // needs no sender handle.
    HostLink link(*folder, 0);
    std::atomic<WindowHandle> self = 0;
    const auto report = [&](const QString& what) {
        link.setWindowText(host, what);
        link.post(host, Message{UM_HOST_REQUEST, self, 16});
    };
    HostLinkHandlers handlers;
    handlers.posted = [&](const Message& m) {
        report(QStringLiteral("post %1 %2 %3").arg(m.id).arg(m.wParam).arg(m.lParam));
        if (m.id == UM_HOST_COMMAND && m.wParam == 2 && static_cast<WindowHandle>(m.lParam) == host)
            endWith(0);
    };
    handlers.copyData = [&](WindowHandle, std::uint32_t code, const QString& text) {
        report(QStringLiteral("copy %1 %2").arg(code).arg(text));
        if (code == 999)
            link.post(host, Message{UM_HOST_REQUEST, self, text.toLongLong()});
        if (code == 998)
            endWith(text.toInt());
        return code == 412;
    };
    auto window = HostLinkWindow::open(*folder, std::move(handlers), QStringLiteral("panel"));
    if (!window)
        return 91;
    self = window->handle();
    report(QStringLiteral("record ") + record);

    std::unique_lock lock(mutex);
    ended.wait(lock, [] { return exitCode.has_value(); });
    const int code = *exitCode;
    lock.unlock();
    window.reset();
    return code;
}
