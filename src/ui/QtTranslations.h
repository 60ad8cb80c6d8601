#pragma once
// Qt's own texts (the file chooser's buttons, columns and questions, the edit's context menu) in
// Chinese, as every other text of the panel is, whatever the system's language.

class QCoreApplication;

namespace blockdock {

// Installs Qt's zh_CN translations from Qt's translations folder (Debian's Qt 6 translations
// package). False, after one line in the log, when they cannot be read: Qt's texts stay English.
bool InstallQtChineseTranslations(QCoreApplication& application);

} // namespace blockdock
