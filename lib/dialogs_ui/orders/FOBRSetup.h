// "Report Details": the dialog in which a user completes a result or letter before it is sent or
// stored. It works on an editing model of its own: each entry copies the segments it needs from
// the caller's model, shows the form and copies the edited segments back only when the user
// accepts. Its rules live in TOBRSetupPresenter; this class holds the widgets and the entries.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/StringList.h"
#include "dialogs_ui/orders/OBRSetupFormHost.h"
#include "dialogs_ui/orders/OBRSetupPresenter.h"
#include "ui/ScopedEventFilter.h"

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QMainWindow;
class QToolBar;
class QWidget;

namespace halyard {

class IMESSAGE_ORX;
class TEditXCN;
class TFrmClient;
class TFraXCNList;
class THL7CheckBox;
class THL7ComboBase;
class THL7DateEdit;
class THL7Edit;
class THL7EditingModel;
class THL7LookupComboBox;
class THL7RichText;
class THL7XCNComboBox;
class THTMLView;
class TRzErrorHandler;
class TReportTitleComboBox;
class TebButtons;
class TfraSmallPIDEditor;

inline constexpr const char* kToolbarIniName = "Toolbar.ini";
inline constexpr const char* kToolbarSection = "ORU-TOOLBARS";
inline constexpr const char* kOBRSetupFormName = "frmOBRSetup";

class IEHRObject;

// The editor's toolbar takes the large picture set when the screen's scale, in whole per cent,
// is above 150.
bool OBRSetupToolbarTakesLargeImages(int pixelsPerInch);

// Writes the editor's toolbar state (`state`, as the dock gives it in base64) into the ini file
// `iniPath`, keeping its other sections; a file whose reading left lines out (comments, lines
// before the first section) is set aside beside itself first, and one that is there and cannot be
// read is never written over (the person is told once).
void WriteOBRToolbarState(const std::string& iniPath, const std::string& state);

// The past-history editor of the patient-history subsystem ("EHR"): opens the patient's history,
// sends what the user saved (keeping what the server refused) and shows its own failures; true
// when the edits were sent. Installed by that subsystem; empty, the form hides its "EHR" button.
using TOBRSetupPastHistoryEditor = std::function<bool(IEHRObject& ehr)>;

class TfrmOBRSetup : public QDialog, public IOBRSetupFormHost, public IOBRSetupView {
  Q_OBJECT
 public:
  explicit TfrmOBRSetup(QWidget* owner = nullptr);
  ~TfrmOBRSetup() override;

  // ---- The modal entries; each makes its own form and frees it before returning.
  static bool ShowORUSetup(QWidget* owner, THL7EditingModel* model, TORUSetupMode showMode,
                           bool& forApproval, bool showAbnormal, bool& isAbnormal);
  static bool ShowORUSetupForWord(QWidget* owner, THL7EditingModel* model, TORUSetupMode showMode,
                                  const std::string& wordData, bool isRTF,
                                  std::string& rtfImportFileName);
  static bool ShowORUFromClipboard(QWidget* owner, THL7EditingModel* model, TORUSetupMode showMode);
  static bool ShowORUFromRTF(QWidget* owner, THL7EditingModel* model, TORUSetupMode showMode,
                             const std::string& rtf);
  static bool ShowORUFromRTFNoFT(QWidget* owner, THL7EditingModel* model, TORUSetupMode showMode,
                                 const std::string& rtf);
  static bool EditSimpleORUMessageModal(QWidget* owner, THL7EditingModel* model,
                                        TORUSetupMode showMode, bool newMessage);
  static bool EditRTFORUMessageModalNoFreeText(QWidget* owner, THL7EditingModel* model,
                                               TORUSetupMode showMode, bool newMessage);
  // The modal result (QDialog::Accepted or Rejected; Rejected when the gate refuses).
  static int ShowSimpleMessageForEditing(QWidget* owner, THL7EditingModel* model,
                                         TORUSetupMode showMode, std::string& simpleHL7FreeText);
  // ---- The received-result and controller entries (their rules are TOBRSetupEntries').
  static bool ShowComplexMessageForEditing(THL7ComboBase& combo, bool updateOBRStatus,
                                           TORUSetupMode showMode, std::string& newMessage,
                                           std::string& resultStatus, bool automateForm);
  static bool ShowComplexMessageForEditing(const TRef<IMESSAGE_ORX>& orx, bool updateOBRStatus,
                                           TORUSetupMode showMode, std::string& newMessage,
                                           std::string& resultStatus, bool automateForm);
  static bool ShowComplexMessageForEditing(const std::string& hl7Message, bool updateOBRStatus,
                                           TORUSetupMode showMode, std::string& newMessage,
                                           std::string& resultStatus, bool automateForm);
  static bool ShowORUNewComplexMessageModal(ISimpleHL7Message* controller, bool& forApproval);
  static void ShowORUNewComplexMessageNonModal(ISimpleHL7Message* controller);
  static void EditSimpleORUMessageNonModal(ISimpleHL7Message* controller);
  static void ShowORUFromClipboardNonModal(ISimpleHL7Message* controller);
  // Installs the entries in the editing model's dialogs and the host factory.
  static void RegisterEntries();

