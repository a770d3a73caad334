/*
 * Holds the logic of an order form, with the widgets behind a view interface and the prompts
 * behind replaceable dialog functions. The message model, the list of requested tests and the
 * prompt values are shared with a builder, which turns them into the order message or fills them
 * from a loaded one. SetUp puts the caller's data into the model, DeferredLoad then fetches the
 * recipients and opens the tab, and the view's events change the list, the prompts and the
 * receiving laboratory. OK validates, has the builder write the message and passes it to the
 * preview. A quiet cancel travels as EAbort and is caught where the form can carry on.
 */
#include "dialogs_ui/orders/AusPathSelectPresenter.h"

#include <exception>
#include <utility>

#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/ConfigTextRoutines.h"
#include "config/FrameworkConfigIntf.h"
#include "config/GeneralConfig.h"
#include "config/OrderConfig.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebException.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "dialogs_ui/datatypes/DataTypeEditSupport.h"
#include "dialogs_ui/lookups/ThreadedExchange.h"
#include "dialogs_ui/orders/FOrderPrompts.h"
#include "dialogs_ui/records/PIDEditRules.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7Fixers.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7MobileNumbers.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/calls/HL7SPRProcess.h"
#include "hl7client/lookups/HL7Finders.h"
#include "hl7client/orders/MessageKey.h"
#include "ui/ClientErrHnd.h"

namespace halyard {

namespace {

// Request type to tab, in the order the reverse look-up tries them.
struct TAusPathTabOfType {
  THL7OrderRequestType Type;
  int Tab;
};
// Each type and each tab has one row, so the look-up gives one answer in both directions. A type
// without a row falls back to tab 0, whereas a tab without a row raises.
constexpr TAusPathTabOfType kAusPathTabs[] = {
    {THL7OrderRequestType::rtLaboratory, 1}, {THL7OrderRequestType::rtMRU, 2},
    {THL7OrderRequestType::rtClinical, 3},   {THL7OrderRequestType::rtRadiology, 4},
    {THL7OrderRequestType::rtAll, 0},
};
constexpr int kAusPathTabAll = 0;
constexpr int kAusPathTabPath = 1;
constexpr int kAusPathTabXRay = 4;

constexpr const char* kAusPathProviderIDType = "UPIN";
constexpr const char* kAusPathNameType = "L";
constexpr const char* kAusPathRecipientsTag = "IORDERCONF";
constexpr const char* kAusPathRecipientsMethod = "GetOrderRecipients";
constexpr const char* kAusPathRecipientsTrigger = "Z01";
constexpr const char* kAusPathNoPreview = "The order preview is not available";

// A function-local static is constructed on first use, so a handler can be installed even during
// static initialisation. Until then it is empty and AddOrderRecipient returns false.
TAddOrderRecipient& AusPathAddRecipientSeam() {
  static TAddOrderRecipient run;
  return run;
}

// One filled component is enough for a facility to count as present; a null one counts as empty.
bool AusPathHDEmpty(const TRef<IHL7HD>& hd) {
  return !hd || (hd->GetNameSpaceID().empty() && hd->GetUniversalID().empty() &&
                 hd->GetUniversalIDType().empty());
}

bool AusPathMentionsFasting(const std::string& description) {
  return LowerCase(description).find("fasting") != std::string::npos;
}

// The format receives the form's class first and the elapsed milliseconds second. Without a
// framework log nothing is written.
void AusPathLog(const char* format, const std::string& formClass, TDateTime since) {
  if (TRef<IebLog> log = FrameworkLog())
    log->SendString(
        llInfo, Format(format, {formClass, static_cast<int>(MilliSecondsBetween(Now(), since))}),
        std::string());
}

}  // namespace

int RequestTypeTab(THL7OrderRequestType type) {
  for (const TAusPathTabOfType& entry : kAusPathTabs)
    if (entry.Type == type) return entry.Tab;
  return kAusPathTabAll;
}

THL7OrderRequestType TabRequestType(int tab) {
  for (const TAusPathTabOfType& entry : kAusPathTabs)
    if (entry.Tab == tab) return entry.Type;
  throw EQDException(Format(kUnknownSourceTab, {tab}));
}

// Tabs without a configured default give null, which FillDefaultReceiver treats like an empty
// facility and leaves the laboratory as it is.
TRef<IHL7HD> DefaultReceiverForTab(int tab) {
  const TRef<IOrderConfig> config = FrameworkConfig()->OrderConfig();
  if (tab == kAusPathTabAll || tab == kAusPathTabPath) return config->GetDefaultPathologyLab();
  if (tab == kAusPathTabXRay) return config->GetDefaultRadiologist();
  return nullptr;
}

// Entries ahead of the first empty one or the add-new entry are dropped; that entry and those
// after it stay in front of the new recipients. From {A, add-new} and recipient B comes {add-new,
// B}; from an empty list comes {B, add-new}, since the marker is appended when missing.
std::vector<std::string> MergeRecipientEntries(const std::vector<std::string>& current,
                                               const std::vector<TRef<IHL7HD>>& recipients) {
  std::size_t first = 0;
  while (first < current.size() && !current[first].empty() && current[first] != kAddNewRecipient)
    ++first;
  std::vector<std::string> entries(current.begin() + static_cast<std::ptrdiff_t>(first),
                                   current.end());
  for (const TRef<IHL7HD>& hd : recipients) entries.push_back(HDToText(hd));
  bool present = false;
  for (const std::string& entry : entries) present = present || entry == kAddNewRecipient;
  if (!present) entries.push_back(kAddNewRecipient);
  return entries;
}

// Splits at each CR or LF, so a CRLF leaves an empty piece that is skipped. For "A\r\nB" the
// pieces are "A", "" and "B"; the last one ends at the text's length 4, start becomes 5 and the
// loop stops. Lines that yield an empty facility are left out.
std::vector<TRef<IHL7HD>> RecipientsFromText(const std::string& text) {
  std::vector<TRef<IHL7HD>> recipients;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(std::string_view(text).substr(start, end - start));
    if (!line.empty()) {
      const TRef<IHL7HD> hd = TextToHD(line);
      if (!AusPathHDEmpty(hd)) recipients.push_back(hd);
    }
    start = end + 1;
  }
  return recipients;
}

