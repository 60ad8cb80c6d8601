// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#include "ReadProbe.h"

#include <QFileInfo>
#include <QProcess>

#include <dlfcn.h>

namespace blockdock::librecad {

namespace {

const QString ProbeName = QStringLiteral("blockdock-librecad-probe");

// Beside the plugin's own file in the build tree (LibreCAD may load it through a link), else
// where it is installed.
QString ProbeProgram()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ProbeProgram), &info) && info.dli_fname) {
        const QString beside = QFileInfo(QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath()).path() +
                               u'/' + ProbeName;
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return QStringLiteral(BLOCKDOCK_PROBE_DIR "/") + ProbeName;
}

QString RunProbe(const QString& path)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(ProbeProgram(), {path});
    if (!probe.waitForStarted(10000))
        return QStringLiteral("无法检查图纸：%1").arg(probe.errorString());
    if (!probe.waitForFinished(60000)) {
        probe.kill();
        probe.waitForFinished(-1);
        return QStringLiteral("LibreCAD 读取此图纸超过一分钟");
    }
    if (probe.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("LibreCAD 的图纸读取器读此文件时崩溃");
    switch (probe.exitCode()) {
    case 0:
        return {};
    case 3:
        return QStringLiteral("图纸中没有 LibreCAD 能显示的图形");
    case 4:
        // LibreCAD 2.2 copies them into the drawing still tied to the file it read, which is
        // gone by then: the drawing then crashes LibreCAD when it is saved.
        return QStringLiteral("图纸自带图块定义（%1），LibreCAD 2.2 的插件接口载入它们会损坏当前图纸，故不插入")
            .arg(QString::fromLocal8Bit(probe.readAll()).trimmed());
    default:
        return QStringLiteral("LibreCAD 读不了这个图纸（%1）").arg(QString::fromLocal8Bit(probe.readAll()).trimmed());
    }
}

} // namespace

QString ReadProbe::whyUnreadable(const QString& path)
{
    const QFileInfo file(path);
    const Answer known = answers_.value(path);
    if (known.size == file.size() && known.modified == file.lastModified())
        return known.why;
    Answer answer{file.size(), file.lastModified(), RunProbe(path)};
    answers_.insert(path, answer);
    return answer.why;
}

} // namespace blockdock::librecad
