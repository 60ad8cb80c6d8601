#pragma once
// One node of the in-memory library tree: the library root, a library, a category folder or a
// block file. Each node owns its children; destroying a node destroys its subtree.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace blockdock {

inline const QString kDirKind = QStringLiteral("dir");
inline const QString kFileKind = QStringLiteral("file");
inline const QString kRootTitle = QStringLiteral("Tessellary");

struct LibraryNode {
    QString ownerTitle;   // title of the node it was created under; never changes
    QString title;        // folder name, or file name without extension
    QString path;         // full path of the folder or file
    QString kind;         // kDirKind or kFileKind; any other kind counts as a folder
    QString description;  // only recently-used entries carry one
    std::uint64_t pinyin = 0;  // blocks: PinyinSignature of the title, made when the title is set
    LibraryNode* parent = nullptr;
    std::vector<std::unique_ptr<LibraryNode>> folders;
    std::vector<std::unique_ptr<LibraryNode>> files;

    bool isFile() const { return kind == kFileKind; }

    // From blocks of nodes rather than the general heap (NodeBlocks).
    static void* operator new(std::size_t size);
    static void operator delete(void* node) noexcept;
};

std::unique_ptr<LibraryNode> MakeNode(const QString& ownerTitle, QString title, QString path, const QString& kind,
                                      QString description = {});

// Appends node to parent's files or folders by its kind, or puts it first with atFront.
// False only when node is null.
bool AddChildNode(LibraryNode& parent, std::unique_ptr<LibraryNode> node, bool atFront);

// Takes the first child of the list node's kind belongs to whose title equals node's title out of
// parent and hands it back; null when there is none.
std::unique_ptr<LibraryNode> RemoveChildNode(LibraryNode& parent, const LibraryNode& node);

// Renames in the tree only; the root never changes. A folder's files follow it, its sub-folders
// do not. A block keeps its extension; a block without one is left as it is.
void RenameNode(LibraryNode& node, const QString& newTitle);

// node itself, then its folders depth-first in list order; files are never matched.
LibraryNode* FindNodeByPath(LibraryNode& node, const QString& path);

// Blocks whose lower-cased title contains text lower-cased, in tree order; then the other blocks
// whose title the text spells as pinyin (PinyinQuery), in tree order. The files of a folder
// without parent (the root's recently-used entries) are skipped.
std::vector<LibraryNode*> FindBlocksByName(LibraryNode& node, const QString& text);

} // namespace blockdock
