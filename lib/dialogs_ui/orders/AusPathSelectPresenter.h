// What the pathology request form does, apart from its widgets: the requested tests and the
// selected one, the source tabs and their request types, the prompt check boxes, the laboratory
// that fills the request, validation, the order built and handed to the preview, and the set-up
// an entry point gives the form. The form is a view over it; tests drive it with a fake view.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ExtendedBoolean.h"
#include "core/ebInterface.h"
#include "dialogs_ui/orders/OrderPreviewEntry.h"
#include "hl7client/templates/UHL7OrderRequestType.h"
#include "orders/PathologyOrderBuilder.h"
#include "repository/ebAUSPathListRequests.h"

class QWidget;

namespace halyard {

class IHL7CEList;
class IHL7Connect;
class IHL7HD;
class IHL7XCN;
class IMESSAGE_ORM;
class IOBR;
class IPID;
class THL7EditingModel;
class TRzErrorHandler;
struct TSpecimenPrompt;

// The national health record: a copies-to entry with this provider number routes the report to
// it.
inline constexpr const char* kNationalRecordProviderID = "XM4558000H8";
inline constexpr const char* kAddNewRecipient = "Add New Recipient...";
inline constexpr const char* kUnknownSourceTab = "Unknown source tab index %d.";
inline constexpr const char* kAddAllQuestion =
    "You're attempting to add %d test%s; are you sure you want to continue?";
inline constexpr int kAddAllQuestionFrom = 16;
inline constexpr const char* kCompletedCannotBeCancelled = "Completed orders cannot be cancelled";
inline constexpr const char* kCancelledCannotBeUncancelled =
    "Orders already cancelled cannot be uncancelled, add a new order item";
inline constexpr const char* kNeedTestBeforeSpecimen =
    "You must have a test entered before entering in the specimen data";
inline constexpr const char* kSelectTestFirst = "You must select a test first.";
inline constexpr const char* kNothingRequested = "Nothing Requested";
inline constexpr const char* kPatientNameOrDOB = "Patient name or DOB is not specified";
inline constexpr const char* kNoNotesProvided = "No notes provided";
inline constexpr const char* kInvalidEMail = "Please enter a valid email address.";
inline constexpr const char* kInvalidMobile = "Please enter a valid mobile number.";
inline constexpr const char* kDuplicateTests =
    "There are duplicate ordered tests. Would you like to remove these duplicates?";
inline constexpr const char* kOrderNotSent = "Message has not been sent!";
inline constexpr const char* kFormLoadLog = "Order (%s) Form Load (milliseconds): %d.";
inline constexpr const char* kCodesLoadLog = "Order (%s) Codes Load (milliseconds): %d.";
inline constexpr const char* kConsentNotGivenHint = "Patient Does NOT Consent To Upload";
inline constexpr const char* kConsentGivenHint = "Patient Consents To Upload";
inline constexpr const char* kConsentUnknownHint = "Patient Consent Unknown";
inline constexpr const char* kNoTestSelectedHint = "No test selected.";
inline constexpr const char* kNoSpecimenTakenHint = "No specimen taken.";

// The source tabs, in order: "All", "Path", "Common", "Clinical", "X-Ray".
int RequestTypeTab(THL7OrderRequestType type);
// The request type of a tab; EQDException "Unknown source tab index %d." for any other index.
THL7OrderRequestType TabRequestType(int tab);
// The laboratory an empty lab box takes on a tab: "Path" and "All" the default pathology lab,
// "X-Ray" the default radiologist, the others none (null).
TRef<IHL7HD> DefaultReceiverForTab(int tab);
// The lab box's entries after a load of `recipients`: leading entries are dropped up to the
// first empty one or "Add New Recipient...", the recipients follow, and "Add New Recipient..."
// closes the list unless it is there already. Entries are HD texts.
std::vector<std::string> MergeRecipientEntries(const std::vector<std::string>& current,
                                               const std::vector<TRef<IHL7HD>>& recipients);
// The recipients of the server's answer: column 0 of its first row, one HD text a line.
std::vector<TRef<IHL7HD>> RecipientsFromText(const std::string& text);

// What the form shows of the presenter's state; every call comes after the state changed.
class IAusPathSelectView {
 public:
  virtual ~IAusPathSelectView() = default;
  // The requested list has `count` items; `selected` is the selected one (-1: none).
  virtual void SelectedListChanged(int count, int selected) = 0;
  // The selected item's request date and specimen box.
  virtual void ShowSelectedItem(const std::string& requestDate, bool specimenTaken) = 0;
  // The prompt and therapy boxes from the prompt values.
  virtual void ShowPromptBoxes() = 0;
  // The model's receiving facility changed (the lab box shows it).
  virtual void LabChanged() = 0;
  virtual void ShowRecipients(const std::vector<std::string>& entries) = 0;
  // The catalogue: the tab shown, the type it lists, the combined list's filter applied to the
  // shown type, the next row, the search text cleared.
  virtual void ShowTab(int tab) = 0;
  virtual void SetDisplayedType(THL7OrderRequestType type) = 0;
  virtual void ApplyAllFilter(const TRef<TRequestItem>& item) = 0;
  virtual void MoveCatalogueRowDown() = 0;
  virtual void ClearSearchFilter() = 0;
  virtual void ClearCatalogueSelection() = 0;
  // The model's copies-to list changed.
  virtual void CopiesToChanged() = 0;
};

// The dialogs the presenter opens; the form installs the real ones, tests their fakes.
struct TAusPathSelectDialogs {
  std::function<bool(TOrderPromptValues&)> Urgent;
  std::function<bool(TOrderPromptValues&)> CervicalSmear;
  std::function<bool(TOrderPromptValues&)> Pregnant;
  std::function<bool(TOrderPromptValues&)> Caution;
  std::function<bool(TSpecimenPrompt&)> Specimen;
  // A warning with Yes and Cancel; true for Yes.
  std::function<bool(const std::string&)> ConfirmYesCancel;
  // The order preview; unset: the installed preview entry.
  std::function<TOrderPreviewOutcome(const TOrderPreviewRequest&)> Preview;
};

// The arguments of the entry points.
struct TAusPathSelectSetup {
  TRef<IPID> PID;
  TRef<IOBR> OBR;
  std::string PCEHRExists;
  TRef<IHL7CEList> DefaultCodes;
  TRef<IHL7XCN> UserXCN;
  TRef<IHL7Connect> Connection;
  TExtendedBoolean PCEHRPatientConsent = TExtendedBoolean::ebUnknown;
  bool IsBulk = false;
  TRef<IHL7XCN> RCPAProvider;
};

// The patient frame's values the validation reads.
struct TAusPathPatientEntry {
  std::string Surname;
  std::string FirstName;
  std::string EMail;
  std::string Mobile;
};

// The order recipients' page of the configuration editor, opened for "Add New Recipient...";
// true when it closed with OK. The configuration library installs it (it sits above this one);
// unset, nothing opens and the list is only asked for again.
using TAddOrderRecipient = std::function<bool()>;
void SetAddOrderRecipient(TAddOrderRecipient run);
bool AddOrderRecipient();

class TAusPathSelectPresenter {
 public:
  TAusPathSelectPresenter(IAusPathSelectView& view, TAusPathSelectDialogs dialogs);
  ~TAusPathSelectPresenter();
  TAusPathSelectPresenter(const TAusPathSelectPresenter&) = delete;
  TAusPathSelectPresenter& operator=(const TAusPathSelectPresenter&) = delete;

