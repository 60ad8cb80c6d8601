#pragma once
// Offering the user's cloud favourites to the library maker: the kinds the share dialog lists and
// the button's whole run, sign-in first. The favourites are on the server already; the request
// only asks the server to take them over.

#include <QStringList>

namespace blockdock {

class FavouritesDialogs;
class HostRequests;
struct LibraryNode;
struct PanelState;

// The titles of the root's folders other than "我的收藏" (the shown libraries), with "其他" added
// when the root has at most one folder, in pinyin order. Only "其他" without a tree.
QStringList ShareKinds(const LibraryNode* root);

// The share button: a user who is not signed in is asked to sign in first, and nothing is shown
// when that fails. Then the share dialog runs; its worker sends the share request with the
// user's token.
void ShareFavourites(PanelState& state, HostRequests& host, FavouritesDialogs& dialogs);

} // namespace blockdock
