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

} // namespace

std::variant<HostOptions, HelpRequested, OptionError> ParseHostOptions(const QStringList& args,
                                                                       const QString& defaultPanelPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description) + CommandHelp() + QString::fromUtf8(Details));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption panel(QStringLiteral("panel"),
                                   QStringLiteral("The panel program to start (default: %1).").arg(defaultPanelPath),
                                   QStringLiteral("path"), defaultPanelPath);
    const QCommandLineOption noStart(QStringLiteral("no-start"),
                                     QStringLiteral("Start no panel; talk to the one already registered."));
    const QCommandLineOption className(QStringLiteral("class"),
                                       QStringLiteral("Record attribute class: a library or favourites path to open."),
                                       QStringLiteral("text"));
    const QCommandLineOption search(QStringLiteral("search"),
                                    QStringLiteral("Record attribute search: a text to search for at start."),
                                    QStringLiteral("text"));
    const QCommandLineOption oper(QStringLiteral("oper"),
                                  QStringLiteral("Record attribute oper: the operation word (YL, PMMC, ...)."),
                                  QStringLiteral("word"));
    const QCommandLineOption hwnd(QStringLiteral("hwnd"),
                                  QStringLiteral("Put this text in hwnd instead of the host's window (tests)."),
                                  QStringLiteral("text"));
    const QCommandLineOption wrongToken(QStringLiteral("wrong-token"),
                                        QStringLiteral("Send a launch token that is off by one character (tests)."));
    const QCommandLineOption rawRecord(QStringLiteral("raw-record"),
                                       QStringLiteral("Pass this text as the panel's argument instead of a record "
                                                      "(malformed records, tests)."),
                                       QStringLiteral("text"));
    const QCommandLineOption noRecord(QStringLiteral("no-record"),
                                      QStringLiteral("Start the panel without any argument (tests)."));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("Answer sign-in requests with this user number (copy-data 416)."),
                                  QStringLiteral("number"));
    const QCommandLineOption token(QStringLiteral("token"),
                                   QStringLiteral("The user token sent with --user (default: empty)."),
                                   QStringLiteral("text"));
    const QCommandLineOption ignoreSignIn(QStringLiteral("ignore-sign-in"),
                                          QStringLiteral("Leave sign-in requests unanswered."));
    const QCommandLineOption exitWithPanel(QStringLiteral("exit-with-panel"),
                                           QStringLiteral("Exit when the panel exits, with its exit code."));
    parser.addOptions({help, panel, noStart, className, search, oper, hwnd, wrongToken, rawRecord, noRecord, user, token,
                       ignoreSignIn, exitWithPanel});

    if (!parser.parse(args))
        return OptionError{parser.errorText()};
    if (parser.isSet(help))
        return HelpRequested{parser.helpText()};
    if (!parser.positionalArguments().isEmpty())
        return OptionError{QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first())};

    HostOptions o;
    o.panelPath = parser.value(panel);
    o.startPanel = !parser.isSet(noStart);
    const auto optional = [&parser](const QCommandLineOption& option) {
        return parser.isSet(option) ? std::optional(parser.value(option)) : std::nullopt;
    };
    o.className = optional(className);
    o.search = optional(search);
    o.oper = optional(oper);
    o.hwnd = optional(hwnd);
    o.wrongToken = parser.isSet(wrongToken);
    o.rawRecord = optional(rawRecord);
    o.noRecord = parser.isSet(noRecord);
    o.exitWithPanel = parser.isSet(exitWithPanel);

    const bool builtRecord = o.className || o.search || o.oper || o.hwnd || o.wrongToken;
    if ((o.rawRecord && (o.noRecord || builtRecord)) || (o.noRecord && builtRecord))
        return OptionError{QStringLiteral("--raw-record and --no-record exclude each other and the record options")};
    if (!o.startPanel && (o.rawRecord || o.noRecord || builtRecord || parser.isSet(panel) || o.exitWithPanel))
        return OptionError{QStringLiteral("--no-start takes no panel or record options")};

    if (parser.isSet(user)) {
        bool ok = false;
        o.user = parser.value(user).toInt(&ok);
        if (!ok)
            return OptionError{QStringLiteral("--user needs a number, not %1").arg(parser.value(user))};
        if (parser.isSet(ignoreSignIn))
            return OptionError{QStringLiteral("--user and --ignore-sign-in exclude each other")};
        o.signIn = SignInAnswer::User;
        o.token = parser.value(token);
    } else if (parser.isSet(token)) {
        return OptionError{QStringLiteral("--token needs --user")};
    } else if (parser.isSet(ignoreSignIn)) {
        o.signIn = SignInAnswer::Ignore;
    }
    return o;
}

} // namespace tinydraft
