/*
 * Builds one zip per library and keeps them cached on disk. WriteLibraryPackage streams a
 * library's folders and block files into "<name>.zip.part" and renames it into place, and
 * PackageCache::prepare runs it over all libraries in parallel, skipping those whose recorded
 * stamp matches the library fingerprint. prepare then records path, size and SHA-256 of each
 * package it has, which find() hands out by library name.
 */
#include "PackageBuilder.h"

#include <minizip/zip.h>

#include <QCryptographicHash>
#include <QFile>

#include <atomic>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace blockdock::server {
namespace fs = std::filesystem;

namespace {

constexpr uLong kUtf8NameFlag = 0x800;  // general purpose bit 11: the entry name is UTF-8
// Version-made-by host byte 3 is Unix, so readers take the high half of external_fa as Unix mode
// bits.
constexpr uLong kMadeByUnix = 3 << 8;

// Returns an empty string when the file cannot be opened or read.
std::string FileSha256(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex().toStdString();
}

zip_fileinfo EntryInfo(const fs::path& source, bool folder)
{
    zip_fileinfo info{};
    std::error_code error;
    const auto written = fs::last_write_time(source, error);
    std::time_t seconds = std::time(nullptr);
    // When the modification time cannot be read the entry takes the current time.
    if (!error)
        seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local{};
    localtime_r(&seconds, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    // Unix mode bits in the high half, so unzip restores ordinary permissions.
    info.external_fa = folder ? ((040755u << 16) | 0x10u) : (0100644u << 16);
    return info;
}

bool AddEntry(zipFile zip, const std::string& name, const fs::path& source, bool folder)
{
    const zip_fileinfo info = EntryInfo(source, folder);
    // Folders are stored (method 0) and files raw-deflated with default settings; kUtf8NameFlag
    // marks the name as UTF-8.
    if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, folder ? 0 : Z_DEFLATED,
                                folder ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                kMadeByUnix, kUtf8NameFlag, 0) != ZIP_OK)
        return false;
    bool ok = true;
    if (!folder) {
        std::ifstream in(source, std::ios::binary);
        ok = static_cast<bool>(in);
        // Copies in 64 KiB chunks; the last short read still writes its gcount bytes.
        std::vector<char> buffer(1 << 16);
        while (ok && in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = static_cast<unsigned>(in.gcount());
            if (got > 0 && zipWriteInFileInZip(zip, buffer.data(), got) != ZIP_OK)
                ok = false;
        }
        if (in.bad())
            ok = false;
    }
    // The entry is closed even after a read or write failure; the result is false if either the
    // copy or the close failed.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

}  // namespace

bool WriteLibraryPackage(const Library& library, const fs::path& zipPath, std::string& error)
{
    // Written under "<zip>.part" and renamed only when complete, so an existing package keeps its
    // name until the new one is whole.
    const fs::path partial = zipPath.string() + ".part";
    zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        error = "cannot create " + partial.string();
        return false;
    }
    // Entry order is the library folder, then each category folder followed by its blocks; once
    // `ok` is false, the && skips every later entry.
    bool ok = AddEntry(zip, library.name + '/', library.folder, true);
    for (const auto& category : library.categories) {
        const fs::path categoryFolder = library.folder / category.name;
        const std::string prefix = library.name + '/' + category.name + '/';
        ok = ok && AddEntry(zip, prefix, categoryFolder, true);
        for (const auto& block : category.blocks)
            ok = ok && AddEntry(zip, prefix + block.fileName, categoryFolder / block.fileName, false);
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    std::error_code fsError;
    if (ok)
        fs::rename(partial, zipPath, fsError);
    // On failure the partial file is removed and the error names the library.
    if (!ok || fsError) {
        fs::remove(partial, fsError);
        error = "cannot write the package of " + library.name;
        return false;
    }
    return true;
}

bool PackageCache::prepare(const LibraryIndex& index, unsigned threads, std::string& error)
{
    std::error_code fsError;
    fs::create_directories(dir_, fsError);
    const auto& libraries = index.libraries();
    std::vector<PackageFile> files(libraries.size());
    std::vector<std::string> errors;
    std::mutex errorsLock;
    std::atomic<std::size_t> next{0};

    // Each thread claims the next library index from the atomic counter, so each library is
    // handled by one thread and files[i] needs no lock; only `errors` is shared and locked.
    auto work = [&] {
        for (std::size_t i = next++; i < libraries.size(); i = next++) {
            const Library& library = libraries[i];
            const fs::path zipPath = dir_ / (library.name + ".zip");
            const fs::path stampPath = dir_ / (library.name + ".stamp");
            std::ifstream stampIn(stampPath);
            std::string stamp;
            std::getline(stampIn, stamp);
            std::error_code statError;
            std::string buildError;
            // Rebuilt when the stamp's first line differs from the fingerprint or the zip is
            // missing; a missing stamp file reads as an empty line.
            if (stamp != library.fingerprint || !fs::is_regular_file(zipPath, statError)) {
                if (!WriteLibraryPackage(library, zipPath, buildError)) {
                    std::lock_guard lock(errorsLock);
                    errors.push_back(buildError);
                    // continue leaves files[i] with an empty path, so that library gets no package
                    // below.
                    continue;
                }
                // The stamp is written only after a successful build, so a failed build is tried
                // again at the next start.
                std::ofstream(stampPath) << library.fingerprint << '\n';
            }
            files[i] = {zipPath, fs::file_size(zipPath, statError), FileSha256(zipPath)};
        }
    };
    std::vector<std::thread> pool;
    // threads - 1 helpers plus the calling thread: 4 gives three helpers, while 0 or 1 runs
    // everything here.
    for (unsigned t = 1; t < std::max(1u, threads); ++t)
        pool.emplace_back(work);
    work();
    for (auto& thread : pool)
        thread.join();

    // Only libraries with a package are listed; when some builds failed, the others still get
    // theirs and only the first error is reported.
    packages_.clear();
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        if (!files[i].path.empty())
            packages_[libraries[i].name] = files[i];
    }
    if (!errors.empty()) {
        error = errors.front();
        return false;
    }
    return true;
}

std::optional<PackageFile> PackageCache::find(const std::string& libraryName) const
{
    const auto found = packages_.find(libraryName);
    if (found == packages_.end())
        return std::nullopt;
    // Hands back a copy of the entry.
    return found->second;
}

}  // namespace blockdock::server
