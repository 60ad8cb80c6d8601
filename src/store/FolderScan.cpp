/*
 * Lists folder entries through POSIX directory calls and turns each into a full QString path,
 * orders paths by pinyin collation, and checks or empties folder trees through descriptors.
 * ForEachEntry feeds both ListFolder and HasFilesBelow. It takes each entry's kind from the
 * listing, and calls fstatat, which follows links, when the listing reports an unknown type or a
 * link. HasFilesBelow and RemoveEntries recurse with openat relative to the open folder. They take
 * ownership of the descriptor they are given and close it on every path. SortPaths builds one byte
 * key per path in a shared buffer and stable-sorts by those keys.
 */
#include "FolderScan.h"

#include "Collation.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace blockdock {
namespace {

bool IsDotOrDotDot(const char* name)
{
    // Only the exact names "." and ".." are skipped; ".x" or "..." pass through as ordinary
    // entries.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool EndsWithDwg(const char* name, size_t length)
{
    if (length < 4)
        return false;
    const char* tail = name + length - 4;
    // OR-ing 0x20 folds ASCII capitals to lower case, so "A.DWG" and "b.Dwg" both match; a bare
    // ".dwg" matches too.
    return tail[0] == '.' && (tail[1] | 0x20) == 'd' && (tail[2] | 0x20) == 'w' && (tail[3] | 0x20) == 'g';
}

// What an entry is, links followed. Pipes, sockets and devices are neither folders nor files.
enum class EntryKind { Folder, File, Special };

// Entries of the folder open as dirFd, without "." and "..". visit(name, kind) returns false to
// stop. The entry's type is taken from the listing where the file system gives it.
template<typename Visit>
void ForEachEntry(DIR* dir, Visit visit)
{
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (IsDotOrDotDot(entry->d_name))
            continue;
        EntryKind kind = entry->d_type == DT_DIR ? EntryKind::Folder
                       : entry->d_type == DT_REG ? EntryKind::File
                                                 : EntryKind::Special;
        // With flags 0 fstatat follows the link, so a link to a folder counts as a Folder; a
        // dangling link or a failed stat counts as Special.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            const bool known = ::fstatat(dirFd, entry->d_name, &info, 0) == 0;
            kind = known && S_ISDIR(info.st_mode) ? EntryKind::Folder
                 : known && S_ISREG(info.st_mode) ? EntryKind::File
                                                  : EntryKind::Special;
        }
        if (!visit(entry->d_name, kind))
            return;
    }
}

// A pipe, socket or device counts as a file here as well. A sub-folder that cannot be opened is
// skipped.
bool HasFilesBelow(int dirFd)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    bool found = false;
    ForEachEntry(dir, [&](const char* name, EntryKind kind) {
        if (kind != EntryKind::Folder)
            found = true;
        else if (const int sub = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC); sub >= 0)
            found = HasFilesBelow(sub);
        // Returning false stops the listing at the first file found, at any depth.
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
    // Names are gathered before anything is removed, because POSIX leaves it unspecified whether
    // readdir still returns entries removed after the listing began.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsDotOrDotDot(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    for (const std::string& name : names) {
        struct stat info {};
        // The entry itself is examined, so a link to a folder is unlinked rather than emptied.
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            // If the entry was swapped for a link after the stat, O_NOFOLLOW makes the open fail.
            // The AT_REMOVEDIR call that follows then fails as well if anything was left inside.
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
    // encodeName converts to the local 8-bit file-name encoding that opendir expects.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return paths;
    // Stateless: each name is decoded on its own, and no partial sequence carries over to the next
    // name.
    QStringDecoder fromUtf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    ForEachEntry(dir, [&](const char* name, EntryKind kind) {
        const auto length = static_cast<qsizetype>(std::strlen(name));
        // Only regular files are blocks: opening a pipe named x.dwg would wait for a writer.
        if (wantFolders ? kind == EntryKind::Folder : kind == EntryKind::File && EndsWithDwg(name, static_cast<size_t>(length))) {
            // One allocation per path: the name is decoded straight behind the folder.
            QString path(folder.size() + 1 + length, Qt::Uninitialized);
            QChar* out = std::copy(folder.cbegin(), folder.cend(), path.data());
            *out++ = u'/';
            out = fromUtf8.appendToBuffer(out, QByteArrayView(name, length));
            path.truncate(out - path.constData());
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
    // There is one collator per thread, because the library scans call SortPaths from several
    // threads at once.
    thread_local const PinyinCollator collator;
    // Paths of one folder collate as their names do, and names are far cheaper to key.
    const qsizetype folderEnd = paths[0].lastIndexOf(u'/') + 1;
    const QStringView folder = QStringView(paths[0]).left(folderEnd);
    const bool oneFolder = std::all_of(paths.cbegin(), paths.cend(), [&](const QString& p) {
        return p.lastIndexOf(u'/') + 1 == folderEnd && QStringView(p).startsWith(folder);
    });
    // Every key in one buffer: one allocation for the list rather than one per path.
    struct Key {
        // The key holds an offset rather than a pointer, since bytes may reallocate while later
        // keys are appended.
        std::size_t at;
        std::size_t size;
        qsizetype index;
    };
    std::string bytes;
    bytes.reserve(static_cast<size_t>(paths.size()) * 32);
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(paths.size()));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const std::size_t at = bytes.size();
        collator.appendSortKey(oneFolder ? QStringView(paths[i]).mid(folderEnd) : QStringView(paths[i]), bytes);
        keys.push_back({at, bytes.size() - at, i});
    }
    const auto view = [&bytes](const Key& key) { return std::string_view(bytes.data() + key.at, key.size); };
    // Keys compare byte-wise; stable_sort keeps entries with equal keys in their input order.
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return view(a) < view(b); });
    QStringList sorted;
    sorted.reserve(paths.size());
    for (const Key& key : keys)
        sorted.append(std::move(paths[key.index]));
    paths = std::move(sorted);
}

bool IsExistingFolder(const QString& path)
{
    // isDir follows links, so a link to a folder counts.
    return QFileInfo(path).isDir();
}

bool FolderHasFiles(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // If the open fails, the result is false; otherwise HasFilesBelow owns and closes fd.
    return fd >= 0 && HasFilesBelow(fd);
}

void RemoveFolderTree(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // lstat keeps a link named by path from being followed. An empty path, or a path that is not a
    // folder, is left alone.
    if (path.isEmpty() || ::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    // rmdir succeeds only if RemoveEntries emptied the folder; a read-only file left inside keeps
    // it.
    if (const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); fd >= 0)
        RemoveEntries(fd);
    ::rmdir(native.constData());
}

} // namespace blockdock
