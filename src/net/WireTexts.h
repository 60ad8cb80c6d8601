#pragma once
// The fixed texts the back ends put on the wire, byte for byte as the server expects them.

#include <string>
#include <utility>
#include <vector>

namespace blockdock {

inline constexpr char kReaderAgent[] = "Raw HTML Reader";
inline constexpr char kPostSessionAgent[] = "BLOCKDOCKPOST SESSION";
inline constexpr char kUploadAgent1[] = "BLOCKDOCKPOST";
inline constexpr char kUploadAgent0[] = "BLOCKDOCKUPLOAD";

// Handed to the GETs of back ends 0 and 1 as additional header text; see ExtraHeaderFields.
inline constexpr char kExtraHeaderText[] = "\napp:'Blockdock'\nversion:'1.0'\ndevice:'windows'\n\r";

inline constexpr char kCurlGetHeaderLine[] = "User-Agent:BLOCKDOCK;charset=utf-8";
inline constexpr char kFormContentType[] = "application/x-www-form-urlencoded";
inline constexpr char kFormContentTypeLine[] = "Content-Type: application/x-www-form-urlencoded";
// libcurl completes this line with its own boundary.
inline constexpr char kCurlMultipartHeaderLine[] = "Content-Type:  multipart/form-data";

inline constexpr char kMultipartBoundary[] = "---------------------------7b4a6d158c9Qy2Udf6e";

// The header fields of kExtraHeaderText as an HTTP stack sends them: the text is split into lines
// at its line feeds, a line's carriage return dropped and empty lines skipped, and each line split
// at its first colon; the value keeps its single quotes.
const std::vector<std::pair<std::string, std::string>>& ExtraHeaderFields();

} // namespace blockdock
