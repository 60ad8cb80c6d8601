/*
 * Keeps an INI document in memory as ordered sections of ordered entries, with names matched
 * case-insensitively. parse builds it from UTF-8 bytes, the accessors read from it and the setters
 * edit it in place. serialize writes the sections back in their stored order, and save hands that
 * text to WriteFileAtomically. The free helpers load the whole file on every call, and the write
 * helper also saves it whole.
 */
#include "IniFile.h"

#include "AtomicFile.h"
#include "Decimal.h"

#include <QFile>

namespace blockdock {
namespace {

bool SameName(const QString& a, const QString& b)
{
    // Qt's case-insensitive comparison folds Unicode case, not only ASCII.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line break inside a name or value would split it into lines of their own.
QString OneLine(QString text)
{
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

} // namespace

IniFile IniFile::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file that opens but holds nothing parses to an empty document.
    return parse(file.readAll());
}

IniFile IniFile::parse(const QByteArray& bytes)
{
    IniFile ini;
    // fromUtf8 replaces malformed bytes instead of rejecting the file.
    QString text = QString::fromUtf8(bytes);
    // The byte-order mark is stripped so that a first line such as "[General]" is still recognised
    // as a header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Section* current = nullptr;
    // Lines split on '\n' only; trimming removes the '\r' of CRLF lines.
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // Text after ']' is ignored, so "[a] x" opens section "a"; a header with no ']' drops
        // every key up to the next valid header.
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close < 0) {
                current = nullptr;
                continue;
            }
            // A header repeated in another case merges into the earlier section.
            current = &ini.sectionForWrite(line.mid(1, close - 1).trimmed().toString());
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Keys before any section, and lines with no '=' or with an empty key, are skipped.
        if (!current || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toString();
        QStringView value = line.mid(equals + 1).trimmed();
        // One pair of matching outer quotes is removed: "\"a b\"" reads as a b, while 'x" stays as
        // written.
        if (value.size() >= 2 && ((value.front() == u'"' && value.back() == u'"') || (value.front() == u'\'' && value.back() == u'\'')))
            value = value.mid(1, value.size() - 2);
        auto it = std::find_if(current->entries.begin(), current->entries.end(),
                               [&](const Entry& e) { return SameName(e.key, key); });
        if (it == current->entries.end())  // the first of repeated keys is the one read
            current->entries.push_back({key, value.toString()});
    }
    return ini;
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (const Section& section : sections_) {
        if (SameName(section.name, name))
            return &section;
    }
    return nullptr;
}

IniFile::Section& IniFile::sectionForWrite(const QString& name)
{
    for (Section& section : sections_) {
        if (SameName(section.name, name))
            return section;
    }
    // Adding a section may reallocate sections_, which makes earlier Section pointers invalid;
    // parse reassigns current from every call.
    sections_.push_back({name, {}});
    return sections_.back();
}

const IniFile::Entry* IniFile::findEntry(const QString& section, const QString& key) const
{
    if (const Section* s = findSection(section)) {
        for (const Entry& entry : s->entries) {
            if (SameName(entry.key, key))
                return &entry;
        }
    }
    return nullptr;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback, int bufferChars) const
{
    const Entry* entry = findEntry(section, key);
    QString result = entry ? entry->value : fallback;
    // bufferChars 5 cuts "abcdefg" to "abcd", and bufferChars 1 gives an empty string; a fallback
    // is cut the same way.
    if (bufferChars > 0 && result.size() > bufferChars - 1)
        result.truncate(bufferChars - 1);
    return result;
}

int IniFile::integer(const QString& section, const QString& key, int fallback) const
{
    const Entry* entry = findEntry(section, key);
    // A key that is present but not numeric gives 0, not the fallback.
    return entry ? DecimalToInt(entry->value) : fallback;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    if (const Section* s = findSection(section)) {
        for (const Entry& entry : s->entries)
            result << entry.key;
    }
    return result;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    // A missing section is created at the end; an existing key keeps its first spelling and its
    // position.
    Section& s = sectionForWrite(section);
    for (Entry& entry : s.entries) {
        if (SameName(entry.key, key)) {
            entry.value = value;
            return;
        }
    }
    s.entries.push_back({key, value});
}

void IniFile::removeKey(const QString& section, const QString& key)
{
    for (Section& s : sections_) {
        if (SameName(s.name, section))
            std::erase_if(s.entries, [&](const Entry& e) { return SameName(e.key, key); });
    }
}

QByteArray IniFile::serialize() const
{
    QString text;
    for (const Section& section : sections_) {
        // parse keeps no comments or blank lines, so saving a loaded file drops them.
        text += u'[' + OneLine(section.name) + QStringLiteral("]\n");
        for (const Entry& entry : section.entries)
            text += OneLine(entry.key) + u'=' + OneLine(entry.value) + u'\n';
    }
    return text.toUtf8();
}

bool IniFile::save(const QString& path) const
{
    return WriteFileAtomically(path, serialize());
}

QString ReadIniValue(const QString& path, const QString& section, const QString& key, const QString& fallback, int bufferChars)
{
    return IniFile::load(path).value(section, key, fallback, bufferChars);
}

int ReadIniInt(const QString& path, const QString& section, const QString& key, int fallback)
{
    return IniFile::load(path).integer(section, key, fallback);
}

bool WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value)
{
    // A missing file loads as empty, so the result holds just this one section and key.
    IniFile ini = IniFile::load(path);
    ini.setValue(section, key, value);
    return ini.save(path);
}

} // namespace blockdock
