/*
 * Builds the launch record given to the panel as a single argument: a fixed run element with
 * quoted attributes. The flag and hwnd attributes are always present, and the others appear only
 * when set.
 */
#include "LaunchRecord.h"

namespace blockdock::host {

namespace {

// Escapes &, ", < and >, lets single quotes pass unchanged, and adds a leading space. For example,
// name a with value x<y gives a="x&lt;y".
std::string attribute(const char* name, const std::string& value)
{
    std::string escaped;
    for (const char c : value) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '"': escaped += "&quot;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return std::string(" ") + name + "=\"" + escaped + '"';
}

} // namespace

std::string LaunchRecord(const blockdock_host_launch& launch, std::uint64_t hostWindow)
{
    std::string record = ",run" + attribute("flag", launch.token ? launch.token : blockdock_host_launch_token());
    if (launch.search)
        record += attribute("search", launch.search);
    if (launch.class_name)
        record += attribute("class", launch.class_name);
    // A given hwnd text takes precedence over the host's window number.
    record += attribute("hwnd", launch.hwnd ? launch.hwnd : std::to_string(hostWindow));
    if (launch.oper)
        record += attribute("oper", launch.oper);
    return record + "/.";
}

} // namespace blockdock::host
