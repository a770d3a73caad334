// Fakes of the EHR edit form's medication seams: medication items by text, a list frame that keeps
// its rows as items, a prescription history frame that counts what it got, and prescribing calls
// that answer from fields and record what they were asked.
#pragma once

#include <QLabel>
#include <QPointer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "history_ui/editor/EHRMedicationsIntf.h"
#include "hl7/IPIDGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"

namespace halyard::ehr_test {

// The text given at construction also serves as the name and, behind "D-", as the drug id, so two
// items with equal text pass for the same drug. The public fields are set directly by a test to
// steer what the accessors answer.
class TFakeMedicationItem : public TebInterfacedObject, public virtual IEHRMedicationItem {
 public:
  explicit TFakeMedicationItem(std::string text, TDateTime start = 0)
      : FText(std::move(text)), FStart(start) {}
  std::string Text() override { return FText; }
  TDateTime StartDate() override { return FStart; }
  bool IsOutdatedMedication() override { return Outdated; }
  bool IsElectronic() override { return Electronic; }
  bool HasPrescriptionData() override { return true; }
  std::string PrescriptionKey() override { return Key; }
  std::string DrugID() override { return "D-" + FText; }
  std::int32_t DrugSourceID() override { return DrugSource; }
  std::string Name() override { return FText; }
  std::string Instructions() override { return "1 daily"; }
  std::string Indication() override { return "pain"; }
  // Notes are joined by a line break with none ahead of the first: "a" then "b" leaves "a\r\nb".
  void AppendPrescriptionNote(const std::string& note) override {
    Notes += (Notes.empty() ? "" : "\r\n") + note;
  }
  bool Outdated = false;
  bool Electronic = false;
  std::string Key = "RX1";
  std::int32_t DrugSource = 2;
  std::string Notes;
  std::string Pack;