void SetAddOrderRecipient(TAddOrderRecipient run) {
  AusPathAddRecipientSeam() = std::move(run);
}

bool AddOrderRecipient() {
  const TAddOrderRecipient& run = AusPathAddRecipientSeam();
  return run && run();
}

// ---------------------------------------------------------------------------------------------

TAusPathSelectPresenter::TAusPathSelectPresenter(IAusPathSelectView& view,
                                                 TAusPathSelectDialogs dialogs)
    : FView(view),
      FDialogs(std::move(dialogs)),
      FModel(std::make_unique<THL7EditingModel>()),
      FSelected(MakeRef<TRequestList>()),
      FErrorHandler(std::make_unique<TRzErrorHandler>()) {
  FBuilder = std::make_unique<TPathologyOrderBuilder>(*FModel, *FSelected, FPrompts);
  // Changes the builder makes to the list reach the view through the same ShowList as the
  // presenter's own.
  FBuilder->SetOnSelectedChanged([this] { ShowList(); });
  FErrorHandler->SetCaption(QStringLiteral("Validation Error"));
  FErrorHandler->SetOKCaption(QStringLiteral("OK"));
  FErrorHandler->SetCancelCaption(QStringLiteral("Cancel"));
  FErrorHandler->SetProceedCaption(QStringLiteral("Proceed"));
}

TAusPathSelectPresenter::~TAusPathSelectPresenter() {
  // The builder works on the model, the list and the prompts, so it is destroyed while they still
  // exist.
  FBuilder.reset();
}

void TAusPathSelectPresenter::InitialiseNew() {
  FTab = RequestTypeTab(THL7OrderRequestType::rtAll);
  FSelected->SetDefaultDate(NowAsHL7TS(4, false));
  const TRef<IOrderConfig> config = FrameworkConfig()->OrderConfig();
  Form().PCEHRWithdrawConsent = config->GetDefaultDoNotSendMyHR();
  // The setting says whether to upload and the form whether consent is withdrawn, hence the
  // negation: upload by default gives a withdrawal of false.
  Form().UploadOrderHubWithdrawConsent = !config->GetOrderHubUploadOrderDefault();
}

// Null when there is no provider cache or it does not know the record; SetUp then adds no copy for
// it.
TRef<IHL7XCN> TAusPathSelectPresenter::NationalRecordXCN() const {
  const TRef<ISTFCache> cache = HL7STFCache();
  if (!cache) return nullptr;
  const TRef<ISTF> stf = Supports<ISTF>(
      cache->STFFromProviderNo(kNationalRecordProviderID, kAusPathProviderIDType, false, false));
  return stf ? stf->GetAsXCN() : nullptr;
}

