/*
 * Decides how the report form behaves: approval, attachments, addressee and copies, health record
 * consent, title and validation. The presenter works on the editing model and reaches the screen
 * through a view interface, while product, rights, configuration and cache questions go to a
 * services object that can be replaced. Approval depends on the configured not-for-release flag
 * and on the right to send the report type held in the OBR, so choosing a title checks it again.
 * Validation gathers its messages in the caller's error handler and ends in a silent abort when
 * that handler does not let the user proceed.
 */
#include "dialogs_ui/orders/OBRSetupPresenter.h"

#include <algorithm>
#include <cctype>

#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "config/GeneralConfig.h"
#include "config/OrderConfig.h"
#include "config/PatientMatchingConfig.h"
#include "convert/RTF2QD.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebSecurityIntf.h"
#include "editing/HL7EditingModel.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IZDLGen.h"
#include "hl7/metadata/ProductIdentity.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/caches/USTFCache.h"
#include "hl7client/calls/MyHealthRecordConsent.h"
#include "repository/ReportShortcuts.h"
#include "security/HL7SecurityIntf.h"
#include "ui/ClientErrHnd.h"

namespace halyard {

namespace obr_setup_presenter {

// Returns the slot by reference so that reading and installing share one pointer. The object is
// not owned here.
TOBRSetupServices*& InstalledServices() {
  static TOBRSetupServices* installed = nullptr;
  return installed;
}

TRef<IFrameworkConfig> Config() {
  return FrameworkConfig();
}

// Null when there is no framework or no login; the permission checks read that as "not allowed".
TRef<IHL7Security> Rights() {
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  return login ? login->UserRights() : nullptr;
}

void LogOBRSetupFailure(const Exception& e, const char* where) {
  if (const TRef<IebLog> log = FrameworkLog()) log->SendException(e, where, false);
}

std::string Trimmed(const std::string& text) {
  return Trim(text);
}

// The Tolvane namespace compared without regard to case.
bool IsTolvaneName(const std::string& name) {
  return SameText(name, kTolvaneNamespace);
}

// Gives the extension in lower case with its dot. "/scans.v2/report.PDF" gives ".pdf", while
// "/scans.v2/report" gives nothing, because its last dot stands before the last slash and belongs
// to a folder.
std::string Extension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return LowerCase(path.substr(dot));
}

}  // namespace obr_setup_presenter

using namespace obr_setup_presenter;

// ---- Services ---------------------------------------------------------------------------------

bool TOBRSetupServices::IsTolvaneProduct() {
  return IsConfiguredProduct(qdApp_TOLVANE);
}
bool TOBRSetupServices::IsPellionProduct() {
  return IsConfiguredProduct(qdApp_PELLION);
}

bool TOBRSetupServices::CanSendMedicalReports() {
  const TRef<IHL7Security> rights = Rights();
  return rights && rights->CanSend_Medical_Reports();
}

bool TOBRSetupServices::MaySendReportType(const TRef<IHL7CE>& reportType) {
  const TRef<IHL7Security> rights = Rights();
  return rights && rights->HasPermissionToSendReportType(reportType);
}

// An empty answer stands both for a server without a sending application and for a failed call;
// only the failure is logged.
std::string TOBRSetupServices::SendingApplicationNamespace() {
  try {
    const TRef<IHL7HD> hd = HL7RegistrarCalls()->MyServerSendingApplication();
    return hd ? hd->GetNameSpaceID() : std::string();
  } catch (const Exception& e) {
    LogOBRSetupFailure(e, "TfrmOBRSetup.SendingApplication");
    return "";
  }
}

std::string TOBRSetupServices::ServerVersion() {
  try {
    const TRef<IZDL> zdl = HL7RegistrarCalls()->MyServerZDL();
    return zdl ? zdl->GetServer_Version()->GetIdentifier() : std::string();
  } catch (const Exception& e) {
    LogOBRSetupFailure(e, "TfrmOBRSetup.ServerVersion");
    return "";
  }
}

TRef<IHL7XCN> TOBRSetupServices::LoggedInUserXCN() {
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  return login ? login->UserXCN() : nullptr;
}

