// Opening a module in the development environment: a generated 2,000-line GELLO package opened
// with OpenFile into a new page, timed until the page is shown and every line is coloured. The
// steps are timed apart as well, so a slow one shows at once: reading the file, filling a plain
// editor, and colouring every line of it. Then a result file of many observations opened as a
// rule's test data, beside the file's read alone, and a rule run from "Run" to its answer shown,
// the read, the Data Explorer and the run apart.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTreeView>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "QtBenchMain.h"
#include "VMRBenchFramework.h"
#include "cds/RegisterCDS.h"
#include "cds/modeldata/VMRHL7V2ModelIO.h"
#include "core/StringList.h"
#include "gello/GelloVMIntf.h"
#include "gello_ui/GelloTabHostFake.h"
#include "gello_ui/editor/GelloMemo.h"
#include "gello_ui/editor/GelloSyntax.h"
#include "gello_ui/ide/FGelloIDE.h"
#include "gello_ui/ide/GelloIDETabs.h"
#include "gello_ui/ide/ebGelloIDETabSheet.h"
#include "ocl/OCLIntf.h"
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


// ---------------------------------------------------------------------------------------------
// A lab result of many observations opened as a rule's test data, as the environment opens it
// before a run. The ORU has one OBX per observation (a value, a code and its text, a unit, a
// date).

// The framework the environment runs in, started once as the program starts it: the decision-
// support library registered first, which holds the standard models (the VMR package among them)
// for the process, then the framework and the readers.
// A window of the environment holds the models too while it lives, and its close lets go of its
// own hold only; were the process's hold missing, the last window's close would take the models
// down with it and a record read after it would have no class.
void StartRecordFramework() {
  static const bool started = [] {
    RegisterCDS();
    StartRecordBenchServices();
    return true;
  }();
  (void)started;
}

std::string RecordResultMessage(int n) {
  std::string text =
      "MSH|^~\\&|LAB|LABFAC|GP|GPFAC|20250301101500||ORU^R01|B1|P|2.3.1\r"
      "PID|1||PT2002^^^HALYARD^MR||Other^Olive^^^^^L||19700101|F\r"
      "OBR|1||F1^LAB|PANEL^Bench panel^L|||20250301080000|||||||||||||||||PHY\r";
  for (int i = 0; i < n; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "OBX|%d|NM|C%d^Glucose serum %d^L||%.1f|%s|||||F|||2020%02d%02d%02d%02d\r", i + 1,
                  i % 10, i % 7, static_cast<double>((i * 37) % 1000) / 10.0, i % 2 ? "mm[Hg]" : "kg",
                  1 + i % 12, 1 + i % 28, i / 60 % 24, i % 60);
    text += line;
  }
  return text;
}

