/*
 * Turns the host's command line into a launch record. The tail after the program name is taken,
 * its punctuation is turned back into angle brackets, and the run element's attributes are read
 * through pugixml.
 */
#include "LaunchRecord.h"

#include "Decimal.h"

#include <pugixml.hpp>

namespace blockdock {
namespace {

QString Attribute(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

WindowHandle HandleFromText(const QString& text)
{
    // A 32-bit conversion, sign-extended: "-1" becomes all bits set.
    return static_cast<WindowHandle>(static_cast<std::int64_t>(DecimalToInt(text)));
}

} // namespace

QString CommandLineTail(const QStringList& arguments)
{
    // Arguments are rejoined with single spaces and only leading blanks are stripped, so {"p", "
    // a", "b"} gives "a b".
    QString tail = arguments.mid(1).join(u' ');
    qsizetype blanks = 0;
    while (blanks < tail.size() && (tail[blanks] == u' ' || tail[blanks] == u'\t'))
        ++blanks;
    return tail.mid(blanks);
}

LaunchRecord DecodeLaunchRecord(const QString& tail, const QString& launchToken)
{
    QString xml = tail;
    // Every comma and full stop is replaced, so ",run flag=\"T\"/." becomes "<run flag=\"T\"/>".
    xml.replace(u',', u'<').replace(u'.', u'>');
    const QByteArray utf8 = xml.toUtf8();

    pugi::xml_document document;
    if (!document.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_default, pugi::encoding_utf8))
        return {};
    const pugi::xml_node run = document.child("run");
    if (!run || Attribute(run, "flag") != launchToken)
        return {};

    LaunchRecord record;
    record.hostWindow = HandleFromText(Attribute(run, "hwnd"));
    const QString search = Attribute(run, "search");
    // A search start wins: class and oper are then not read.
    if (!search.isEmpty()) {
        record.startSearch = search;
    } else {
        record.startClass = Attribute(run, "class");
        record.hostOperation = Attribute(run, "oper");
    }
    return record;
}

} // namespace blockdock
