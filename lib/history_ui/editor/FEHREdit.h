// The EHR edit form ("EHR Editor"): a patient's clinical history and medications on one window of
// pages (medical history, allergies, medications, patient data, family history, vitals, alerts,
// providers, referral information, and the archetype tabs), loaded from a history result or a
// referral, checked and built into one outgoing message on OK (FEHREditBuild.h).
#pragma once

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history_ui/editor/FEHREditBuild.h"
#include "history_ui/editor/FEHREditMedications.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QProgressBar;
class QTreeWidget;
class QWidget;

namespace halyard {

enum class TArchetypeTabWrite;
class IArchetypedMessageReader;
class IEHRObject;
class ISTF;
class ISinglePatient;
class TFrmClient;
class TFamilyHistoryV2;
class TSnomedControl;
class TStatusClient;
class THL7CEComboBox;
class THL7DateEdit;
class TfrAllergyList;
class TfrEHRAlerts;
class TfrPRDList;
class TfrPastHistoryList;
class TfrPastIllnessList;
class TfrSocialHistory;
class TfrVitalsHistory;

inline constexpr const char* kEHREditorCaption = "EHR Editor";
inline constexpr const char* kEHREditorAlreadyOpen = "An EHR Editor is already open for patient %s, %s.";
inline constexpr const char* kScriptHistoryFailed = "Script history could not be retrieved: %s";
inline constexpr const char* kScriptHistoryLoading = "Retrieving the prescription history...";
inline constexpr const char* kEHRCancelChanges = "Cancel changes?";
inline constexpr const char* kEHRHistoryUnreadable = "The patient's history could not be read.";
// OK names a type of exercise chosen that the social history would not keep.
inline constexpr const char* kExerciseTypeNotKept =
    "The exercise type \"%s\" is not kept: an exercise type is kept with a time spent or a "
    "grading.";
inline constexpr const char* kShutdownLosesChanges =
    "\"%s\" has changes that are not saved. Shut down and lose them?";

// Asks kShutdownLosesChanges of the form titled `title` (No by default), over the modal window
// that is up, else over `parent`; true when the person lets the changes go. The question box is
// named kShutdownQuestionName (a road that stops waiting for the answer answers it No).
inline constexpr const char* kShutdownQuestionName = "ShutdownQuestion";
// Runs `ask` (which asks its questions as AskShutdownLosesChanges does) and answers No to each
// such question still up once `ms` have passed, and to any asked after: what `ask` answers then.
bool AskWithin(int ms, const std::function<bool()>& ask);
bool AskShutdownLosesChanges(const QString& caption, const QString& title, QWidget* parent);

using TEHREditorCallBackOnDestroy = std::function<void(const std::string& hl7Message)>;
using TMIMSDrugInfoCallback = std::function<void(const std::string& productCode)>;

// The referral page's reason as HL7 formatted text: separators escaped, lines joined by "\.br\".
std::string PlainTextToEHRFT(const std::string& text);

class TPageTouches;

// What a part of the record is read for: Save, whose readers post an open row, take typed text
// into a concept and switch pages as they write; or the record's value, which reads every control
// as it shows and changes nothing.
enum class TPartReading { Save, Value };

class TfrmEHREdit : public QDialog {
 public:
  // Pages of pcEHR, in order.
  enum TEHRPage {
    tsPastHistory,
    tsAllergies,
    tsMedications,
    tsPatientData,
    tsFamilyHistory,
    tsVitals,
    tsAlerts,
    tsProviders,
    tsReferral
  };

  // A new top-level form.
  static TfrmEHREdit* CreateEditor(bool modal);
  TfrmEHREdit(QWidget* owner, bool modal);
  ~TfrmEHREdit() override;

  // Loads, refuses a second editor for the same patient, and shows: modal, true for OK (the form
  // is then released); modeless, false at once.
  bool Execute();
  // The forms Execute has shown and that are not yet closed.
  static const std::vector<TfrmEHREdit*>& OpenEditors();
  // Before the program shuts down: each open editor with changes the person made asks
  // (kShutdownLosesChanges, No by default) over the modal window that is up, else over `parent`;
  // false as soon as one is kept.
  static bool ConfirmLosingOpenChanges(QWidget* parent);
  // An open editor has changes ConfirmLosingOpenChanges would ask about.
  static bool AnyOpenChanges();