 private:
  std::string FText;
  TDateTime FStart;
};

inline TRef<TFakeMedicationItem> FakeItem(const std::string& text, TDateTime start = 0) {
  return MakeRef<TFakeMedicationItem>(text, start);
}

// Rows are items; "similar" is the same first word, "same" the same text.
class TFakeMedicationList : public TebInterfacedObject, public virtual IEHRMedicationListFrame {
 public:
  explicit TFakeMedicationList(QWidget* parent) : FWidget(new QLabel("medications", parent)) {}
  QWidget* Widget() override { return FWidget; }
  void SetPastMedications(bool value) override { Past = value; }
  void SetCallbacks(const TEHRMedicationListCallbacks& callbacks) override { Callbacks = callbacks; }
  void SetPID(const TRef<IPID>& pid) override { PID = pid; }
  // The new row has an empty text, which WriteHeldMedications counts as not valid.
  void AddItem() override { Rows.push_back(FakeItem("")); }
  // Barcodes grows only here, so its indexes match those of Rows only while rows come in by this
  // method alone.
  void AddPanel(const TRef<IEHRMedicationItem>& item, const std::string& barcode) override {
    Rows.push_back(item);
    Barcodes.push_back(barcode);
  }
  // Only the referral's medication index is kept; Rows and so Count() stay as they were.
  void AddReferralPanel(const TRef<IMESSAGE_REF>& referral) override {
    ReferralRows.push_back(referral->GetMedicationIndex());
  }
  void AddMedicationToPanel(const TRef<IEHRMedicationItem>& item) override { Rows.push_back(item); }
  void BeginUpdate() override {}
  void EndUpdate() override {}
  void SetSortType(int sortType) override { SortType = sortType; }
  void DoSort() override { ++Sorts; }
  int Count() override { return static_cast<int>(Rows.size()); }
  TRef<IEHRMedicationItem> MedicationItem(int row) override { return Rows.at(row); }
  // Built from the row's text, not from Barcodes, so rows that came without a barcode answer too.
  std::string ERXBarcode(int row) override { return "BAR-" + Rows.at(row)->Text(); }
  // Recorded as text and date, such as "Aspirin=20200131", so that an entry still names its
  // medication after rows are deleted or moved.
  void SetEndDate(int row, const std::string& hl7Date) override {
    EndDates.push_back(Rows.at(row)->Text() + "=" + hl7Date);
  }
  // The row must lie in 0 to Count() - 1, as erase does not check it. Later rows move down by one,
  // while Barcodes and EndDates keep their entries.
  void DeletePanel(int row) override { Rows.erase(Rows.begin() + row); }
  int ExistingFrameWithSameMedication(const TRef<IEHRMedicationItem>& item) override {
    for (int row = 0; row < Count(); ++row)
      if (Rows[row]->Text() == item->Text()) return row;
    return -1;
  }
  int ExistingFrameWithSimilarMedication(const TRef<IEHRMedicationItem>& item) override {
    // Without a space find gives npos and substr keeps the whole text. "Aspirin 100mg" and
    // "Aspirin 300mg" both reduce to "Aspirin" and match; the first such row wins.
    const auto word = [](const std::string& text) { return text.substr(0, text.find(' ')); };
    for (int row = 0; row < Count(); ++row)
      if (word(Rows[row]->Text()) == word(item->Text())) return row;
    return -1;
  }
  TRef<IInterface> DrugList() override { return nullptr; }
  TRef<IInterface> ValidDrugs() override { return nullptr; }
  void GetExcludedDrugs(TStringList& list) override { list.Add("excluded"); }
  // Adds up the row counts over calls and writes nothing to the medications: two calls with three
  // rows leave 6.
  void WriteToMedicationList(const TRef<IQDMedications>& medications) override {
    Written += static_cast<int>(Rows.size());
  }
  // Each row as a group named by its text; a row without one is not valid.
  void WriteHeldMedications(const TRef<IQDMedications>& written,
                            const TRef<IQDMedications>& notWritten) override {
    for (const auto& row : Rows) {
      // A null row is treated like one with an empty text, so both go to notWritten.
      const std::string text = row ? row->Text() : std::string();
      // The chosen target may be null, in which case the row is left out; a caller interested in
      // one of the two groups can pass null for the other.
      if (const TRef<IQDMedications>& into = text.empty() ? notWritten : written)
        Supports<IQDMedication>(into->Add())->GetRXO()->GetRequested_Give_Code()->SetText(text);
    }
  }
  // Replaces whatever the caller's vector held, also with an empty list when the rows are valid.
  bool IsValidated(std::vector<std::string>& errors) override {
    errors = Errors;
    return Errors.empty();
  }
  std::vector<std::string> UnchosenIndications() override { return {}; }
  void PopulateSeverityList() override { ++SeverityFills; }
  void EnsureFocus() override {}
  void HideInteractionsPopUp() override {}
  void EnableInteractionsTimer() override { ++TimerEnables; }
  void UserChanged() override { ++UserChanges; }

  // The texts in row order joined by "|", for comparing a whole list at once: rows "A" and "B"
  // give "A|B". A blank row at the front leaves no mark, while one after "A" gives "A|".
  std::string Texts() const {
    std::string text;
    for (const auto& row : Rows) text += (text.empty() ? "" : "|") + row->Text();
    return text;
  }

  TEHRMedicationItems Rows;
  std::vector<std::string> Barcodes;
  std::vector<std::string> EndDates;
  std::vector<std::int32_t> ReferralRows;
  std::vector<std::string> Errors;
  TEHRMedicationListCallbacks Callbacks;
  int TimerEnables = 0;
  TRef<IPID> PID;
  bool Past = false;
  // Stays -1 until a sort type is set, which tells "never set" from type 0.
  int SortType = -1;
  int Sorts = 0;
  int Written = 0;
  int SeverityFills = 0;
  int UserChanges = 0;

 private:
  // The label belongs to its Qt parent when it has one. QPointer turns null once the label is
  // destroyed, so a list that a test still holds after the form is gone does not keep a dangling
  // pointer.
  QPointer<QLabel> FWidget;
};

class TFakeScriptHistory : public TebInterfacedObject, public virtual IEHRScriptHistoryFrame {
 public:
  explicit TFakeScriptHistory(QWidget* parent) : FWidget(new QLabel("history", parent)) {}
  QWidget* Widget() override { return FWidget; }
  void SetCallbacks(const TEHRScriptHistoryCallbacks& callbacks) override { Callbacks = callbacks; }
  // Loads rises on each call, also for null or the same medications again, so a repeated load can
  // be told from a single one.
  void SetMedications(const TRef<IInterface>& medications) override {
    ++Loads;
    Medications = medications;
  }
  int Loads = 0;
  TRef<IInterface> Medications;
  TEHRScriptHistoryCallbacks Callbacks;