const std::string& RecordFile(int n) {
  static std::map<int, std::string> files;
  std::string& path = files[n];
  if (path.empty()) {
    path = MakeProcessFolder("halyard-gello-record-bench") + "record-" + std::to_string(n) + ".oru";
    std::ofstream(path, std::ios::binary) << RecordResultMessage(n);
  }
  return path;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The environment's load of a record as test data (asked for the file, read, the Data Explorer
// filled from it and shown: `open_ms`), then in the same iteration and from the same state (an
// empty tree) its two steps each timed alone: the read over the same file (`read_ms`) and the
// Data Explorer filled from the record just read and shown (`data_explorer_ms`), with their sum
// beside the load. The record the tree held before is let go first, timed apart (`release_ms`,
// the slowest of the iterations: the first lets go of nothing).
void BM_GelloIDEOpenRecord(benchmark::State& state) {
  StartRecordFramework();
  const int n = static_cast<int>(state.range(0));
  const std::string& file = RecordFile(n);
  TVMRv2HL7ModelInputOutput format;
  TRef<IRTTIClass> recordClass;
  std::string failure;
  try {
    TStringList errors;
    TRef<IRTTIClassInstance> data = format.ReadModelData(nullptr, file, errors);
    recordClass = data ? data->GetInstanceType() : nullptr;
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (!recordClass) {
    state.SkipWithError(("the record file gave no record " + failure).c_str());
    return;
  }
  ScopedFolder settings{"gello-ide-record-bench"};
  TGELLO_IDE ide(settings.Path());
  ide.Prompts().AskSave = [](const std::string&, const std::string&) { return TGelloSaveAnswer::No; };
  int asked = 0;
  ide.Prompts().AskOpenFile = [&](const std::string&, const std::string&, std::string& name) {
    ++asked;
    name = file;
    return true;
  };
  ide.show();
  QApplication::processEvents();
  std::vector<double> releases, opens, reads, trees, sums;
  for (auto _ : state) {
    TGelloTabSheet* tab = ide.CurrentMemo();
    tab->SetTestData(nullptr);
    tab->SetDataExplorerRoot(nullptr);
    QApplication::processEvents();
    // The record the Data Explorer's tree still holds, let go apart: the load below fills an
    // empty tree.
    auto start = std::chrono::steady_clock::now();
    ide.SetDataExplorerRoot(nullptr);
    QApplication::processEvents();
    releases.push_back(SecondsSince(start));
    start = std::chrono::steady_clock::now();
    ide.LoadTestDataForClass(recordClass, std::string());
    QApplication::processEvents();
    opens.push_back(SecondsSince(start));
    state.PauseTiming();
    if (!tab->TestData() || !ide.DataExplorer() || !ide.DataExplorer()->model() ||
        ide.DataExplorer()->model()->rowCount() == 0) {
      state.SkipWithError("the record was not shown in the Data Explorer");
      break;
    }
    // The load's steps from the load's own state: the loaded record let go of, the tree empty.
    tab->SetTestData(nullptr);
    tab->SetDataExplorerRoot(nullptr);
    ide.SetDataExplorerRoot(nullptr);
    QApplication::processEvents();
    {
      TStringList errors;
      start = std::chrono::steady_clock::now();
      TRef<IRTTIClassInstance> data = format.ReadModelData(recordClass, file, errors);
      reads.push_back(SecondsSince(start));
      // The tree filled from the record just read and shown, as the load fills it; the tree
      // keeps it for the next iteration's release.
      start = std::chrono::steady_clock::now();
      tab->SetTestData(data);
      ide.SetDataExplorerRoot(data);
      QApplication::processEvents();
      trees.push_back(SecondsSince(start));
    }
    sums.push_back(reads.back() + trees.back());
    state.ResumeTiming();
  }
  if (opens.empty() || reads.empty()) return;
  for (std::vector<double>* series : {&releases, &opens, &reads, &trees, &sums})
    std::sort(series->begin(), series->end());
  auto median = [](const std::vector<double>& series) { return series[series.size() / 2]; };
  const double open = median(opens);
  state.counters["open_ms"] = 1e3 * open;
  state.counters["read_ms"] = 1e3 * median(reads);
  state.counters["data_explorer_ms"] = 1e3 * median(trees);
  state.counters["steps_sum_ms"] = 1e3 * median(sums);
  state.counters["steps_over_open"] = median(sums) / open;
  // The first iteration's tree held nothing: the slowest release is a later one's.
  state.counters["release_ms"] = 1e3 * releases.back();
  state.counters["asked"] = asked;
}
BENCHMARK(BM_GelloIDEOpenRecord)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// A rule over the record, counting one code's observations: the answer is a tenth of them.
constexpr const char* kOpenAndRunRule =
    "imports HL7_v2_VMR_V1\ncontext SinglePatient\n"
    "let obs : Sequence(Observation) = observations->first().components\n"
    "obs->select(o | o.observationCode.code = 'C3')->size()\n";

// What a person waits for with a rule open in the environment and no test data yet: "Run" asks
// for the file, reads it, fills the Data Explorer and runs the rule until its answer is shown in
// the Results Explorer. Timed from the command to the answer shown (`open_and_run_ms`), with the
// record of the iteration before still held by the Data Explorer's tree and by the last run, as
// after an earlier run; then, in the same iteration and from the same state, its four steps each
// timed alone: the release of that earlier record (`release_ms`), the file's read (`read_ms`),
// the Data Explorer filled from the record and shown (`data_explorer_ms`) and "Run" with the
// record loaded (`run_after_load_ms`); their sum beside the end-to-end figure, and the heap's
// fall at the release (`released_bytes_per_result`, the least of the iterations). After them the
// load as the environment makes it (`load_ms`: the ask, the read, the tree's earlier record let
// go and the tree filled).
void BM_GelloIDEOpenAndRun(benchmark::State& state) {
  StartRecordFramework();
  const int n = static_cast<int>(state.range(0));
  const std::string& file = RecordFile(n);
  ScopedFolder settings{"gello-ide-run-bench"};
  const std::string rule = settings.Write("count-code.gello", kOpenAndRunRule);
  TGELLO_IDE ide(settings.Path());
  ide.Prompts().AskSave = [](const std::string&, const std::string&) { return TGelloSaveAnswer::No; };
  int asked = 0;
  ide.Prompts().AskOpenFile = [&](const std::string&, const std::string&, std::string& name) {
    ++asked;
    name = file;
    return true;
  };
  std::string warning;
  ide.Prompts().ShowWarning = [&](const std::string&, const std::string& message) { warning = message; };
  ide.show();
  QApplication::processEvents();
  auto start = std::chrono::steady_clock::now();
  if (!ide.OpenFile(rule, true) || !ide.CurrentMemo()->vm() || !ide.CurrentMemo()->ContextClass()) {
    state.SkipWithError(("the rule did not compile with its context: " + ide.StatusText()).c_str());
    return;
  }
  const double compile = SecondsSince(start);
  TGelloTabSheet* tab = ide.CurrentMemo();
  const TRef<IRTTIClass> contextClass = tab->ContextClass();
  const std::string answer = std::to_string(n / 10);
  TVMRv2HL7ModelInputOutput format;
  std::vector<double> runs, loads, releases, freed, reads, trees, afterLoads, sums;
  // "Run" to the answer shown; false, with the case skipped naming what was shown, where not.
  auto runToAnswer = [&](std::vector<double>& times) {
    const auto started = std::chrono::steady_clock::now();
    ide.Action("actProgramExecute")->trigger();
    const bool settled = ide.WaitForRunToSettle(1000000);
    QApplication::processEvents();
    times.push_back(SecondsSince(started));
    const TRef<IOCLAny> result = tab->vm() ? tab->vm()->GetLastResult() : nullptr;
    if (settled && result && result->GetasString() == answer && ide.ResultsExplorer()->model() &&
        ide.ResultsExplorer()->model()->rowCount() > 0)
      return true;
    state.SkipWithError(("the answer was not shown: " + (result ? result->GetasString() : std::string("none")) +
                         " " + warning + " " + ide.StatusText())
                            .c_str());
    return false;
  };
  // The run's and the tab's holds of the record let go, as before "Run" with no test data; the
  // Data Explorer's tree keeps its own.
  auto clearTestData = [&] {
    ide.ResetRun();
    tab->SetTestData(nullptr);
    tab->SetDataExplorerRoot(nullptr);
    QApplication::processEvents();
  };
  for (auto _ : state) {
    clearTestData();
    if (!runToAnswer(runs)) break;
    state.PauseTiming();
    // The same wait, step by step, from the same state. The record of the run just made is held
    // here while the read, the tree and the run are timed, so that none of them lets go of it
    // last, and then let go of alone: its release; the heap's fall says that it was freed.
    TRef<IRTTIClassInstance> previous = tab->TestData();
    clearTestData();
    {
      TStringList errors;
      start = std::chrono::steady_clock::now();
      TRef<IRTTIClassInstance> data = format.ReadModelData(contextClass, file, errors);
      reads.push_back(SecondsSince(start));
      // The tree filled from the record just read and shown, as the load fills it.
      start = std::chrono::steady_clock::now();
      tab->SetTestData(data);
      ide.SetDataExplorerRoot(data);
      QApplication::processEvents();
      trees.push_back(SecondsSince(start));
    }
    if (!runToAnswer(afterLoads)) break;
    const std::size_t heapBefore = mallinfo2().uordblks;
    start = std::chrono::steady_clock::now();
    previous = nullptr;
    releases.push_back(SecondsSince(start));
    freed.push_back(static_cast<double>(heapBefore) - static_cast<double>(mallinfo2().uordblks));
    sums.push_back(releases.back() + reads.back() + trees.back() + afterLoads.back());
    state.ResumeTiming();
  }
  // The load as the environment makes it (the ask, the read, the tree's earlier record let go and
  // the tree filled), after the iterations: made between them, it would leave a second record
  // held for the next "Run" to let go of.
  for (int i = 0; i < 3 && !runs.empty(); ++i) {
    clearTestData();
    start = std::chrono::steady_clock::now();
    ide.LoadTestDataForClass(contextClass, std::string());
    QApplication::processEvents();
    loads.push_back(SecondsSince(start));
  }
  if (runs.empty() || loads.empty() || sums.empty()) return;
  // The rule compiled again with the record loaded as its test data, beside its compile when
  // its file opened before any record was read.
  std::vector<double> compiles;
  ide.LoadTestDataForClass(contextClass, std::string());
  for (int i = 0; i < 3; ++i) {
    start = std::chrono::steady_clock::now();
    ide.Compile(false);
    compiles.push_back(SecondsSince(start));
  }
  for (std::vector<double>* series : {&runs, &loads, &releases, &reads, &trees, &afterLoads, &sums, &compiles})
    std::sort(series->begin(), series->end());
  auto median = [](const std::vector<double>& series) { return series[series.size() / 2]; };
  const double run = median(runs), sum = median(sums);
  state.counters["open_and_run_ms"] = 1e3 * run;
  state.counters["load_ms"] = 1e3 * median(loads);
  state.counters["release_ms"] = 1e3 * median(releases);
  state.counters["released_bytes_per_result"] = *std::min_element(freed.begin(), freed.end()) / n;
  state.counters["read_ms"] = 1e3 * median(reads);
  state.counters["data_explorer_ms"] = 1e3 * median(trees);
  state.counters["run_after_load_ms"] = 1e3 * median(afterLoads);
  state.counters["steps_sum_ms"] = 1e3 * sum;
  state.counters["steps_over_open_and_run"] = sum / run;
  state.counters["rule_open_ms"] = 1e3 * compile;
  state.counters["compile_with_record_ms"] = 1e3 * compiles[compiles.size() / 2];
  state.counters["asked"] = asked;
}
BENCHMARK(BM_GelloIDEOpenAndRun)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

// Widgets need the application object; the offscreen platform needs no display.
int main(int argc, char** argv) { return halyard::RunQtBenchmarks<QApplication>(argc, argv); }
