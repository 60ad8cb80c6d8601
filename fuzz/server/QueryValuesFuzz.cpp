// The parameters of form requests as the request handling decodes them from a query: ids,
// "force", the announced folder list, the package name and folder and block names. An id is a
// positive number written in digits; a name taken is one path component that stays in its folder.
#include "FuzzSupport.h"
#include "HttpReplies.h"
#include "MigrationNames.h"
#include "SafeName.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace blockdock::server;

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void CheckName(const std::string& name)
{
    if (!IsSafeName(name))
        return;
    const std::filesystem::path base("/data/folder");
    Check((base / name).lexically_normal().parent_path() == base);
    Check(name.find_first_of("/\\") == std::string::npos);
    if (HasDwgExtension(name))
        Check(name.size() > 4 && name[name.size() - 4] == '.');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    httplib::Request req;
    httplib::detail::parse_query_text(std::string(reinterpret_cast<const char*>(data), size), req.params);

    for (const char* key : {"favorites_id", "dwg_id", "ofid"}) {
        const std::string text = req.get_param_value(key);
        if (const auto id = ParseId(text))
            Check(*id > 0 && AllDigits(text));
    }
    if (const auto force = ParseForce(req)) {
        const std::string text = req.get_param_value("force");
        Check(!req.has_param("force") || text == (*force ? "1" : "0") || text == (*force ? "true" : "false"));
    }
    const std::string list = req.get_param_value("fs");
    const auto folders = SplitFolderList(list);
    Check(folders.size() <= static_cast<std::size_t>(std::count(list.begin(), list.end(), '*')) + 1);
    for (const auto& folder : folders) {
        Check(IsSafeName(folder) && folder.find('*') == std::string::npos);
        CheckName(folder);
    }
    const std::string package = req.get_param_value("filename");
    if (const auto owner = PackageOwner(package))
        Check(*owner > 0 && package.ends_with(".zip") && AllDigits(std::string_view(package).substr(0, package.size() - 4)));
    for (const char* key : {"favorites", "newname"})
        CheckName(req.get_param_value(key));
    return 0;
}
