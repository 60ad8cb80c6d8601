#include "FileOps.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace blockdock {
namespace {

fs::path NativePath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

} // namespace

bool RenamePath(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    std::error_code ec;
    const fs::path source = NativePath(from);
    const fs::path target = NativePath(to);
    if (!fs::exists(fs::symlink_status(source, ec)))
        return false;
    fs::rename(source, target, ec);
    if (!ec)
        return true;
    if (ec != std::errc::cross_device_link)
        return false;
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        fs::remove_all(target, ec);
        return false;
    }
    fs::remove_all(source, ec);
    return true;
}

void DeleteTree(const QString& path)
{
    if (path.isEmpty())
        return;
    std::error_code ec;
    const fs::path root = NativePath(path);
    if (!fs::is_directory(fs::symlink_status(root, ec)))
        return;
    // Folders without write or search permission cannot be emptied: open them up first.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
}

bool MakeDirs(const QString& path)
{
    if (path.isEmpty())
        return false;
    std::error_code ec;
    const fs::path folder = NativePath(path);
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

} // namespace blockdock