// A failed lookup is logged and reads as not online, so a cache problem does not stop the form.
bool TOBRSetupServices::ProviderOnline(const std::string& idNumber) {
  try {
    const TRef<ISTFCache> cache = GetSTFCache();
    return cache && cache->UserOnline(idNumber);
  } catch (const Exception& e) {
    LogOBRSetupFailure(e, "TfrmOBRSetup.CheckTargetXCNOnlineStatus");
    return false;
  }
}

// Null covers a missing cache, an ID it does not hold and a failed lookup alike.
TRef<IHL7XCN> TOBRSetupServices::CachedProvider(const std::string& idNumber) {
  try {
    const TRef<ISTFCache> cache = GetSTFCache();
    TRef<IHL7XCN> xcn;
    if (cache && cache->RetrieveXCN(idNumber, xcn)) return xcn;
  } catch (const Exception& e) {
    LogOBRSetupFailure(e, "TfrmOBRSetup.RetrieveXCN");
  }
  return nullptr;
}

// Use the outputs only on true. On false `inheritFont` may be unset, and `rtf` may already have
// been replaced if the font query was what failed.
bool TOBRSetupServices::ReportShortcut(const std::string& word, std::string& rtf,
                                       bool& inheritFont) {
  try {
    const TRef<IReportShortcuts> shortcuts = ReportShortcuts();
    if (!shortcuts || !shortcuts->ReplaceShortcutText(word, rtf)) return false;
    inheritFont = shortcuts->InheritParentFont(word);
    return true;
  } catch (const Exception& e) {
    LogOBRSetupFailure(e, "TfrmOBRSetup.ExpandReportShortcut");
    return false;
  }
}

// Failures of the two consent lookups are not caught here, unlike those of the provider lookups,
// and travel on to the caller.
TExtendedBoolean TOBRSetupServices::ConsentByID(std::int32_t pidKey) {
  return TMyHealthRecordConsentRetriever().RetrieveByID(pidKey);
}

TExtendedBoolean TOBRSetupServices::ConsentByName(const std::string& given,
                                                  const std::string& family,
                                                  const std::string& dateOfBirth) {
  return TMyHealthRecordConsentRetriever().RetrieveByName(given, family, dateOfBirth);
}

// This and the settings below go straight to the configuration; no value is kept here.
bool TOBRSetupServices::ForceNotForRelease() {
  return Config()->EditingConfig()->GetForceNotForRelease();
}
void TOBRSetupServices::SetForceNotForRelease(bool value) {
  Config()->EditingConfig()->SetForceNotForRelease(value);
}
// In megabytes, as AddPDF compares it with the file size.
int TOBRSetupServices::PDFMaximumSize() {
  return Config()->EditingConfig()->GetPDFMaximumSize();
}
bool TOBRSetupServices::AttachPDFEnabled() {
  return Config()->EditingConfig()->GetAttachPDFEnabled();
}
bool TOBRSetupServices::ReportValidation() {
  return Config()->EditingConfig()->GetReportValidation();
}
bool TOBRSetupServices::UseLoggedInUserAsSender() {
  return Config()->EditingConfig()->GetUseLoggedInUserAsSender();
}
std::string TOBRSetupServices::CurrentSendingXCN() {
  return Config()->EditingConfig()->GetCurrentSendingXCN();
}
std::string TOBRSetupServices::ReportCode() {
  return Config()->EditingConfig()->GetReportCode();
}
std::string TOBRSetupServices::ReportCodeName() {
  return Config()->EditingConfig()->GetReportCodeName();
}
bool TOBRSetupServices::AllowPastHistoryEditing() {
  return Config()->EditingConfig()->GetAllowPastHistoryEditing();
}
bool TOBRSetupServices::ShowProviderIDInXCN() {
  return Config()->GeneralConfig()->GetShowProviderIDInXCNInORUSetup();
}
bool TOBRSetupServices::DefaultDoNotSendMyHR() {
  return Config()->OrderConfig()->GetDefaultDoNotSendMyHR();
}
bool TOBRSetupServices::LookupByID() {
  return Config()->PIDConfig()->GetLookupByID();
}

// The installed object wins over the built-in defaults and is looked up on each call.
TOBRSetupServices& OBRSetupServices() {
  static TOBRSetupServices defaults;
  TOBRSetupServices* installed = InstalledServices();
  return installed ? *installed : defaults;
}

