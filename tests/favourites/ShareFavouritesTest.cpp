/*
 * Checks which library kinds ShareKinds offers and how ShareFavourites signs in before sending the
 * share request. Node trees come from Root, and the host, view and prompts are fakes.
 * RecordingDialogs keeps the kinds shown and the share callback's result, and a one-reply raw
 * listener stands in for the server. Each table case builds its own state and listener.
 */
#include "../panel/PanelFakes.h"

#include "FavouritesDialogs.h"
#include "HostRequests.h"
#include "LibraryNode.h"
#include "NetTestSupport.h"
#include "PanelIds.h"
#include "PanelState.h"
#include "RawListener.h"
#include "Settings.h"
#include "ShareFavourites.h"

#include <gtest/gtest.h>

namespace blockdock {
namespace {

// A root holding the favourites node when favourites is set, then one folder per library.
std::unique_ptr<LibraryNode> Root(bool favourites, const QStringList& libraries)
{
    auto root = MakeNode(QString(), QStringLiteral("root"), QStringLiteral("/data"), kDirKind);
    if (favourites)
        AddChildNode(*root, MakeNode(root->title, QStringLiteral("我的收藏"), QStringLiteral("/data/7_收藏"), kDirKind), false);
    for (const QString& library : libraries)
        AddChildNode(*root, MakeNode(root->title, library, QStringLiteral("/data/") + library, kDirKind), false);
    return root;
}

// The kinds are the library titles in pinyin order (jia, men, wei). 其他 is appended exactly when
// the root has fewer than two children, the favourites node counted: one library with favourites
// gives no 其他, without it gives 其他.
TEST(ShareKinds, ShownLibrariesInPinyinOrderAndOtherForAnAlmostEmptyRoot)
{
    const QString other = QStringLiteral("其他");
    struct Case {
        const char* name;
        bool tree, favourites;
        QStringList libraries;
        QStringList kinds;
    } cases[] = {
        {"no tree", false, false, {}, {other}},
        {"favourites alone", true, true, {}, {other}},
        {"one library, no favourites node", true, false, {QStringLiteral("门窗")}, {QStringLiteral("门窗"), other}},
        {"favourites and one library", true, true, {QStringLiteral("门窗")}, {QStringLiteral("门窗")}},
        {"several libraries", true, true, {QStringLiteral("卫浴洁具"), QStringLiteral("门窗"), QStringLiteral("家具")},
         {QStringLiteral("家具"), QStringLiteral("门窗"), QStringLiteral("卫浴洁具")}},
    };
    for (const Case& c : cases) {
        // No tree is a null root, which ShareKinds must accept.
        const auto root = c.tree ? Root(c.favourites, c.libraries) : nullptr;
        EXPECT_EQ(ShareKinds(root.get()), c.kinds) << c.name;
    }
}

class RecordingDialogs final : public FavouritesDialogs {
public:
    // Every other dialog answers as if nothing was chosen, so only the share dialog can make
    // anything happen.
    int popupMenu(const std::vector<MenuItem>&) override { return 0; }
    QStringList chooseDrawings() override { return {}; }
    bool collectBlock(const QString&, const QString&, bool, const QStringList&, const std::function<bool(const QString&)>&) override
    {
        return false;
    }
    bool moveBlock(const QString&, const QString&, const QStringList&, const std::function<bool(const QString&)>&) override
    {
        return false;
    }
    bool editName(NameDialogMode, const QString&, const std::function<NameAnswer(const QString&)>&) override { return false; }
    void shareFavourites(const QStringList& kinds, const std::function<bool()>& share) override
    {
        ++shown;
        shownKinds = kinds;
        // The request runs on a worker of the dialog.
        std::thread worker([&] { shareResult = share(); });
        worker.join();
    }

    int shown = 0;
    QStringList shownKinds;
    bool shareResult = false;
};

// Signed in (userId 7): no sign-in request, the dialog shows and its result follows the status.
// Signed out (-1): kRequestSignIn goes to the host, and beforeTick plays the host's answer by
// setting userId. 8 carries on, while 0 means no dialog and no share request.
TEST(ShareFavourites, SignsInFirstAndSendsTheShareRequestWithTheToken)
{
    test::ForgetSettings();
    struct Case {
        const char* name;
        int userId;        // before the button
        int signedInAs;    // the host's answer to the sign-in request, if asked
        int status;        // the server's status
        bool signInAsked;
        bool shown;
        bool ok;
    } cases[] = {
        {"signed in, server accepts", 7, 0, 200, false, true, true},
        {"signed in, server fails", 7, 0, 500, false, true, false},
        {"signed out, signs in", -1, 8, 200, true, true, true},
        {"signed out, declines", -1, 0, 200, true, false, false},
    };
    for (const Case& c : cases) {
        test::RawListener server({test::RawListener::Reply(c.status, "success")});
        AppSettings().setText(QStringLiteral("ServerRoot"), server.url({}));
        PanelState state;
        state.userId = c.userId;
        state.usertoken = QStringLiteral("T0k");
        state.root = Root(true, {QStringLiteral("家具")});
        test::FakeView view;
        test::FakeHost host;
        state.hostWindow = host.window;
        test::FakePrompts prompts;
        // Runs while the panel waits for the sign-in, standing in for the host finishing it.
        prompts.beforeTick = [&](int) { state.userId = c.signedInAs; };
        HostRequests requests(state, view, host, prompts);
        RecordingDialogs dialogs;

        ShareFavourites(state, requests, dialogs);

        EXPECT_EQ(host.requests() == std::vector<int>{kRequestSignIn}, c.signInAsked) << c.name;
        EXPECT_EQ(dialogs.shown, c.shown ? 1 : 0) << c.name;
        EXPECT_EQ(dialogs.shareResult, c.ok) << c.name;
        // Other tests of the machine may knock on the listener's port too: count the share requests.
        int shares = 0;
        for (const std::string& request : server.requests())
            shares += test::RequestLine(request).rfind("POST /gallery/sharef?usertoken=T0k ", 0) == 0 ? 1 : 0;
        if (c.shown) {
            EXPECT_EQ(dialogs.shownKinds, QStringList{QStringLiteral("家具")}) << c.name;
            // A failed request is tried again on the other back ends.
            EXPECT_GE(shares, 1) << c.name;
        } else {
            EXPECT_EQ(shares, 0) << c.name;
        }
    }
}

} // namespace
} // namespace blockdock
