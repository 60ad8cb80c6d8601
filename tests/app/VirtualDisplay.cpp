/*
 * Starts a private Xvfb server and drives it through short-lived xdotool, xmodmap and import
 * processes, each run with DISPLAY pointing at that server. Xvfb is started with -displayfd 1 so
 * it prints its display number, which becomes the name the tests pass on to the panel. The waiting
 * methods poll window searches at fixed intervals until the wanted state or a time limit, and
 * typing first binds non-ASCII characters to spare keycodes. The destructor terminates the server
 * and waits for it.
 */
#include "VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QSet>
#include <QThread>

namespace blockdock::test {

VirtualDisplay::VirtualDisplay()
{
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // display_ stays empty when Xvfb does not start or prints nothing within 20 s; tests check
    // name() for that.
    if (server_.waitForStarted() && server_.waitForReadyRead(20000))
        display_ = u':' + QString::fromLatin1(server_.readLine().trimmed());
}

VirtualDisplay::~VirtualDisplay()
{
    server_.terminate();
    server_.waitForFinished();
}

QString VirtualDisplay::run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    // xdotool reads window titles and its own arguments in the locale's encoding: UTF-8 whatever
    // the caller's locale, since titles and typed texts are Chinese.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // A helper still running after 20 s is left to the QProcess destructor, which kills it;
    // whatever it printed is still returned.
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool VirtualDisplay::waitVisible(const QString& title, bool visible)
{
    // 400 tries 50 ms apart give about 20 s, plus the time each xdotool run takes.
    for (int attempt = 0; attempt < 400; ++attempt) {
        // The anchors make xdotool's name pattern match only the whole title.
        const QString found = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), u'^' + title + u'$'});
        // Any output means at least one visible window matched; the wait ends once that agrees
        // with the wanted state.
        if (!found.isEmpty() == visible)
            return true;
        QThread::msleep(50);
    }
    return false;
}

QRect VirtualDisplay::windowGeometry(const QString& title)
{
    const QString window = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), u'^' + title + u'$'})
                               .section(u'\n', 0, 0);
    return window.isEmpty() ? QRect() : geometryOf(window);
}

QRect VirtualDisplay::geometryOf(const QString& window)
{
    int x = 0, y = 0, width = 0, height = 0;
    // getwindowgeometry --shell prints KEY=value lines; a key that is missing leaves its value 0.
    for (const QString& line : run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).split(u'\n')) {
        const QString value = line.section(u'=', 1);
        if (line.startsWith(QStringLiteral("X=")))
            x = value.toInt();
        else if (line.startsWith(QStringLiteral("Y=")))
            y = value.toInt();
        else if (line.startsWith(QStringLiteral("WIDTH=")))
            width = value.toInt();
        else if (line.startsWith(QStringLiteral("HEIGHT=")))
            height = value.toInt();
    }
    return QRect(x, y, width, height);
}

QRect VirtualDisplay::waitForWindow(const std::function<bool(const QRect&)>& accepts, int timeoutMs)
{
    for (QDeadlineTimer deadline(timeoutMs); !deadline.hasExpired();) {
        // Every window of a Qt program carries its class, also dialogs and menus without a title.
        const QString found = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral(".")});
        for (const QString& window : found.split(u'\n', Qt::SkipEmptyParts)) {
            const QRect geometry = geometryOf(window);
            // Windows are tried in listing order and the first one accepted is returned.
            if (accepts(geometry))
                return geometry;
        }
        QThread::msleep(100);
    }
    return {};
}

void VirtualDisplay::click(QPoint at, int count, int button)
{
    // Repeated clicks are 80 ms apart, so count 2 arrives as a double click.
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                                    QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button)});
}

void VirtualDisplay::type(const QString& text)
{
    // xdotool rebinds one spare key for each character the keymap lacks, and a client that
    // re-reads the keymap late sees a later binding and loses characters. Binding them all to
    // keys of their own first keeps the keymap still while typing.
    QStringList spareKeys;
    // A line of xmodmap -pke with exactly three fields, "keycode N =", is a keycode without a
    // binding; fields[1] is its number.
    for (const QString& line : run(QStringLiteral("xmodmap"), {QStringLiteral("-pke")}).split(u'\n')) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() == 3)
            spareKeys.append(fields[1]);
    }
    QStringList bindings;
    QSet<char32_t> bound;
    for (const char32_t c : text.toUcs4()) {
        // ASCII needs no binding, a repeated character is bound once, and characters left when
        // spare keys run out are left to xdotool.
        if (c < 0x80 || bound.contains(c) || spareKeys.isEmpty())
            continue;
        bound.insert(c);
        // Takes spare keys from the end of the list; the character's code becomes at least four
        // lowercase hex digits after U.
        bindings << QStringLiteral("-e") << QStringLiteral("keycode %1 = U%2").arg(spareKeys.takeLast()).arg(uint(c), 4, 16, QChar(u'0'));
    }
    // All bindings go into one xmodmap run, so the keymap changes once before typing.
    if (!bindings.isEmpty())
        run(QStringLiteral("xmodmap"), bindings);
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
}

bool VirtualDisplay::screenshot(const QString& file)
{
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    // Success is judged only by the file existing afterwards, so a file left from before also
    // counts.
    return QFile::exists(file);
}

} // namespace blockdock::test
