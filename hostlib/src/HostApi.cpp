// The C interface: every entry point catches what C++ may throw (only std::bad_alloc can), so no
// exception crosses into a C caller.
#include "blockdock/host.h"

#include "Host.h"
#include "LaunchRecord.h"

#include <cerrno>
#include <cstring>
#include <new>

using namespace blockdock::host;

namespace {

// Turns a bool result into 0 or -1 and gives -1 for a null host. Any exception is recorded as the
// host error rather than leaving this noexcept function.
template <typename F>
int guarded(blockdock_host* host, F&& body) noexcept
{
    if (!host)
        return -1;
    try {
        return body() ? 0 : -1;
    } catch (...) {
        host->fail("out of memory");
        return -1;
    }
}

// Null becomes nullopt, so the panel gets no argument at all, while an empty string still passes
// an empty argument.
std::optional<std::string> optional(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

} // namespace

extern "C" {

// Copying at most callbacks_size bytes into a zeroed struct lets a caller pass a shorter struct,
// leaving the members past its size null. A larger size is cut down to this struct's size.
blockdock_host* blockdock_host_open(const blockdock_host_callbacks* callbacks, size_t callbacks_size)
{
    blockdock_host_callbacks known{};
    if (callbacks)
        std::memcpy(&known, callbacks, std::min(callbacks_size, sizeof known));
    try {
        return blockdock_host::open(known).release();
    } catch (...) {
        errno = ENOMEM;
        return nullptr;
    }
}

void blockdock_host_close(blockdock_host* host)
{
    delete host;
}

uint64_t blockdock_host_window(const blockdock_host* host)
{
    return host ? host->window() : 0;
}

const char* blockdock_host_runtime_dir(const blockdock_host* host)
{
    return host ? host->folder().c_str() : "";
}

// The pointer refers to the host's error string and stays valid until a later failure replaces it
// or the host is closed.
const char* blockdock_host_error(const blockdock_host* host)
{
    return host ? host->error().c_str() : "no host";
}

const char* blockdock_host_launch_token(void)
{
    return BLOCKDOCK_LAUNCH_TOKEN;
}

const char* blockdock_host_default_panel(void)
{
    return BLOCKDOCK_HOST_DEFAULT_PANEL;
}

// Follows the snprintf convention: the full length is returned even when the buffer is smaller,
// and the copy is cut to size-1 bytes and always terminated. A null buffer or size 0 only
// measures. For example, a 30-byte record with size 10 writes 9 bytes plus a NUL and returns 30.
size_t blockdock_host_launch_record(const blockdock_host_launch* launch, uint64_t host_window, char* buffer, size_t size)
{
    try {
        const std::string record = LaunchRecord(launch ? *launch : blockdock_host_launch{}, host_window);
        if (buffer && size > 0) {
            const size_t n = std::min(record.size(), size - 1);
            std::memcpy(buffer, record.data(), n);
            buffer[n] = '\0';
        }
        return record.size();
    } catch (...) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
}

int blockdock_host_start_panel(blockdock_host* host, const blockdock_host_launch* launch)
{
    const blockdock_host_launch none{};
    const blockdock_host_launch& l = launch ? *launch : none;
    return guarded(host, [&] {
        // The launch record becomes the panel's single argument, and this host's window is the
        // default hwnd.
        return host->startPanel(l.panel ? l.panel : BLOCKDOCK_HOST_DEFAULT_PANEL, LaunchRecord(l, host->window()),
                                (l.flags & BLOCKDOCK_LAUNCH_STDOUT_TO_STDERR) != 0);
    });
}

int blockdock_host_start_panel_with(blockdock_host* host, const char* panel, const char* argument, int flags)
{
    return guarded(host, [&] {
        return host->startPanel(panel ? panel : BLOCKDOCK_HOST_DEFAULT_PANEL, optional(argument),
                                (flags & BLOCKDOCK_LAUNCH_STDOUT_TO_STDERR) != 0);
    });
}

int blockdock_host_panel_pid(const blockdock_host* host)
{
    return host ? host->panel().pid() : 0;
}

uint64_t blockdock_host_panel_window(blockdock_host* host)
{
    try {
        return host ? host->panelWindow() : 0;
    } catch (...) {
        return 0;
    }
}

int blockdock_host_is_window(blockdock_host* host, uint64_t window)
{
    try {
        return host && host->isWindow(window) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int blockdock_host_post(blockdock_host* host, uint32_t id, uint64_t wparam, int64_t lparam)
{
    return guarded(host, [&] { return host->post(PostFrame{id, wparam, lparam}); });
}

int blockdock_host_command(blockdock_host* host, uint32_t code)
{
    // The default lParam is this host's own window.
    return host ? blockdock_host_command_with(host, code, static_cast<int64_t>(host->window())) : -1;
}

int blockdock_host_command_with(blockdock_host* host, uint32_t code, int64_t lparam)
{
    // Uses the same post id as UM_HOST_COMMAND in Host.cpp.
    return blockdock_host_post(host, 0x400 + 2020, code, lparam);
}

int blockdock_host_copy_data(blockdock_host* host, uint32_t code, const char* text, int* result)
{
    return guarded(host, [&] { return host->copyData(code, text ? text : "", result); });
}

int blockdock_host_sign_in(blockdock_host* host, int32_t user, const char* token)
{
    return guarded(host, [&] {
        // The user number and token are joined with a fixed separator and sent as identity
        // copy-data; the panel's answer is not passed back.
        return host->copyData(BLOCKDOCK_COPY_DATA_IDENTITY, std::to_string(user) + "&^&" + (token ? token : ""), nullptr);
    });
}

int blockdock_host_cancel_sign_in(blockdock_host* host)
{
    // Sends the set-user command with lParam -1.
    return blockdock_host_command_with(host, BLOCKDOCK_COMMAND_SET_USER, -1);
}

int blockdock_host_end_panel(blockdock_host* host, int timeout_ms)
{
    return guarded(host, [&] { return host->endPanel(timeout_ms); });
}

int blockdock_host_fd(const blockdock_host* host)
{
    return host ? host->fd() : -1;
}

int blockdock_host_dispatch(blockdock_host* host)
{
    return guarded(host, [&] {
        host->dispatch();
        return true;
    });
}

int blockdock_host_wait(blockdock_host* host, int timeout_ms)
{
    return guarded(host, [&] { return host->wait(timeout_ms); });
}

} // extern "C"
