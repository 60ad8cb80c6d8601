/*
 * Posts an empty form to url and keeps the reply text with the outcome.
 */
#include "ServerReply.h"

#include "HttpTransport.h"

namespace blockdock {

ServerReply PostEmptyForm(const QString& url)
{
    ServerReply reply;
    reply.ok = HttpPostForm(url, QString(), reply.text);
    return reply;
}

} // namespace blockdock