 private:
  QPointer<QLabel> FWidget;
};

// A retrieval the test finishes by calling its events; counts how often the form stopped it.
class TFakeHistoryRetrieval : public TebInterfacedObject, public virtual IEHRHistoryRetrieval {
 public:
  explicit TFakeHistoryRetrieval(TEHRHistoryRetrievalEvents events) : Events(std::move(events)) {}
  // Only counts and fires no event, so a test can still call the events afterwards and see how the
  // form takes a late answer.
  void Terminate() override { ++Terminates; }
  TEHRHistoryRetrievalEvents Events;
  int Terminates = 0;
};

class TFakePrescriptionManager : public TebInterfacedObject, public virtual IEHRPrescriptionManager {
 public:
  bool IsValid(const TRef<IEHRMedicationItem>&) override { return Valid; }
  std::string Error() override { return "Not a valid medication"; }
  bool ExecutePrescriptionWriter() override { return Confirm; }
  void SavePrescription() override {
    // A non-empty SaveFailure is raised as the error text; an empty one lets the save pass.
    if (!SaveFailure.empty()) throw EQDException(SaveFailure);
  }
  TRef<IEHRMedicationItem> PrescriptionMedication() override { return Prescribed; }
  bool Valid = true;
  bool Confirm = true;
  std::string SaveFailure;
  TRef<IEHRMedicationItem> Prescribed;
};

class TFakePrescribing : public TebInterfacedObject, public virtual IEHRPrescribing {
 public:
  TEHRDrugDatabaseBranding Branding() override { return {{}, "Drug database", "hint"}; }
  void ShowSplashScreen() override { ++Splashes; }
  TRef<IEHRPrescriptionManager> CreatePrescriptionManager(
      const TEHRPrescriptionRequest& request) override {
    Requests.push_back(request);
    // Every request gets the same manager, so a test can set its fields before the form asks for
    // it.
    return Manager;
  }
  TRef<IEHRHistoryRetrieval> RetrievePrescriptionHistory(
      const TRef<IPID>&, TDateRangeFilter filter, const TEHRHistoryRetrievalEvents& events) override {
    // Recorded ahead of the throw, so a start that fails still shows its filter; Retrieval then
    // keeps its earlier value.
    Filters.push_back(static_cast<int>(filter));
    if (!StartFailure.empty()) throw EQDException(StartFailure);
    Retrieval = MakeRef<TFakeHistoryRetrieval>(events);
    return Retrieval;
  }
  bool PreviewPrescription(const TRef<IEHRMedicationItem>&) override { return PreviewOK; }
  void SelectScriptPrinter(bool useDefault, const std::string& name) override {
    Calls.push_back(useDefault ? "default printer" : "printer " + name);
  }
  bool ChoosePrinter(int& printerIndex) override {
    // The index is set even when DialogOK is false, so a caller has to go by the result. An
    // accepted choice that is then remembered logs "dialog" and "remember 3".
    printerIndex = 3;
    Calls.push_back("dialog");
    return DialogOK;
  }
  void RememberPrinter(int printerIndex) override {
    Calls.push_back("remember " + std::to_string(printerIndex));
  }
  void PrintPrescription(const TRef<IEHRMedicationItem>&) override { Calls.push_back("print"); }
  bool AppendPrescriptionNotes(const std::string& key, const std::string& note) override {
    Calls.push_back("note " + key + ": " + note);
    return NotesOK;
  }
  bool RetrievePatientMedications(const std::string& ihi, const std::string& provider,
                                  std::string& document) override {
    std::unique_lock<std::mutex> lock(Lock);
    // Recorded before the wait, so a request shows as asked while its answer is still held back.
    Asked.push_back(ihi + "/" + provider);
    // The wait gives up Lock, which lets Release() in. With Released already true it returns at
    // once; otherwise it ends on release or after five seconds, and then answers all the same, so
    // a call never released cannot hang the test.
    Waiting.wait_for(lock, std::chrono::seconds(5), [this] { return Released; });
    if (!MyHRFailure.empty()) throw EQDException(MyHRFailure);
    document = MyHRDocument;
    // Counts answers, empty ones included, but not calls that raised MyHRFailure. Being atomic, it
    // can be read without taking Lock.
    ++Answered;
    return !document.empty();
  }
  TEHRMedicationItems ParseMyHRPatientMedications(const std::string& document) override {
    TEHRMedicationItems items;
    std::string::size_type start = 0;
    while (start < document.size()) {
      const auto end = document.find(';', start);
      // For "A;B" the first pass takes "A" and moves start to 2; the second finds no ";" and
      // substr cuts the oversized length to the rest, "B". A trailing ";" adds no item, "A;;B"
      // yields a blank one in the middle, and an empty document yields none.
      items.push_back(FakeItem(document.substr(start, end - start)));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return items;
  }
  bool AttachPack(const TRef<IEHRMedicationItem>& item, const std::string& codingSystem) override {
    Calls.push_back("pack " + item->Text() + " " + codingSystem);
    return true;
  }
  // Released changes under Lock so that a waiter cannot miss the wake-up between its check and its
  // sleep. It stays true, so later calls answer at once until a test sets it to false.
  void Release() {
    std::lock_guard<std::mutex> guard(Lock);
    Released = true;
    Waiting.notify_all();
  }

  TRef<TFakePrescriptionManager> Manager = MakeRef<TFakePrescriptionManager>();
  std::vector<TEHRPrescriptionRequest> Requests;
  std::vector<int> Filters;
  // The last retrieval started; a retrieval that cannot start raises StartFailure.
  TRef<TFakeHistoryRetrieval> Retrieval;
  std::string StartFailure;
  std::vector<std::string> Calls;
  bool PreviewOK = true;
  bool DialogOK = true;
  bool NotesOK = true;
  int Splashes = 0;
  std::mutex Lock;
  std::condition_variable Waiting;
  bool Released = true;
  std::vector<std::string> Asked;
  std::string MyHRDocument;
  std::string MyHRFailure;
  std::atomic<int> Answered{0};
};

// Installs the fakes for one test; the seams go back to none at the end.
struct TInstalledMedicationFakes {
  TInstalledMedicationFakes() {
    SetEHRPrescribing(Prescribing);
    // The factories capture this, so the object must stay where it was built while they are
    // installed. Lists shares ownership, which keeps a list readable after the form lets go of it.
    SetEHRMedicationListFrameFactory([this](QWidget* parent) {
      TRef<TFakeMedicationList> list = MakeRef<TFakeMedicationList>(parent);
      Lists.push_back(list);
      return TRef<IEHRMedicationListFrame>(list);
    });
    SetEHRScriptHistoryFrameFactory([this](QWidget* parent) {
      // Holds the newest frame only; a second form replaces the first one's.
      History = MakeRef<TFakeScriptHistory>(parent);
      return TRef<IEHRScriptHistoryFrame>(History);
    });
  }
  // Clearing the factories keeps them from being called with a destroyed this.
  ~TInstalledMedicationFakes() {
    SetEHRPrescribing(nullptr);
    SetEHRMedicationListFrameFactory(nullptr);
    SetEHRScriptHistoryFrameFactory(nullptr);
  }
  // The lists of the last form made: current, then past.
  TFakeMedicationList& Current() { return *Lists.at(Lists.size() - 2); }
  // Both accessors rely on a form asking the factory for its current list first and its past list
  // second. After two forms Lists holds four, so Current() is index 2 and Past() index 3.
  TFakeMedicationList& Past() { return *Lists.at(Lists.size() - 1); }

  TRef<TFakePrescribing> Prescribing = MakeRef<TFakePrescribing>();
  std::vector<TRef<TFakeMedicationList>> Lists;
  TRef<TFakeScriptHistory> History;
};

}  // namespace halyard::ehr_test