// The caller keeps ownership and must leave the object alive while it is installed. Null brings
// the defaults back. A presenter already built keeps the services it was given.
void SetOBRSetupServices(TOBRSetupServices* services) {
  InstalledServices() = services;
}

// True when the ID passes neither test. The ID reserved for an unknown provider is refused by the
// first test however well formed it is, and a null provider is judged as an empty ID.
bool OBRSetupProviderIDInvalid(const TRef<IHL7XCN>& xcn) {
  const std::string id = xcn ? xcn->GetIDNumber() : std::string();
  const bool validNumber = id != kUnknownProviderID && IsValidProviderIdentifier(id);
  return !validNumber && !IsProviderNumberOrQuandrelID(id);
}

// ---- Presenter --------------------------------------------------------------------------------

TOBRSetupPresenter::TOBRSetupPresenter(THL7EditingModel& model, IOBRSetupView& view,
                                       TOBRSetupServices& services)
    : FModel(model), FView(view), FServices(services) {}

// Only the Tolvane product demands the right to send medical reports; others pass without a rights
// check. Takes the services as an argument, and with a null view it refuses without a message.
bool TOBRSetupPresenter::CheckSendingPermission(TOBRSetupServices& services, IOBRSetupView* view) {
  if (!services.IsTolvaneProduct() || services.CanSendMedicalReports()) return true;
  if (view) view->Inform(kNoSendingPermissions);
  return false;
}

bool TOBRSetupPresenter::HomeIsTolvane() {
  return IsTolvaneName(FServices.SendingApplicationNamespace());
}

// The right is asked for the report type now in the OBR, so the answer can change when a title is
// written there. Without an OBR a null type is asked about.
bool TOBRSetupPresenter::MaySendReportType() {
  const TRef<IOBR> obr = FModel.OBR();
  return FServices.MaySendReportType(obr ? obr->GetUniversal_Service_ID() : nullptr);
}

// One reason is enough: the ticked box, the configured flag or the missing right. The last two
// count even while the box is clear.
bool TOBRSetupPresenter::ResultIsForEditing() {
  return FView.ApprovalChecked() || FServices.ForceNotForRelease() || !MaySendReportType();
}

// Sets the box from the flag and the right, then lets the Tolvane rule clear it whatever they
// said. False tells the caller that this rule decided.
bool TOBRSetupPresenter::ApprovalDefault(bool tolvaneRule) {
  const bool checked = FServices.ForceNotForRelease() || !MaySendReportType();
  FView.SetApprovalChecked(checked);
  if (tolvaneRule && HomeIsTolvane()) {
    FView.SetApprovalChecked(false);
    return false;
  }
  return true;
}

// Where the user may not change the box it is also ticked, so a locked box always shows that
// approval is needed.
bool TOBRSetupPresenter::SetupApprovalChecked(const std::string& resultStatus) {
  return resultStatus == "R" || !SetupApprovalEnabled();
}

bool TOBRSetupPresenter::SetupApprovalEnabled() {
  return !FServices.ForceNotForRelease() && MaySendReportType();
}

// The order of the tests settles the HL7 result status. Approval or the configured flag gives "R"
// (not yet verified), even for a report that had a status. Otherwise a report with an earlier
// status becomes "C" (corrected), a new one in setup mode stays empty, and any other new one is
// "F" (final).
TSetupOutcome TOBRSetupPresenter::SetupOutcome(bool approvalChecked, bool hadStatus,
                                               TORUSetupMode mode) {
  if (approvalChecked || FServices.ForceNotForRelease()) return {"R", true};
  if (hadStatus) return {"C", false};
  if (mode == smSetup) return {"", false};
  return {"F", false};
}

void TOBRSetupPresenter::ApprovalClicked() {
  // Clearing the box is undone at once while the flag or the missing right demands approval. The
  // caption follows afterwards so that it matches the final state.
  if (!FView.ApprovalChecked() && (FServices.ForceNotForRelease() || !MaySendReportType()))
    FView.SetApprovalChecked(true);
  UpdateOkCaption();
}

std::string TOBRSetupPresenter::OkCaption() {
  return ResultIsForEditing() ? kSaveCaption : kOKCaption;
}

void TOBRSetupPresenter::UpdateOkCaption() {
  FView.SetOkCaption(OkCaption());
}

