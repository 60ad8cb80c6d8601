#pragma once
// What the favourites requests answer: fixed words, compared whole and case-sensitively with ==,
// or a folder list or block list document under a top-level root element.

#include <QString>

#include <optional>
#include <vector>

namespace blockdock {

inline constexpr char16_t kReplySuccess[] = u"success";
inline constexpr char16_t kReplyEmpty[] = u"empty";
inline constexpr char16_t kReplyError[] = u"error";
inline constexpr char16_t kReplyFolderExists[] = u"favorites is exist";
inline constexpr char16_t kReplyFileNameExists[] = u"filename is exist";
inline constexpr char16_t kReplyFileMissing[] = u"file is not exist";
// Collecting a block.
inline constexpr char16_t kReplyCollected[] = u"1";
inline constexpr char16_t kReplyAlreadyCollected[] = u"2";
inline constexpr char16_t kReplyCollectFailed[] = u"3";
// The legacy upload's processing state.
inline constexpr char16_t kReplySyncRunning[] = u"1";
inline constexpr char16_t kReplySyncIdle[] = u"0";

struct FolderEntry {
    QString id;    // favorites_id
    QString name;  // favorites_name
};

struct BlockEntry {
    QString id;        // dwg_id
    QString filename;  // with ".dwg"
    QString url;       // dwg_url
    QString info;      // dwg_info, kept but not used
};

// Nothing when the text does not parse or has no top-level root; otherwise the favorites
// children (folders) or dwg children (blocks) in document order, missing attributes empty.
std::optional<std::vector<FolderEntry>> ReadFolderList(const QString& text);
std::optional<std::vector<BlockEntry>> ReadBlockList(const QString& text);

} // namespace blockdock
