// The host library against the panel's side of the link: the same bytes for every frame, the
// texts converted between the panel's UTF-16 and the host's UTF-8, and a host window that drops a
// malformed connection and goes on answering the others.

#include "Utf.h"
#include "Wire.h"

#include "blockdock/host.h"
#include "hostlink/Frame.h"
#include "hostlink/HostLink.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

namespace blockdock {
namespace {

namespace hl = blockdock::hostlink;
namespace wire = blockdock::host;

// QString already stores UTF-16, so its code units are copied unchanged; size() counts code units,
// so the emoji counts as two.
std::u16string U16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

struct FramePair {
    const char* name;
    hl::Frame panel;
    wire::Frame host;
};

TEST(HostLibraryWire, EveryFrameHasTheBytesThePanelSendsAndReads)
{
    // Backslashes, CJK text, a space and a surrogate pair are all carried through the text frames.
    const QString chinese = QStringLiteral("\\我的收藏\\门 窗😀");
    // Each case pairs the panel's frame with the host library's own. 0xFFFFFFFFFF needs more than
    // 32 bits and -2 is negative, so the post fields must keep their full width and sign.
    const FramePair cases[] = {
        {"post", hl::PostFrame{Message{1128, 0xFFFFFFFFFFull, -2}}, wire::PostFrame{1128, 0xFFFFFFFFFFull, -2}},
        {"copy-data", hl::CopyDataFrame{5, 416, chinese}, wire::CopyDataFrame{5, 416, U16(chinese)}},
        {"copy-data without text", hl::CopyDataFrame{0, 411, QString()}, wire::CopyDataFrame{0, 411, {}}},
        {"set text", hl::SetTextFrame{chinese}, wire::SetTextFrame{U16(chinese)}},
        {"result true", hl::CopyDataResultFrame{true}, wire::CopyDataResultFrame{true}},
        {"result false", hl::CopyDataResultFrame{false}, wire::CopyDataResultFrame{false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray panelBytes = hl::EncodeFrame(c.panel);
        // The host library's encoding must match the panel's byte for byte.
        EXPECT_EQ(wire::EncodeFrame(c.host), panelBytes.toStdString());
        // Split anywhere, the stream still gives the one frame.
        wire::FrameReader reader;
        wire::Frame read;
        // next is called before each byte is appended and must say NeedMore, so no prefix of the
        // stream, the empty one included, yields a frame.
        for (const char byte : panelBytes) {
            EXPECT_EQ(reader.next(read), wire::FrameReader::Status::NeedMore);
            reader.append(&byte, 1);
        }
        // Exactly one frame is ready after the last byte, and nothing is left after it.
        ASSERT_EQ(reader.next(read), wire::FrameReader::Status::Ready);
        EXPECT_TRUE(read == c.host);
        EXPECT_EQ(reader.next(read), wire::FrameReader::Status::NeedMore);
    }
}

TEST(HostLibraryWire, MalformedFramesAreRefused)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"length zero", std::string("\0\0\0\0", 4)},
        {"length over the limit", std::string("\x01\x00\x10\x00", 4)},
        {"unknown kind", std::string("\x01\0\0\0\x09", 5)},
        {"post of the wrong size", std::string("\x02\0\0\0\x01\x00", 6)},
        {"text of an odd size", std::string("\x02\0\0\0\x03\x41", 6)},
        {"result neither 0 nor 1", std::string("\x02\0\0\0\x04\x02", 6)},
    };
    // Each stream is given whole and must be refused at once; the over-limit case has only its
    // 4-byte header, so the length alone decides.
    for (const auto& c : cases) {
        wire::FrameReader reader;
        reader.append(c.bytes.data(), c.bytes.size());
        wire::Frame frame;
        EXPECT_EQ(reader.next(frame), wire::FrameReader::Status::Bad) << c.name;
    }
}

TEST(HostLibraryText, Utf8AndUtf16)
{
    const struct {
        const char* utf8;
        std::u16string utf16;
    } valid[] = {
        {"", u""}, {"plain.dwg", u"plain.dwg"}, {"门窗/单开门 900.dwg", u"门窗/单开门 900.dwg"}, {"😀", u"😀"},
    };
    for (const auto& c : valid) {
        // Valid text converts both ways without loss.
        EXPECT_EQ(wire::Utf16FromUtf8(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(wire::Utf8FromUtf16(c.utf16), c.utf8) << c.utf8;
    }
    // Overlong, a surrogate, beyond U+10FFFF, a cut sequence, a stray continuation byte.
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE9\x97", "a\x80"})
        EXPECT_FALSE(wire::Utf16FromUtf8(bad).has_value()) << bad;
    // The panel's text may hold an unpaired surrogate; the host gets U+FFFD for it.
    EXPECT_EQ(wire::Utf8FromUtf16(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(wire::Utf8FromUtf16(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}

// A host opened through the C interface in a private runtime folder, dispatching on a thread of
// its own while the test plays the panel.
class DispatchedHost {
public:
    explicit DispatchedHost(const QTemporaryDir& dir)
    {
        ::setenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit().constData(), 1);
        // Value-initialised, so every callback that is not set is null; its size is passed to open
        // along with it.
        blockdock_host_callbacks callbacks{};
        // Answers 1 only for code 411 with exactly this text, so the two sends at the end get true
        // and false.
        callbacks.copy_data = [](blockdock_host*, void*, uint64_t, uint32_t code, const char* text) {
            return code == 411 && std::string(text) == "我的收藏" ? 1 : 0;
        };
        // On failure host_ is null and no thread starts; the test asserts it is not null.
        host_ = blockdock_host_open(&callbacks, sizeof callbacks);
        if (host_)
            thread_ = std::thread([this] {
                // Each wait returns within 50 ms, so stop_ is seen soon. The destructor joins the
                // thread before blocking_host_close runs, so close never overlaps a wait.
                while (!stop_)
                    blockdock_host_wait(host_, 50);
            });
    }
    ~DispatchedHost()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        blockdock_host_close(host_);
    }
    blockdock_host* get() const { return host_; }

private:
    blockdock_host* host_ = nullptr;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

TEST(HostLibraryWindow, DropsAMalformedConnectionAndAnswersTheOthers)
{
    QTemporaryDir dir;
    DispatchedHost host(dir);
    ASSERT_NE(host.get(), nullptr);
    const QString folder = QString::fromUtf8(blockdock_host_runtime_dir(host.get()));
    const WindowHandle window = blockdock_host_window(host.get());

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The window's socket is "window-<handle>" in the runtime folder; the zeroed address supplies
    // the terminating NUL after the memcpy.
    const QByteArray path = (folder + QStringLiteral("/window-%1").arg(window)).toLocal8Bit();
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int bad = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(bad, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // These bytes are not a valid frame, so the host must drop the connection.
    ASSERT_EQ(::send(bad, "\x02\0\0\0\x09\x00", 6, MSG_NOSIGNAL), 6);
    pollfd p{bad, POLLIN, 0};
    // The host gets up to 20 s to close its end; recv then giving 0 or an error means end of
    // stream or a reset.
    ASSERT_EQ(::poll(&p, 1, 20000), 1);
    char byte;
    EXPECT_LE(::recv(bad, &byte, 1, 0), 0) << "the host kept a connection that sent a bad frame";
    ::close(bad);

    // A HostLink with sender 77 plays the panel after the bad connection, so both answers show the
    // host window still serving other connections.
    HostLink panel(folder, 77);
    EXPECT_EQ(panel.sendCopyData(window, 411, QStringLiteral("我的收藏")), std::optional<bool>(true));
    EXPECT_EQ(panel.sendCopyData(window, 411, QStringLiteral("其他")), std::optional<bool>(false));
}

} // namespace
} // namespace blockdock
