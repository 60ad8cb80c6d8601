#include "LaunchRecordText.h"

namespace tinydraft {

namespace {

QString attribute(const QString& name, const QString& value)
{
    QString escaped = value;
    escaped.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'"', QStringLiteral("&quot;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
    return QStringLiteral(" %1=\"%2\"").arg(name, escaped);
}

} // namespace

std::optional<QString> LaunchArgument(const HostOptions& options, std::uint64_t hostWindow, const QString& launchToken)
{
    if (options.noRecord)
        return std::nullopt;
    if (options.rawRecord)
        return *options.rawRecord;
    QString token = launchToken;
    if (options.wrongToken && !token.isEmpty())
        token.back() = token.back() == u'x' ? u'y' : u'x';
    QString record = QStringLiteral(",run") + attribute(QStringLiteral("flag"), token);
    if (options.search)
        record += attribute(QStringLiteral("search"), *options.search);
    if (options.className)
        record += attribute(QStringLiteral("class"), *options.className);
    record += attribute(QStringLiteral("hwnd"), options.hwnd.value_or(QString::number(hostWindow)));
    if (options.oper)
        record += attribute(QStringLiteral("oper"), *options.oper);
    return record + QStringLiteral("/.");
}

} // namespace tinydraft
