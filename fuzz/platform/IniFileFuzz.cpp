// The INI reader, and the one-value write the program makes to a file it read ("version.ini"
// after an install): the new value is read back, and every value read before keeps its text.
#include "IniFile.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Texts the format cannot carry, so a rewrite changes them: line ends inside a name or value, and
// a value in quotes, which the reader takes off.
bool Representable(const QString& key, const QString& value)
{
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
    return !key.contains(u'\r') && !value.contains(u'\r') && !quoted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString section = QStringLiteral("version");
    const blockdock::IniFile read = blockdock::IniFile::parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    std::vector<std::pair<QString, QString>> before;
    for (const QString& key : read.keys(section)) {
        (void)read.integer(section, key, 0);
        (void)read.value(section, key, QString(), 260);
        before.emplace_back(key, read.value(section, key));
    }
    (void)read.value(QStringLiteral("options"), QStringLiteral("docDir"));

    blockdock::IniFile written = read;
    written.setValue(section, QStringLiteral("新的 图库"), QStringLiteral("7"));
    const blockdock::IniFile reread = blockdock::IniFile::parse(written.serialize());
    if (reread.value(section, QStringLiteral("新的 图库")) != u"7")
        std::abort();
    for (const auto& [key, value] : before) {
        if (key.compare(QStringLiteral("新的 图库"), Qt::CaseInsensitive) != 0 && Representable(key, value)
            && reread.value(section, key) != value)
            std::abort();
    }
    return 0;
}
