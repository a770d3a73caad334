// The shared controls' speed: a 1 MB formatted-text report into a rich-text document beside
// QTextDocument::setPlainText of the same text, the way back to formatted text (with and without
// the highlights) beside toPlainText, and a selection box of 100,000 rows from a filter change to
// its first screen painted beside a bare model reset; a 5,000-row code table into the code-table
// combo beside QComboBox::addItems of the same texts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QTextDocument>
#include <QTextEdit>
#include <string>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "controls_ui/HL7FTtoUIParser.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "controls_ui/qdSelectionBox.h"
#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// Lines of a result report, every third with a highlighted value, until `bytes` are reached.
const std::string& ControlsBenchReport() {
  static const std::string report = [] {
    std::string text;
    for (int line = 0; text.size() < (1u << 20); ++line) {
      text += "Line " + std::to_string(line) + ": Serum potassium ";
      text += line % 3 == 0 ? "\x02"
                              "6.1\x03"
                            : "4.2";
      text += " mmol/L (3.5 - 5.2), collected 08:30, reported by the laboratory.\r\n";
    }
    return text;
  }();
  return report;
}

const QString& ControlsBenchPlain() {
  static const QString plain = [] {
    QString text = QString::fromStdString(ControlsBenchReport());
    text.remove(QChar(2));
    text.remove(QChar(3));
    text.remove(QChar('\r'));
    return text;
  }();
  return plain;
}

void FTIntoDocument(benchmark::State& state) {
  for (auto _ : state) {
    QTextDocument document;
    WriteHL7FTToDocument(ControlsBenchReport(), document);
    benchmark::DoNotOptimize(document.characterCount());
  }
  state.SetBytesProcessed(state.iterations() * ControlsBenchReport().size());
}
BENCHMARK(FTIntoDocument)->Unit(benchmark::kMillisecond);

void PlainTextIntoDocumentReference(benchmark::State& state) {
  for (auto _ : state) {
    QTextDocument document;
    document.setPlainText(ControlsBenchPlain());
    benchmark::DoNotOptimize(document.characterCount());
  }
  state.SetBytesProcessed(state.iterations() * ControlsBenchReport().size());
}
BENCHMARK(PlainTextIntoDocumentReference)->Unit(benchmark::kMillisecond);

QTextEdit& ControlsBenchEditor() {
  static QTextEdit* editor = [] {
    auto* edit = new QTextEdit;
    WriteHL7FTToDocument(ControlsBenchReport(), *edit->document());
    return edit;
  }();
  return *editor;
}

void RichEditBackToFT(benchmark::State& state) {
  QTextEdit& editor = ControlsBenchEditor();
  for (auto _ : state) benchmark::DoNotOptimize(RichEditToHL7FT(editor).size());
}
BENCHMARK(RichEditBackToFT)->Unit(benchmark::kMillisecond);

// The same report without its highlights: nothing bold, so no block's fragments need a walk.
// Its plain text is that of the report, so ToPlainTextReference is its reference too.
void RichEditUnhighlightedBackToFT(benchmark::State& state) {
  static QTextEdit* editor = [] {
    std::string report = ControlsBenchReport();
    std::erase_if(report, [](char c) { return c == '\x02' || c == '\x03'; });
    auto* edit = new QTextEdit;
    WriteHL7FTToDocument(report, *edit->document());
    return edit;
  }();
  for (auto _ : state) benchmark::DoNotOptimize(RichEditToHL7FT(*editor).size());
}
BENCHMARK(RichEditUnhighlightedBackToFT)->Unit(benchmark::kMillisecond);

void ToPlainTextReference(benchmark::State& state) {
  QTextEdit& editor = ControlsBenchEditor();
  for (auto _ : state) benchmark::DoNotOptimize(editor.toPlainText().size());
}
BENCHMARK(ToPlainTextReference)->Unit(benchmark::kMillisecond);

constexpr int kControlsBenchRows = 100000;

void SelectionBoxFilterToFirstScreen(benchmark::State& state) {
  TqdSelectionBox box;
  box.resize(400, 300);
  box.OnNeedDisplayText = [](TqdSelectionBox*, int index, int, std::string& text) {
    text = "Patient " + std::to_string(index) + ", 12 Example Street";
  };
  box.OnFilterChanged = [&box](QObject*) { box.SetCount(kControlsBenchRows); };
  box.show();
  int round = 0;
  for (auto _ : state) {
    box.SetFilter("smi" + std::to_string(round++));
    box.VST()->viewport()->repaint();
  }
}
BENCHMARK(SelectionBoxFilterToFirstScreen)->Unit(benchmark::kMillisecond);

void BareModelResetReference(benchmark::State& state) {
  TqdSelectionBox box;
  TSelectionRowsModel model(box);
  int round = 0;
  for (auto _ : state) model.SetCount(kControlsBenchRows + (round++ & 1));
}
BENCHMARK(BareModelResetReference)->Unit(benchmark::kMicrosecond);

constexpr int kControlsBenchTableRows = 5000;

// The code table's lines, as the table service hands them.
const TStringList& ControlsBenchTable() {
  static const TStringList table = [] {
    TStringList lines;
    for (int row = 0; row < kControlsBenchTableRows; ++row)
      lines.Add("C" + std::to_string(row) + "=Description of code number " +
                std::to_string(row));
    return lines;
  }();
  return table;
}

class TControlsBenchLookupCombo : public THL7LookupComboBox {
 protected:
  void ReadTable(TStringList& list) override {
    for (int row = 0; row < ControlsBenchTable().Count(); ++row)
      list.Add(ControlsBenchTable()[row]);
  }
};

void CodeTableIntoLookupCombo(benchmark::State& state) {
  for (auto _ : state) {
    TControlsBenchLookupCombo combo;
    combo.SetHL7Table(1);
    benchmark::DoNotOptimize(combo.count());
  }
  state.SetItemsProcessed(state.iterations() * kControlsBenchTableRows);
}
BENCHMARK(CodeTableIntoLookupCombo)->Unit(benchmark::kMillisecond);

void AddItemsReference(benchmark::State& state) {
  QStringList texts;
  for (int row = 0; row < ControlsBenchTable().Count(); ++row)
    texts << QString::fromStdString(ControlsBenchTable().ValueFromIndex(row));
  for (auto _ : state) {
    QComboBox combo;
    combo.addItems(texts);
    benchmark::DoNotOptimize(combo.count());
  }
  state.SetItemsProcessed(state.iterations() * kControlsBenchTableRows);
}
BENCHMARK(AddItemsReference)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

int main(int argc, char** argv) {
  using namespace halyard;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ScopedFolder data("halyard-controls-bench");
  RegisterConfig();
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.BaseDirectory = data.Path() + "/";
  StartTestFramework(services);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReleaseFrameworkConfig();
  StopTestFramework();
  return 0;
}
