#pragma once
// The record the host puts on the panel's command line: one XML element `run` whose angle
// brackets travel as a comma and a full stop.

#include "Message.h"

#include <QString>
#include <QStringList>

namespace blockdock {

struct LaunchRecord {
    QString startSearch;
    QString startClass;
    QString hostOperation;
    WindowHandle hostWindow = 0;
};

// Everything after the program's path and the blanks that follow it.
QString CommandLineTail(const QStringList& arguments);

// Decodes and checks a tail. A tail that does not parse, has no top-level `run`, or carries
// another token than launchToken gives an empty record: the panel then runs without a host.
LaunchRecord DecodeLaunchRecord(const QString& tail, const QString& launchToken);

} // namespace blockdock
