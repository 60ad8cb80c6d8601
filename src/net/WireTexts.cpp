/*
 * Parses kExtraHeaderText once, on the first call, into name and value pairs that all later calls
 * share.
 */
#include "WireTexts.h"

#include <string_view>

namespace blockdock {

const std::vector<std::pair<std::string, std::string>>& ExtraHeaderFields()
{
    static const auto fields = [] {
        std::vector<std::pair<std::string, std::string>> result;
        std::string_view text = kExtraHeaderText;
        while (!text.empty()) {
            const size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            while (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            const size_t colon = line.find(':');
            // A line with no colon, an empty line, or a line that starts with a colon gives no
            // field; "a: 'b'" gives the name "a" and the value " 'b'" with its leading blank kept.
            if (colon == std::string_view::npos || colon == 0)
                continue;
            result.emplace_back(std::string(line.substr(0, colon)), std::string(line.substr(colon + 1)));
        }
        return result;
    }();
    return fields;
}

} // namespace blockdock
