// The install of arbitrary package bytes over an installed library: unpacked into staging, the
// library's own folder committed, everything else dropped. Whatever the bytes, the other library
// and the root's own files stay as they were, nothing else is left in the root, the installed
// library is either the old one byte for byte or a real folder of the new one, and the recovery
// of whatever name the bytes spell changes nothing.
#include "FileOps.h"
#include "InstallSwap.h"
#include "ZipEntryName.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kLibrary = QStringLiteral("Kitchen");

QString Base()
{
    return QDir::tempPath() + QStringLiteral("/blockdock-fuzz-install-%1").arg(getpid());
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Relative path and bytes of every entry below folder; links and folders marked as such.
QStringList Listing(const QString& folder)
{
    QStringList items;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString kind = info.isSymLink() ? QStringLiteral("link") : info.isDir() ? QStringLiteral("dir") : QString::fromLatin1(Read(path).toHex());
        items << QDir(folder).relativeFilePath(path) + u'=' + kind;
    }
    items.sort();
    return items;
}

void Setup(const QString& root)
{
    static bool once = false;
    if (!once) {
        once = true;
        // A bomb stops at 1 MB a file; the space check counts declared sizes only.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::atexit([] { QDir(Base()).removeRecursively(); });
    }
    QDir(Base()).removeRecursively();
    Write(root + QStringLiteral("/Kitchen/01..Sinks/Sink.dwg"), "old sink");
    Write(root + QStringLiteral("/Other/01..Cups/Cup.dwg"), "cup");
    Write(root + QStringLiteral("/version.ini"), "[version]\r\nKitchen=2\r\nOther=5\r\n");
    Write(root + QStringLiteral("/Show.xml"), "<root><item>Kitchen</item><item>Other</item></root>");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString root = Base() + QStringLiteral("/Tessellary");
    Setup(root);
    const QString package = root + QStringLiteral("/Kitchen.zip");
    Write(package, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QStringList oldLibrary = Listing(root + u'/' + kLibrary);
    const QRegularExpression otherEntries(QStringLiteral("^(Other|version\\.ini|Show\\.xml)"));
    const QStringList others = Listing(root).filter(otherEntries);

    const bool installed = blockdock::UnpackAndCommit(package, root, kLibrary, nullptr);
    if (installed)
        blockdock::FinishCommittedLibrary(root, kLibrary);
    blockdock::RestoreInterruptedInstalls(root);  // the next start must change nothing

    const QStringList top = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    const QStringList expectedTop{QStringLiteral("Kitchen"), QStringLiteral("Kitchen.zip"), QStringLiteral("Other"),
                                  QStringLiteral("Show.xml"), QStringLiteral("version.ini")};
    if (top != expectedTop)
        std::abort();
    if (Listing(root).filter(otherEntries) != others)
        std::abort();
    const QFileInfo library(root + u'/' + kLibrary);
    if (!library.isDir() || library.isSymLink())
        std::abort();
    if (!installed && Listing(root + u'/' + kLibrary) != oldLibrary)
        std::abort();
    for (const QString& item : Listing(root + u'/' + kLibrary)) {
        if (item.endsWith(QStringLiteral("=link")))
            std::abort();
    }
    // The start-up recovery of any name, decoded as an entry name is, touches nothing when no
    // swap folder is there: not the root (".", ""), not a library, not the root's own files.
    const QString name = blockdock::DecodeZipEntryName(QByteArray(reinterpret_cast<const char*>(data),
                                                                  static_cast<qsizetype>(std::min<size_t>(size, 24))), false);
    const QStringList everything = Listing(root);
    blockdock::RestoreSwappedLibrary(root, name);
    if (Listing(root) != everything)
        std::abort();
    return 0;
}
