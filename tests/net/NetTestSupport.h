#pragma once
// Shared pieces of the transport tests: a private settings file and no proxy for the whole test
// process, back-end names for parameterised tests, and a recorder of progress reports.

#include "ManualMessagePump.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace blockdock::test {

// Removes the settings file, so every value reads as absent.
void ForgetSettings();

std::string BackendName(const ::testing::TestParamInfo<int>& info);

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);

// Collects what the transport posts; reports are read on the test thread after the call.
class ProgressLog {
public:
    ProgressLog();
    MessagePump* pump() { return &pump_; }
    // The lParam values of the reports with this wParam, in order.
    std::vector<std::int64_t> values(std::uint64_t wParam);

private:
    ManualMessagePump pump_;
    std::vector<Message> messages_;
};

} // namespace blockdock::test
