// Opening a folder of 2,000 subfolders in the folder tree (target: well under 0.3 s).
// Half of the subfolders hold a subfolder of their own, so both the branch and the leaf
// test are paid for; each also holds a few files that the branch test must skip.
#include "folders/CDirectoryReader.h"
#include "gui/widgets/CDirectoryTree.h"
#include "gui/widgets/CDirectoryTreeView.h"
#include "linux/LocalFileSystem.h"

#include <QApplication>
#include <QCoreApplication>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using sonnelo::CDirectoryBranch;
using sonnelo::CDirectoryReader;
using sonnelo::CDirectoryTree;
using sonnelo::CDirectoryTreeView;

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 2000;

// The folder tree to open, made once for every benchmark and removed at the end.
class BigFolder {
public:
    BigFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "sonnelo-bench-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data()))
            std::abort();
        m_root = buf.data();
        m_top = (m_root / "home").string();
        fs::create_directory(m_top);
        for (int i = 1; i <= kFolders; ++i) {
            const fs::path folder = fs::path(m_top) / ("Song " + std::to_string(i));
            fs::create_directory(folder);
            for (const char* f : {"tr01.wav", "tr02.wav", "song.adl"})
                std::ofstream(folder / f) << "x";
            if (i % 2 == 0)
                fs::create_directory(folder / "Audio");
        }
    }
    ~BigFolder()
    {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    const std::string& top() const { return m_top; }

private:
    fs::path m_root;
    std::string m_top;
};

BigFolder& bigFolder()
{
    static BigFolder folder;
    return folder;
}

sonnelo::LocalFileSystem g_fs;
sonnelo::bench::RunTimes g_viewMs;

// The reading alone: one listing of the folder, one (stopping) listing per subfolder.
void BM_ReadChildren(benchmark::State& state)
{
    const std::string& top = bigFolder().top();
    CDirectoryReader reader(g_fs, "");
    for (auto _ : state) {
        CDirectoryBranch branch(top, top);
        reader.addChildren(branch);
        if (branch.countChildItem() != kFolders)
            state.SkipWithError("wrong child count");
        benchmark::DoNotOptimize(branch.countChildItem());
    }
}

// What opening the folder costs the model: reading, the row insertion and watching
// every new row for changes on disk.
void BM_ModelFetchFolder(benchmark::State& state)
{
    const std::string& top = bigFolder().top();
    for (auto _ : state) {
        auto tree = std::make_unique<CDirectoryTree>("", top, g_fs);
        const QModelIndex topIndex = tree->index(0, 0);
        tree->fetchMore(topIndex);
        if (tree->rowCount(topIndex) != kFolders)
            state.SkipWithError("wrong row count");
        state.PauseTiming();
        tree.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// A change notice for the open folder with nothing new: one listing and a comparison.
void BM_ModelRereadUnchanged(benchmark::State& state)
{
    const std::string& top = bigFolder().top();
    CDirectoryTree tree("", top, g_fs);
    const QModelIndex topIndex = tree.index(0, 0);
    tree.fetchMore(topIndex);
    const QString path = QString::fromStdString(top);
    for (auto _ : state) {
        tree.folderChanged(path);
        benchmark::DoNotOptimize(tree.rowCount(topIndex));
    }
}

// The user's view of it: the view opens the top folder and draws its rows.
void BM_ViewOpenFolder(benchmark::State& state)
{
    const std::string& top = bigFolder().top();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto tree = std::make_unique<CDirectoryTree>("", top, g_fs);
        CDirectoryTreeView view;
        view.resize(300, 600);
        view.setModel(tree.get());
        view.show();
        view.expand(tree->index(0, 0));
        QCoreApplication::processEvents();
        view.grab();
        g_viewMs.add(sonnelo::bench::msSince(start));
        if (tree->rowCount(tree->index(0, 0)) != kFolders)
            state.SkipWithError("wrong row count");
        state.PauseTiming();
        view.setModel(nullptr);
        tree.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_ReadChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelFetchFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelRereadUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewOpenFolder)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bigFolder();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sonnelo::bench::reportRow("folder tree: open and draw", "2000 subfolders", g_viewMs.median(), 0, "");
    return 0;
}