  // ---- Loading
  void LoadMessage();
  void LoadORUMessage();
  void LoadRefMessage(const TRef<IMESSAGE_REF>& message);
  TRef<IPID> PID() const { return FPID; }
  void SetPID(const TRef<IPID>& value);

  // ---- OK: false, with the check's text shown, when an entry is refused.
  bool Validate();
  void BuildResultMessageAndSave();
  // The entries gathered from the pages, invalid rows cleaned up first.
  TEHREditContent GatherContent();
  // The entries the pages hold, each part read for `reading`, with nothing cleaned up and no
  // clock: Save's (which posts, fills concepts and switches pages as it writes) or the value's.
  TEHREditContent HeldContent(TPartReading reading);
  // What the record holds now, as one value a part at a time (FEHREditBuild.h); a part whose
  // pages nothing has touched since it was last read is not read again.
  std::vector<TEHRRecordValue> RecordValue();
  // The same, every page read now and nothing kept.
  std::vector<TEHRRecordValue> RecordValueReadNow();

  void actOKExecute();
  void actCancelExecute();
  bool CanCancel() const;
  // Leaving without sending may go on: nothing would be lost, or the person said Yes to
  // "Cancel changes?" (asked once).
  bool LeavingConfirmed();
  // What the record holds differs from what it held once its loading ended (a prescription sent
  // from it counts); the watch over its controls may add a change it saw, never take one away.
  bool HasChanges() const;
  // The Insert key: a new empty item in the list clicked last.
  void InsertKeyPressed();
  // The "No Known Allergies" box shows while the allergy list is empty.
  void UpdateActions();
  // The first-show steps, once: archetype tabs, drug-database rights, page 0.
  void FirstShowSteps();

  // ---- Properties
  std::string InputORUMessage;
  TRef<IMESSAGE_REF> REFMessageToLoad;
  // The patient as the main window last gave it; a prescription reads its details (an address
  // entered since the history was sent) where it is the same patient as the form's.
  TRef<IPID> LatestPatientPID;
  std::string FinalMessageType = "ORU";
  bool ShowReferralPage = false;
  TReferralType REFType = TReferralType::rtReferral;
  bool ShowPrescriptionHistoryFirst = false;
  bool MyHRExists = false;
  bool AddHTMLDisplay = false;
  TEHREditorCallBackOnDestroy CallBackOnSave;
  TEHREditorCallBackOnDestroy EMRAddCallback;
  TRef<IEHRObject> EHRData;
  TRef<ISinglePatient> OCLModel;
  const std::string& ResultHL7Message() const { return FResultHL7Message; }
  bool ExistingMessageLoaded() const { return FExistingMessageLoaded; }
  int LastActiveEditingPane() const { return FLastActiveEditingPane; }
  void SetLastActiveEditingPane(int value) { FLastActiveEditingPane = value; }
  const TRef<IArchetypedMessageReader>& Reader() const { return FReader; }
  bool Modal() const { return FModal; }
  bool PageChangingActive() const { return FPageChangingActive; }
  bool ChangesMustBeSaved() const;
  void SetMIMSDrugInfoCallback(TMIMSDrugInfoCallback value);
  // At the head of the Medical History page: kEHRHistoryUnreadable and, below it, `reason`.
  void ShowHistoryUnreadable(const std::string& reason);
  // The patient a prescription is written for: LatestPatientPID where it is the same patient as
  // the form's PID (SamePrescriptionPatient), else the form's PID.
  TRef<IPID> PrescriptionPID() const;
  // The logged-in user's staff record, looked up by the user's ID number once and kept until the
  // user changes; null without a user or a record.
  TRef<ISTF> STF();
  // A log-in or log-out: what the form holds of the user goes, the rights are read again.
  void UserChanged();
  // The medications page's presenter; null while the medication services are not installed.
  TEHRMedicationsPresenter* Medications() const { return FMedications.get(); }

