#pragma once
// What a benchmark that draws needs before its QApplication: Qt's offscreen platform unless the
// caller chose one, and settings of its own, so that the scale comes from the screen size a
// benchmark gives and not from the user's Rate setting.

#include <QTemporaryDir>

namespace blockdock::bench {

class OffscreenBench {
public:
    OffscreenBench()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

private:
    QTemporaryDir config_;
};

} // namespace blockdock::bench
