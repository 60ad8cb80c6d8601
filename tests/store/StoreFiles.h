#pragma once
// File helpers for the store tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace blockdock::test {

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A save that crashes half-way must leave the old file whole. save(1) writes the new version and
// save(0) the old one; the new save runs in a child process whose file-size limit kills it when
// half of the new bytes are written.
inline void ExpectCrashedSaveKeepsOldFile(const QString& path, const std::function<void(int)>& save)
{
    save(1);
    const qsizetype newSize = QFileInfo(path).size();
    save(0);
    const QByteArray old = ReadBytes(path);
    ASSERT_GT(newSize, 1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlim_t limit = static_cast<rlim_t>(newSize / 2);
        const rlimit fileSize{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        save(1);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save did not crash half-way";
    EXPECT_EQ(ReadBytes(path), old);
}

} // namespace blockdock::test
