#pragma once
// The small INI files of the data tree and the settings file: UTF-8 text kept verbatim, section
// and key names matched case-insensitively, unreadable or garbled files read as empty.

#include <QString>
#include <QStringList>

#include <vector>

namespace blockdock {

class IniFile {
public:
    // A missing or unreadable file gives an empty document.
    static IniFile load(const QString& path);
    static IniFile parse(const QByteArray& bytes);

    // bufferChars, when above 0, cuts the value to bufferChars - 1 characters, as a read into a
    // buffer of that size does.
    QString value(const QString& section, const QString& key, const QString& fallback = {},
                  int bufferChars = 0) const;
    // The value's decimal conversion; fallback when the key is absent.
    int integer(const QString& section, const QString& key, int fallback) const;
    QStringList keys(const QString& section) const;

    void setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);

    QByteArray serialize() const;
    // Written whole and renamed over the old file.
    [[nodiscard]] bool save(const QString& path) const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    const Section* findSection(const QString& name) const;
    const Entry* findEntry(const QString& section, const QString& key) const;
    Section& sectionForWrite(const QString& name);

    std::vector<Section> sections_;
};

// One-shot access in the manner of the profile functions: read a value from a file, or set one
// value in a file and save it.
QString ReadIniValue(const QString& path, const QString& section, const QString& key,
                     const QString& fallback = {}, int bufferChars = 0);
int ReadIniInt(const QString& path, const QString& section, const QString& key, int fallback);
bool WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value);

} // namespace blockdock
