/*
 * Tests platform services. UserRuntimeDirectory must create a 0700 "blockdock" folder under
 * XDG_RUNTIME_DIR, narrow it again when widened, and fall back to /tmp/blockdock-UID when refused.
 * AcquireInstanceLock must be held by one process at a time until that process ends. Settings must
 * return defaults when the file is absent or garbled, and writes must keep other values.
 * OpenAddress must refuse anything that is not a web address.
 */
#include "InstanceLock.h"
#include "RuntimeDirectory.h"
#include "Settings.h"
#include "ShellOpen.h"

#include "../support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace blockdock {
namespace {

// Returns the permission bits of the path itself, not following a link; if lstat fails, st stays
// zeroed and the result is 0.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

TEST(RuntimeDirectory, CreatedPrivateAndPassedOverWhenAnotherUserOwnsIt)
{
    test::TempDir temp;
    qputenv("XDG_RUNTIME_DIR", temp.path().toUtf8());
    const std::optional<QString> dir = UserRuntimeDirectory();
    ASSERT_TRUE(dir);
    // The folder is named "blockdock" directly under XDG_RUNTIME_DIR.
    EXPECT_EQ(*dir, temp.file(QStringLiteral("blockdock")));
    EXPECT_EQ(ModeOf(*dir), 0700u);

    ::chmod(QFile::encodeName(*dir).constData(), 0777);  // opened up by mistake: narrowed again
    EXPECT_TRUE(UserRuntimeDirectory());
    EXPECT_EQ(ModeOf(*dir), 0700u);

    // Refused folders give way to /tmp/blockdock-UID, so the instance lock is never skipped.
    const QString fallback = QStringLiteral("/tmp/blockdock-%1").arg(::getuid());
    // Handing the folder to uid 65534 needs root, so the foreign-owner case runs only as root.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(*dir).constData(), 65534, 65534), 0);
        EXPECT_EQ(UserRuntimeDirectory(), fallback);
    }
    qputenv("XDG_RUNTIME_DIR", temp.file(QStringLiteral("missing/deeper")).toUtf8());
    // A missing runtime parent is not created; the fallback is used and is itself made 0700.
    EXPECT_EQ(UserRuntimeDirectory(), fallback);
    EXPECT_EQ(ModeOf(fallback), 0700u);
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST(InstanceLock, OnlyOneHolderUntilItsProcessEnds)
{
    test::TempDir temp;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child takes the lock, reports 'y' or 'n' through the pipe, then pauses so the lock stays
    // held until it is killed.
    const pid_t child = ::fork();
    if (child == 0) {
        const char held = AcquireInstanceLock(temp.path()) ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    char held = 0;
    // Blocks until the child has tried the lock, so the parent's attempt always comes second.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    EXPECT_FALSE(AcquireInstanceLock(temp.path()));

    ::kill(child, SIGKILL);  // however the holder ends, the lock is free again
    ::waitpid(child, nullptr, 0);
    // Once the child is killed and reaped, the parent can take the lock.
    EXPECT_TRUE(AcquireInstanceLock(temp.path()));
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(Settings, DefaultsWhenAbsentOrGarbledAndWritesKeepOtherValues)
{
    test::TempDir temp;
    Settings settings(temp.file(QStringLiteral("Tinydraft/blockdock.ini")));
    // Defaults with no file: empty docDir, rate "-1", netUseInet -2, requestNetwork -1.
    EXPECT_EQ(settings.docDir(), QString());
    EXPECT_EQ(settings.rate(), QStringLiteral("-1"));
    EXPECT_EQ(settings.netUseInet(), -2);
    EXPECT_EQ(settings.requestNetwork(), -1);

    ASSERT_TRUE(settings.setInteger(QStringLiteral("RequestNetwork"), 1));
    ASSERT_TRUE(settings.setInteger(QStringLiteral("FNetUseInet"), 0));
    ASSERT_TRUE(settings.setText(QStringLiteral("docDir"), QStringLiteral("/数据")));
    EXPECT_EQ(settings.requestNetwork(), 1);
    EXPECT_EQ(settings.netUseInet(), 0);
    EXPECT_EQ(settings.docDir(), QStringLiteral("/数据"));

    QFile file(settings.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The settings file is overwritten with binary bytes; reads fall back to the defaults again.
    static const char bytes[] = "\x89PNG\r\n\x1a\n\0\0garbage";
    file.write(bytes, sizeof bytes - 1);
    file.close();
    EXPECT_EQ(settings.rate(), QStringLiteral("-1"));
    EXPECT_EQ(settings.netUseInet(), -2);
}

TEST(ShellOpen, OnlyWebAddressesAreOpened)
{
    // File, script and ftp addresses, a bare path, a scheme with nothing after it and an empty
    // string are all refused.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x", "/usr/bin/xterm", "http://", ""})
        EXPECT_FALSE(OpenAddress(QString::fromUtf8(address))) << address;
}

} // namespace
} // namespace blockdock
