/*
 * Formats host events as single compact JSON lines and names the request codes the panel posts.
 */
#include "JsonLine.h"

#include <QJsonDocument>

namespace tinydraft {

QByteArray JsonLine(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QString RequestMeaning(std::int64_t code)
{
    // Codes not named here, including 11 and 15, map to "unknown".
    switch (code) {
    case 9:
        return QStringLiteral("insert");
    case 10:
        return QStringLiteral("insert-yl");
    case 17:
        return QStringLiteral("insert-pmmc");
    case 12:
        return QStringLiteral("sign-in");
    case 13:
        return QStringLiteral("feedback");
    case 14:
        return QStringLiteral("sign-in-reminder");
    case 16:
        return QStringLiteral("statistics");
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace tinydraft
