#include "NetTestSupport.h"

#include "Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace blockdock::test {
namespace {

class NetTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        config_ = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()).constData(), 1);
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY"})
            ::unsetenv(name);
    }
    void TearDown() override { config_.reset(); }

private:
    std::unique_ptr<QTemporaryDir> config_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new NetTestEnvironment);

} // namespace

void ForgetSettings()
{
    QFile::remove(AppSettings().path());
}

std::string BackendName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const names[] = {"Beast", "Poco", "Curl"};
    return names[info.param];
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

ProgressLog::ProgressLog()
{
    pump_.setHandler([this](const Message& message) {
        messages_.push_back(message);
        return std::int64_t{0};
    });
}

std::vector<std::int64_t> ProgressLog::values(std::uint64_t wParam)
{
    pump_.drain();
    std::vector<std::int64_t> result;
    for (const Message& message : messages_) {
        if (message.id == UM_DOWNLOAD_PROGRESS && message.wParam == wParam)
            result.push_back(message.lParam);
    }
    return result;
}

} // namespace blockdock::test
