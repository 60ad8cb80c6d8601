#pragma once
// A program started for a test, with its standard output or error read line by line.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <sys/types.h>

namespace blockdock::test {

class ChildProcess {
public:
    enum class Read { Stdout, Stderr };

    // Starts program with arguments; the other stream goes to /dev/null.
    ChildProcess(const QString& program, const QStringList& arguments, Read read);
    // Kills it if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line, without its newline; none at the end of the stream or after timeoutMs.
    std::optional<std::string> readLine(int timeoutMs);
    void kill(int signal);
    // The raw wait status.
    int wait();

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffered_;
};

} // namespace blockdock::test
