#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace blockdock::test {

class TempDir {
public:
    TempDir() : dir_(QDir::tempPath() + QStringLiteral("/blockdock-test-XXXXXX")) {}
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace blockdock::test
