/*
 * Turns one stdin line into a HostCommand variant. SplitLine cuts line ends and leading blanks and
 * splits off the command name; ParseHostCommand then looks that name up in turn among
 * argument-less host commands, copy-data commands that take the rest of the line, per-command
 * parsers, and the host's own queries. number() reads decimal or 0x hex with an optional leading
 * minus, and code() narrows it to the unsigned 32-bit range. A malformed line becomes a
 * CommandError holding a usage or unknown-command text, never a partial message.
 */
#include "HostCommand.h"

#include <QHash>
#include <QStringList>

#include <limits>

namespace tinydraft {

namespace {

// The minus is stripped before the hex check, so "-0x10" gives -16. A plus sign at the start or
// after the minus is refused even where the Qt conversion would accept it, so "+5" and "-+5" give
// nullopt.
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

// Accepts only 0 through 4294967295, so "-1" and "0x100000000" are refused while "0x1F4" gives
// 500.
std::optional<std::uint32_t> code(const QString& text)
{
    const auto n = number(text);
    if (!n || *n < 0 || *n > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*n);
}

// Builds e.g. "usage: user N" from the name as typed and the argument pattern.
CommandError usage(const QString& command, const char* arguments)
{
    return CommandError{QStringLiteral("usage: %1 %2").arg(command, QString::fromLatin1(arguments))};
}


// A stdin line split after its command's name: the rest of the line as it stands (texts keep
// their blanks) and the rest's words.
struct CommandLine {
    QString name;
    QString rest;
    QStringList words;
};

// Only CR and LF are cut from the end, so trailing blanks stay in rest, and the name ends at the
// first space only. Example: "  open  a b" gives name "open", rest " a b" and words ["a", "b"]. An
// empty line, or one starting with # after its leading blanks, gives nullopt.
std::optional<CommandLine> SplitLine(const QString& line)
{
    QString text = line;
    while (text.endsWith(u'\r') || text.endsWith(u'\n'))
        text.chop(1);
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    text.remove(0, start);
    if (text.isEmpty() || text.startsWith(u'#'))
        return std::nullopt;
    const qsizetype blank = text.indexOf(u' ');
    CommandLine parts;
    parts.name = blank < 0 ? text : text.left(blank);
    parts.rest = blank < 0 ? QString() : text.mid(blank + 1);
    parts.words = parts.rest.split(u' ', Qt::SkipEmptyParts);
    return parts;
}

HostCommand ParseUser(const CommandLine& c)
{
    // Exactly one word, which must parse as a number; "user -1" yields host command 5 with lParam
    // -1.
    const auto n = c.words.size() == 1 ? number(c.words[0]) : std::nullopt;
    if (!n)
        return usage(c.name, "N");
    return HostCommandMessage{5, *n};
}

HostCommand ParseCommand(const CommandLine& c)
{
    // Takes one or two words: the first must be a 32-bit code, and a second, if present, must be a
    // number. Without a second word lParam stays nullopt, which the sender replaces with the
    // host's window.
    const auto commandCode = !c.words.isEmpty() && c.words.size() <= 2 ? code(c.words[0]) : std::nullopt;
    const auto lParam = c.words.size() == 2 ? number(c.words[1]) : std::nullopt;
    if (!commandCode || (c.words.size() == 2 && !lParam))
        return usage(c.name, "CODE [LPARAM]");
    return HostCommandMessage{*commandCode, lParam};
}

HostCommand ParseIdentity(const CommandLine& c)
{
    // N must parse as a number, but the text keeps the word as typed, so "identity 0x10 abc" sends
    // "0x10&^&abc". A token with blanks is refused because it makes more than two words.
    if (c.words.size() != 2 || !number(c.words[0]))
        return usage(c.name, "N TOKEN");
    return CopyDataMessage{416, c.words[0] + QStringLiteral("&^&") + c.words[1]};
}

HostCommand ParseCopyData(const CommandLine& c)
{
    // Works on rest, not words, so the text after the single space keeps its blanks. A rest that
    // starts with a space gives an empty code and so the usage text.
    const qsizetype space = c.rest.indexOf(u' ');
    const auto copyCode = code(space < 0 ? c.rest : c.rest.left(space));
    if (!copyCode)
        return usage(c.name, "CODE [TEXT]");
    return CopyDataMessage{*copyCode, space < 0 ? QString() : c.rest.mid(space + 1)};
}

HostCommand ParsePost(const CommandLine& c)
{
    const auto id = c.words.size() == 3 ? code(c.words[0]) : std::nullopt;
    const auto w = c.words.size() == 3 ? number(c.words[1]) : std::nullopt;
    const auto l = c.words.size() == 3 ? number(c.words[2]) : std::nullopt;
    if (!id || !w || !l)
        return usage(c.name, "ID WPARAM LPARAM");
    // wParam is cast to unsigned 64 bits, so a negative WPARAM such as -1 becomes its
    // two's-complement value.
    return RawPost{blockdock::Message{*id, static_cast<std::uint64_t>(*w), *l}};
}

// Commands without arguments that the host answers itself.
std::optional<HostCommand> LocalQuery(const QString& name)
{
    if (name == QLatin1String("alive"))
        return AliveQuery{};
    if (name == QLatin1String("help"))
        return HelpQuery{};
    if (name == QLatin1String("quit"))
        return Quit{};
    return std::nullopt;
}

} // namespace

HostCommand ParseHostCommand(const QString& line)
{
    const auto parts = SplitLine(line);
    if (!parts)
        return Nothing{};
    const CommandLine& c = *parts;

    // The tables are built once, on the first call, and names match case-sensitively.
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
    static const QHash<QString, HostCommand (*)(const CommandLine&)> withArguments{
        {QStringLiteral("user"), ParseUser},         {QStringLiteral("command"), ParseCommand},
        {QStringLiteral("identity"), ParseIdentity}, {QStringLiteral("copydata"), ParseCopyData},
        {QStringLiteral("post"), ParsePost}};

    // Host commands take no words at all, and their lParam is left unset.
    if (hostCommands.contains(c.name)) {
        if (!c.words.isEmpty())
            return usage(c.name, "(no arguments)");
        return HostCommandMessage{hostCommands.value(c.name), std::nullopt};
    }
    // Copy-data commands take rest unchecked, so "oper" with nothing after it sends an empty text.
    if (copyData.contains(c.name))
        return CopyDataMessage{copyData.value(c.name), c.rest};
    // A name absent from the table yields a null function pointer, which falls through to the next
    // lookup.
    if (const auto parse = withArguments.value(c.name))
        return parse(c);
    if (auto query = LocalQuery(c.name))
        return c.words.isEmpty() ? *query : usage(c.name, "(no arguments)");
    return CommandError{QStringLiteral("unknown command: %1 (try help)").arg(c.name)};
}

// Shared by the --help text and the help command's event.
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

} // namespace tinydraft