  TOBRSetupPresenter& Presenter() { return *FPresenter; }
  void AcceptModel(THL7EditingModel& model);
  bool ResultIsForEditing() { return FPresenter->ResultIsForEditing(); }
  bool EditPaneVisible() const;
  void SetAllowEHREditing(bool value);
  bool PDFAdded() const { return FPDFAdded; }

  // ---- Actions
  void actAcceptFormExecute();
  void actCancelFormExecute();
  void cbxEditableClick();
  void cbxForEditingClick();
  void tbItemAddPDFClick();
  void actRemoveAttachmentExecute();
  void actPrintExecute();
  void actBoldExecute();
  void actOrderNumberExecute();
  void actAddImagesExecute();
  // "EHR": the patient's past history in the installed editor, the edits sent on.
  void actEditPastHistoryExecute();
  static TOBRSetupPastHistoryEditor& PastHistoryEditor();
  void EditorDropFile(const std::string& fileName, bool& handled);
  void actOpenExecute();
  void actSaveasExecute();
  void actRtfPrintExecute();
  void actSpellcheckExecute();
  // The word before the caret replaced when it is a report shortcut; true when it was.
  bool ExpandReportShortcut();
  // An .rtf or .txt file read into the editor.
  void LoadFileIntoEditor(const std::string& fileName);
  // The picture the HTML view asks for by name: the page's own, else the program's.
  static std::optional<QByteArray> ResolveImageRequest(const TStringList& images,
                                                       const std::string& name);
  void BeforeExitRTF();
  // The window list asks the form to close: true when it may.
  bool CloseRequested();
  void SaveToolbarState();