  // ---- Components
  QTabWidget* pcEHR = nullptr;
  // Why the patient's record cannot be read; hidden while it reads.
  QLabel* lblHistoryUnreadable = nullptr;
  TfrPastIllnessList* frPMH = nullptr;
  TfrPastHistoryList* frPSH = nullptr;
  QWidget* pnlAllergiesTop = nullptr;
  QCheckBox* cbNillKnownAllergies = nullptr;
  TfrAllergyList* Allergies = nullptr;
  QTabWidget* pcMedications = nullptr;
  TRef<IEHRMedicationListFrame> edMedicationCurrent;
  TRef<IEHRMedicationListFrame> edMedicationPast;
  TRef<IEHRScriptHistoryFrame> FScriptHistory;
  // Shown instead of the history while a retrieval runs.
  QWidget* pnlScriptHistoryLoading = nullptr;
  QProgressBar* pbScriptHistory = nullptr;
  // Why the last retrieval failed; hidden otherwise.
  QLabel* lblScriptHistoryStatus = nullptr;
  QWidget* pnlMyHRMedicationsMain = nullptr;
  QLabel* lblMyHRStatus = nullptr;
  QTreeWidget* lvMyHRMedications = nullptr;
  QAction* actMyHRMedicationsDataImport = nullptr;
  TfrSocialHistory* frSocialHistory = nullptr;
  TFamilyHistoryV2* frFamilyHistoryV2 = nullptr;
  TfrVitalsHistory* frVitalsHistory = nullptr;
  TfrEHRAlerts* frAlerts = nullptr;
  TfrPRDList* edProviders = nullptr;
  TSnomedControl* edSMChiefComplaint = nullptr;
  THL7DateEdit* dtpDateOfOnset = nullptr;
  QPlainTextEdit* edReasonReferral = nullptr;
  QCheckBox* chkSendPatientSummary = nullptr;
  THL7CEComboBox* edReferralStatus = nullptr;
  THL7CEComboBox* edReferralDisposition = nullptr;
  THL7CEComboBox* edReferralPriority = nullptr;
  THL7CEComboBox* edRefferalcategory = nullptr;
  THL7CEComboBox* edReferralType = nullptr;
  THL7CEComboBox* edReferralReason = nullptr;
  THL7DateEdit* edEffectiveDate = nullptr;
  THL7DateEdit* edExpiryDate = nullptr;
  QWidget* pnlMIMSLogo = nullptr;
  QLabel* lblMIMS = nullptr;
  QAction* actOK = nullptr;
  QAction* actCancel = nullptr;
  // The prescription printing test of the bench; nothing handles it.
  QAction* actTestPrescription = nullptr;
  // The form on the open-forms server ("EHR Editor", then the patient's name once shown).
  std::unique_ptr<TFrmClient> FrmClient1;

  // Tests and the bench: the clock of the outgoing message's dates.
  std::function<TDateTime()> Clock;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void reject() override;

 private:
  void LeaveOpenEditors();
  void BuildPages();
  QWidget* BuildMedicationsPage();
  // The medication lists' and the script history's callbacks, drug information among them only
  // while the form has a drug-information callback.
  void SetMedicationCallbacks();
  QWidget* BuildReferralPage();
  void HistoryLoader();
  void FillReferralDefaults();
  void PageChanged(int index);
  void MedicationsPageEntry();
  void LoadPrescriptionHistory(TDateRangeFilter filter);
  void PrescriptionHistoryCompleted(const TRef<IInterface>& prescriptions);
  void PrescriptionHistoryFailed(const std::string& reason);
  void StartMyHRRetrieval();
  void ShowMyHRState();
  void MyHRImport();
  void MoveToPastMedication(int row);
  // The archetype tabs: created here, after the fixed pages; their groups follow the history.
  void CreateArchetypeTabs();
  void WriteArchetypeGroups(THL7EditingModel& model, std::int32_t& setID, TArchetypeTabWrite write);
  void WriteMedications(const TRef<IQDMedications>& medications);
  void WriteReferralMedications(const TRef<IQDMedications>& medications);
  std::string RenderReferralHTML(const std::string& referral) const;

