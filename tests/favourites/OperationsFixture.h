#pragma once
// The favourites operations against the reference server: a signed-in user, the old local
// favourites long dealt with, a library "家具" with two blocks, and the checks every operation
// shares: the mirror follows the server, nothing is written elsewhere.

#include "FavouritesFixture.h"
#include "ReferenceServer.h"

#include "FolderScan.h"
#include "ShowList.h"

namespace blockdock::test {

// A name dialog's answers as text: "accept", "cancel", "stay 2" (the error line shown).
inline QStringList AnswerTexts(const std::vector<NameAnswer>& answers)
{
    QStringList texts;
    for (const NameAnswer& answer : answers) {
        if (answer.kind == NameAnswer::Accept)
            texts << QStringLiteral("accept");
        else if (answer.kind == NameAnswer::Cancel)
            texts << QStringLiteral("cancel");
        else
            texts << QStringLiteral("stay %1").arg(answer.error);
    }
    return texts;
}

class OperationsFixture : public FavouritesFixture {
protected:
    OperationsFixture()
    {
        useServer(server.root());
        (void)SetOldFavouritesHandled();
        // The temporary folder of the process: the operations must leave it as they found it.
        qputenv("TMPDIR", scratch.path().toUtf8());
        writeFile(libraryBlock(QStringLiteral("Sofa")), "sofa drawing");
        writeFile(libraryBlock(QStringLiteral("Table")), "table drawing");
        std::vector<ShownLibrary> shown{{QStringLiteral("家具"), {}}};
        EXPECT_TRUE(WriteShowList(root(), shown));
    }
    ~OperationsFixture() override { qunsetenv("TMPDIR"); }

    static QString libraryBlock(const QString& title) { return root() + QStringLiteral("/家具/客厅/") + title + QStringLiteral(".dwg"); }
    static QString mirrorFolder(const QString& name) { return userFolder() + u'/' + name; }

    void favouritesEvent(int code, std::int64_t lParam) { controller.handleMessage({UM_FAVOURITES_EVENT, static_cast<std::uint64_t>(code), lParam}); }
    void panelAction(int code, std::int64_t lParam) { controller.handleMessage({UM_PANEL_ACTION, static_cast<std::uint64_t>(code), lParam}); }

    // Opens a tab or a folder by its path as the host does ("/家具", "/我的收藏/厨房").
    void openPath(const QString& path)
    {
        state().pendingOpenPath = path;
        controller.openPendingPath();
        settle();
    }

    // The next requests go to port 1 of the loopback, where nothing listens (a port that was free
    // a moment ago may meanwhile be another test's), the test's own requests too until it points
    // them back at the server.
    static void cutTheNetwork() { useServer(QStringLiteral("http://127.0.0.1:1")); }

    QString folderId(const QString& name) const
    {
        for (const FolderEntry& folder : server.folders()) {
            if (folder.name == name)
                return folder.id;
        }
        return {};
    }

    // The server's folders with their blocks' file names, "folder: a.dwg b.dwg", sorted.
    QStringList cloud() const
    {
        QStringList folders;
        for (const FolderEntry& folder : server.folders()) {
            QStringList files;
            for (const BlockEntry& block : server.blocks(folder.id))
                files << block.filename;
            files.sort();
            folders << folder.name + QStringLiteral(":") + (files.isEmpty() ? QString() : u' ' + files.join(u' '));
        }
        folders.sort();
        return folders;
    }

    QByteArray cloudBytes(const QString& folder, const QString& fileName) const
    {
        for (const BlockEntry& block : server.blocks(folderId(folder))) {
            if (block.filename != fileName)
                continue;
            QFile file(server.storedFile(block));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        return {};
    }

    // The mirror holds one folder per cloud folder and no block file the cloud does not list.
    void expectMirrorFollowsServer() const
    {
        QStringList local;
        for (const QString& folder : ListFolder(userFolder(), true))
            local << folder.mid(userFolder().size() + 1);
        QStringList remote;
        for (const FolderEntry& folder : server.folders()) {
            remote << folder.name;
            QStringList listed;
            for (const BlockEntry& block : server.blocks(folder.id))
                listed << block.filename;
            for (const QString& file : listTree(mirrorFolder(folder.name)))
                EXPECT_TRUE(listed.contains(file)) << (folder.name + u'/' + file).toStdString() << " is not in the cloud";
        }
        local.sort();
        remote.sort();
        EXPECT_EQ(local, remote);
    }

    // Everything under the home folder but the favourites mirror.
    static QStringList outsideTheMirror()
    {
        const QString home = QDir::homePath();
        const QString mirror = userFolder().mid(home.size() + 1);
        QStringList paths = listTree(home);
        paths.removeIf([&](const QString& path) { return path == mirror || path.startsWith(mirror + u'/'); });
        return paths;
    }

    QStringList promptLines() const
    {
        QStringList lines;
        for (const Prompt& prompt : prompts.asked)
            lines << (prompt.line2.isEmpty() ? prompt.line1 : prompt.line1 + u'|' + prompt.line2);
        return lines;
    }

    ReferenceServer server;
    QTemporaryDir scratch;
};

} // namespace blockdock::test
