/*
 * Table-driven checks of three helpers that cut a path down to a file title, a file name or a
 * block name. Each case is one input and the expected output, and a failure message shows the
 * input.
 */
#include "PathNames.h"

#include <gtest/gtest.h>

namespace blockdock {
namespace {

TEST(PathNames, FileTitleFromPath)
{
    struct Case {
        const char* path;
        bool keepExtension;
        const char* title;
    } cases[] = {
        {"/lib/椅子/a.dwg", false, "a"},
        {"/lib/椅子/a.dwg", true, "a.dwg"},
        {"/a.b/file", false, "file"},  // the last dot belongs to a folder
        {"x.dwg", false, "x.dwg"},     // no separator: unchanged
        {"/lib/noext", false, "noext"},
        {"/lib/a.tar.gz", false, "a.tar"},
        {"/lib/", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileTitleFromPath(QString::fromUtf8(c.path), c.keepExtension), QString::fromUtf8(c.title)) << c.path;
}

TEST(PathNames, FileNameFromPath)
{
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"/lib/椅子/a.dwg", "a.dwg"},
        {"/only", ""},  // the only separator is the first character
        {"plain", ""},
        {"lib/x", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameFromPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(PathNames, BlockNameFromFileName)
{
    struct Case {
        const char* fileName;
        const char* name;
    } cases[] = {
        {"Chair.DWG", "Chair"},
        {"a.dwg", "a"},
        {".dwg", ".dwg"},  // not longer than four characters
        {"Chair", "Chair"},
        {"a.b.dwg", "a.b"},
        {"沙发.dwg.dwg", "沙发.dwg"},  // only the last one goes
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockNameFromFileName(QString::fromUtf8(c.fileName)), QString::fromUtf8(c.name)) << c.fileName;
}

} // namespace
} // namespace blockdock