// ---- Attachments --------------------------------------------------------------------------------

void TOBRSetupPresenter::AddPDF(bool& pdfAdded) {
  // `pdfAdded` goes in as "there is one already" and comes out true once a file was accepted.
  // Refusing the replacement or choosing no file leaves everything as it was.
  if (pdfAdded && !FView.AskYesNo(kReplacePDF)) return;
  const std::string path = FView.ChoosePDFFile();
  if (path.empty()) return;
  std::int64_t size = 0;
  std::string head;
  {
    // The block closes the file before AddAttachment opens it again.
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    size = file.Size();
    head.resize(5);
    // Cut to the bytes really read, with a negative count taken as none, so a file of three bytes
    // yields three characters and fails the comparison below.
    head.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, file.Read(head.data(), 5))));
  }
  // Only a real PDF goes into the message, whatever its name says.
  if (head != "%PDF-") {
    FView.ShowError(kNotAPDF);
    return;
  }
  // Compared in whole kilobytes, and the limit itself is already too large: with a maximum of 2, a
  // file of 2,097,152 bytes gives 2048 >= 2048 and is refused, while one byte less gives 2047 and
  // passes. The cast keeps the multiplication in 64 bits.
  if (size / 1024 >= static_cast<std::int64_t>(FServices.PDFMaximumSize()) * 1024) {
    FView.ShowError(kPDFTooLarge);
    return;
  }
  // The model changes only after both checks, so a refused file leaves the earlier attachment in
  // place.
  FModel.SetPDFAttached(true);
  FModel.SetPDFAttachmentFilename(path);
  if (pdfAdded) {
    const std::vector<std::string> captions = FView.AttachmentCaptions();
    // Counted down so that a deletion does not shift the rows still to be looked at.
    for (int index = static_cast<int>(captions.size()) - 1; index >= 0; --index)
      if (captions[index].find(".pdf") != std::string::npos) FView.DeleteAttachmentItem(index);
  }
  AddAttachment(path);
  pdfAdded = true;
}

void TOBRSetupPresenter::AddAttachment(const std::string& path) {
  std::int64_t size = 0;
  {
    // Opened only to learn the size; the contents are not read here.
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    size = file.Size();
  }
  FView.AddAttachmentItem(path, size);
}

void TOBRSetupPresenter::RemoveSelectedAttachments() {
  std::vector<int> rows = FView.SelectedAttachments();
  // Read once before the first deletion. The captions still match their rows because deleting from
  // the end leaves lower rows where they were.
  const std::vector<std::string> captions = FView.AttachmentCaptions();
  // From the last row, so that the rows still to go keep their numbers.
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows) {
    if (row < 0 || row >= static_cast<int>(captions.size())) continue;
    if (captions[row].find(".pdf") != std::string::npos) FModel.SetPDFAttachmentFilename("");
    FView.DeleteAttachmentItem(row);
  }
}

// Judges by the name alone, without regard to case; the contents are not looked at.
bool TOBRSetupPresenter::IsImageFile(const std::string& path) {
  static const char* const kImageExtensions[] = {".gif", ".ani", ".jpg", ".jpeg", ".tif", ".bmp",
                                                 ".png", ".ico", ".emf", ".wmf",  ".tiff"};
  const std::string extension = Extension(path);
  return std::any_of(std::begin(kImageExtensions), std::end(kImageExtensions),
                     [&](const char* known) { return extension == known; });
}

// ---- Providers ----------------------------------------------------------------------------------

int TOBRSetupPresenter::AddresseeOnlineState() {
  const TRef<IHL7XCN> addressee = FView.Addressee();
  if (!addressee) return kOnlineNone;
  const std::string id = addressee->GetIDNumber();
  // An empty ID or the one reserved for an unknown provider is not worth a lookup.
  if (id.empty() || id == kUnknownProviderID) return kOnlineUnknown;
  // Offline and failed lookups both show as unknown, since the cache answer does not tell them
  // apart.
  return FServices.ProviderOnline(id) ? kOnlineYes : kOnlineUnknown;
}

void TOBRSetupPresenter::CheckTargetXCNOnlineStatus() {
  FView.SetOnlineState(AddresseeOnlineState());
}

