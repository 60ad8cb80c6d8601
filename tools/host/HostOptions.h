#pragma once
// tinydraft-host's command line.

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace tinydraft {

enum class SignInAnswer { Cancel, User, Ignore };

struct HostOptions {
    QString panelPath;
    bool startPanel = true;
    std::optional<QString> className;
    std::optional<QString> search;
    std::optional<QString> oper;
    std::optional<QString> hwnd;      // replaces the host's own handle in the record
    bool wrongToken = false;
    std::optional<QString> rawRecord; // sent as the whole argument instead of a built record
    bool noRecord = false;
    SignInAnswer signIn = SignInAnswer::Cancel;
    int user = 0;
    QString token;
    bool exitWithPanel = false;
};

struct HelpRequested {
    QString text;
};
struct OptionError {
    QString message;
};

// args holds the program name first, as QCoreApplication::arguments() does.
std::variant<HostOptions, HelpRequested, OptionError> ParseHostOptions(const QStringList& args,
                                                                       const QString& defaultPanelPath);

} // namespace tinydraft
