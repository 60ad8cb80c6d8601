/*
 * Sorts names in Chinese order with one ICU collator, falling back to the root locale when the
 * Chinese one cannot be created. The reorder codes are reset so that scripts follow root order.
 * Sort keys are written into a 64-byte first guess and grown once when ICU reports a larger need.
 * The trailing zero byte is dropped so that keys compare bytewise and can be concatenated.
 */
#include "Collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace blockdock {
namespace {

icu::UnicodeString ToIcu(const QString& text)
{
    // A QString already holds UTF-16, so its code units pass straight to ICU; the length counts
    // code units.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

} // namespace

PinyinCollator::PinyinCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(icu::Collator::createInstance(icu::Locale("zh", "CN"), status));
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        collator_.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // Chinese collation puts Han before Latin; the Windows Chinese order the library lists
    // follow puts digits and Latin letters first, then Chinese in pinyin order.
    const int32_t rootOrder[] = {UCOL_REORDER_CODE_NONE};
    collator_->setReorderCodes(rootOrder, 1, status);
}

PinyinCollator::~PinyinCollator() = default;

std::string PinyinCollator::sortKey(const QString& text) const
{
    const icu::UnicodeString source = ToIcu(text);
    std::string key(64, '\0');
    // getSortKey returns the full length it needs, zero byte included, even when the buffer is too
    // small: a 100-byte key returns 100, the string grows to 100 and the second call fills it.
    int32_t length = collator_->getSortKey(source, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<size_t>(length));
        length = collator_->getSortKey(source, reinterpret_cast<uint8_t*>(key.data()), length);
    }
    // A length of 0 means ICU failed, which gives an empty key.
    key.resize(length > 0 ? static_cast<size_t>(length - 1) : 0);  // drop the terminating zero
    return key;
}

void PinyinCollator::appendSortKey(QStringView text, std::string& keys) const
{
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const auto sourceLength = static_cast<int32_t>(text.size());
    // Keys are appended with no separator, so a caller that needs to split them again must record
    // keys.size() before each call.
    const std::size_t at = keys.size();
    keys.resize(at + 64);
    int32_t length = collator_->getSortKey(source, sourceLength, reinterpret_cast<uint8_t*>(keys.data() + at), 64);
    if (length > 64) {
        keys.resize(at + static_cast<std::size_t>(length));
        length = collator_->getSortKey(source, sourceLength, reinterpret_cast<uint8_t*>(keys.data() + at), length);
    }
    keys.resize(at + (length > 0 ? static_cast<std::size_t>(length - 1) : 0));  // without the terminating zero
}

int PinyinCollator::compare(const QString& a, const QString& b) const
{
    UErrorCode status = U_ZERO_ERROR;
    return collator_->compare(ToIcu(a), ToIcu(b), status);
}

} // namespace blockdock
