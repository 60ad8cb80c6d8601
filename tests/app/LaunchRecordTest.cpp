/*
 * Checks DecodeLaunchRecord, which reads a launch record from the command-line tail and accepts it
 * only when its flag equals the given token, and CommandLineTail, which builds that tail from the
 * program's arguments. Each RecordCase pairs a tail with the search, class, operation and host
 * window the decoded record must carry. Every tail that fails the check, whether by token, element
 * name, truncation or plain non-XML text, is expected to leave all four fields empty or zero.
 * Other cases fix the full-stop and comma translation and how the hwnd text becomes a
 * WindowHandle.
 */
#include "LaunchRecord.h"

#include <gtest/gtest.h>

namespace blockdock {
namespace {

// Each accepted tail repeats this token literally in its flag; the rejection cases change one
// character, change its case or append a full stop to it.
const QString kToken = QStringLiteral("Tq7VbK2mPz9RwX4");

// name becomes the gtest parameter name through the lambda at the end of the instantiation, so it
// must be unique and use only letters, digits and underscores.
struct RecordCase {
    const char* name;
    const char* tail;
    const char* search;
    const char* cls;
    const char* oper;
    // Compared as a number, so the "-1" case can state its result as ~WindowHandle(0) whatever
    // width WindowHandle has.
    WindowHandle hostWindow;
};

class LaunchRecordTest : public testing::TestWithParam<RecordCase> {};

TEST_P(LaunchRecordTest, DecodesChecksAndFillsThePanelFields)
{
    const RecordCase& c = GetParam();
    // The decoder is given kToken explicitly, so a flag differing from it in any character or in
    // case yields the empty record.
    const LaunchRecord record = DecodeLaunchRecord(QString::fromUtf8(c.tail), kToken);
    EXPECT_EQ(record.startSearch, QString::fromUtf8(c.search));
    EXPECT_EQ(record.startClass, QString::fromUtf8(c.cls));
    EXPECT_EQ(record.hostOperation, QString::fromUtf8(c.oper));
    EXPECT_EQ(record.hostWindow, c.hostWindow);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, LaunchRecordTest,
    testing::Values(
        RecordCase{"ClassAndOperation", R"(,run flag="Tq7VbK2mPz9RwX4" class="厨房" hwnd="1234" oper="YL"/.)", "", "厨房", "YL", 1234},
        // A search wins: class and oper are not read.
        RecordCase{"SearchIgnoresClassAndOper", R"(,run flag="Tq7VbK2mPz9RwX4" search="沙发" class="厨房" hwnd="77" oper="YL"/.)", "沙发", "", "", 77},
        // Every full stop becomes '>' and every comma '<' before parsing, values included.
        RecordCase{"FullStopInSearchBecomesABracket", R"(,run flag="Tq7VbK2mPz9RwX4" search="1.5m" hwnd="5"/.)", "1>5m", "", "", 5},
        RecordCase{"CommaInSearchBecomesABracket", R"(,run flag="Tq7VbK2mPz9RwX4" search="a,b" hwnd="5"/.)", "a<b", "", "", 5},
        RecordCase{"FullStopInTheTokenBreaksIt", R"(,run flag="Tq7VbK2mPz9RwX4." class="a" hwnd="5"/.)", "", "", "", 0},
        RecordCase{"MinusOneIsAllBitsSet", R"(,run flag="Tq7VbK2mPz9RwX4" hwnd="-1"/.)", "", "", "", ~WindowHandle(0)},
        RecordCase{"HandleParsedAsCInteger", R"(,run flag="Tq7VbK2mPz9RwX4" hwnd=" 42abc"/.)", "", "", "", 42},
        RecordCase{"HandleNotANumber", R"(,run flag="Tq7VbK2mPz9RwX4" hwnd="abc" class="x"/.)", "", "x", "", 0},
        RecordCase{"HandleWrapsToThirtyTwoBits", R"(,run flag="Tq7VbK2mPz9RwX4" hwnd="4294967295"/.)", "", "", "", 0x7FFFFFFF},
        RecordCase{"RightTokenNothingElse", R"(,run flag="Tq7VbK2mPz9RwX4"/.)", "", "", "", 0},
        RecordCase{"WrongToken", R"(,run flag="Tq7VbK2mPz9RwX5" class="厨房" hwnd="1"/.)", "", "", "", 0},
        RecordCase{"TokenIsCaseSensitive", R"(,run flag="tq7vbk2mpz9rwx4" class="厨房" hwnd="1"/.)", "", "", "", 0},
        RecordCase{"NoToken", R"(,run class="厨房" hwnd="1"/.)", "", "", "", 0},
        RecordCase{"NotXml", "C:/drawings/plan.dwg", "", "", "", 0},
        RecordCase{"OtherElement", R"(,start flag="Tq7VbK2mPz9RwX4" hwnd="1"/.)", "", "", "", 0},
        RecordCase{"Truncated", R"(,run flag="Tq7VbK2mPz9RwX4" hwnd="1")", "", "", "", 0},
        RecordCase{"AlreadyAngleBrackets", R"(<run flag="Tq7VbK2mPz9RwX4" hwnd="9" class="a"/>)", "", "a", "", 9}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// CommandLineTail skips the program name, joins the remaining arguments with single spaces and
// trims the leading blanks; nothing or only blanks after the program gives an empty string.
TEST(CommandLineTail, JoinsArgumentsAfterTheProgramAndDropsLeadingBlanks)
{
    EXPECT_EQ(CommandLineTail({QStringLiteral("blockdock")}), QString());
    EXPECT_EQ(CommandLineTail({QStringLiteral("blockdock"), QStringLiteral("   ")}), QString());
    // Example: "  ,run" and "flag=\"x\"/." become ",run flag=\"x\"/.", with the two leading blanks
    // gone and one joining space added.
    EXPECT_EQ(CommandLineTail({QStringLiteral("blockdock"), QStringLiteral("  ,run"), QStringLiteral("flag=\"x\"/.")}),
              QStringLiteral(",run flag=\"x\"/."));
}

} // namespace
} // namespace blockdock
