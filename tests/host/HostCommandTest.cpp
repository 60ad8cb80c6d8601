/*
 * Table-driven checks of ParseHostCommand, which turns one line of the host's text command
 * interface into a HostCommand variant, plus JsonLine's single-line output. same() first compares
 * which alternative each side holds, then only the fields that kind carries. Each parameter's name
 * field becomes the generated test's name.
 */
#include "HostCommand.h"
#include "JsonLine.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <string>

using namespace tinydraft;

namespace {

struct CommandCase {
    const char* name;
    QString line;
    HostCommand expected;
};

// Equal index() values make the std::get on b below well-defined.
bool same(const HostCommand& a, const HostCommand& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* x = std::get_if<HostCommandMessage>(&a)) {
        const auto& y = std::get<HostCommandMessage>(b);
        return x->code == y.code && x->lParam == y.lParam;
    }
    if (const auto* x = std::get_if<CopyDataMessage>(&a)) {
        const auto& y = std::get<CopyDataMessage>(b);
        return x->code == y.code && x->text == y.text;
    }
    if (const auto* x = std::get_if<RawPost>(&a)) {
        const auto& y = std::get<RawPost>(b).message;
        return x->message.id == y.id && x->message.wParam == y.wParam && x->message.lParam == y.lParam;
    }
    // CommandError's text is not compared, so any error message passes.
    return true; // the remaining kinds carry nothing, and error texts are free
}

class Command : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Command, IsParsed)
{
    const HostCommand parsed = ParseHostCommand(GetParam().line);
    EXPECT_TRUE(same(parsed, GetParam().expected)) << "kind " << parsed.index();
}

// Keywords ignore leading blanks and trailing CR LF, but open keeps its argument's inner and
// trailing blanks. "user 010" is decimal 10, and hex is accepted with 0x. identity joins id and
// token with "&^&". Blank lines and "#" lines yield Nothing, while extra, missing or non-numeric
// arguments yield CommandError.
INSTANTIATE_TEST_SUITE_P(
    HostCommand, Command,
    ::testing::Values(
        CommandCase{"Favourites", "favourites", HostCommandMessage{0, {}}},
        CommandCase{"Show", "show", HostCommandMessage{1, {}}},
        CommandCase{"End", "end\r\n", HostCommandMessage{2, {}}},
        CommandCase{"Hide", "  hide", HostCommandMessage{3, {}}},
        CommandCase{"ClearOper", "clear-oper", HostCommandMessage{4, {}}},
        CommandCase{"UserNegative", "user -1", HostCommandMessage{5, -1}},
        CommandCase{"SignOut", "sign-out", HostCommandMessage{6, {}}},
        CommandCase{"CommandWithWrongHandle", "command 2 12345", HostCommandMessage{2, 12345}},
        CommandCase{"CommandHex", "command 0x7", HostCommandMessage{7, {}}},
        CommandCase{"Reload", QStringLiteral("reload 我的收藏"), CopyDataMessage{411, QStringLiteral("我的收藏")}},
        CommandCase{"OpenKeepsBlanks", QStringLiteral("open \\我的收藏\\a  b "),
                    CopyDataMessage{412, QStringLiteral("\\我的收藏\\a  b ")}},
        CommandCase{"OperEmpty", "oper", CopyDataMessage{413, QString()}},
        CommandCase{"Search", "search 1.5m door", CopyDataMessage{414, "1.5m door"}},
        CommandCase{"Token", "token abc", CopyDataMessage{415, "abc"}},
        CommandCase{"Identity", "identity 25 tok", CopyDataMessage{416, "25&^&tok"}},
        CommandCase{"RawCopyData", "copydata 416 &^&abc", CopyDataMessage{416, "&^&abc"}},
        CommandCase{"RawCopyDataWithoutText", "copydata 999", CopyDataMessage{999, QString()}},
        CommandCase{"Post", "post 1128 0x10 -2", RawPost{blockdock::Message{1128, 16, -2}}},
        CommandCase{"Alive", "alive", AliveQuery{}}, CommandCase{"Help", "help", HelpQuery{}},
        CommandCase{"Quit", "quit", Quit{}}, CommandCase{"Blank", "   ", Nothing{}},
        CommandCase{"Comment", "# show", Nothing{}}, CommandCase{"Unknown", "shout", CommandError{}},
        CommandCase{"ShowWithArgument", "show now", CommandError{}},
        CommandCase{"UserNotANumber", "user x", CommandError{}},
        CommandCase{"UserOctalLooking", "user 010", HostCommandMessage{5, 10}},
        CommandCase{"IdentityWithoutToken", "identity 25", CommandError{}},
        CommandCase{"CopyDataNegativeCode", "copydata -1 x", CommandError{}},
        CommandCase{"PostMissingLParam", "post 1128 1", CommandError{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonLine, IsOneCompactLineEvenForTextsWithLineBreaks)
{
    // The newline inside the text must be escaped, so the output ends in its only newline; the
    // handle is the largest signed 32-bit value and must round-trip.
    const QByteArray line =
        JsonLine({{"event", "window-text"}, {"text", QStringLiteral("/库/a\nb.dwg")}, {"handle", qint64(2147483647)}});
    ASSERT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    const QJsonObject back = QJsonDocument::fromJson(line).object();
    EXPECT_EQ(back.value("text").toString(), QStringLiteral("/库/a\nb.dwg"));
    // toInteger reads the number as an integer, so an exact match is required.
    EXPECT_EQ(back.value("handle").toInteger(), 2147483647);
}

} // namespace
