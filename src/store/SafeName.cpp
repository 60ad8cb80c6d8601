#include "SafeName.h"

namespace blockdock {

bool IsSafePathComponent(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
           && !name.contains(QChar(0));
}

} // namespace blockdock
