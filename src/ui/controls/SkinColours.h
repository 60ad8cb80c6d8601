#pragma once
// The panel's colour set, shared by every skinned window.

#include <QColor>

namespace blockdock::skin {

inline const QColor kAccentBlue(41, 117, 230);
inline const QColor kStripGrey(242, 243, 245);
inline const QColor kFrameGrey(136, 136, 136);
inline const QColor kTextDark(51, 51, 51);
inline const QColor kTextMid(102, 102, 102);
inline const QColor kTextLight(153, 153, 153);
inline const QColor kBoxFill(219, 238, 252);
inline const QColor kWarningRed(235, 83, 80);

} // namespace blockdock::skin
