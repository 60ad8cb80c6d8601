#pragma once

#include <QString>

namespace blockdock {

// A form request's outcome: ok only for status 200. The text is the reply as the transport
// handed it over; callers use it only when ok.
struct ServerReply {
    bool ok = false;
    QString text;
};

// HttpPostForm of url with an empty body.
ServerReply PostEmptyForm(const QString& url);

} // namespace blockdock
