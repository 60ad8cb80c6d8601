// The checks every outside name passes before it reaches a path, and the users file.

#include "SafeName.h"
#include "TextCodec.h"
#include "UserList.h"

#include <gtest/gtest.h>

namespace blockdock::server {
namespace {

TEST(SafeName, RefusesEveryNameThatCouldLeaveItsFolder)
{
    struct Case {
        std::string name;
        bool safe;
    };
    const Case cases[] = {
        {"沙发1800.dwg", true},
        {"01..Sofas", true},       // dots inside a name are fine
        {"..x", true},
        {"a b & c.dwg", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x.dwg", false},
        {"a/b", false},
        {"a\\b", false},
        {"/etc", false},
        {"\\\\server", false},
        {"C:x", false},
        {"c:\\x", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {"del\x7F", false},
        {std::string(255, 'x'), true},
        {std::string(256, 'x'), false},
        {"\xC0\xAF", false},          // overlong "/"
        {"\xE5\xBA", false},          // cut in the middle of a character
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xF0\x9F\x9B\x8B", true},   // a character outside the basic plane
        {" ", false},                    // spaces at either end do not show
        {"x ", false},
        {" x", false},
        {"a b", true},
        {"evil\xE2\x80\xAEgwd.exe", false},  // U+202E shows this as "evilexe.dwg"
        {"a\xE2\x80\xAAz", false},            // U+202A
        {"a\xE2\x80\x8Fz", false},            // U+200F
        {"a\xE2\x81\xA6z", false},            // U+2066
        {"a\xE2\x81\xA9z", false},            // U+2069
        {"a\xD8\x9Cz", false},                 // U+061C
        {"a\xE2\x80\xAFz", true},             // U+202F, a narrow space, is text
        {"a\xE2\x81\xA5z", true},             // U+2065 is no control
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeName(c.name), c.safe) << '"' << c.name << '"';
}

TEST(SafeName, DwgExtensionNeedsATitle)
{
    EXPECT_TRUE(HasDwgExtension("a.dwg"));
    EXPECT_TRUE(HasDwgExtension("plan.DWG"));
    EXPECT_TRUE(HasDwgExtension("a.b.Dwg"));
    EXPECT_FALSE(HasDwgExtension(".dwg"));
    EXPECT_FALSE(HasDwgExtension("a.dwg.txt"));
    EXPECT_FALSE(HasDwgExtension("adwg"));
}

TEST(TextCodec, ZipNamesAreUtf8WhenFlaggedOrValidAndGbkOtherwise)
{
    const std::string bed = "收藏夹1//床.dwg";
    const std::string gbk = "\xCA\xD5\xB2\xD8\xBC\xD0" "1//\xB4\xB2.dwg";
    EXPECT_EQ(GbkToUtf8(gbk), bed);
    EXPECT_EQ(ZipNameToUtf8(gbk, false), bed);
    EXPECT_EQ(ZipNameToUtf8(bed, false), bed);
    EXPECT_EQ(ZipNameToUtf8(bed, true), bed);
    EXPECT_EQ(ZipNameToUtf8(gbk, true), std::nullopt) << "flagged UTF-8 that is not";
    EXPECT_EQ(ZipNameToUtf8("\x81", false), std::nullopt) << "a lone GBK lead byte";
}

TEST(UserList, ParsesTheUsersFileAndRefusesBadLines)
{
    std::vector<UserAccount> users;
    std::string error;
    ASSERT_TRUE(ParseUsersFile("# comment\n\n10001 sample-token-10001\n  10002\tsample_token.2~x  \n", users, error)) << error;
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].id, 10002);
    EXPECT_EQ(users[1].token, "sample_token.2~x");

    const char* bad[] = {
        "10001\n",                            // no token
        "10001 short\n",                      // under 8 characters
        "0 sample-token-0000\n",              // not above 0
        "x sample-token-0000\n",
        "5 token-with&amp\n",                 // needs escaping in a query
        "5 -starts-with-dash\n",
        "5 sample-token-5 extra\n",
        "5 sample-token-5\n5 sample-token-6\n",  // number twice
        "5 sample-token-5\n6 sample-token-5\n",  // token twice
    };
    for (const char* text : bad) {
        std::vector<UserAccount> parsed;
        EXPECT_FALSE(ParseUsersFile(text, parsed, error)) << text;
        EXPECT_NE(error.find("line"), std::string::npos);
    }
}

}  // namespace
}  // namespace blockdock::server