  // ---- IOBRSetupFormHost
  THL7EditingModel& Model() override { return *HL7Model; }
  void SetEditPaneVisible(bool value) override;
  void SetAllowImages(bool value) override { FAllowImages = value; }
  void SetViewControl(TORUViewControl value) override;
  TORUViewControl ViewControl() const override { return FViewControl; }
  void SetSetupMode(TORUSetupMode value) override { FSetupMode = value; }
  void SetIsForUserEdit(bool value) override { FIsForUserEdit = value; }
  void SetIsNonModal(bool value) override { FIsNonModal = value; }
  bool IsNonModal() const override { return FIsNonModal; }
  // "Urgent Result" means something only to a controller (its accept marks the title), so the
  // box shows while the form has one.
  void SetController(ISimpleHL7Message* controller) override;
  ISimpleHL7Message* Controller() const override { return FController; }
  void SetEditableBoxVisible(bool value) override;
  void SetApprovalBoxVisible(bool value) override;
  void SetApprovalChecked(bool value) override;
  bool ApprovalChecked() const override;
  void SetApprovalEnabled(bool value) override;
  void SetAbnormalBoxVisible(bool value) override;
  bool AbnormalBoxVisible() const override;
  bool AbnormalChecked() const override;
  bool UrgentResultChecked() const override;
  void SetOkCaption(const std::string& caption) override;
  void ApplyApprovalDefault(bool tolvaneRule) override;
  void ApplyDefaultStartDate() override { FPresenter->DefaultStartDate(); }
  void EditorSetFreeText(const std::string& formattedText) override;
  void EditorSetRTF(const std::string& rtf) override;
  void EditorReloadFromModel() override;
  void InitialiseOnFirstShow() override;
  bool ValidateForm(bool silent) override;
  bool ExecModal() override;
  void ShowNonModal() override;
  void HideForm() override { hide(); }
  void ShowAgain() override;
  void FreeForm() override { delete this; }
  void ReleaseForm() override { deleteLater(); }

