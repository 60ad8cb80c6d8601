#include "HostCommand.h"

#include <QHash>
#include <QStringList>

#include <limits>

namespace tinydraft {

namespace {

std::optional<std::int64_t> number(QString text)
{
    bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    bool ok = false;
    const bool hex = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive);
    const quint64 magnitude = hex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    if (!ok || text.startsWith(u'+'))
        return std::nullopt;
    if (negative)
        return -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

std::optional<std::uint32_t> code(const QString& text)
{
    const auto n = number(text);
    if (!n || *n < 0 || *n > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*n);
}

CommandError usage(const QString& command, const char* arguments)
{
    return CommandError{QStringLiteral("usage: %1 %2").arg(command, QString::fromLatin1(arguments))};
}

} // namespace

QString CommandHelp()
{
    return QString::fromUtf8(R"(  show                    host command 1 (lParam: this host's window)
  hide                    host command 3 (lParam: this host's window)
  end                     host command 2 (lParam: this host's window)
  clear-oper              host command 4 (lParam: this host's window)
  user N                  host command 5 with lParam N (-1: cancel a sign-in)
  sign-out                host command 6
  favourites              host command 0 (show the favourites tab)
  command CODE [LPARAM]   host command CODE; LPARAM defaults to this host's window
  reload TEXT             copy-data 411 (reloads favourites when TEXT holds 我的收藏)
  open TEXT               copy-data 412 (a library name, or \我的收藏\...)
  oper [WORD]             copy-data 413 (operation word, may be empty)
  search TEXT             copy-data 414
  token TEXT              copy-data 415 (user token)
  identity N TOKEN        copy-data 416 with the text N&^&TOKEN
  copydata CODE [TEXT]    copy-data with any code and text, sent as is
  post ID WPARAM LPARAM   any posted message (numbers decimal or 0x...)
  alive                   whether the panel's window is alive
  help                    this list
  quit                    leave, without ending the panel
Texts run to the end of the line and keep their blanks. Blank lines and lines starting with #
are skipped.
)");
}

HostCommand ParseHostCommand(const QString& line)
{
    QString text = line;
    while (text.endsWith(u'\r') || text.endsWith(u'\n'))
        text.chop(1);
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    text.remove(0, start);
    if (text.isEmpty() || text.startsWith(u'#'))
        return Nothing{};
    // Texts keep their blanks: everything after the blank that ends the command's name.
    const qsizetype blank = text.indexOf(u' ');
    const QString name = blank < 0 ? text : text.left(blank);
    const QString rest = blank < 0 ? QString() : text.mid(blank + 1);
    const QStringList words = rest.split(u' ', Qt::SkipEmptyParts);

    static const QHash<QString, std::uint32_t> hostCommands{{QStringLiteral("favourites"), 0},
                                                            {QStringLiteral("show"), 1},
                                                            {QStringLiteral("end"), 2},
                                                            {QStringLiteral("hide"), 3},
                                                            {QStringLiteral("clear-oper"), 4},
                                                            {QStringLiteral("sign-out"), 6}};
    static const QHash<QString, std::uint32_t> copyData{{QStringLiteral("reload"), 411},
                                                        {QStringLiteral("open"), 412},
                                                        {QStringLiteral("oper"), 413},
                                                        {QStringLiteral("search"), 414},
                                                        {QStringLiteral("token"), 415}};

    if (hostCommands.contains(name)) {
        if (!words.isEmpty())
            return usage(name, "(no arguments)");
        return HostCommandMessage{hostCommands.value(name), std::nullopt};
    }
    if (copyData.contains(name))
        return CopyDataMessage{copyData.value(name), rest};
    if (name == QLatin1String("user")) {
        const auto n = words.size() == 1 ? number(words[0]) : std::nullopt;
        if (!n)
            return usage(name, "N");
        return HostCommandMessage{5, *n};
    }
    if (name == QLatin1String("command")) {
        const auto c = !words.isEmpty() && words.size() <= 2 ? code(words[0]) : std::nullopt;
        const auto l = words.size() == 2 ? number(words[1]) : std::nullopt;
        if (!c || (words.size() == 2 && !l))
            return usage(name, "CODE [LPARAM]");
        return HostCommandMessage{*c, l};
    }
    if (name == QLatin1String("identity")) {
        if (words.size() != 2 || !number(words[0]))
            return usage(name, "N TOKEN");
        return CopyDataMessage{416, words[0] + QStringLiteral("&^&") + words[1]};
    }
    if (name == QLatin1String("copydata")) {
        const qsizetype space = rest.indexOf(u' ');
        const auto c = code(space < 0 ? rest : rest.left(space));
        if (!c)
            return usage(name, "CODE [TEXT]");
        return CopyDataMessage{*c, space < 0 ? QString() : rest.mid(space + 1)};
    }
    if (name == QLatin1String("post")) {
        const auto id = words.size() == 3 ? code(words[0]) : std::nullopt;
        const auto w = words.size() == 3 ? number(words[1]) : std::nullopt;
        const auto l = words.size() == 3 ? number(words[2]) : std::nullopt;
        if (!id || !w || !l)
            return usage(name, "ID WPARAM LPARAM");
        return RawPost{blockdock::Message{*id, static_cast<std::uint64_t>(*w), *l}};
    }
    if (!words.isEmpty() &&
        (name == QLatin1String("alive") || name == QLatin1String("help") || name == QLatin1String("quit")))
        return usage(name, "(no arguments)");
    if (name == QLatin1String("alive"))
        return AliveQuery{};
    if (name == QLatin1String("help"))
        return HelpQuery{};
    if (name == QLatin1String("quit"))
        return Quit{};
    return CommandError{QStringLiteral("unknown command: %1 (try help)").arg(name)};
}

} // namespace tinydraft
