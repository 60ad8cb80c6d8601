/*
 * File-system operations on QString paths, converted with QFile::encodeName and done through
 * std::filesystem with error codes instead of exceptions. Renames never overwrite: the kernel's
 * RENAME_NOREPLACE is used where the file system supports it, and otherwise an existence check
 * comes before a plain rename. A move across file systems copies to a hidden sibling of the
 * target, renames that into place the same way and then deletes the source. Deletion first adds
 * owner permissions to the folders so their content can be removed.
 */
#include "FileOps.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/statvfs.h>
#include <system_error>

namespace fs = std::filesystem;

namespace blockdock {
namespace {

fs::path NativePath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

bool Exists(const fs::path& path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present; an error yields
    // a not-found status and false.
    return fs::exists(fs::symlink_status(path, ec));
}

// rename(2) that fails with EEXIST instead of replacing the target. File systems without
// RENAME_NOREPLACE get a check first; the window it leaves is the only one.
int RenameNoReplace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS mean the flag or the call is unsupported; any other error, EEXIST and EXDEV
    // included, goes back to the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (Exists(to))
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Across file systems: a hidden copy beside the target, renamed into place whole, then the
// source goes.
bool MoveAcross(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    std::random_device random;
    // "/m/Games" gives "/m/.Games.moving-123456"; living in the target's folder keeps the final
    // rename within one file system.
    const fs::path copy = target.parent_path() / ("." + target.filename().string() + ".moving-" + std::to_string(random()));
    // copy_symlinks copies links as links rather than the files they point to.
    fs::copy(source, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    // On a copy error, or when the target has appeared meanwhile, the partial copy goes and the
    // source stays untouched.
    if (ec || RenameNoReplace(copy, target) != 0) {
        fs::remove_all(copy, ec);
        return false;
    }
    // The move counts as done once the copy is in place; errors while removing the source are not
    // reported.
    fs::remove_all(source, ec);
    return true;
}

} // namespace

bool RenamePath(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    const fs::path source = NativePath(from);
    const fs::path target = NativePath(to);
    if (!Exists(source))
        return false;
    const int error = RenameNoReplace(source, target);
    if (error == 0)
        return true;
    // EXDEV means the paths are on different file systems; checking the target first avoids
    // copying a whole tree only to be refused.
    return error == EXDEV && !Exists(target) && MoveAcross(source, target);
}

void DeleteTree(const QString& path)
{
    if (path.isEmpty())
        return;
    std::error_code ec;
    const fs::path root = NativePath(path);
    // Only a real folder is handled; a link to a folder is not followed, so nothing it points at
    // is touched.
    if (!fs::is_directory(fs::symlink_status(root, ec)))
        return;
    // Folders without write or search permission cannot be emptied: open them up first.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Each folder gains owner permissions when it is visited, before increment descends into
        // it, so folders that lacked search permission can still be walked.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    // The iterator does not visit the root itself.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root, ec);
}

bool RemovePath(const QString& path)
{
    if (path.isEmpty())
        return false;
    const fs::path native = NativePath(path);
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(native, ec)))
        DeleteTree(path);
    else
        fs::remove(native, ec);
    // Errors were ignored along the way, so the result comes from what is left.
    return !Exists(native);
}

bool MakeDirs(const QString& path)
{
    if (path.isEmpty())
        return false;
    std::error_code ec;
    const fs::path folder = NativePath(path);
    fs::create_directories(folder, ec);
    // create_directories reports false for a folder that already exists, so the result comes from
    // is_directory, which also accepts a link to a folder.
    return fs::is_directory(folder, ec);
}

std::optional<std::uint64_t> AvailableDiskBytes(const QString& path)
{
    struct statvfs info {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // f_bavail counts the blocks free to unprivileged users and f_frsize their size: 1000 blocks
    // of 4096 give 4,096,000 bytes.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

} // namespace blockdock