  // ---- IOBRSetupView
  void Inform(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  std::string ChoosePDFFile() override;
  std::vector<std::string> AttachmentCaptions() const override;
  std::vector<int> SelectedAttachments() const override;
  void AddAttachmentItem(const std::string& path, std::int64_t size) override;
  void DeleteAttachmentItem(int index) override;
  TRef<IHL7XCN> Addressee() override;
  void SetAddressee(const TRef<IHL7XCN>& xcn) override;
  TRef<IHL7XCNList> Copies() override;
  void AppendCopy(const TRef<IHL7XCN>& xcn) override;
  bool RemoveCopy(const TRef<IHL7XCN>& xcn) override;
  void RefreshCopies() override;
  TRef<IHL7XCN> Author() override;
  bool SelectAuthorByID(const std::string& idNumber) override;
  void SetOnlineState(int state) override;
  bool UploadBoxVisible() const override;
  void SetUploadBoxVisible(bool value) override;
  bool UploadBoxChecked() const override;
  void SetUploadBoxChecked(bool value) override;
  void ShowConsent(const std::string& text, bool consents) override;
  bool TitleHasText() const override;
  TRef<IHL7CE> SelectedTitle() const override;
  std::string SelectedTitleType() const override;
  void SetClinicalArea(const std::string& code) override;
  void SetWindowListName(const std::string& name) override;
  TORUViewControl CurrentView() const override { return FViewControl; }
  void ReloadHTML() override;
  bool EditorExists() const override { return HL7RichText != nullptr; }
  std::string EditorRTF() override;
  int HTMLImageCount() const override { return FImageStringList.Count(); }
  void ActivateOkButton() override;

  const std::string& WindowListName() const { return FWindowListName; }
  int OnlineState() const { return FOnlineState; }
  // Where the toolbar state is kept: "Toolbar.ini" in the user's configuration folder.
  static std::string ToolbarIniPath();

  // The widgets.
  std::unique_ptr<THL7EditingModel> HL7Model;
  TRzErrorHandler* RzErrorHandler = nullptr;
  TebButtons* ebButtons1 = nullptr;
  THL7CheckBox* cbxConfidential = nullptr;
  QCheckBox* cbxEditable = nullptr;
  QCheckBox* cbxForEditing = nullptr;
  QCheckBox* cbxAbnormal = nullptr;
  QCheckBox* cbxUrgentResult = nullptr;
  QWidget* pnlEHREditing = nullptr;
  TfraSmallPIDEditor* fraSmallPIDEditor1 = nullptr;
  THL7LookupComboBox* HL7LookupComboBox2 = nullptr;
  THL7LookupComboBox* PatientClassLookup = nullptr;
  TEditXCN* XCN_Ordering_Provider = nullptr;
  QLabel* pnlOnline = nullptr;
  TFraXCNList* FraXCNList1 = nullptr;
  QWidget* pnlPatientConsentUpload = nullptr;
  QLabel* lblPatientConsent = nullptr;
  QCheckBox* cbDoNotUploadMyHR = nullptr;
  THL7DateEdit* RequestDateEdit = nullptr;
  THL7DateEdit* ExaminationDateEdit = nullptr;
  THL7Edit* OrderNumberEdit = nullptr;
  THL7XCNComboBox* DoctorResponsibleEdit = nullptr;
  THL7Edit* edLabNo = nullptr;
  TReportTitleComboBox* cbReportTitle = nullptr;
  THL7LookupComboBox* cbxDiagSection = nullptr;
  QWidget* pnlDetails = nullptr;
  QWidget* pnlSimpleEdit = nullptr;
  QMainWindow* pnlEditDock = nullptr;
  QToolBar* tbEditReport = nullptr;
  QWidget* pnlAttachments = nullptr;
  QListWidget* listAttachments = nullptr;
  THTMLView* HTMLViewer = nullptr;
  THL7RichText* HL7RichText = nullptr;
  std::unique_ptr<TFrmClient> FrmClient1;

  QAction* actAcceptForm = nullptr;
  QAction* actCancelForm = nullptr;
  QAction* actOrderNumber = nullptr;
  QAction* actEditEHRData = nullptr;
  QAction* actRemoveAttachment = nullptr;
  QAction* actBold = nullptr;
  QAction* actOpen = nullptr;
  QAction* actSpellcheck = nullptr;
  QAction* actSaveas = nullptr;
  QAction* actRtfPrint = nullptr;
  QAction* actCopy = nullptr;
  QAction* actPaste = nullptr;
  QAction* actCut = nullptr;
  QAction* actLiveSpelling = nullptr;
  QAction* actTheosaurus = nullptr;
  QAction* actAddImages = nullptr;
  QAction* actPrint = nullptr;
  QAction* tbItemAddPDF = nullptr;

 protected:
  // The file dialogs of Open File and Save as ("" when none was chosen).
  virtual std::string ChooseRTFFileToOpen();
  virtual std::string ChooseRTFFileToSave();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildWidgets();
  void BindControls();
  void BuildToolbar();
  void RestoreToolbarState();
  void DestroyEditor(bool save);
  void DestroyViewer();
  void MakeViewer();
  void MakeEditor();
  void UpdateActions();
  void FreeImages();
  void Centre();
  // The form of an entry: null (after the message) when the sending gate refuses; a null model
  // fails the assertion `nilModelText`.
  static std::unique_ptr<TfrmOBRSetup> MakeForEntry(QWidget* owner, THL7EditingModel* model,
                                                    const char* nilModelText);
  // Sets the mode and its caption and shows the form modally: true when it was accepted.
  static bool RunModal(TfrmOBRSetup& form, TORUSetupMode showMode);

  std::unique_ptr<TOBRSetupPresenter> FPresenter;
  bool FAllowEHREditing = false;
  bool FAllowImages = false;
  ISimpleHL7Message* FController = nullptr;
  TStringList FImageStringList;
  TORUSetupMode FSetupMode = smSend;
  TORUViewControl FViewControl = vcNone;
  bool fInitialized = false;
  bool FIsForUserEdit = false;
  bool FIsNonModal = false;
  bool FPDFAdded = false;
  bool FEditPaneVisible = true;
  // The settings gave the form its place when it was made: a person's place, kept over the
  // centring before it shows.
  bool FPlaceRestored = false;
  int FOnlineState = kOnlineNone;
  std::string FWindowListName = kOBRSetupWindowListName;
  // The filters on the child widgets, removed as the form's own destructor ends, before the
  // children go; `watched` is compared with them, never with the widgets' own classes.
  TScopedEventFilter FAddresseeFilter, FAddresseeViewportFilter;
  TScopedEventFilter FEditorFilter, FEditorViewportFilter;
};

}  // namespace halyard
