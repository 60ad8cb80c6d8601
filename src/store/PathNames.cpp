/*
 * Splits paths on '/' only, so a backslash-separated path counts as having no separator. The two
 * path helpers differ when the only slash is the first character: the title keeps the text after
 * it, while the file name is empty.
 */
#include "PathNames.h"

namespace blockdock {

QString FileTitleFromPath(const QString& path, bool keepExtension)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return path;
    const qsizetype dot = path.lastIndexOf(u'.');
    if (keepExtension || dot < slash)
        return path.mid(slash + 1);
    // For "/lib/Chair.dwg", slash is 4 and dot is 10, so mid(5, 5) gives "Chair".
    return path.mid(slash + 1, dot - slash - 1);
}

QString FileNameFromPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash <= 0)
        return {};
    return path.mid(slash + 1);
}

QString BlockNameFromFileName(const QString& fileName)
{
    if (fileName.size() > 4 && fileName.endsWith(QStringLiteral(".dwg"), Qt::CaseInsensitive))
        return fileName.chopped(4);
    return fileName;
}

} // namespace blockdock
