// The EHR editor's wait: CreateEditor over a history of 500 items (110 illnesses, 110 procedures,
// 160 vital signs, 60 alerts, 60 relatives with a condition each, and a social history) through
// Execute's loading to the first paint of the shown form, with fake medication services. Goal:
// median under 150 ms and no more than five times the empty form's (history:0, the in-run
// reference); the "max" row is the slowest run.
//
// The record's check (HasChanges, what Cancel and shutting down ask by) and Cancel itself, over
// records of 500, 2,000 and 10,000 items in the same proportions, shown and untouched: the check
// at most 10 ms at 2,000 items and growing no faster than the items (the "per item" counter);
// the empty form's (items:0) and one reading of every edit control of the same record
// (EHRRecordControlsRead) are the in-run references; the growth is read from the rows' ratios.
// The check just after an edit on the largest page (EHRRecordCheckAfterEdit) reads that page
// again; Cancel's reference is the same close without the check (EHRRecordCloseUnchecked).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "archetype/RegisterArchetype.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "editing/EditingTestSupport.h"
#include "history/family/ClinicalGenomics.h"
#include "history/family/FamilyHistoryImpl.h"
#include "history/model/AlertsImpl.h"
#include "history/model/SocialHistoryImpl.h"
#include "history/model/VitalsHistoryImpl.h"
#include "history/model/ebPastHistory.h"
#include "history_ui/EHRMedicationFakes.h"
#include "history_ui/RegisterHistoryUI.h"
#include "history_ui/editor/FEHREdit.h"
#include "history_ui/HeldValues.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/caches/DLookupTables.h"
#include "parsers/RegisterParsers.h"
#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "terminology/RegisterTerminology.h"

