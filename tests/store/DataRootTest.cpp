/*
 * Checks how ResolveDataRoot chooses the data folder from the docDir setting and a documents path,
 * and how the info-file helpers store per-library versions and the old favourites marker. Each
 * fixture test gets a temporary folder, a Settings object over a config file inside it, and a
 * documents path that exists only when a test creates it.
 */
#include "DataRoot.h"
#include "InfoFiles.h"
#include "IniFile.h"
#include "Settings.h"

#include "../support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

class DataRootTest : public testing::Test {
protected:
    test::TempDir temp;
    // Declared after temp so that temp is built first; every write the settings make lands inside
    // the temporary folder.
    Settings settings{temp.file(QStringLiteral("config/blockdock.ini"))};
    QString documents = temp.file(QStringLiteral("Documents"));
};

TEST_F(DataRootTest, DocDirNamingAnExistingFolderOrFileWins)
{
    // The folder must exist before resolving, because existence is what lets docDir win over
    // documents.
    QDir().mkpath(temp.file(QStringLiteral("D")));
    ASSERT_TRUE(settings.setText(QStringLiteral("docDir"), temp.file(QStringLiteral("D"))));
    EXPECT_EQ(ResolveDataRoot(settings, documents), temp.file(QStringLiteral("D")));

    // Only existence counts, so a file serves as well.
    QFile file(temp.file(QStringLiteral("F")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The result is not checked here; the first setText already showed that writes succeed.
    settings.setText(QStringLiteral("docDir"), temp.file(QStringLiteral("F")));
    EXPECT_EQ(ResolveDataRoot(settings, documents), temp.file(QStringLiteral("F")));
}

TEST_F(DataRootTest, MissingDocDirFallsBackToDocumentsAndKeepsTheSetting)
{
    QDir().mkpath(documents);
    settings.setText(QStringLiteral("docDir"), temp.file(QStringLiteral("gone")));
    // When documents exists, the fallback leaves the stored docDir untouched, as the next line
    // checks.
    EXPECT_EQ(ResolveDataRoot(settings, documents), documents);
    EXPECT_EQ(settings.docDir(), temp.file(QStringLiteral("gone")));
}

TEST_F(DataRootTest, MissingDocumentsResetsDocDirAndIsUsedAllTheSame)
{
    // Neither docDir nor documents exists here. Resolution still returns documents, clears docDir
    // and writes the settings file to disk.
    settings.setText(QStringLiteral("docDir"), temp.file(QStringLiteral("gone")));
    EXPECT_EQ(ResolveDataRoot(settings, documents), documents);
    EXPECT_EQ(settings.docDir(), QString());
    EXPECT_TRUE(QFile::exists(settings.path()));
}

TEST(InfoFiles, VersionsAndTheOldFavouritesMarker)
{
    test::TempDir temp;
    // Both variables point into temp, so GetLibraryRoot falls under it. qputenv is not undone, so
    // later tests in this process see these values.
    qputenv("XDG_CONFIG_HOME", temp.file(QStringLiteral("config")).toUtf8());
    qputenv("HOME", temp.path().toUtf8());
    const QString root = GetLibraryRoot();
    ASSERT_TRUE(root.startsWith(temp.path())) << root.toStdString();
    ASSERT_TRUE(QDir().mkpath(root));

    EXPECT_EQ(InstalledLibraryVersion(QStringLiteral("厨房")), 0);
    EXPECT_TRUE(SetInstalledLibraryVersion(QStringLiteral("厨房"), QStringLiteral("12")));
    EXPECT_EQ(InstalledLibraryVersion(QStringLiteral("厨房")), 12);
    // Read through a 25-character buffer, then converted as a decimal prefix.
    SetInstalledLibraryVersion(QStringLiteral("long"), QStringLiteral("123456789012345678901234567"));
    // The digits overflow an int and the result is clamped to 2147483647 rather than wrapped.
    EXPECT_EQ(InstalledLibraryVersion(QStringLiteral("long")), 2147483647);
    SetInstalledLibraryVersion(QStringLiteral("odd"), QStringLiteral("7beta"));
    EXPECT_EQ(InstalledLibraryVersion(QStringLiteral("odd")), 7);

    // A missing marker reads as not handled, and so does a "0" written straight into the ini file.
    EXPECT_FALSE(OldFavouritesHandled());
    WriteIniValue(NewInfoIniPath(), QStringLiteral("OldCollect"), QStringLiteral("TIP"), QStringLiteral("0"));
    EXPECT_FALSE(OldFavouritesHandled());
    EXPECT_TRUE(SetOldFavouritesHandled());
    EXPECT_TRUE(OldFavouritesHandled());
    WriteIniValue(NewInfoIniPath(), QStringLiteral("OldCollect"), QStringLiteral("TIP"), QStringLiteral("yes"));
    EXPECT_TRUE(OldFavouritesHandled());  // anything but "0" counts as done
}

} // namespace
} // namespace blockdock
