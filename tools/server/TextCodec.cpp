/*
 * Converts text between encodings through ICU converters, chiefly GBK to UTF-8, and chooses how
 * zip entry names are read. A conversion that meets an unmappable byte or fills its buffer yields
 * no value, never a partly converted string.
 */
#include "TextCodec.h"

#include "SafeName.h"

#include <unicode/ucnv.h>

#include <vector>

namespace blockdock::server {
namespace {

std::optional<std::string> Convert(const char* to, const char* from, std::string_view text)
{
    if (text.empty())
        return std::string();
    // Both opens share one status, so after a failed first open the second one does nothing and
    // the conversion is skipped; the closes below check for null.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* source = ucnv_open(from, &status);
    UConverter* target = ucnv_open(to, &status);
    std::optional<std::string> result;
    if (U_SUCCESS(status)) {
        // Refuse unmappable bytes instead of turning them into substitution characters.
        ucnv_setToUCallBack(source, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(target, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        // Four output bytes per input byte plus slack; a longer result sets an overflow status and
        // gives no value.
        std::vector<char> buffer(text.size() * 4 + 16);
        char* out = buffer.data();
        const char* in = text.data();
        ucnv_convertEx(target, source, &out, buffer.data() + buffer.size(), &in, text.data() + text.size(), nullptr, nullptr,
                       nullptr, nullptr, true, true, &status);
        if (U_SUCCESS(status))
            result = std::string(buffer.data(), out);
    }
    if (source)
        ucnv_close(source);
    if (target)
        ucnv_close(target);
    return result;
}

}  // namespace

std::optional<std::string> GbkToUtf8(std::string_view gbk)
{
    return Convert("UTF-8", "GBK", gbk);
}

std::optional<std::string> ZipNameToUtf8(std::string_view raw, bool utf8Flag)
{
    if (IsValidUtf8(raw))
        return std::string(raw);
    if (utf8Flag)
        return std::nullopt;
    return GbkToUtf8(raw);
}

}  // namespace blockdock::server
