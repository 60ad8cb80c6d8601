/*
 * Reads tinydraft-host's command line into HostOptions. Options holds one QCommandLineOption per
 * flag, and ParseHostOptions hands them to a QCommandLineParser whose description joins
 * Description, the command list and Details. The checks then run in order: parse errors, --help,
 * positional arguments, conflicting record options and the sign-in answer. The first failure
 * returns an OptionError and later checks never run; --help returns before any conflict check.
 */
#include "HostOptions.h"

#include "HostCommand.h"

#include <QCommandLineParser>

namespace tinydraft {

namespace {

const char* const Description = R"(The reference Tinydraft host for the Blockdock panel.

Opens a host-link window, starts the panel with a launch record that names it, prints every event
as one JSON object per line on stdout, and reads commands on stdin, one per line:

)";

const char* const Details = R"(
The panel's window is the one that sent the last request, else the one registered as "panel".
Sign-in (12) and feedback (13) requests are answered at once: with --user, copy-data 416;
with --ignore-sign-in, not at all; otherwise cancelled with host command 5 and lParam -1.
The host ends when stdin is closed and the panel has exited, at "quit", or, with
--exit-with-panel, as soon as the panel exits, with the panel's exit code.

Output lines (field "event"): ready, started, panel-window, request, message, window-text,
copy-data, sent, sign-in-answer, alive, panel-exited, error, exit. See docs/host-link.md.)";

// With a value name the option takes a value, as in "--user 7"; without one it is a plain flag.
QCommandLineOption Option(const char* name, const char* description, const char* value = nullptr)
{
    return value ? QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description), QString::fromLatin1(value))
                 : QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(description));
}

// Every option tinydraft-host knows.
struct Options {
    // panel is built here because both its description and its default value name
    // defaultPanelPath. parser.value returns that default when --panel is absent, though isSet
    // stays false.
    explicit Options(const QString& defaultPanelPath)
        : panel(QStringLiteral("panel"), QStringLiteral("The panel program to start (default: %1).").arg(defaultPanelPath),
                QStringLiteral("path"), defaultPanelPath)
    {
    }

    const QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};
    const QCommandLineOption panel;
    const QCommandLineOption noStart = Option("no-start", "Start no panel; talk to the one already registered.");
    const QCommandLineOption className =
        Option("class", "Record attribute class: a library or favourites path to open.", "text");
    const QCommandLineOption search = Option("search", "Record attribute search: a text to search for at start.", "text");
    const QCommandLineOption oper = Option("oper", "Record attribute oper: the operation word (YL, PMMC, ...).", "word");
    const QCommandLineOption hwnd = Option("hwnd", "Put this text in hwnd instead of the host's window (tests).", "text");
    const QCommandLineOption wrongToken =
        Option("wrong-token", "Send a launch token that is off by one character (tests).");
    const QCommandLineOption rawRecord =
        Option("raw-record", "Pass this text as the panel's argument instead of a record (malformed records, tests).",
               "text");
    const QCommandLineOption noRecord = Option("no-record", "Start the panel without any argument (tests).");
    const QCommandLineOption user = Option("user", "Answer sign-in requests with this user number (copy-data 416).", "number");
    const QCommandLineOption token = Option("token", "The user token sent with --user (default: empty).", "text");
    const QCommandLineOption ignoreSignIn = Option("ignore-sign-in", "Leave sign-in requests unanswered.");
    const QCommandLineOption exitWithPanel = Option("exit-with-panel", "Exit when the panel exits, with its exit code.");

    // Only the options listed here are handed to the parser, so a member left out is not accepted
    // on the command line.
    QList<QCommandLineOption> all() const
    {
        return {help,       panel,     noStart,  className, search,       oper,         hwnd,
                wrongToken, rawRecord, noRecord, user,      token,        ignoreSignIn, exitWithPanel};
    }
};

// Fills the panel and record fields, then refuses two kinds of combination. --raw-record and
// --no-record may not appear with each other or with any built-record option, and --no-start takes
// no panel or record option. Example: "--raw-record x --search y" returns the first error, and
// "--no-start --exit-with-panel" the second.
std::optional<OptionError> ReadRecordOptions(const QCommandLineParser& parser, const Options& options, HostOptions& o)
{
    // Maps an absent option to nullopt, so an option given with an empty value still counts as
    // set.
    const auto optional = [&parser](const QCommandLineOption& option) {
        return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
    };
    o.panelPath = parser.value(options.panel);
    o.startPanel = !parser.isSet(options.noStart);
    o.className = optional(options.className);
    o.search = optional(options.search);
    o.oper = optional(options.oper);
    o.hwnd = optional(options.hwnd);
    o.wrongToken = parser.isSet(options.wrongToken);
    o.rawRecord = optional(options.rawRecord);
    o.noRecord = parser.isSet(options.noRecord);
    o.exitWithPanel = parser.isSet(options.exitWithPanel);

    // --wrong-token counts as a record option because it changes the built record's token.
    const bool builtRecord = o.className || o.search || o.oper || o.hwnd || o.wrongToken;
    if ((o.rawRecord && (o.noRecord || builtRecord)) || (o.noRecord && builtRecord))
        return OptionError{QStringLiteral("--raw-record and --no-record exclude each other and the record options")};
    if (!o.startPanel && (o.rawRecord || o.noRecord || builtRecord || parser.isSet(options.panel) || o.exitWithPanel))
        return OptionError{QStringLiteral("--no-start takes no panel or record options")};
    return std::nullopt;
}

std::optional<OptionError> ReadSignInAnswer(const QCommandLineParser& parser, const Options& options, HostOptions& o)
{
    // The answer stays Cancel unless --user or --ignore-sign-in is given. --user must parse as an
    // int ("7", not "abc"), and --token is only allowed alongside it; without --token the token
    // stays empty.
    if (parser.isSet(options.user)) {
        bool ok = false;
        o.user = parser.value(options.user).toInt(&ok);
        if (!ok)
            return OptionError{QStringLiteral("--user needs a number, not %1").arg(parser.value(options.user))};
        if (parser.isSet(options.ignoreSignIn))
            return OptionError{QStringLiteral("--user and --ignore-sign-in exclude each other")};
        o.signIn = SignInAnswer::User;
        o.token = parser.value(options.token);
    } else if (parser.isSet(options.token)) {
        return OptionError{QStringLiteral("--token needs --user")};
    } else if (parser.isSet(options.ignoreSignIn)) {
        o.signIn = SignInAnswer::Ignore;
    }
    return std::nullopt;
}

} // namespace

std::variant<HostOptions, HelpRequested, OptionError> ParseHostOptions(const QStringList& args,
                                                                       const QString& defaultPanelPath)
{
    const Options options(defaultPanelPath);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description) + CommandHelp() + QString::fromUtf8(Details));
    // Lets a single-dash word such as -user stand for --user instead of a run of one-letter flags.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options.all());

    // parse treats the first element as the program name and ignores it.
    if (!parser.parse(args))
        return OptionError{parser.errorText()};
    // helpText includes the description, so the command list appears in --help.
    if (parser.isSet(options.help))
        return HelpRequested{parser.helpText()};
    // Any word that is not an option, such as a stray path, is refused here.
    if (!parser.positionalArguments().isEmpty())
        return OptionError{QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first())};

    HostOptions o;
    if (auto error = ReadRecordOptions(parser, options, o))
        return *error;
    if (auto error = ReadSignInAnswer(parser, options, o))
        return *error;
    return o;
}

} // namespace tinydraft
