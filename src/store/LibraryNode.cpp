/*
 * Creates tree nodes from the NodeBlocks allocator, links and unlinks them in their parent's files
 * or folders list, renames them together with their paths, and searches the tree by path or by
 * block title. SetTitle keeps a block's pinyin signature in step with its title, so block titles
 * change through it in MakeNode and RenameNode. FindBlocksByName lists plain substring matches
 * first and pinyin-only matches after them.
 */
#include "LibraryNode.h"

#include "NodeBlocks.h"
#include "PinyinMatch.h"

#include <algorithm>

namespace blockdock {
namespace {

bool IsRoot(const LibraryNode& node)
{
    // A detached node with no parent and any other title is not taken for the root.
    return !node.parent && node.title == kRootTitle;
}

// The folder a node lies in: its parent's path, or for a detached node the path's own folder.
QString FolderOf(const LibraryNode& node)
{
    // A detached "/lib/cat/x.dwg" gives "/lib/cat"; a path without a slash gives "", since max(-1,
    // 0) is 0.
    return node.parent ? node.parent->path : node.path.left(std::max<qsizetype>(node.path.lastIndexOf(u'/'), 0));
}

bool TitleMatches(const QString& title, const QString& lowerText)
{
    // Runs for every block: titles are mostly Chinese, digits and ASCII, so only ASCII capitals are
    // lowered, into a buffer the thread keeps; any other cased character takes QString::toLower.
    bool asciiCapitals = false;
    for (const QChar c : title) {
        const char16_t unit = c.unicode();
        if (unit >= u'A' && unit <= u'Z')
            asciiCapitals = true;
        else if (unit >= 0x80 && (unit < 0x3000 || unit >= 0xa000) && (c.isSurrogate() || c.toLower() != c))
            return title.toLower().contains(lowerText);
    }
    if (!asciiCapitals)
        return title.contains(lowerText);
    // Resizing the kept buffer reuses its capacity, so most titles need no allocation.
    thread_local QString lowered;
    lowered.resize(title.size());
    QChar* out = lowered.data();
    for (const QChar c : title)
        *out++ = c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
    return lowered.contains(lowerText);
}

struct BlockQuery {
    QString lowerText;
    PinyinQuery pinyin;
};

// Plain matches go to found, pinyin-only matches to alsoFound.
void Match(LibraryNode& file, const BlockQuery& query, std::vector<LibraryNode*>& found, std::vector<LibraryNode*>& alsoFound)
{
    if (TitleMatches(file.title, query.lowerText))
        found.push_back(&file);
    else if (query.pinyin.matches(file.title, file.pinyin))
        alsoFound.push_back(&file);
}

// ownFiles false skips only this folder's files; every sub-folder's files are always searched.
void CollectBlocks(const LibraryNode& folder, const BlockQuery& query, bool ownFiles, std::vector<LibraryNode*>& found,
                   std::vector<LibraryNode*>& alsoFound)
{
    if (ownFiles) {
        for (const auto& file : folder.files)
            Match(*file, query, found, alsoFound);
    }
    for (const auto& sub : folder.folders)
        CollectBlocks(*sub, query, true, found, alsoFound);
}

void SetTitle(LibraryNode& node, QString title)
{
    node.title = std::move(title);
    // Folders keep a signature of 0.
    node.pinyin = node.isFile() ? PinyinSignature(node.title) : 0;
}

} // namespace

void* LibraryNode::operator new(std::size_t size)
{
    // Compilation fails if LibraryNode grows beyond 1024 bytes.
    static_assert(sizeof(LibraryNode) <= 1024);
    return AllocateNodeMemory(size);
}

void LibraryNode::operator delete(void* node) noexcept
{
    FreeNodeMemory(node);
}

std::unique_ptr<LibraryNode> MakeNode(const QString& ownerTitle, QString title, QString path, const QString& kind,
                                      QString description)
{
    auto node = std::make_unique<LibraryNode>();
    node->ownerTitle = ownerTitle;
    node->path = std::move(path);
    node->kind = kind;
    SetTitle(*node, std::move(title));
    node->description = std::move(description);
    return node;
}

bool AddChildNode(LibraryNode& parent, std::unique_ptr<LibraryNode> node, bool atFront)
{
    if (!node)
        return false;
    node->parent = &parent;
    // The list is chosen by the child's kind, and parent is set before the unique_ptr is moved
    // into the list.
    auto& list = node->isFile() ? parent.files : parent.folders;
    list.insert(atFront ? list.begin() : list.end(), std::move(node));
    return true;
}

std::unique_ptr<LibraryNode> RemoveChildNode(LibraryNode& parent, const LibraryNode& node)
{
    auto& list = node.isFile() ? parent.files : parent.folders;
    // Nodes are matched by title, not by identity, so the first child with an equal title in that
    // list is the one taken out.
    const auto it = std::find_if(list.begin(), list.end(), [&node](const auto& child) { return child->title == node.title; });
    if (it == list.end())
        return nullptr;
    std::unique_ptr<LibraryNode> removed = std::move(*it);
    list.erase(it);
    // The returned node is detached; destroying it frees its whole subtree.
    removed->parent = nullptr;
    return removed;
}

void RenameNode(LibraryNode& node, const QString& newTitle)
{
    if (IsRoot(node))
        return;
    if (!node.isFile()) {
        node.title = newTitle;
        // For example, "/lib/old" renamed "new" becomes "/lib/new", and its file "/lib/old/a.dwg"
        // keeps the part from its last slash to become "/lib/new/a.dwg".
        node.path = FolderOf(node) + u'/' + newTitle;
        for (const auto& file : node.files)
            file->path = node.path + file->path.mid(file->path.lastIndexOf(u'/'));
        return;
    }
    const qsizetype slash = node.path.lastIndexOf(u'/');
    const qsizetype dot = node.path.lastIndexOf(u'.');
    // In "/a.b/c" the only dot lies before the last slash, so the block has no extension and keeps
    // its title and path.
    if (dot < 0 || dot < slash)
        return;
    const QString extension = node.path.mid(dot);
    SetTitle(node, newTitle);
    // "/lib/cat/old.dwg" renamed "new" becomes "/lib/cat/new.dwg".
    node.path = FolderOf(node) + u'/' + newTitle + extension;
}

LibraryNode* FindNodeByPath(LibraryNode& node, const QString& path)
{
    if (node.path == path)
        return &node;
    for (const auto& folder : node.folders) {
        if (LibraryNode* found = FindNodeByPath(*folder, path))
            return found;
    }
    return nullptr;
}

std::vector<LibraryNode*> FindBlocksByName(LibraryNode& node, const QString& text)
{
    std::vector<LibraryNode*> found;
    std::vector<LibraryNode*> alsoFound;
    // The text is lowered and parsed for pinyin once, not once per block.
    const BlockQuery query{text.toLower(), PinyinQuery(text)};
    if (node.isFile())
        Match(node, query, found, alsoFound);
    else
        CollectBlocks(node, query, node.parent != nullptr, found, alsoFound);
    // Pinyin-only matches are appended after all plain matches.
    found.insert(found.end(), alsoFound.begin(), alsoFound.end());
    return found;
}

} // namespace blockdock