  THL7EditingModel& Model() const { return *FModel; }
  TRequestList& Selected() const { return *FSelected; }
  TOrderPromptValues& Prompts() { return FPrompts; }
  TPathologyOrderBuilder& Builder() { return *FBuilder; }
  TOrderFormValues& Form() { return FBuilder->Form(); }
  TRzErrorHandler& ErrorHandler() const { return *FErrorHandler; }
  TAusPathSelectDialogs& Dialogs() { return FDialogs; }
  // The built order, as the preview last gave it back.
  const std::string& OrderMessage() const { return FOrderMessage; }
  bool IsRCPABulkOrder() const { return FIsRCPABulkOrder; }
  const std::string& PCEHRConsentHint() const { return FPCEHRConsentHint; }
  int SelectedIndex() const { return FSelectedIndex; }
  int Tab() const { return FTab; }
  bool Redrawing() const { return FRedrawing; }

  // The entry points' set-up before the form shows; `loggedInUser` stands in for a missing
  // user XCN. Ends with the model loaded and the default codes requested.
  void SetUp(const TAusPathSelectSetup& setup, const TRef<IHL7XCN>& loggedInUser,
             bool nonMedicalUser);
  // The form's opening values: tab "All", today's request date, the two consent boxes.
  void InitialiseNew();
  // The load after the first show: the model, the catalogues (`retrieve`), the recipients, the
  // form fields and the tab, each timed into the log under `formClass`.
  void DeferredLoad(const std::string& formClass, const std::function<void()>& retrieve);
  void InitialiseFormFields();

