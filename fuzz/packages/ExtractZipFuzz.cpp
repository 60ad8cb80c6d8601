// ExtractZip over arbitrary archive bytes. Whatever the bytes, nothing may land outside the
// destination and no link may be made inside it.
#include "ExtractZip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// base holds only in.zip and root, and dest sits inside root. Anything written one level above
// dest lands in root and two levels above lands in base, where the checks see it.
struct Workspace {
    QString base;
    QString zip;
    QString root;
    QString dest;
};

const Workspace& Setup()
{
    // Runs once on the first input. SIGXFSZ is ignored under the 1 MB file size limit, so an
    // oversized write fails instead of killing the process.
    static const Workspace workspace = [] {
        // The diagnostic lines would only slow the fuzzer down; a bomb stops at 1 MB a file.
        if (!std::freopen("/dev/null", "w", stdout))
            std::abort();
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The process id keeps parallel fuzzer processes apart. A leftover folder of the same name
        // is removed first.
        const QString base = QDir::tempPath() + QStringLiteral("/blockdock-fuzz-zip-%1").arg(getpid());
        QDir(base).removeRecursively();
        if (!QDir().mkpath(base + QStringLiteral("/root")))
            std::abort();
        std::atexit([] { QDir(QDir::tempPath() + QStringLiteral("/blockdock-fuzz-zip-%1").arg(getpid())).removeRecursively(); });
        return Workspace{base, base + QStringLiteral("/in.zip"), base + QStringLiteral("/root"),
                         base + QStringLiteral("/root/dest")};
    }();
    return workspace;
}

QStringList Names(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Workspace& w = Setup();
    QFile zip(w.zip);
    if (!zip.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || zip.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
    zip.close();

    const blockdock::ExtractResult result = blockdock::ExtractZip(w.zip, w.dest, nullptr);

    // Whether extraction reports opened must match whether dest now exists as a folder.
    if (result.opened != QFileInfo(w.dest).isDir())
        std::abort();
    if (Names(w.base) != QStringList{QStringLiteral("in.zip"), QStringLiteral("root")})
        std::abort();
    // root may hold only dest, or nothing at all.
    if (Names(w.root) != QStringList{QStringLiteral("dest")} && !Names(w.root).isEmpty())
        std::abort();
    QDirIterator inside(w.dest, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
    while (inside.hasNext()) {
        // Any symbolic link at any depth below dest aborts.
        if (QFileInfo(inside.next()).isSymLink())
            std::abort();
    }
    // Cleared so each input starts from an empty root.
    QDir(w.dest).removeRecursively();
    return 0;
}
