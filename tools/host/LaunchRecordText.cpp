/*
 * Chooses the panel's launch argument from the options and, when a record is needed, has the host
 * library build it around the launch token.
 */
#include "LaunchRecordText.h"

#include "blockdock/host.h"

#include <string>

namespace tinydraft {

std::optional<QString> LaunchArgument(const HostOptions& options, std::uint64_t hostWindow)
{
    if (options.noRecord)
        return std::nullopt;
    if (options.rawRecord)
        return *options.rawRecord;
    std::string token = blockdock_host_launch_token();
    if (options.wrongToken && !token.empty())
        token.back() = token.back() == 'x' ? 'y' : 'x';
    const auto utf8 = [](const std::optional<QString>& value) {
        return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
    };
    const auto className = utf8(options.className);
    const auto search = utf8(options.search);
    const auto oper = utf8(options.oper);
    const auto hwnd = utf8(options.hwnd);
    // The pointers refer into the local strings, which must outlive both record calls below.
    const auto text = [](const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; };
    blockdock_host_launch launch{};
    launch.class_name = text(className);
    launch.search = text(search);
    launch.oper = text(oper);
    launch.hwnd = text(hwnd);
    launch.token = token.c_str();
    // The first call, with no buffer, only reports the length. The second writes into a string of
    // that length and passes one more byte for the null that std::string keeps after its data.
    const std::size_t size = blockdock_host_launch_record(&launch, hostWindow, nullptr, 0);
    std::string record(size, '\0');
    blockdock_host_launch_record(&launch, hostWindow, record.data(), size + 1);
    return QString::fromStdString(record);
}

} // namespace tinydraft
