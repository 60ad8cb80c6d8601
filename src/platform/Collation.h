#pragma once
// Chinese (pinyin) collation of names, as the library lists are sorted.

#include <QString>

#include <unicode/coll.h>

#include <memory>
#include <string>

namespace blockdock {

// Not thread-safe: use one per thread.
class PinyinCollator {
public:
    PinyinCollator();
    ~PinyinCollator();
    PinyinCollator(const PinyinCollator&) = delete;
    PinyinCollator& operator=(const PinyinCollator&) = delete;

    // Byte strings whose plain comparison gives the same order as compare(). Compute them once per
    // list and sort by them rather than comparing texts pairwise.
    std::string sortKey(const QString& text) const;
    // The same key appended to keys, so the keys of a whole list can share one buffer.
    void appendSortKey(QStringView text, std::string& keys) const;
    // Negative, zero or positive like strcmp.
    int compare(const QString& a, const QString& b) const;

private:
    std::unique_ptr<icu::Collator> collator_;
};

} // namespace blockdock