// The order of steps matters. Consent is settled first because it decides whether the national
// record gets a copy, the segments are filled before the model loads, and the default tests are
// added last.
void TAusPathSelectPresenter::SetUp(const TAusPathSelectSetup& setup,
                                    const TRef<IHL7XCN>& loggedInUser, bool nonMedicalUser) {
  if (setup.PID) FModel->SetPID(setup.PID);
  switch (setup.PCEHRPatientConsent) {
    case TExtendedBoolean::ebFalse:
      FPCEHRConsentHint = kConsentNotGivenHint;
      Form().PCEHRWithdrawConsent = true;
      break;
    case TExtendedBoolean::ebTrue:
      FPCEHRConsentHint = kConsentGivenHint;
      Form().PCEHRWithdrawConsent = false;
      break;
    // With the patient's wish unknown, the configured default decides, as in InitialiseNew.
    default:
      FPCEHRConsentHint = kConsentUnknownHint;
      Form().PCEHRWithdrawConsent = FrameworkConfig()->OrderConfig()->GetDefaultDoNotSendMyHR();
      break;
  }
  if (setup.Connection) {
    FModel->SetConnection(setup.Connection);
    FModel->HL7PatientFinder().SetServerConnection(setup.Connection);
  }
  FModel->MSH()->SetSecurity(NewMessageNonce());
  Form().PCEHRExists = setup.PCEHRExists;
  FIsRCPABulkOrder = setup.IsBulk;

  // A user passed in the setup takes precedence over the logged-in one; both may be null, which
  // leaves userID empty.
  TRef<IHL7XCN> user = setup.UserXCN ? setup.UserXCN : loggedInUser;
  if (user) FixXCN(user, kAusPathNameType, false, false, false);
  const std::string userID = user ? user->GetIDNumber() : std::string();
  const TRef<IOBR> obr = FModel->OBR();
  if (setup.OBR) {
    // The user and the national record are not carried over from the earlier order. The record is
    // added afterwards if consent stands, so it neither appears twice nor slips in from the old
    // copies after a withdrawal.
    const std::int32_t count = setup.OBR->Result_Copies_To_Count();
    for (std::int32_t index = 0; index < count; ++index) {
      const TRef<IHL7XCN> copy = setup.OBR->GetResult_Copies_To(index);
      const std::string id = copy->GetIDNumber();
      if (id != userID && id != kNationalRecordProviderID) obr->AddResult_Copies_To(copy);
    }
  }
  if (!Form().PCEHRWithdrawConsent)
    if (const TRef<IHL7XCN> record = NationalRecordXCN()) obr->AddResult_Copies_To(record);
  // A non-medical user is not entered as the ordering provider.
  if (!nonMedicalUser && user) FModel->ORC()->setOrdering_Provider(user);
  // Set after the user so that, in a bulk order, this provider replaces the one just entered.
  if (setup.IsBulk && setup.RCPAProvider) FModel->ORC()->setOrdering_Provider(setup.RCPAProvider);

  FModel->Load();
  if (setup.DefaultCodes) {
    const std::int32_t count = setup.DefaultCodes->GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
      const TRef<IHL7CE> ce = setup.DefaultCodes->GetItem(index);
      try {
        FSelected->AddRequest(TRequestItem::CreateValued(ce->GetIdentifier(), ce->GetText(),
                                                         ce->GetNameOfCodingSystem(),
                                                         CEToDisplayText(ce, false, false)));
      } catch (const EAbort&) {
        // An unnamed "NOS" default the user left empty is not requested.
      }
    }
  }
  ShowList();
  // ShowList returns before the prompt boxes when no test is selected, so they are brought up to
  // date here as well.
  FView.ShowPromptBoxes();
}