// The addressee receives the report anyway, so the same provider is taken off the copy list.
void TOBRSetupPresenter::CheckCCDoctorAlreadyExist() {
  const TRef<IHL7XCN> addressee = FView.Addressee();
  if (addressee) FView.RemoveCopy(addressee);
}

void TOBRSetupPresenter::AddresseeChanged() {
  CheckTargetXCNOnlineStatus();
  CheckCCDoctorAlreadyExist();
}

// Swaps the dropped copy with the addressee. With copies A and B and addressee C, dropping index 1
// makes B the addressee and leaves A and C as copies. With no addressee before, the copy's place
// is removed instead. An index outside the list does nothing.
void TOBRSetupPresenter::DropCopyOnAddressee(int copyIndex) {
  const TRef<IHL7XCNList> copies = FView.Copies();
  if (!copies || copyIndex < 0 || copyIndex >= copies->GetCount()) return;
  // A separate object is needed because the copy's place is overwritten or deleted next; without
  // it the incoming provider's data would be lost.
  TRef<IHL7XCN> incoming = MakeRef<TDefaultXCN>();
  AssignXCN(copies->GetItem(copyIndex), incoming, THL7Version::hl7v2_3_1);
  const TRef<IHL7XCN> previous = FView.Addressee();
  if (previous)
    AssignXCN(previous, copies->GetItem(copyIndex), THL7Version::hl7v2_3_1);
  else
    copies->Delete(copyIndex);
  FView.SetAddressee(incoming);
  FView.RefreshCopies();
}

void TOBRSetupPresenter::CheckSender() {
  const TRef<IHL7XCN> author = FView.Author();
  if (author && IsValidXCN(author) && !SameText(author->GetFamilyName(), "User")) return;
  std::string preferred;
  if (FServices.UseLoggedInUserAsSender()) {
    if (const TRef<IHL7XCN> user = FServices.LoggedInUserXCN()) preferred = user->GetIDNumber();
  } else {
    preferred = FServices.CurrentSendingXCN();
  }
  // Without a valid preferred ID the author stays as it is, to be judged by ValidateAuthor.
  if (IsValidProviderIdentifier(preferred)) FView.SelectAuthorByID(preferred);
}

// ---- My Health Record ---------------------------------------------------------------------------

void TOBRSetupPresenter::SetupMyHealthRecordCheckbox(ISimpleHL7Message* controller) {
  FView.SetUploadBoxVisible(FServices.IsPellionProduct());
  // Without a controller only the visibility is set and the tick is left alone.
  if (!controller) return;
  // Set before the consent, which overrides it: the controller's choice lasts only while the
  // patient has no name.
  FView.SetUploadBoxChecked(controller->DoNotUploadMyHR());
  const TRef<IPID> pid = controller->ControllerModel().PID();
  if (pid && pid->GetPatient_Name_Count() > 0) ApplyConsent(controller->PatientConsent());
}

// The box means "do not upload", so refused consent ticks it and given consent clears it. Unknown
// consent falls back on the configured default.
void TOBRSetupPresenter::ApplyConsent(TExtendedBoolean consent) {
  switch (consent) {
    case ebFalse:
      FView.ShowConsent(kConsentNo, false);
      FView.SetUploadBoxChecked(true);
      break;
    case ebTrue:
      FView.ShowConsent(kConsentYes, true);
      FView.SetUploadBoxChecked(false);
      break;
    default:
      FView.ShowConsent(kConsentUnknown, false);
      FView.SetUploadBoxChecked(FServices.DefaultDoNotSendMyHR());
      break;
  }
}

TExtendedBoolean TOBRSetupPresenter::RetrieveExistingPCEHRConsent() {
  const TRef<IPID> pid = FModel.PID();
  if (!pid) return ebUnknown;
  if (FServices.LookupByID()) {
    // An external ID that is not a number is looked up as -1.
    const std::int32_t key = StrToIntDef(pid->GetExternal_PID()->GetIDNumber(), -1);
    return FServices.ConsentByID(key);
  }
  // Needs at least one patient name; OnPatientAssigned checks that before calling.
  const TRef<IHL7XPN> name = pid->GetPatient_Name(0);
  return FServices.ConsentByName(name->GetGivenName(), name->GetFamilyName(),
                                 pid->GetDate_Of_Birth());
}

