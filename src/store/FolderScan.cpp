#include "FolderScan.h"

#include "Collation.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace blockdock {
namespace {

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool EndsWithDwg(const char* name, size_t length)
{
    if (length < 4)
        return false;
    const char* tail = name + length - 4;
    return tail[0] == '.' && (tail[1] | 0x20) == 'd' && (tail[2] | 0x20) == 'w' && (tail[3] | 0x20) == 'g';
}

// Entries of the folder open as dirFd, without "." and "..". visit(name, isFolder) returns false
// to stop. The entry's type is taken from the listing where the file system gives it.
template<typename Visit>
void ForEachEntry(DIR* dir, Visit visit)
{
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (IsDotOrDotDot(entry->d_name))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            isFolder = ::fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (!visit(entry->d_name, isFolder))
            return;
    }
}

bool HasFilesBelow(int dirFd)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    bool found = false;
    ForEachEntry(dir, [&](const char* name, bool isFolder) {
        if (!isFolder)
            found = true;
        else if (const int sub = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC); sub >= 0)
            found = HasFilesBelow(sub);
        return !found;
    });
    ::closedir(dir);
    return found;
}

// Empties the folder open as dirFd; symbolic links are removed, never followed.
void RemoveEntries(int dirFd)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const int fd = ::dirfd(dir);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsDotOrDotDot(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    for (const std::string& name : names) {
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            if (const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); sub >= 0)
                RemoveEntries(sub);
            ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else if (S_ISLNK(info.st_mode) || (info.st_mode & S_IWUSR)) {
            ::unlinkat(fd, name.c_str(), 0);
        }
    }
    ::closedir(dir);
}

} // namespace

QStringList ListFolder(const QString& folder, bool wantFolders)
{
    QStringList paths;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return paths;
    ForEachEntry(dir, [&](const char* name, bool isFolder) {
        const size_t length = std::strlen(name);
        if (isFolder == wantFolders && (wantFolders || EndsWithDwg(name, length))) {
            QString path;
            path.reserve(folder.size() + 1 + static_cast<qsizetype>(length));
            path.append(folder).append(u'/').append(QString::fromUtf8(name, static_cast<qsizetype>(length)));
            paths.append(std::move(path));
        }
        return true;
    });
    ::closedir(dir);
    return paths;
}

void SortPaths(QStringList& paths)
{
    if (paths.size() < 2)
        return;
    thread_local const PinyinCollator collator;
    std::vector<std::pair<std::string, qsizetype>> keys;
    keys.reserve(static_cast<size_t>(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i)
        keys.emplace_back(collator.sortKey(paths[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList sorted;
    sorted.reserve(paths.size());
    for (const auto& key : keys)
        sorted.append(std::move(paths[key.second]));
    paths = std::move(sorted);
}

bool IsExistingFolder(const QString& path)
{
    return QFileInfo(path).isDir();
}

bool FolderHasFiles(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 && HasFilesBelow(fd);
}

void RemoveFolderTree(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (path.isEmpty() || ::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    if (const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); fd >= 0)
        RemoveEntries(fd);
    ::rmdir(native.constData());
}

} // namespace blockdock
