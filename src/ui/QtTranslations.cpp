/*
 * Loads Qt's own Chinese translation file from Qt's translations folder and installs it for the
 * whole application, reporting success.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace blockdock {

bool InstallQtChineseTranslations(QCoreApplication& application)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Parented to the application so it stays loaded while the application lives; on failure it is
    // deleted at once.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)
        || !QCoreApplication::installTranslator(translator)) {
        qWarning("blockdock: cannot read Qt's Chinese translations qtbase_zh_CN.qm in %s", qUtf8Printable(folder));
        delete translator;
        return false;
    }
    return true;
}

} // namespace blockdock
