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

// At scale 1 this gives 101 x 18 x 60 = 109,080 blocks, and at kLargeScale 1,745,280.
// BM_LoadLibraries checks its count against these numbers, and BM_TreeMemory divides by the first.
constexpr int kLibraries = 101;
constexpr int kCategories = 18;
constexpr int kBlocks = 60;
constexpr int kBlockCount = kLibraries * kCategories * kBlocks;
// The larger tree holds this many times the blocks in each category.
constexpr int kLargeScale = 16;

// Every call is a no-op and every timer reports inactive, so LoadLibraries can be handed a
// TimerService without any timer running while it is measured.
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
    // The index is zero-padded to three digits, so 7 becomes 007 and the 101 names sort in index
    // order.
    return QStringLiteral("家装图库%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Writes the tree on disk once, as empty block files inside a temporary directory, and removes it
// when the object is destroyed.
class Tree {
public:
    explicit Tree(int scale)
    {
        // One entry per library, written as the show list into the root after all the folders
        // exist.
        std::vector<ShownLibrary> shown;
        for (int l = 0; l < kLibraries; ++l) {
            shown.push_back({LibraryName(l), QString()});
            for (int c = 0; c < kCategories; ++c) {
                // mkpath also creates the library folder. The category index is padded to two
                // digits.
                const QString category = root() + u'/' + LibraryName(l) + QStringLiteral("/分类%1 厨房").arg(c, 2, 10, QLatin1Char('0'));
                QDir().mkpath(category);
                for (int b = 0; b < kBlocks * scale; ++b) {
                    // Each name carries the block index before the dash and l * 100 + c after it:
                    // block 42 of library 3, category 5 ends in 42-305.dwg. So the name query in
                    // BM_FindBlocksByName occurs as a substring only where the index is exactly
                    // 42, not 142.
                    const QByteArray file = QFile::encodeName(category + QStringLiteral("/图块%1-%2.dwg").arg(b).arg(l * 100 + c));
                    ::close(::open(file.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
                }
            }
        }
        (void)WriteShowList(root(), shown);
    }
    // Recomputed on each call from the temporary directory's path.
    QString root() const { return dir_.path() + QStringLiteral("/Tessellary"); }

private:
    // Declared before the constructor body runs, so root() already points into an existing
    // directory while the tree is written.
    QTemporaryDir dir_;
};

// Made on first use: the larger tree takes a while to write.
const Tree& SharedTree(int scale = 1)
{
    // Both trees are function-local statics, built on first use and kept until exit. Any scale
    // other than 1 gets the kLargeScale tree, which is only written if such a benchmark runs.
    static const Tree tree(1);
    if (scale == 1)
        return tree;
    static const Tree large(kLargeScale);
    return large;
}

// Counts the entries below path, skipping . and .., and descends into directories while depth
// stays above 0. An unopenable folder counts as 0. From a library folder at depth 1 it counts 18
// categories plus 18 x 60 files, 1,098 per library.
std::size_t WalkFolder(const QByteArray& path, int depth)
{
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return 0;
    std::size_t entries = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // Only the exact names . and .. are skipped; other names that start with a dot still
        // count.
        if (entry->d_name[0] == '.' && (entry->d_name[1] == '\0' || (entry->d_name[1] == '.' && entry->d_name[2] == '\0')))
            continue;
        ++entries;
        if (depth > 0 && entry->d_type == DT_DIR)
            entries += WalkFolder(path + '/' + entry->d_name, depth - 1);
    }
    ::closedir(dir);
    return entries;
}

// The baseline: the readdir cost of the same folders LoadLibraries scans, with no nodes built.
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
    // At scale 1 this reports 101 x 1,098 = 110,898 entries.
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_BareWalk)->Arg(1)->Arg(kLargeScale)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_LoadLibraries(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const Tree& tree = SharedTree(scale);
    NoTimers timers;
    // Passed by reference and refilled on every iteration; after the loop it holds the last load,
    // which the count below reads.
    std::unique_ptr<LibraryNode> root;
    for (auto _ : state)
        LoadLibraries(root, tree.root(), timers);
    std::size_t blocks = 0;
    for (const auto& library : root->folders)
        for (const auto& category : library->folders)
            blocks += category->files.size();
    // The count is taken after timing. A short tree marks the run as an error instead of reporting
    // a fast time.
    if (blocks != static_cast<std::size_t>(kBlockCount) * static_cast<std::size_t>(scale))
        state.SkipWithError("the tree is incomplete");
    state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_LoadLibraries)->Arg(1)->Arg(kLargeScale)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

void BM_FindBlocksByName(benchmark::State& state)
{
    NoTimers timers;
    std::unique_ptr<LibraryNode> root;
    // Loaded once outside the loop, so only the search is timed, always on the scale-1 tree.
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
        // These letters occur in no file name, whose text is Chinese, digits and .dwg, so no hit
        // can come from a plain text match.
        found = FindBlocksByName(*root, QStringLiteral("canzhuo")).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindBlocksByPinyin)->Unit(benchmark::kMillisecond);

// A tree of the same size in memory, named as drawings are: furniture and building words (with
// characters of several readings and the chuang/shuang/zhuan of false "hua" matches), sizes and
// Latin letters.
class NamedTree {
public:
    // Same shape as the scale-1 tree (101 x 18 x 60), built with MakeNode and AddChildNode in
    // memory and never written to disk.
    NamedTree()
    {
        static const char16_t* const words[] = {
            u"餐桌", u"餐椅", u"沙发", u"茶几", u"电视柜", u"双人床", u"单人床", u"床头柜", u"衣柜", u"书桌", u"书架",
            u"办公椅", u"会议桌", u"窗帘", u"窗户", u"推拉门", u"单开门", u"双开门", u"卫生间", u"洗手盆", u"马桶",
            u"浴缸", u"淋浴房", u"地漏", u"给水管", u"排水管", u"调光灯", u"吊灯", u"台灯", u"落地灯", u"绿植",
            u"盆栽", u"花架", u"行李架", u"重型货架", u"长凳", u"乐器", u"钢琴", u"转角沙发", u"装饰画", u"地毯",
            u"屏风", u"楼梯", u"栏杆", u"电梯", u"灶台", u"冰箱", u"洗衣机", u"空调", u"热水器", u"银行柜台",
            u"收银台", u"鞋柜", u"梳妆台", u"女性卫生间", u"儿童床", u"Sofa ", u"Office chair ", u"Desk-",
        };
        constexpr auto kWords = static_cast<unsigned>(std::size(words));
        // A fixed seed, so every run builds the same names and the found counts compare across
        // runs.
        unsigned seed = 12345;
        const auto next = [&seed](unsigned range) {
            // A linear congruential step; unsigned overflow wraps. The low eight bits are dropped
            // before the modulo.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % range;
        };
        for (int l = 0; l < kLibraries; ++l) {
            AddChildNode(*root, MakeNode(kRootTitle, LibraryName(l), root->path + u'/' + LibraryName(l), kDirKind), false);
            LibraryNode& library = *root->folders.back();
            for (int c = 0; c < kCategories; ++c) {
                // trimmed drops the trailing space of the Latin words in category titles, while
                // block names keep it, as in "Sofa 1800".
                const QString title = QString::fromUtf16(words[next(kWords)]).trimmed();
                AddChildNode(library, MakeNode(library.title, title, library.path + u'/' + title, kDirKind), false);
                LibraryNode& category = *library.folders.back();
                for (int b = 0; b < kBlocks; ++b) {
                    QString name = QString::fromUtf16(words[next(kWords)]);
                    // One name in three gets a second word, and one in four a letter from A to F.
                    // The size is 600 to 2,250 in steps of 150 (12 values).
                    if (next(3) == 0)
                        name += QString::fromUtf16(words[next(kWords)]);
                    name += QString::number(600 + 150 * next(12));
                    if (next(4) == 0)
                        name += QChar(u'A' + next(6));
                    AddChildNode(category, MakeNode(category.title, name, category.path + u'/' + name + QStringLiteral(".dwg"), kFileKind), false);
                }
            }
        }
    }
    // A default member initializer runs before the constructor body, which adds every library
    // under this root.
    std::unique_ptr<LibraryNode> root = MakeNode(QString(), kRootTitle, QStringLiteral("/bench/Tessellary"), kDirKind);
};

// Indexed by the benchmark argument; DenseRange runs all 12 forms.
const char16_t* const kPinyinForms[] = {u"canzhuo", u"cz", u"hua", u"can zhuo", u"餐z", u"czhuo", u"lvzhi",
                                        u"shafa1800", u"src", u"zhangdeng", u"d", u"nvxingweishengjianx"};

// Pinyin as people type it over named blocks: every form goes through the matcher for the names
// that are not plain matches.
void BM_FindBlocksByPinyinForms(benchmark::State& state)
{
    // Static, so the tree is built once and shared by all 12 runs.
    static const NamedTree tree;
    const QString text = QString::fromUtf16(kPinyinForms[state.range(0)]);
    std::size_t found = 0;
    for (auto _ : state) {
        found = FindBlocksByName(*tree.root, text).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
    // Puts the query text in the output next to its found count.
    state.SetLabel(text.toStdString());
}
BENCHMARK(BM_FindBlocksByPinyinForms)->DenseRange(0, std::size(kPinyinForms) - 1)->Unit(benchmark::kMillisecond);

// Heap held by a freshly loaded tree, divided by its blocks.
void BM_TreeMemory(benchmark::State& state)
{
    const Tree& tree = SharedTree();
    NoTimers timers;
    double perBlock = 0;
    for (auto _ : state) {
        // The first load and the clear leave the allocator's own state allocated, so the second
        // load measures mostly the tree itself.
        std::unique_ptr<LibraryNode> root;
        LoadLibraries(root, tree.root(), timers);
        root->folders.clear();
        ::malloc_trim(0);
        // uordblks is the number of bytes held in allocated chunks. The difference also includes
        // library and category nodes, spread over the blocks.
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

// Supplies main for every benchmark registered above.
BENCHMARK_MAIN();