void TOBRSetupPresenter::OnPatientAssigned() {
  // A hidden box means the product has no upload choice, so the consent lookup is spared.
  if (!FView.UploadBoxVisible()) return;
  const TRef<IPID> pid = FModel.PID();
  if (!pid || pid->GetPatient_Name_Count() == 0) return;
  const TExtendedBoolean consent = RetrieveExistingPCEHRConsent();
  ApplyConsent(consent);
  // ApplyConsent has just cleared the box, so the click handler takes its adding branch and puts
  // the record's provider among the copies.
  if (consent == ebTrue) UploadBoxClicked();
}

bool TOBRSetupPresenter::HasCopyWithID(const std::string& idNumber) {
  return XCNListHasID(idNumber, FView.Copies());
}

// Keeps the copy list in step with the box: ticked removes the health record's provider, clear
// adds it.
void TOBRSetupPresenter::UploadBoxClicked() {
  const TRef<IHL7XCNList> copies = FView.Copies();
  if (FView.UploadBoxChecked()) {
    const std::int32_t count = copies ? copies->GetCount() : 0;
    for (std::int32_t index = 0; index < count; ++index) {
      if (copies->GetItem(index)->GetIDNumber() != kMyHealthRecordProviderID) continue;
      copies->Delete(index);
      FView.RefreshCopies();
      // Leaves after the first match; `count` was read before the deletion and would now run past
      // the end.
      return;
    }
    return;
  }
  // Clearing the box again must not add a second copy.
  if (HasCopyWithID(kMyHealthRecordProviderID)) return;
  const TRef<IHL7XCN> provider = FServices.CachedProvider(kMyHealthRecordProviderID);
  // A provider the cache cannot supply is not added, and the user is not told here.
  if (!provider) return;
  // The list gets an object of its own, so editing the copy cannot alter the cached provider.
  TRef<IHL7XCN> copy = MakeRef<TDefaultXCN>();
  AssignXCN(provider, copy, THL7Version::hl7v2_3_1);
  FView.AppendCopy(copy);
  FView.RefreshCopies();
}

// ---- Title, patient, orders ---------------------------------------------------------------------

void TOBRSetupPresenter::TitleChosen() {
  const TRef<IHL7CE> title = FView.SelectedTitle();
  // In the HTML view the title goes into the OBR at once, before the reload that is to show it. In
  // other views ValidateForm writes it.
  if (FView.CurrentView() == vcHTML && title) {
    AssignCE(title, FModel.OBR()->GetUniversal_Service_ID(), THL7Version::hl7v2_3_1);
    FView.ReloadHTML();
  }
  if (FView.TitleHasText() && title) FView.SetWindowListName(title->GetText());
  const std::string type = FView.SelectedTitleType();
  if (title && !type.empty()) FView.SetClinicalArea(type);
  // This only ever ticks the box: a title that may be sent does not clear an earlier tick.
  if (FServices.ForceNotForRelease() || !MaySendReportType()) FView.SetApprovalChecked(true);
}

// An order number needs an identified patient: family name, given name and date of birth must all
// be present. A server that reports the Tolvane name as its version rules it out altogether.
bool TOBRSetupPresenter::OrderNumberEnabled() {
  if (FServices.ServerVersion() == kTolvaneNamespace) return false;
  const TRef<IPID> pid = FModel.PID();
  if (!pid || pid->GetPatient_Name_Count() == 0) return false;
  const TRef<IHL7XPN> name = pid->GetPatient_Name(0);
  return !name->GetFamilyName().empty() && !name->GetGivenName().empty() &&
         !pid->GetDate_Of_Birth().empty();
}

void TOBRSetupPresenter::DefaultStartDate() {
  const TRef<IOBR> obr = FModel.OBR();
  if (!obr) return;
  const TRef<IHL7TQ> timing = obr->GetQuantityTiming(0);
  // A start date already in the first timing entry is kept.
  if (timing->GetStartDate().empty()) timing->SetStartDate(NowAsHL7TS(2, true));
}

// ---- Validation ---------------------------------------------------------------------------------

