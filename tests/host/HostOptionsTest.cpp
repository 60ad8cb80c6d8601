/*
 * Checks ParseHostOptions against command lines and, through LaunchArgument, the record text the
 * panel receives for host window 1234. The remaining tests cover the defaults, the sign-in
 * answers, option combinations that must give an OptionError with a message, and a help text that
 * names every option and command.
 */
#include "HostOptions.h"
#include "LaunchRecordText.h"

#include <gtest/gtest.h>

#include <string>

using namespace tinydraft;

namespace {


std::variant<HostOptions, HelpRequested, OptionError> parse(QStringList args)
{
    // ParseHostOptions takes the whole argv, so a program name goes first and the test cases list
    // only their options.
    args.prepend(QStringLiteral("tinydraft-host"));
    // The second argument is the built panel path, which comes back in panelPath when no --panel
    // is given.
    return ParseHostOptions(args, QStringLiteral("/built/blockdock"));
}

struct RecordCase {
    const char* name;
    QStringList args;
    // std::nullopt stands for no argument at all, as with --no-record; --raw-record text comes
    // back unchanged instead of as a record.
    std::optional<QString> argument; // the panel's argument for host window 1234
};

class LaunchRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(LaunchRecord, IsBuiltFromTheOptions)
{
    const auto parsed = parse(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<HostOptions>(parsed));
    // The host window 1234 is passed here, so every expected record shows hwnd="1234" unless
    // --hwnd replaces it, as "-1" does in HwndOverride.
    EXPECT_EQ(LaunchArgument(std::get<HostOptions>(parsed), 1234), GetParam().argument);
}

// The expected records keep a fixed attribute order, flag, class, search, hwnd, oper, whatever the
// option order, and escape a quote as &quot; and an ampersand as &amp;. The last lambda names each
// instance after RecordCase::name.
INSTANTIATE_TEST_SUITE_P(
    HostOptions, LaunchRecord,
    ::testing::Values(
        RecordCase{"NoOptions", {}, QStringLiteral(R"(,run flag="Tq7VbK2mPz9RwX4" hwnd="1234"/.)")},
        RecordCase{"ClassAndOper",
                   {"--class", QStringLiteral("厨房"), "--oper", "PMMC"},
                   QStringLiteral(R"(,run flag="Tq7VbK2mPz9RwX4" class="厨房" hwnd="1234" oper="PMMC"/.)")},
        RecordCase{"SearchWithAFullStopKeepsIt",
                   {"--search", "1.5m"},
                   QStringLiteral(R"(,run flag="Tq7VbK2mPz9RwX4" search="1.5m" hwnd="1234"/.)")},
        RecordCase{"QuotesAndAmpersandsAreEscaped",
                   {"--class", R"(a"b&c)"},
                   QStringLiteral(R"(,run flag="Tq7VbK2mPz9RwX4" class="a&quot;b&amp;c" hwnd="1234"/.)")},
        RecordCase{"WrongTokenDiffersInTheLastCharacter",
                   {"--wrong-token"},
                   QStringLiteral(R"(,run flag="Tq7VbK2mPz9RwXx" hwnd="1234"/.)")},
        RecordCase{"HwndOverride", {"--hwnd", "-1"}, QStringLiteral(R"(,run flag="Tq7VbK2mPz9RwX4" hwnd="-1"/.)")},
        RecordCase{"RawRecordIsPassedAsIs", {"--raw-record", "plain.dwg"}, QStringLiteral("plain.dwg")},
        RecordCase{"NoRecord", {"--no-record"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostOptions, DefaultsStartTheBuiltPanelAndCancelSignIns)
{
    // std::get throws unless the parse gave HostOptions, so this also requires an empty command
    // line to parse.
    const auto o = std::get<HostOptions>(parse({}));
    EXPECT_EQ(o.panelPath, QStringLiteral("/built/blockdock"));
    EXPECT_TRUE(o.startPanel);
    EXPECT_EQ(o.signIn, SignInAnswer::Cancel);
    EXPECT_FALSE(o.exitWithPanel);
}

TEST(HostOptions, SignInAnswers)
{
    // The token keeps its & and ^ characters verbatim.
    const auto user = std::get<HostOptions>(parse({"--user", "25", "--token", "t&^&x"}));
    EXPECT_EQ(user.signIn, SignInAnswer::User);
    EXPECT_EQ(user.user, 25);
    EXPECT_EQ(user.token, QStringLiteral("t&^&x"));
    // --ignore-sign-in on its own selects Ignore; combined with --user it is an error, as
    // UserAndIgnore checks.
    EXPECT_EQ(std::get<HostOptions>(parse({"--ignore-sign-in"})).signIn, SignInAnswer::Ignore);
}

struct ErrorCase {
    const char* name;
    QStringList args;
};

class HostOptionError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(HostOptionError, IsReported)
{
    const auto parsed = parse(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<OptionError>(parsed));
    // Only a non-empty message is required, not its wording.
    EXPECT_FALSE(std::get<OptionError>(parsed).message.isEmpty());
}

// Besides unknown, stray and malformed arguments, each later case pairs two options that exclude
// each other, or uses --token without --user.
INSTANTIATE_TEST_SUITE_P(
    HostOptions, HostOptionError,
    ::testing::Values(ErrorCase{"UnknownOption", {"--colour"}}, ErrorCase{"StrayArgument", {"extra"}},
                      ErrorCase{"MissingValue", {"--class"}}, ErrorCase{"UserNotANumber", {"--user", "seven"}},
                      ErrorCase{"TokenWithoutUser", {"--token", "t"}},
                      ErrorCase{"UserAndIgnore", {"--user", "3", "--ignore-sign-in"}},
                      ErrorCase{"RawRecordAndClass", {"--raw-record", "x", "--class", "y"}},
                      ErrorCase{"NoRecordAndWrongToken", {"--no-record", "--wrong-token"}},
                      ErrorCase{"NoStartAndPanel", {"--no-start", "--panel", "/bin/true"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostOptions, HelpNamesEveryOptionAndCommand)
{
    const auto parsed = parse({"--help"});
    ASSERT_TRUE(std::holds_alternative<HelpRequested>(parsed));
    const QString help = std::get<HelpRequested>(parsed).text;
    // The last three entries are commands rather than options, and the help must name them too.
    for (const char* word : {"--panel", "--class", "--search", "--oper", "--hwnd", "--wrong-token", "--raw-record",
                             "--no-record", "--no-start", "--user", "--token", "--ignore-sign-in", "--exit-with-panel",
                             "identity N TOKEN", "alive", "quit"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(word))) << word;
}

} // namespace