  // Tabs.
  void TabChanged(int tab);

  // Requests from the catalogue.
  void RequestMade(THL7OrderRequestType type, const TRef<TRequestItem>& request);
  void RequestsMade(THL7OrderRequestType type, TRequestList& requests);
  // "Add all": whether the selected rows are to be added (asks from 16 on).
  bool ConfirmAddAll(int selectedCount);

  // The selected list.
  std::string ItemText(int index) const;
  void SelectItem(int index);
  void RemoveSelected();
  void RequestDateChanged(const std::string& hl7DateTime);
  bool HavePatient(const TAusPathPatientEntry& patient) const;
  bool OKEnabled(const TAusPathPatientEntry& patient) const;

  // The prompt boxes: each returns whether its box stays checked.
  bool UrgentClicked(bool checked);
  bool CervicalSmearClicked(bool checked);
  bool PregnantClicked(bool checked);
  bool CautionClicked(bool checked);
  bool SpecimenClicked(bool checked);
  std::string SpecimenHint() const;
  void PCEHRWithdrawConsentClicked(bool checked);

  // The laboratory: the model's receiving facility.
  bool LabEmpty() const;
  void SetLab(const TRef<IHL7HD>& hd);
  // Asks the server for its recipients, adds the configured ones and shows the lab box's list.
  void LoadRecipients();
  const std::vector<std::string>& RecipientEntries() const { return FRecipientEntries; }
  // "Add New Recipient..." chosen: the recipients' page, then the list again.
  void AddNewRecipient();

  // OK: validation (not for bulk orders), the order built and previewed; true when the form is
  // to close with OK. A check the user did not pass ends it with the silent abort.
  bool OK(const TAusPathPatientEntry& patient, QWidget* owner);
  // Raises the silent abort when the order must not go on.
  void Validate(const TAusPathPatientEntry& patient);
  bool PreviewOrderMessage(QWidget* owner);
  // Loads an order for editing.
  void EditOrder(const std::string& orderMessage);
  void EditOrder(const TRef<IMESSAGE_ORM>& orm);

 private:
  void ItemsAdded(THL7OrderRequestType type, const TRef<TRequestItem>& item);
  bool PromptBoxClicked(bool checked, bool& flag,
                        const std::function<bool(TOrderPromptValues&)>& dialog);
  void FillDefaultReceiver();
  void ShowList();
  void UpdateFastingFromList();
  TRef<IHL7XCN> NationalRecordXCN() const;

  IAusPathSelectView& FView;
  TAusPathSelectDialogs FDialogs;
  std::unique_ptr<THL7EditingModel> FModel;
  TRef<TRequestList> FSelected;
  TOrderPromptValues FPrompts;
  std::unique_ptr<TPathologyOrderBuilder> FBuilder;
  std::unique_ptr<TRzErrorHandler> FErrorHandler;
  std::vector<std::string> FRecipientEntries;
  std::string FOrderMessage;
  std::string FPCEHRConsentHint;
  int FSelectedIndex = -1;
  int FTab = 0;
  bool FRedrawing = false;
  bool FIsRCPABulkOrder = false;
};

}  // namespace halyard
