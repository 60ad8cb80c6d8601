#pragma once
// The check every back end makes of a reply's Content-Length fields before it trusts them: a
// reply whose fields disagree, or whose length is not a plain decimal number, frames its body
// in a way that would let a cut or padded body pass as whole.

#include <string_view>
#include <vector>

namespace blockdock {

// True when there is no value, or every value is the same run of decimal digits (spaces and
// tabs around it aside).
bool ContentLengthsAgree(const std::vector<std::string_view>& values);

} // namespace blockdock
