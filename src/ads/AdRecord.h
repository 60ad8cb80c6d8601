#pragma once
// One library's ad, as the ad map holds it under the library's name.

#include <QImage>
#include <QString>

#include <map>

namespace blockdock {

struct AdRecord {
    QString name;    // the caption under the ad tile
    QString url;     // the address of the picture on disk
    QString target;  // what a click opens
    int ver = 0;     // the version of the picture on disk
    QImage image;    // null when there is no usable picture
    bool on = false;
};

// Library name to its ad, in plain order of the names.
using AdMap = std::map<QString, AdRecord>;

} // namespace blockdock