  bool FModal;
  bool FLeavingConfirmed = false;
  bool FFirstShowDone = false;
  TPageTouches* FTouches = nullptr;
  // One part of what the record holds: the entries it reads (`Read` fills them into the content,
  // read for Save or for the value), the pages where they are edited, and what they held when
  // last read. A part on no page is read every time.
  struct TRecordPart {
    std::vector<QPointer<QWidget>> Pages;
    std::function<void(TEHREditContent& content, TPartReading reading)> Read;
    // What its pages hold that no message carries (rows Save drops as not valid).
    std::function<std::string()> NotWritten;
    // A part with rows the value reads one at a time: the value reads the part without them
    // (`ReadWithoutRows`, in place of `Read`), then adds what the rows write and the rows not
    // written (`ReadRows`), each row written again only once it may have changed; every row
    // when `now`.
    std::function<void(TEHREditContent& content)> ReadWithoutRows;
    std::function<void(TEHRRecordValue& value, bool now)> ReadRows;
    std::optional<TEHRRecordValue> Value;
    std::uint64_t ReadAt = 0;
    // The record's own part (the patient, the user) the value was written with.
    std::string WrittenWith;
  };
  std::vector<TRecordPart> FRecordParts;
  // The pages the parts were set up over (the archetype tabs come once the record first shows);
  // -1 before.
  int FRecordPageCount = -1;
  // Every part: Save's entries and the record's value are read from the same parts.
  void SetUpRecordParts();
  // Sets the parts up again once the pages changed (the archetype tabs added).
  void EnsureRecordParts();
  // The entries no page holds: the message's kind, the patient, the user.
  TEHREditContent RecordContent() const;
  // The page of pcEHR holding `widget`, or `widget` itself when it is in none.
  QWidget* PageOf(QWidget* widget) const;
  std::uint64_t PartTouches(const TRecordPart& part) const;
  // `part`'s entries, read now; its rows read one at a time given again while unchanged, unless
  // `now`.
  TEHRRecordValue ReadPart(const TRecordPart& part, bool now) const;
  // What the record held once its loading ended, a part each; the referral page's part taken
  // again once its defaults are filled in.
  std::optional<std::vector<TEHRRecordValue>> FLoadedRecord;
  // The type of exercise the record opened with that its history does not keep (a new record's
  // default): not a choice of the person's, so OK does not name it.
  std::string FLoadedExerciseNotKept;
  // The type of exercise chosen that the social history shown does not keep; empty when none.
  std::string ExerciseTypeNotKept();
  // What OK names of the allergies shown, a row a line; empty when every row keeps what it shows.
  std::string AllergyProblems() const;
  std::size_t FReferralPart = 0;
  bool FExistingMessageLoaded = false;
  bool FMessageLoaded = false;
  bool FPageChangingActive = false;
  bool FMIMSAlreadyShown = false;
  bool FReferralTablesSet = false;
  int FLastActiveEditingPane = 0;
  TDateRangeFilter FCurrentDateRangeFilter = TDateRangeFilter::dr12Months;
  std::string FResultHL7Message;
  std::string FOrigFormCaption;
  TRef<IPID> FPID;
  TRef<IArchetypedMessageReader> FReader;
  TRef<IHL7CE> FNoAllergies;
  TRef<ISTF> FSTF;
  // The loaded referral whose medication groups go back unchanged while the medication lists
  // are not installed.
  TRef<IMESSAGE_REF> FReferralMedications;
  std::unique_ptr<THL7EditingModel> HL7Model;
  // Status event 33 tells which list grid was clicked last (its Tag), 34 which control wants
  // the focus; active once shown.
  std::unique_ptr<TStatusClient> StatusClient1;
  std::unique_ptr<TEHRMedicationsPresenter> FMedications;
  std::vector<QWidget*> FArchetypeTabs;
  TMIMSDrugInfoCallback FMIMSDrugInfoCallback;
  // The running history retrieval; released (stopped and waited for) before its widgets go.
  TRef<IEHRHistoryRetrieval> FHistoryRetrieval;
};

}  // namespace halyard
