#pragma once
// Asks blockdock-librecad-probe, in a process of its own, whether LibreCAD can read a drawing
// (see DrawingProbe.cpp for why the plugin never hands LibreCAD one it cannot).

#include <QString>

namespace blockdock::librecad {

// Empty when LibreCAD reads the drawing and finds something to insert; else why not.
QString WhyUnreadable(const QString& path);

} // namespace blockdock::librecad
