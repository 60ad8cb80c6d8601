// Scanning a full library tree (101 libraries x 18 categories x 60 blocks, and 16 times the
// blocks) against a bare directory walk of the same folders, the local search over it (plain and
// pinyin), and its memory per block.

#include "LibraryNode.h"
#include "LibraryTree.h"
#include "ShowList.h"
#include "TimerService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace blockdock {
namespace {

constexpr int kLibraries = 101;
constexpr int kCategories = 18;
constexpr int kBlocks = 60;
constexpr int kBlockCount = kLibraries * kCategories * kBlocks;
// The larger tree holds this many times the blocks in each category.
constexpr int kLargeScale = 16;

class NoTimers : public TimerService {
public:
    void setHandler(Handler) override {}
    void start(int, int) override {}
    void stop(int) override {}
    bool isActive(int) const override { return false; }
};

// Names as the maker's libraries have them: Chinese with numbers.
QString LibraryName(int i)
{
    return QStringLiteral("家装图库%1").arg(i, 3, 10, QLatin1Char('0'));
}

class Tree {
public:
    explicit Tree(int scale)
    {
        std::vector<ShownLibrary> shown;
        for (int l = 0; l < kLibraries; ++l) {
            shown.push_back({LibraryName(l), QString()});
            for (int c = 0; c < kCategories; ++c) {
                const QString category = root() + u'/' + LibraryName(l) + QStringLiteral("/分类%1 厨房").arg(c, 2, 10, QLatin1Char('0'));
                QDir().mkpath(category);
                for (int b = 0; b < kBlocks * scale; ++b) {
                    const QByteArray file = QFile::encodeName(category + QStringLiteral("/图块%1-%2.dwg").arg(b).arg(l * 100 + c));
                    ::close(::open(file.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
                }
            }
        }
        (void)WriteShowList(root(), shown);
    }
    QString root() const { return dir_.path() + QStringLiteral("/Tessellary"); }

private:
    QTemporaryDir dir_;
};

// Made on first use: the larger tree takes a while to write.
const Tree& SharedTree(int scale = 1)
{
    static const Tree tree(1);
    if (scale == 1)
        return tree;
    static const Tree large(kLargeScale);
    return large;
}

std::size_t WalkFolder(const QByteArray& path, int depth)
{
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return 0;
    std::size_t entries = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' && (entry->d_name[1] == '\0' || (entry->d_name[1] == '.' && entry->d_name[2] == '\0')))
            continue;
        ++entries;
        if (depth > 0 && entry->d_type == DT_DIR)
            entries += WalkFolder(path + '/' + entry->d_name, depth - 1);
    }
    ::closedir(dir);
    return entries;
}

void BM_BareWalk(benchmark::State& state)
{
    const Tree& tree = SharedTree(static_cast<int>(state.range(0)));
    std::size_t entries = 0;
    for (auto _ : state) {
        entries = 0;
        for (int l = 0; l < kLibraries; ++l)
            entries += WalkFolder(QFile::encodeName(tree.root() + u'/' + LibraryName(l)), 1);
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_BareWalk)->Arg(1)->Arg(kLargeScale)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_LoadLibraries(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const Tree& tree = SharedTree(scale);
    NoTimers timers;
    std::unique_ptr<LibraryNode> root;
    for (auto _ : state)
        LoadLibraries(root, tree.root(), timers);
    std::size_t blocks = 0;
    for (const auto& library : root->folders)
        for (const auto& category : library->folders)
            blocks += category->files.size();
    if (blocks != static_cast<std::size_t>(kBlockCount) * static_cast<std::size_t>(scale))
        state.SkipWithError("the tree is incomplete");
    state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_LoadLibraries)->Arg(1)->Arg(kLargeScale)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_FindBlocksByName(benchmark::State& state)
{
    NoTimers timers;
    std::unique_ptr<LibraryNode> root;
    LoadLibraries(root, SharedTree().root(), timers);
    std::size_t found = 0;
    for (auto _ : state) {
        found = FindBlocksByName(*root, QStringLiteral("块42-")).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindBlocksByName)->Unit(benchmark::kMillisecond);

// Letters that may be pinyin: every block's pinyin is looked at as well as its title.
void BM_FindBlocksByPinyin(benchmark::State& state)
{
    NoTimers timers;
    std::unique_ptr<LibraryNode> root;
    LoadLibraries(root, SharedTree().root(), timers);
    std::size_t found = 0;
    for (auto _ : state) {
        found = FindBlocksByName(*root, QStringLiteral("canzhuo")).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindBlocksByPinyin)->Unit(benchmark::kMillisecond);

// Heap held by a freshly loaded tree, divided by its blocks.
void BM_TreeMemory(benchmark::State& state)
{
    const Tree& tree = SharedTree();
    NoTimers timers;
    double perBlock = 0;
    for (auto _ : state) {
        std::unique_ptr<LibraryNode> root;
        LoadLibraries(root, tree.root(), timers);
        root->folders.clear();
        ::malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        LoadLibraries(root, tree.root(), timers);
        const std::size_t after = mallinfo2().uordblks;
        perBlock = static_cast<double>(after - before) / kBlockCount;
    }
    state.counters["bytes_per_block"] = perBlock;
}
BENCHMARK(BM_TreeMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace blockdock

BENCHMARK_MAIN();