// Runs the slow part of opening the form. The recipients come before the tab is shown, and a
// failure to get them does not stop the remaining steps, whereas an exception from the model's
// load or from retrieve goes to the caller.
void TAusPathSelectPresenter::DeferredLoad(const std::string& formClass,
                                           const std::function<void()>& retrieve) {
  const TDateTime start = Now();
  FModel->Load();
  if (retrieve) retrieve();
  // An EAbort is passed over without a message, so its handler has to stand before the general
  // one, which shows the text.
  try {
    LoadRecipients();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    // The form stays usable; a laboratory can still be typed or chosen from the settings.
    PassOnOutOfMemory(e);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
  InitialiseFormFields();
  AusPathLog(kFormLoadLog, formClass, start);
  TabChanged(FTab);
  FView.ShowTab(FTab);
  // Counted from the same start as the earlier entry, so this figure includes that one.
  AusPathLog(kCodesLoadLog, formClass, start);
}

void TAusPathSelectPresenter::InitialiseFormFields() {
  // A TDateTime counts in days, so 120 minutes are 120 / 1440 of a day: a form opened at 10:00
  // proposes 12:00. A time that is already set is kept.
  if (FPrompts.UrgentByTimeTime == 0.0) FPrompts.UrgentByTimeTime = Now() + 120.0 / (24 * 60);
  // The lab box shows the model's receiving facility as soon as it has a namespace.
  FView.LabChanged();
}

void TAusPathSelectPresenter::TabChanged(int tab) {
  // Looked up before FTab is assigned, so an unknown tab raises and leaves the current one in
  // place.
  const THL7OrderRequestType type = TabRequestType(tab);
  FTab = tab;
  FView.SetDisplayedType(type);
}

void TAusPathSelectPresenter::RequestMade(THL7OrderRequestType type,
                                          const TRef<TRequestItem>& request) {
  if (!request) return;
  // A test with neither code nor coding scheme takes the type of the catalogue it was entered
  // from. ItemsAdded and the tab look-up depend on that type.
  if (request->Code().empty() && request->CodingScheme().empty())
    request->SetHL7OrderRequestType(type);
  try {
    FSelected->AddRequest(request);
  } catch (const EAbort&) {
    return;  // an unnamed "NOS" test: the list already said so
  }
  ItemsAdded(type, request);
}

// Adds the tests in order and stops at the first one that is aborted; those added before it stay.
// If the very first is aborted, last remains null and ItemsAdded does not switch tabs.
void TAusPathSelectPresenter::RequestsMade(THL7OrderRequestType type, TRequestList& requests) {
  TRef<TRequestItem> last;
  for (std::int32_t index = 0; index < requests.Count(); ++index) {
    const TRef<TRequestItem> item = requests.Item(index);
    try {
      FSelected->AddRequest(item);
    } catch (const EAbort&) {
      break;
    }
    last = item;
  }
  FView.ClearCatalogueSelection();
  ItemsAdded(type, last);
}

void TAusPathSelectPresenter::ItemsAdded(THL7OrderRequestType type,
                                         const TRef<TRequestItem>& item) {
  // Selects the last entry of the list; an empty list gives -1, meaning no selection.
  FSelectedIndex = FSelected->Count() - 1;
  ShowList();
  // From the "All" tab the form moves to the added test's own tab and filters for it. On other
  // tabs the catalogue moves down a row, ready for the next choice.
  if (type == THL7OrderRequestType::rtAll && item) {
    const int tab = RequestTypeTab(item->HL7OrderRequestType());
    TabChanged(tab);
    FView.ShowTab(tab);
    FView.ApplyAllFilter(item);
  } else {
    FView.MoveCatalogueRowDown();
  }
  FView.ClearSearchFilter();
  // Chosen for the tab the item landed on, so that an X-ray added from "All" goes to the
  // radiologist.
  FillDefaultReceiver();
}

// Small selections pass without a question. From the threshold on, the answer must be yes, and a
// missing dialog counts as no.
bool TAusPathSelectPresenter::ConfirmAddAll(int selectedCount) {
  if (selectedCount < kAddAllQuestionFrom) return true;
  const std::string question =
      Format(kAddAllQuestion, {selectedCount, std::string(selectedCount == 1 ? "" : "s")});
  return FDialogs.ConfirmYesCancel && FDialogs.ConfirmYesCancel(question);
}

// States follow the description in brackets, so a test "FBC" that is both cancelled and completed
// reads "FBC (Cancelled, Completed)". An index outside the list gives an empty text.
std::string TAusPathSelectPresenter::ItemText(int index) const {
  if (index < 0 || index >= FSelected->Count()) return {};
  const TRef<TRequestItem> item = FSelected->Item(index);
  std::string text = item->Description();
  std::string states;
  if (item->Cancelled()) states = "Cancelled";
  if (item->Completed()) states += std::string(states.empty() ? "" : ", ") + "Completed";
  if (!states.empty()) text += " (" + states + ")";
  return text;
}

// Brings the view in line with the list after a change. An index past the end is pulled back to
// the last entry: index 4 with three tests becomes 2, and with none it becomes -1. The view hears
// of the count and index even then, so that it can clear itself.
void TAusPathSelectPresenter::ShowList() {
  if (FSelectedIndex >= FSelected->Count()) FSelectedIndex = FSelected->Count() - 1;
  FView.SelectedListChanged(FSelected->Count(), FSelectedIndex);
  if (FSelectedIndex < 0) return;
  const TRef<TRequestItem> item = FSelected->Item(FSelectedIndex);
  // Filling the date and specimen controls can fire their change events. While the flag is set,
  // RequestDateChanged returns at once and SpecimenClicked opens no dialog, so showing a test does
  // not alter its date or the default date.
  FRedrawing = true;
  FView.ShowSelectedItem(item->RequestDate(), !item->SpecimenSource().empty());
  // Set before the boxes are shown so that the tick appears at once. This step just turns the flag
  // on; UpdateFastingFromList can turn it off after a removal.
  if (AusPathMentionsFasting(item->Description())) FPrompts.Fasting = true;
  FView.ShowPromptBoxes();
  FRedrawing = false;
}

// An index outside the list means that nothing is selected, and then no default laboratory is
// filled in.
void TAusPathSelectPresenter::SelectItem(int index) {
  FSelectedIndex = index >= 0 && index < FSelected->Count() ? index : -1;
  ShowList();
  if (FSelectedIndex >= 0) FillDefaultReceiver();
}

// Worked out afresh from the tests still listed, so the flag goes off once no description mentions
// fasting.
void TAusPathSelectPresenter::UpdateFastingFromList() {
  bool fasting = false;
  for (std::int32_t index = 0; index < FSelected->Count(); ++index)
    fasting = fasting || AusPathMentionsFasting(FSelected->Item(index)->Description());
  FPrompts.Fasting = fasting;
}

// Completed tests and those already cancelled when loaded are refused with a message. When Delete
// really removes the entry, the one before it is selected: removing index 2 selects 1, removing
// index 0 selects nothing.
void TAusPathSelectPresenter::RemoveSelected() {
  const int index = FSelectedIndex;
  if (index >= 0 && index < FSelected->Count()) {
    const TRef<TRequestItem> item = FSelected->Item(index);
    if (item->Completed()) {
      ShowMessageBox(TMsgDlgType::mtError, kCompletedCannotBeCancelled);
    } else if (item->CancelledInitially()) {
      ShowMessageBox(TMsgDlgType::mtError, kCancelledCannotBeUncancelled);
    } else {
      // An item of a loaded order stays, its cancellation toggled, and stays selected.
      if (FSelected->Delete(index)) FSelectedIndex = index - 1;
      UpdateFastingFromList();
      ShowList();
    }
  }
  // FillDefaultReceiver fills in an empty laboratory only, so emptying it here lets the next
  // test's tab choose the default again.
  if (FSelected->Count() == 0) SetLab(nullptr);
}

void TAusPathSelectPresenter::RequestDateChanged(const std::string& hl7DateTime) {
  if (FRedrawing) return;
  // An empty date is stored on the selected test but does not replace the default for tests added
  // later.
  if (!hl7DateTime.empty()) FSelected->SetDefaultDate(hl7DateTime);
  if (FSelectedIndex >= 0 && FSelectedIndex < FSelected->Count())
    FSelected->Item(FSelectedIndex)->SetRequestDate(hl7DateTime);
}

bool TAusPathSelectPresenter::HavePatient(const TAusPathPatientEntry& patient) const {
  return !Trim(patient.Surname).empty() && !Trim(patient.FirstName).empty();
}

// A bulk order needs no patient name, but it still needs at least one test.
bool TAusPathSelectPresenter::OKEnabled(const TAusPathPatientEntry& patient) const {
  return (HavePatient(patient) || FIsRCPABulkOrder) && FSelected->Count() > 0;
}

// ---------------------------------------------------------------------------------------------
// Prompts

bool TAusPathSelectPresenter::UrgentClicked(bool checked) {
  FPrompts.Urgent = checked;
  // While the builder loads a message, the boxes change because of the data and not the user, so
  // no dialog may open.
  if (FBuilder->Loading()) return checked;
  if (FPrompts.Urgent && FDialogs.Urgent && !FDialogs.Urgent(FPrompts)) FPrompts.Urgent = false;
  // An urgent order needs a phone or fax contact. Accepting the dialog with neither chosen unticks
  // the box again.
  if (!FPrompts.UrgentPhone && !FPrompts.UrgentFax) FPrompts.Urgent = false;
  return FPrompts.Urgent;
}

// The result is what the check box should show. The flag belongs to the same prompt values the
// dialog receives, so it is set first and the dialog already sees it as ticked. During loading the
// flag is left to the builder.
bool TAusPathSelectPresenter::PromptBoxClicked(
    bool checked, bool& flag, const std::function<bool(TOrderPromptValues&)>& dialog) {
  if (FBuilder->Loading()) return checked;
  flag = checked;
  // The flag is cleared by a cancel, and by a prompt the form has no dialog for.
  if (checked && !(dialog && dialog(FPrompts))) flag = false;
  return flag;
}

bool TAusPathSelectPresenter::CervicalSmearClicked(bool checked) {
  const bool kept =
      PromptBoxClicked(checked, FPrompts.CervicalSmearChecked, FDialogs.CervicalSmear);
  // The second flag follows the kept answer, but not during loading, when it would overwrite what
  // the builder has set.
  if (!FBuilder->Loading()) FPrompts.CervicalSmear = kept;
  return kept;
}

bool TAusPathSelectPresenter::PregnantClicked(bool checked) {
  return PromptBoxClicked(checked, FPrompts.PregnantChecked, FDialogs.Pregnant);
}

bool TAusPathSelectPresenter::CautionClicked(bool checked) {
  return PromptBoxClicked(checked, FPrompts.CautionChecked, FDialogs.Caution);
}

// Returns what the check box should show. Ticking needs a selected test and explains itself when
// there is none; unticking without a selection passes in silence.
bool TAusPathSelectPresenter::SpecimenClicked(bool checked) {
  if (FBuilder->Loading()) return checked;
  if (FSelected->Count() == 0 && checked) {
    ShowMessageBox(TMsgDlgType::mtInformation, kNeedTestBeforeSpecimen);
    return false;
  }
  if (FSelectedIndex < 0 || FSelectedIndex >= FSelected->Count()) {
    if (checked) ShowMessageBox(TMsgDlgType::mtInformation, kSelectTestFirst);
    return false;
  }
  const TRef<TRequestItem> item = FSelected->Item(FSelectedIndex);
  // Stored before the early return, so that unticking is recorded without a dialog.
  item->SetSpecimenTaken(checked);
  if (!checked || FRedrawing) return checked;
  TSpecimenPrompt prompt;
  // The configured site is the starting proposal and gives way to the test's own code if it has
  // one.
  prompt.SourceCode = FrameworkConfig()->OrderConfig()->GetDefaultSpecimenSite();
  prompt.SourceText = item->SpecimenSource();
  if (!item->SpecimenSourceHL7Code().empty()) prompt.SourceCode = item->SpecimenSourceHL7Code();
  prompt.BodySiteText = item->SpecimenBodySite();
  prompt.BodySiteCode = item->SpecimenBodySiteHL7Code();
  prompt.Transport = item->SpecimenTransport();
  // Zero containers stands for "not entered", so the dialog starts at 1; a missing date likewise
  // starts at today.
  prompt.Containers = item->SpecimenNoContainers() != 0 ? item->SpecimenNoContainers() : 1;
  prompt.DateTaken =
      !item->SpecimenTakenDate().empty() ? item->SpecimenTakenDate() : TodayYYYYMMDD();
  // A cancel, or a missing dialog, just takes back the taken mark. The test's other specimen
  // details are written after acceptance and so keep their former values.
  if (!(FDialogs.Specimen && FDialogs.Specimen(prompt))) {
    item->SetSpecimenTaken(false);
    return false;
  }
  item->SetSpecimenTaken(true);
  item->SetSpecimenSource(prompt.SourceText);
  item->SetSpecimenSourceHL7Code(prompt.SourceCode);
  item->SetSpecimenBodySite(prompt.BodySiteText);
  item->SetSpecimenBodySiteHL7Code(prompt.BodySiteCode);
  item->SetSpecimenTransport(prompt.Transport);
  item->SetSpecimenNoContainers(prompt.Containers);
  item->SetSpecimenTakenDate(prompt.DateTaken);
  return true;
}

// Goes by the source text: without one the hint says that no specimen was taken. Parts that are
// empty or zero are left out, so blood in two containers with nothing else entered reads "Source:
// Blood" and "Containers: 2" on separate lines.
std::string TAusPathSelectPresenter::SpecimenHint() const {
  if (FSelectedIndex < 0 || FSelectedIndex >= FSelected->Count()) return kNoTestSelectedHint;
  const TRef<TRequestItem> item = FSelected->Item(FSelectedIndex);
  if (item->SpecimenSource().empty()) return kNoSpecimenTakenHint;
  std::string hint = "Source: " + item->SpecimenSource();
  if (!item->SpecimenBodySite().empty()) hint += "\rSite: " + item->SpecimenBodySite();
  if (item->SpecimenNoContainers() != 0)
    hint += "\rContainers: " + std::to_string(item->SpecimenNoContainers());
  if (!item->SpecimenTakenDate().empty())
    hint += "\rDate: " + FormatHL7Date(item->SpecimenTakenDate(), "dd/mm/yyyy");
  if (!item->SpecimenTransport().empty()) hint += "\rTransport: " + item->SpecimenTransport();
  return hint;
}

// Withdrawing consent also takes the national record out of the copies; clearing the box changes
// the flag alone. The loop ends with the deletion, so the shifted indexes are not used, and the
// view is told only when an entry was removed.
void TAusPathSelectPresenter::PCEHRWithdrawConsentClicked(bool checked) {
  Form().PCEHRWithdrawConsent = checked;
  if (!checked) return;
  const TRef<IOBR> obr = FModel->OBR();
  const TRef<IHL7XCNList> copies = obr->GetResult_Copies_To_List();
  for (std::int32_t index = 0; index < copies->GetCount(); ++index) {
    if (copies->GetItem(index)->GetIDNumber() == kNationalRecordProviderID) {
      copies->Delete(index);
      FView.CopiesToChanged();
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The laboratory

bool TAusPathSelectPresenter::LabEmpty() const {
  return AusPathHDEmpty(FModel->MSH()->GetReceiving_Facility());
}

// Copies the three components into the message's own facility instead of replacing the object, so
// a null argument clears the laboratory.
void TAusPathSelectPresenter::SetLab(const TRef<IHL7HD>& hd) {
  const TRef<IHL7HD> lab = FModel->MSH()->GetReceiving_Facility();
  lab->SetNameSpaceID(hd ? hd->GetNameSpaceID() : std::string());
  lab->SetUniversalID(hd ? hd->GetUniversalID() : std::string());
  lab->SetUniversalIDType(hd ? hd->GetUniversalIDType() : std::string());
  FView.LabChanged();
}

// Fills an empty laboratory only, so one that was chosen or loaded is not overwritten when another
// test is added or selected.
void TAusPathSelectPresenter::FillDefaultReceiver() {
  if (!LabEmpty()) return;
  const TRef<IHL7HD> hd = DefaultReceiverForTab(FTab);
  if (!AusPathHDEmpty(hd)) SetLab(hd);
}

// Lists the server's recipients first and the configured ones after them. The entries are replaced
// once both sources have been read, so a failure in either leaves the former list standing.
// Exceptions go to the caller; DeferredLoad shows them.
void TAusPathSelectPresenter::LoadRecipients() {
  THL7SPRCreate request;
  request.BuildSPRMessage(kAusPathRecipientsTrigger, kAusPathRecipientsTag,
                          kAusPathRecipientsMethod);
  TThreadedExchange exchange(true);
  exchange.Exchange(request, THL7MessageType::mtORU_W, "RDT", "DEFAULT");
  // A reply without an RDT segment counts as an empty list, and the configured recipients are
  // still offered.
  std::vector<TRef<IHL7HD>> recipients =
      RecipientsFromText(request.RDT_Count() > 0 ? request.GetRDT(0)->GetField_Value(0) : "");
  const TRef<IHL7HDList> configured = NewHDList(IsValidHD);
  FrameworkConfig()->GeneralConfig()->RetrieveListOfRecipients(configured);
  for (std::int32_t index = 0; index < configured->GetCount(); ++index)
    recipients.push_back(configured->GetItem(index));
  FRecipientEntries = MergeRecipientEntries(FRecipientEntries, recipients);
  FView.ShowRecipients(FRecipientEntries);
}

void TAusPathSelectPresenter::AddNewRecipient() {
  // The result is not needed: the list is loaded again whether or not a recipient was added.
  AddOrderRecipient();
  LoadRecipients();
}

// ---------------------------------------------------------------------------------------------
// OK

void TAusPathSelectPresenter::Validate(const TAusPathPatientEntry& patient) {
  TRzErrorHandler& handler = *FErrorHandler;
  // The handler outlives one attempt, so findings from an earlier OK are removed first. New ones
  // are collected and presented together by CanProceed, after the question about duplicates.
  handler.Clear();
  const TRef<IPID> pid = FModel->PID();
  AddDateOfBirthEntries(handler, pid->GetDate_Of_Birth());
  if (FSelected->Count() == 0) handler.Add(kNothingRequested, etValidation);
  if (!FModel->isPIDValid()) handler.Add(kPatientNameOrDOB, etValidation);
  if (Trim(FModel->SimpleOBXString()).empty()) handler.Add(kNoNotesProvided, etWarning);
  if (!patient.EMail.empty() && !IsValidEmailAddress(patient.EMail))
    handler.Add(kInvalidEMail, etValidation);
  if (!patient.Mobile.empty() && !IsAustralianMobileNumber(patient.Mobile))
    handler.Add(kInvalidMobile, etValidation);

  const std::int32_t count = FSelected->Count();
  // Two tests are duplicates when they share a non-empty code and neither comes from an existing
  // order. Tests without a code are therefore not compared by their description.
  const auto duplicate = [this](std::int32_t i, std::int32_t j) {
    const TRef<TRequestItem> left = FSelected->Item(i);
    const TRef<TRequestItem> right = FSelected->Item(j);
    return !left->Code().empty() && left->Code() == right->Code() && !left->Existing() &&
           !right->Existing();
  };
  bool duplicates = false;
  for (std::int32_t i = 0; i < count && !duplicates; ++i)
    for (std::int32_t j = 0; j < count && !duplicates; ++j) duplicates = i != j && duplicate(i, j);
  if (duplicates) {
    switch (AskYesNoCancel(kDuplicateTests)) {
      case TYesNoCancel::Yes:
        // Keeps the first of each group. The inner loop runs from the end so that a deletion does
        // not shift entries still to be visited: with codes A, B, A, A, index 3 goes, then index
        // 2, and A, B remain.
        for (std::int32_t i = 0; i < FSelected->Count(); ++i)
          for (std::int32_t j = FSelected->Count() - 1; j > i; --j)
            if (duplicate(i, j)) FSelected->Delete(j);
        ShowList();
        break;
      case TYesNoCancel::No:
        break;
      case TYesNoCancel::Cancel:
        // Leaves OK before the findings are shown and before a message is built.
        SilentAbort();
    }
  }
  if (!handler.CanProceed()) SilentAbort();
}

// Validate leaves by an exception when the user does not proceed, so the steps below run on
// accepted entries only; a bulk order skips the checks. The contact details must be in the form
// before the builder writes the message.
bool TAusPathSelectPresenter::OK(const TAusPathPatientEntry& patient, QWidget* owner) {
  if (!FIsRCPABulkOrder) Validate(patient);
  Form().EMailAddress = patient.EMail;
  Form().MobileNumber = patient.Mobile;
  FBuilder->FieldsAndModelToHL7();
  FOrderMessage = FBuilder->OrderMessage();
  return PreviewOrderMessage(owner);
}

// A preview supplied with the dialogs takes precedence over the installed entry. The builder's
// combo is kept after an accepted outcome and cleared on every other return.
bool TAusPathSelectPresenter::PreviewOrderMessage(QWidget* owner) {
  TOrderPreviewRequest request;
  request.orderMessage = FOrderMessage;
  request.orderHubUploadConsentWithdrawn = Form().UploadOrderHubWithdrawConsent;
  request.previewPID = FModel->PID();
  request.orderCountRequested = FSelected->Count();
  request.connection = FModel->Connection();
  TOrderPreviewOutcome outcome;
  if (FDialogs.Preview) {
    outcome = FDialogs.Preview(request);
  } else if (const TOrderPreviewRun& run = OrderPreviewEntry()) {
    outcome = run(owner, request);
  } else {
    ShowMessageBox(TMsgDlgType::mtError, kAusPathNoPreview);
    FBuilder->Combo().Clear();
    return false;
  }
  // An order that was sent counts as a success even if the preview was not accepted. When consent
  // was changed there, the preview's message replaces the one built here.
  if (outcome.accepted || outcome.sent) {
    if (outcome.consentChanged) FOrderMessage = outcome.orderMessage;
    if (!outcome.accepted) FBuilder->Combo().Clear();
    return true;
  }
  ShowMessageBox(TMsgDlgType::mtInformation, kOrderNotSent);
  FBuilder->Combo().Clear();
  return false;
}

void TAusPathSelectPresenter::EditOrder(const std::string& orderMessage) {
  FBuilder->LoadMessage(orderMessage);
  // The old index referred to the former list. With -1, ShowList reports the new count and returns
  // early, which is why the prompt boxes and the laboratory are refreshed separately.
  FSelectedIndex = -1;
  ShowList();
  FView.ShowPromptBoxes();
  FView.LabChanged();
}

// The same steps for an order that is already a message object instead of text.
void TAusPathSelectPresenter::EditOrder(const TRef<IMESSAGE_ORM>& orm) {
  FBuilder->LoadMessage(orm);
  FSelectedIndex = -1;
  ShowList();
  FView.ShowPromptBoxes();
  FView.LabChanged();
}

}  // namespace halyard
