// Opening a module in the development environment: a generated 2,000-line GELLO package opened
// with OpenFile into a new page, timed until the page is shown and every line is coloured. The
// steps are timed apart as well, so a slow one shows at once: reading the file, filling a plain
// editor, and colouring every line of it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "QtBenchMain.h"
#include "gello_ui/GelloTabHostFake.h"
#include "gello_ui/editor/GelloMemo.h"
#include "gello_ui/editor/GelloSyntax.h"
#include "gello_ui/ide/GelloIDETabs.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

constexpr int kOpenBenchLines = 2000;

// A package of classes with comments, strings and numbers, `lines` lines long.
std::string OpenBenchPackage(int lines) {
  std::string text = "package BenchPackage\n";
  int line = 1;
  for (int cls = 0; line < lines - 1; ++cls) {
    text += "-- class " + std::to_string(cls) + " with its members\n";
    text += "class C" + std::to_string(cls) + "\n";
    line += 2;
    for (int member = 0; member < 8 && line < lines - 1; ++member, ++line)
      text += "m" + std::to_string(member) + " : Integer /* 'default' " + std::to_string(member * 17) +
              " */ -- \"note\" 3.25e2\n";
  }
  return text + "endpackage\n";
}

const std::string& OpenBenchFile() {
  static const std::string path = [] {
    const std::filesystem::path file =
        MakeProcessFolder("halyard-gello-open-bench") + "open-bench.gello";
    std::ofstream(file, std::ios::binary) << OpenBenchPackage(kOpenBenchLines);
    return file.string();
  }();
  return path;
}

// Whether every line of the editor has been through its highlighter (a state set by it).
bool OpenBenchAllColoured(QPlainTextEdit* memo) {
  for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
    if (block.userState() < 0) return false;
  return true;
}

void BM_GelloIDEOpenFile(benchmark::State& state) {
  const std::string& file = OpenBenchFile();
  TRecordingTabHost host;
  host.Window.resize(1000, 800);
  host.Window.show();
  TGelloIDETabs tabs(host);
  for (auto _ : state) {
    if (!tabs.OpenFile(file, false)) state.SkipWithError("the file did not open");
    TGelloTabSheet* tab = tabs.Current();
    while (!tab->isVisible() || !OpenBenchAllColoured(tab->Memo())) QApplication::processEvents();
    state.PauseTiming();
    tabs.CloseMemo(true);
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GelloIDEOpenFile)->Unit(benchmark::kMillisecond);

void BM_GelloIDEOpenReadFile(benchmark::State& state) {
  const std::string& file = OpenBenchFile();
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
}
BENCHMARK(BM_GelloIDEOpenReadFile)->Unit(benchmark::kMillisecond);

void BM_GelloIDEOpenFillEditor(benchmark::State& state) {
  const QString text = QString::fromStdString(OpenBenchPackage(kOpenBenchLines));
  for (auto _ : state) {
    QPlainTextEdit memo;
    memo.setPlainText(text);
    benchmark::DoNotOptimize(memo.document()->blockCount());
  }
}
BENCHMARK(BM_GelloIDEOpenFillEditor)->Unit(benchmark::kMillisecond);

void BM_GelloIDEOpenHighlight(benchmark::State& state) {
  QPlainTextEdit memo;
  memo.setPlainText(QString::fromStdString(OpenBenchPackage(kOpenBenchLines)));
  TGelloSyntaxHighlighter highlighter(nullptr);
  for (auto _ : state) {
    highlighter.setDocument(memo.document());
    highlighter.rehighlight();
    state.PauseTiming();
    highlighter.setDocument(nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GelloIDEOpenHighlight)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

// Widgets need the application object; the offscreen platform needs no display.
int main(int argc, char** argv) { return halyard::RunQtBenchmarks<QApplication>(argc, argv); }