bool TOBRSetupPresenter::ReportIsEmpty() {
  // An empty document still carries RTF markup, so the converted text is tested instead. White
  // space alone counts as empty.
  rtf2hl7::TRTF2QD converter;
  return Trimmed(converter.Convert(FView.EditorRTF())).empty();
}

bool TOBRSetupPresenter::ValidateForm(bool silent, TRzErrorHandler& handler) {
  // Drops whatever the handler held before, so messages meant for this run have to be added later.
  handler.Clear();
  const TRef<IOBR> obr = FModel.OBR();
  // Stamped on every run, silent ones and those that fail included.
  obr->SetResult_Status_Date(NowAsHL7TS(4, true));
  const std::string type = FView.SelectedTitleType();
  if (FView.SelectedTitle() && !type.empty()) obr->SetDiagnostic_Serv_Sect_ID(type);
  // The silent path returns the model's verdict before any message is added or the abort can be
  // raised.
  if (silent) return FModel.ValidateNonVisual(true, true);
  FView.ActivateOkButton();
  FModel.Validate(false);
  const TRef<IHL7ImageList>& images = FModel.HL7ImageList();
  // Empty text is accepted when the report still awaits approval, carries a PDF or an image, or
  // when the configuration turns the check off. The conversion of the text comes last, so it runs
  // only if nothing else settled the question.
  if (FView.EditorExists() && !FView.ApprovalChecked() && !FModel.PDFAttached() &&
      (!images || images->Count() == 0) && FView.HTMLImageCount() == 0 &&
      FServices.ReportValidation() && ReportIsEmpty())
    handler.Add(kNothingToSend, etValidation);
  const TRef<IHL7CE> title = FView.SelectedTitle();
  // Typed text that matches no title in the list is not enough, because the coded entry is what
  // goes into the OBR.
  if (FView.TitleHasText() && title)
    AssignCE(title, obr->GetUniversal_Service_ID(), THL7Version::hl7v2_3_1);
  else
    handler.Add(kSupplyReportTitle, etValidation);
  // The abort has no text because the handler already holds the messages. Changes made to the OBR
  // above are not rolled back.
  if (!handler.CanProceed()) throw EAbort("");
  return true;
}

// A missing addressee is a validation error under the Tolvane rule and a warning otherwise. An
// addressee with an invalid ID is a validation error in both cases.
void TOBRSetupPresenter::ValidateAddressee(TRzErrorHandler& handler, const TRef<IHL7XCN>& addressee,
                                           bool tolvane) {
  if (!addressee) {
    handler.Add(kNotAddressed, tolvane ? etValidation : etWarning);
    return;
  }
  if (OBRSetupProviderIDInvalid(addressee))
    handler.Add(
        kInvalidOrderingProvider + XCNToDisplayText(addressee, false, true, false, false, false),
        etValidation);
}

// Adds one message per invalid copy, so the user can see all of them in one pass. A null or empty
// list passes, since copies are optional.
void TOBRSetupPresenter::ValidateCopies(TRzErrorHandler& handler, const TRef<IHL7XCNList>& copies) {
  const std::int32_t count = copies ? copies->GetCount() : 0;
  for (std::int32_t index = 0; index < count; ++index) {
    const TRef<IHL7XCN> copy = copies->GetItem(index);
    if (OBRSetupProviderIDInvalid(copy))
      handler.Add(
          kInvalidOrderingProvider + XCNToDisplayText(copy, false, true, false, false, false),
          etValidation);
  }
}

// Tests only that something was entered; whether it is a real date is not checked here.
void TOBRSetupPresenter::ValidateReportDate(TRzErrorHandler& handler, const std::string& text) {
  if (Trimmed(text).empty()) handler.Add(kSpecifyReportDate, etValidation);
}

// Weaker than the report date: a missing request date is only a warning.
void TOBRSetupPresenter::ValidateRequestDate(TRzErrorHandler& handler, const std::string& text) {
  if (Trimmed(text).empty()) handler.Add(kSpecifyRequestDate, etWarning);
}

void TOBRSetupPresenter::ValidateAuthor(TRzErrorHandler& handler, const TRef<IHL7XCN>& author) {
  // A null author is treated like one without a family name.
  const std::string family = author ? author->GetFamilyName() : std::string();
  if (family.empty() || family == "user") handler.Add(kSpecifyAuthor, etValidation);
}

}  // namespace halyard
