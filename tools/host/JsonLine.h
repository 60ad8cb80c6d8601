#pragma once
// tinydraft-host's output: one compact JSON object per line.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>

namespace tinydraft {

// The object as one line, ended by a newline; texts with line breaks stay on the line, escaped.
QByteArray JsonLine(const QJsonObject& object);

// What a request code posted to the host asks for: "insert", "sign-in", ... or "unknown".
QString RequestMeaning(std::int64_t code);

} // namespace tinydraft
