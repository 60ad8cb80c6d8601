/*
 * Builds the shared search test setup: a reference server process over a temporary data folder, a
 * fake home made once, and a fixture that wires the deterministic pump and virtual timers into the
 * panel controller and the online search. Tests call useServer, then start, then search or action.
 * waitFor drives the pump until a condition holds or 30 seconds pass.
 */
#include "SearchFixture.h"

namespace blockdock::test {

ReferenceServer::ReferenceServer(const std::vector<Library>& libraries, const QStringList& options)
{
    // Each library becomes a folder holding library.ini with its version, plus one folder per
    // category holding its blocks.
    const QString folder = data_.file(QStringLiteral("libraries"));
    for (const Library& library : libraries) {
        const QString top = folder + u'/' + library.name;
        QDir().mkpath(top);
        WriteTestFile(top + QStringLiteral("/library.ini"),
                                 QStringLiteral("[library]\ntype=家装\nversion=%1\norder=0\n").arg(library.version).toUtf8());
        for (const Category& category : library.categories) {
            QDir().mkpath(top + u'/' + category.name);
            for (const Block& block : category.blocks)
                WriteTestFile(top + u'/' + category.name + u'/' + block.name, block.bytes);
        }
    }
    // Port 0 lets the system pick a free port. The server reports it on a "listening on" line, and
    // the rest of that line becomes root_.
    server_.start(QStringLiteral(BLOCKDOCK_BINARY_DIR "/tools/server/blockdock-server"),
                  QStringList{QStringLiteral("--data"), data_.path(), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} + options);
    const QByteArray prefix("listening on ");
    // Reading goes on while data arrives within 20 seconds or a whole line is buffered. If the
    // line never comes, root_ stays empty, and useServer rejects an empty root.
    while (server_.waitForReadyRead(20000) || server_.canReadLine()) {
        if (!server_.canReadLine())
            continue;
        const QByteArray line = server_.readLine().trimmed();
        if (line.startsWith(prefix)) {
            root_ = QString::fromLatin1(line.mid(prefix.size()));
            return;
        }
    }
}

ReferenceServer::~ReferenceServer()
{
    server_.terminate();
    server_.waitForFinished();
}

QByteArray DrawingBytes()
{
    return QByteArray(3000, 'd');
}

void SearchFixture::SetUpTestSuite()
{
    // The home folder is static so it outlives every test. ready makes repeated calls, one per
    // suite deriving from the fixture, set it up only once.
    static TempDir home;
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    // HOME and XDG_CONFIG_HOME point into the temporary home, so settings and Documents are made
    // there.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.file(QStringLiteral("config")).toUtf8());
    QDir().mkpath(home.file(QStringLiteral("Documents")));
    AppSettings().setText(QStringLiteral("Rate"), QStringLiteral("1.28"));
    LoadDisplayScale(1920, 1080);
}

SearchFixture::SearchFixture()
{
    // Each test starts with an empty library root.
    QDir(GetLibraryRoot()).removeRecursively();
    QDir().mkpath(GetLibraryRoot());
    // Messages and timers both go to the controller, so draining the pump or advancing the timers
    // runs the panel.
    pump.setHandler([this](const Message& message) { return controller.handleMessage(message); });
    timers.setHandler([this](int id) { controller.handleTimer(id); });
    controller.state().hostWindow = host.window;
    online.watch(controller.state());
    online.setList(&list);
}

SearchFixture::~SearchFixture()
{
    // Waits for the search's workers before the members are destroyed after this body.
    online.waitForWorkers();
}

void WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // In a void function, ASSERT only returns from this function, and the caller carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

void SearchFixture::start(const QStringList& shown)
{
    std::vector<ShownLibrary> libraries;
    for (const QString& name : shown) {
        QDir().mkpath(root() + u'/' + name);
        libraries.push_back({name, {}});
    }
    ASSERT_TRUE(WriteShowList(root(), libraries));
    controller.initialise();
    // Advancing 2000 runs any timer that initialise set within that time before the mode changes.
    timers.advance(2000);
    controller.setMode(PanelMode::Search);
}

void SearchFixture::useServer(const QString& serverRoot)
{
    ASSERT_FALSE(serverRoot.isEmpty());
    AppSettings().setText(QStringLiteral("ServerRoot"), serverRoot);
}

void SearchFixture::search(const QString& text)
{
    view.setSearchText(text);
    controller.handleCommand(kSearchButton);
    // searchState leaves 1 once the outcome is handled. The extra 10 runs any timer due right
    // after it.
    waitFor([this] { return state().searchState != 1 && online.currentSearchFinished(); });
    timers.advance(10);
}

void SearchFixture::waitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        pump.waitAndDrain(50);
    ASSERT_TRUE(done());
}

std::vector<int> SearchFixture::rowStates() const
{
    std::vector<int> states;
    for (int i = 0; i < online.rowCount(); ++i)
        states.push_back(online.row(i).state);
    return states;
}

QStringList SearchFixture::rowNames() const
{
    QStringList names;
    for (int i = 0; i < online.rowCount(); ++i)
        names << online.row(i).name;
    return names;
}

} // namespace blockdock::test