namespace halyard {
namespace {

TRef<IHL7CE> EHRBenchCE(const std::string& identifier, const std::string& text) {
  return MakeRef<TDefaultCE>(identifier, text, "SCT", "", "", "");
}

// The history of `items` items (500 by default), in the proportions above.
std::string EHRBenchHistoryOf(int items) {
  const auto share = [items](int of500) { return of500 * items / 500; };
  {
    TEHREditContent content;
    THL7ComboBase::SegmentFromString("PID", "PID|1||77^^^^MR||Citizen^Jane||19600101|F",
                                     content.PID);
    content.PastIllnesses = MakeRef<TCENSnomedContextList>();
    content.Procedures = MakeRef<TCENSnomedContextList>();
    for (int index = 0; index < share(110); ++index) {
      TRef<ISnomedContextObject> illness = MakeRef<TCENSnomedContextObject>();
      illness->ReadFromValues(EHRBenchCE("195967001", "Asthma " + std::to_string(index)), "2001",
                              true, nullptr, nullptr, nullptr, "Seasonal");
      content.PastIllnesses->Add(illness);
      TRef<ISnomedContextObject> procedure = MakeRef<TCENSnomedContextObject>();
      procedure->ReadFromValues(EHRBenchCE("80146002", "Appendicectomy"), "19950612", true, nullptr,
                                nullptr, nullptr, "Laparoscopic");
      content.Procedures->Add(procedure);
    }
    content.Vitals = MakeRef<TVitalsList>();
    for (int index = 0; index < share(160); ++index) {
      TRef<TBloodPressure> pressure = MakeRef<TBloodPressure>();
      pressure->SetSystolic(110 + index % 40);
      pressure->SetDiastolic(80);
      pressure->SetMeasurementDate(EncodeDateTime(2024, 1, 1, 8, 0, 0, 0) + index);
      content.Vitals->Add(pressure);
    }
    content.Alerts = MakeRef<TAlerts>();
    for (int index = 0; index < share(60); ++index) {
      TRef<IAlert> alert = MakeRef<TAlert>();
      alert->SetAlertType(EHRBenchCE("420134006", "Propensity to adverse reactions"));
      alert->SetSpecificAlert(EHRBenchCE("91936005", "Penicillin allergy"));
      alert->SetActive(index % 2 == 0);
      alert->SetRecordedDate(EncodeDateTime(2024, 3, 5, 9, 15, 30, 0) + index);
      content.Alerts->Add(alert);
    }
    TRef<TFamilyHistory> family = MakeRef<TFamilyHistory>();
    family->SetRelativeID("P");
    for (int index = 0; index < share(60); ++index) {
      TRef<IRelative> relative =
          family->GetRelatives()->AddNewRelative("R" + std::to_string(index));
      relative->SetRelativeName("Relative " + std::to_string(index));
      relative->SetGender(index % 2 == 0 ? rgMale : rgFemale);
      relative->GetClinicalGenomicChoices()->NewClinicalGenomicChoice()->SetClinicalObservation(
          EHRBenchCE("73211009", "Diabetes mellitus"));
    }
    content.FamilyHistory = family;
    content.SocialHistory = MakeRef<TSocialHistory>();
    content.SocialHistory->SetSocialSituation("Lives with partner");
    content.SocialHistory->GetSmokingHistory()->SetSmokerType(EHRBenchCE("8517006", "Ex-smoker"));
    THL7EditingModel model;
    return BuildEHRHistoryResult(model, content);
  }
}

const std::string& EHRBenchHistory() {
  static const std::string history = EHRBenchHistoryOf(500);
  return history;
}

// Paint events reach the form's pages once it is shown; the first one ends the wait.
class TFirstPaint : public QObject {
 public:
  bool Painted = false;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Painted = true;
    return false;
  }
};

// range(0): 1 loads the 500-item history, 0 opens the form empty; range(1): 1 shows and paints,
// 0 stops after loading.
void EHREditorToFirstPaint(benchmark::State& state) {
  ehr_test::TInstalledMedicationFakes fakes;
  const std::string history = state.range(0) ? EHRBenchHistory() : std::string();
  const bool show = state.range(1) != 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TfrmEHREdit* form = TfrmEHREdit::CreateEditor(false);
    TFirstPaint paint;
    form->installEventFilter(&paint);
    form->FinalMessageType = "REF";
    form->InputORUMessage = history;
    if (show) {
      form->Execute();
      for (int round = 0; round < 1000 && !paint.Painted; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } else {
      form->LoadMessage();
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    benchmark::DoNotOptimize(form->frPMH);
    // A shown form deletes itself on close; one only loaded was never shown and is ours to free.
    if (show)
      form->close();
    else
      delete form;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // What is left of the forms after the last repetition: a case that leaks shows it here.
  state.counters["widgets_left"] = static_cast<double>(QApplication::allWidgets().size());
}
BENCHMARK(EHREditorToFirstPaint)
    ->ArgNames({"history", "shown"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ComputeStatistics("max", [](const std::vector<double>& values) {
      return *std::max_element(values.begin(), values.end());
    });

// A record of `items` items opened as the program opens it and shown, its loading ended; null
// for none. The form deletes itself once closed.
TfrmEHREdit* EHRBenchShownRecord(int items) {
  static std::map<int, std::string> histories;
  if (items > 0 && !histories.count(items)) histories[items] = EHRBenchHistoryOf(items);
  TfrmEHREdit* form = TfrmEHREdit::CreateEditor(false);
  form->FinalMessageType = "REF";
  form->InputORUMessage = items > 0 ? histories[items] : std::string();
  form->Execute();
  QCoreApplication::processEvents();
  return form;
}

void EHRBenchClose(TfrmEHREdit* form) {
  if (form) form->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The records' sizes: the empty form, then 500, 2,000 and 10,000 items.
void EHRRecordSizes(benchmark::internal::Benchmark* bench) {
  bench->ArgName("items");
  for (const int items : {0, 500, 2000, 10000}) bench->Arg(items);
}

// range(0): the items of the record. The check of an untouched record, read again and again.
void EHRRecordCheck(benchmark::State& state) {
  ehr_test::TInstalledMedicationFakes fakes;
  TfrmEHREdit* form = EHRBenchShownRecord(static_cast<int>(state.range(0)));
  bool changed = false;
  for (auto _ : state) {
    changed = form->HasChanges() || changed;
    benchmark::DoNotOptimize(changed);
  }
  if (changed) state.SkipWithError("an untouched record reads as changed");
  EHRBenchClose(form);
}
BENCHMARK(EHRRecordCheck)->Apply(EHRRecordSizes)->Unit(benchmark::kMillisecond);

// range(0): the items of the record. The check just after an edit on the record's largest page
// (the medical history), which it reads again: words added to the first entry's notes, then
// taken away, so that every other check finds a change and the next none.
void EHRRecordCheckAfterEdit(benchmark::State& state) {
  ehr_test::TInstalledMedicationFakes fakes;
  TfrmEHREdit* form = EHRBenchShownRecord(static_cast<int>(state.range(0)));
  // The first entry's notes: a text that asks nothing of the terminology as it changes.
  QTextEdit* notes = nullptr;
  for (QTextEdit* text :
       form->pcEHR->widget(TfrmEHREdit::tsPastHistory)->findChildren<QTextEdit*>())
    if (!notes && !text->isReadOnly()) notes = text;
  if (!notes) {
    state.SkipWithError("the medical history has no notes");
    EHRBenchClose(form);
    return;
  }
  const QString held = notes->toPlainText();
  bool wrong = false;
  bool edited = false;
  for (auto _ : state) {
    state.PauseTiming();
    edited = !edited;
    notes->setPlainText(edited ? held + QStringLiteral(" seen again") : held);
    state.ResumeTiming();
    const bool changed = form->HasChanges();
    wrong = wrong || changed != edited;
  }
  if (wrong) state.SkipWithError("a check after an edit read the record wrong");
  // Left as it was loaded, the record closes without its question.
  notes->setPlainText(held);
  EHRBenchClose(form);
}
BENCHMARK(EHRRecordCheckAfterEdit)
    ->ArgName("items")
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// range(0): the items of the record. The reference: one reading of every edit control of the
// shown record (what a check by the controls reads), in the same run.
void EHRRecordControlsRead(benchmark::State& state) {
  ehr_test::TInstalledMedicationFakes fakes;
  TfrmEHREdit* form = EHRBenchShownRecord(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(HeldValues(*form).size());
  EHRBenchClose(form);
}
BENCHMARK(EHRRecordControlsRead)->Apply(EHRRecordSizes)->Unit(benchmark::kMillisecond);

// `close` timed on a new untouched record of range(0) items each time, opened outside the timing;
// the record must have closed.
void EHRBenchTimedClose(benchmark::State& state, const std::function<void(TfrmEHREdit&)>& close) {
  ehr_test::TInstalledMedicationFakes fakes;
  for (auto _ : state) {
    state.PauseTiming();
    QPointer<TfrmEHREdit> form = EHRBenchShownRecord(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    close(*form);
    const bool closed = form && !form->isVisible();
    state.PauseTiming();
    if (!closed) state.SkipWithError("an untouched record did not close");
    EHRBenchClose(form);
    state.ResumeTiming();
  }
}

// range(0): the items of the record. Cancel on an untouched record until it has closed (it asks
// nothing); a new record each time, opened outside the timing.
void EHRRecordCancel(benchmark::State& state) {
  EHRBenchTimedClose(state, [](TfrmEHREdit& form) { form.actCancel->trigger(); });
}
BENCHMARK(EHRRecordCancel)->Apply(EHRRecordSizes)->Iterations(5)->Unit(benchmark::kMillisecond);

// range(0): the items of the record. The reference for Cancel: the same record closed as Cancel
// closes it, without the check.
void EHRRecordCloseUnchecked(benchmark::State& state) {
  EHRBenchTimedClose(state, [](TfrmEHREdit& form) {
    QPointer<TfrmEHREdit> alive(&form);
    form.QDialog::reject();
    if (alive && !alive->isVisible()) alive->close();
  });
}
BENCHMARK(EHRRecordCloseUnchecked)
    ->Apply(EHRRecordSizes)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard

int main(int argc, char** argv) {
  using namespace halyard;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ScopedFolder data("halyard-ehredit-bench");
  RegisterConfig();
  RegisterXML();
  RegisterTerminology();
  RegisterLookupTables();
  TRef<TEditingRegistrar> registrar = MakeRef<TEditingRegistrar>();
  TTestServices services;
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.HL7Registrar = registrar;
  services.BaseDirectory = data.Path() + "/";
  StartTestFramework(services);
  RunningTestFramework().FSecurity = MakeRef<TEditingLogin>();
  RegisterHL7();
  RegisterArchetype();
  RegisterParsers();
  RegisterHistoryUI();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReleaseFrameworkConfig();
  StopTestFramework();
  return 0;
}
