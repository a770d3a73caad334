// The result page and its folder pages.
#include "html/pages/UORXHTMLPage.h"

#include <functional>
#include <set>
#include <vector>

#include "XML/XMLLiteNode.h"
#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "config/OrderConfig.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebSecurityIntf.h"
#include "core/ebStorageIntf.h"
#include "ebobj/ebBusyIndicator.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/calls/HL7QRYI12.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/pages/UHTMLPageEvent.h"
#include "html/style/UHTMLDisplayParams.h"
#include "html/style/ebBarcode.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"
#include "security/HL7SecurityIntf.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

constexpr const char* kORXPageSettingsSection = "HTML";
constexpr const char* kORXPageButtonImages = "BUTTON IMAGES";
constexpr const char* kORXPageSendOutUser = "LOGGED_IN";
constexpr const char* kORXPageSendOutError = "Error getting send out config";
constexpr const char* kORXPageSendOutLocation = "TORXHTMLPage.ThisIsSendOutReport";
// Compared with the identifier of the order's service ID, ignoring case. The next two names are
// compared with its text and are case-sensitive: the first must be the whole text, the second may
// be any part of it.
constexpr const char* kORXPageEMailOrigin = "QD_EMAIL";
constexpr const char* kORXPageHIAlert = "HI Alert";
constexpr const char* kORXPageGPReferral = "GP Referral";
constexpr const char* kORXPageNoPatientID = "No QD Patient ID Found in Barcode generate";
constexpr const char* kORXPageNoREFInterface = "No REF Interface";
constexpr const char* kORXPageREFFetchFailed = "Failed to Retrieve REF Message";

}  // namespace

// A missing framework or a missing login both end in null rather than a failure. Callers pass the
// result to HasPageRight, which takes null as no right, so a page without a login still renders
// but offers fewer links.
TRef<IHL7Security> PageUserRights() {
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  return login ? login->UserRights() : nullptr;
}

// The null test has to stand first, since the member function pointer is called through the raw
// pointer.
bool HasPageRight(const TRef<IHL7Security>& rights, bool (IHL7Security::*right)()) {
  return rights && (rights.get()->*right)();
}

namespace {

// The user may send care provider notes (LOINC 28563-5).
bool ORXPageNoteRight(const TRef<IHL7Security>& rights) {
  if (!rights) return false;
  const TRef<IHL7CE> note =
      MakeRef<TDefaultCE>("28563-5", "Care Provider Note", "LN", "", "", "");
  return rights->HasPermissionToSendReportType(note);
}

}  // namespace

bool PageButtonImages() {
  const TRef<IebStorage> storage = Framework()->GlobalStorage();
  // Locking is optional: a store that does not support ISync is read without the bracket.
  const TRef<ISync> sync = Supports<ISync>(storage);
  if (sync) sync->BeginRead();
  try {
    const bool images = storage->ReadBool(kORXPageSettingsSection, kORXPageButtonImages, true);
    if (sync) sync->EndRead();
    return images;
  } catch (...) {
    // The bracket is closed on the failing path too; otherwise the store would stay in its reading
    // state after an error.
    if (sync) sync->EndRead();
    throw;
  }
}

namespace {

TLinkTypes ORXPageLinkTypes(std::initializer_list<TLinkType> members) {
  TLinkTypes types;
  for (TLinkType member : members) types.Include(member);
  return types;
}

// The bar being built: image buttons or text links in one row, or (the record layout) image
// buttons one per row.
class TORXActionBar {
 public:
  TORXActionBar(TXMLNode* table, bool images, bool rowPerLink,
                TRef<IHTMLDocumentAdapter> adapter)
      : FTable(table), FImages(images), FRowPerLink(rowPerLink), FAdapter(std::move(adapter)) {
    // In the single-row layout the row is made up front, so it exists even when no link follows.
    // With one row per link FRow stays null and Add makes a row each time.
    if (!FRowPerLink) FRow = FTable->NodeNew("tr");
  }
  void Add(const TORXActionLink& link) {
    TXMLNode* row = FRowPerLink ? FTable->NodeNew("tr") : FRow;
    TXMLNode* cell = row->NodeNew("td");
    if (!FImages) cell->AttributeAdd("align", "middle");
    TXMLNode* anchor = cell->NodeNew("a");
    // Park Result, for example, becomes "action=PARK_RESULT&refresh=true".
    anchor->AttributeAdd("href", "action=" + link.Action + "&refresh=true");
    anchor->AttributeAdd("class", FImages ? "Action" : "SmallAction");
    if (FImages) {
      TXMLNode* image = anchor->NodeNew("img");
      image->AttributeAdd("height", "32");
      image->AttributeAdd("width", "32");
      image->AttributeAdd("border", "0");
      // Image must not be null here. The one link without a picture, "Order detail", is made only
      // for the referral kind, and OfferedLinks asks only for the two result kinds.
      image->AttributeAdd("src", link.Image);
      anchor->AddTextNode("<br/>");
    }
    anchor->AddTextNode(link.Caption);
    // The document adapter, when there is one, is told of the action whether the link is a picture
    // or text. The record layout passes null and reports nothing.
    if (FAdapter) FAdapter->AddAction(link.Action);
  }

 private:
  TXMLNode* FTable;
  bool FImages;
  bool FRowPerLink;
  TRef<IHTMLDocumentAdapter> FAdapter;
  TXMLNode* FRow = nullptr;
};

}  // namespace

void MoveRenderedImages(TStringList& rendered, TPageImages& images) {
  std::set<void*> seen;
  for (int index = 0; index < rendered.Count(); ++index) {
    void* object = rendered.Objects(index);
    // One stream can be listed under several names, but only one owner may delete it. If "a.png"
    // and "b.png" both carry stream S, S is stored under "a.png" and the second line is skipped.
    if (!object || !seen.insert(object).second) continue;
    images.Put(rendered[index], std::unique_ptr<TStream>(static_cast<TStream*>(object)));
  }
  rendered.Clear();
}

void FreeRenderedImages(TStringList& rendered) {
  // A stream may stand for several lines: it is freed at its first line and forgotten at the
  // later ones. Nothing here asks for memory, since this runs on the way out of a rendering that
  // failed, perhaps for want of it.
  for (int index = 0; index < rendered.Count(); ++index) {
    void* object = rendered.Objects(index);
    if (!object) continue;
    for (int later = index + 1; later < rendered.Count(); ++later)
      if (rendered.Objects(later) == object) rendered.SetObject(later, nullptr);
    delete static_cast<TStream*>(object);
  }
  rendered.Clear();
}

bool PageSendOutReport(const TRef<IMESSAGE_ORX>& orx, const char* location, bool& checked) {
  try {
    const std::string reports =
        FrameworkConfig()->OrderConfig()->UserSendOutCEListString(kORXPageSendOutUser);
    // Set as soon as the list has been read and before it is examined, so an empty list counts as
    // a settled "no". When reading the configuration itself fails, the flag stays as it was and
    // the next question tries again.
    checked = true;
    if (reports.empty()) return false;
    TRef<IHL7CEList> list(MakeRef<TCEDecoder>(reports).get());
    return CEInList(orx->GetOBR()->GetUniversal_Service_ID(), list);
  } catch (...) {
    PassOnOutOfMemory();
    // The failure is captured before logging starts, so that its message and details are at hand
    // inside the lambda.
    const std::shared_ptr<const Exception> failure = CurrentException();
    // The answer stays false when even the log cannot be had.
    LogWithoutRaising([&] {
      if (TRef<IebLog> log = Framework()->Log()) {
        log->SendString(2, kORXPageSendOutError, failure->Message());
        log->SendException(*failure, location, false);
      }
    });
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// TORXFinder

TORXFinder::TORXFinder(TRef<IORXAccess> orxAccess) : FORXAccess(std::move(orxAccess)) {
  // The parameter was moved into the member, so only the member may be used from here on. The
  // three indices together name one order, and they are fixed here for the life of the finder.
  HALYARD_ASSERT(FORXAccess, "Assertion failure");
  FMessageIndex = FORXAccess->GetMessageIndex();
  FPIDIndex = FORXAccess->GetPIDIndex();
  FOBRIndex = FORXAccess->GetOBRIndex();
}

TRef<IMESSAGE_ORX> TORXFinder::ORX() {
  return FORXAccess->ORX(FMessageIndex, FPIDIndex, FOBRIndex);
}

// ---------------------------------------------------------------------------------------------
// TORXHTMLPage

TORXHTMLPage::TORXHTMLPage(const TRef<IDisplayData>& displayData, std::int32_t key) {
  // The null test comes first because DisplayType() is called on the same reference.
  HALYARD_ASSERT(displayData && displayData->DisplayType() == THL7DisplayType::dtORX,
                 "Assertion failure");
  // The same object is asked for two interfaces: the message gives the order's fields, and the
  // access lets the finder return to this position later.
  const TRef<IMESSAGE_ORX> orx = Supports<IMESSAGE_ORX>(displayData);
  const TRef<IORXAccess> access = Supports<IORXAccess>(displayData);
  HALYARD_ASSERT(orx && access, "Assertion failure");
  const TRef<IOBR> obr = orx->GetOBR();
  // The page takes its ID from the filler order number of the order selected at construction.
  AssignEI(obr->GetFiller_Order_No(), GetID(), THL7Version::hl7v2_3_1);
  FORXFinder = std::make_unique<TORXFinder>(access);
  SetORXKey(key);
  const TRef<IHTMLConfig> config = FrameworkConfig()->HTMLConfig();
  // The general setting wins outright. Otherwise the referral setting must be on and the service
  // text must contain "GP Referral": "GP Referral Letter" qualifies, "gp referral" does not.
  if (config->GetUseAlternateView())
    FAlternateView = true;
  else
    FAlternateView = config->GetUseAlternateViewForReferrals() &&
                     obr->GetUniversal_Service_ID()->GetText().find(kORXPageGPReferral) !=
                         std::string::npos;
}

TORXHTMLPage::~TORXHTMLPage() = default;

TRef<IMESSAGE_ORX> TORXHTMLPage::GetORX() { return FORXFinder->ORX(); }

// Going through GetORX puts the shared holder back on this page's order before it is handed out.
TRef<IDisplayData> TORXHTMLPage::GetDisplayData() { return Supports<IDisplayData>(GetORX()); }

std::string TORXHTMLPage::GetHTML(int clientWidth, int clientHeight) {
  try {
    // The flag is never cleared, so once a link to a referral has been seen, later renderings of
    // this page, printing included, stay on the referral path.
    if (GetORX()->GetOBR()->GetUniversal_Service_ID()->GetIdentifier() == kREFMessageLink)
      FREFProxy = true;
    FClientWidth = clientWidth;
    FClientHeight = clientHeight;
    return RenderPage(false);
  } catch (const Exception& error) {
    // Only failures derived from Exception become an error document; anything else passes to the
    // caller.
    return ErrorHTML(error);
  }
}

std::string TORXHTMLPage::GetPrintHTML(const std::string&) { return RenderPage(true); }

std::string TORXHTMLPage::RenderPage(bool forPrinting) {
  // The folder page chooses the adapter's settings here. The call stands outside the try block, so
  // the cleanup below runs only when an adapter has been obtained.
  TdmHTMLORXReportAdapter& adapter = CreateReportAdapter();
  TStringList rendered;
  try {
    // The link types are kept in the page because the links event fires during the rendering, and
    // OfferedLinks then reads them from FLinkTypes.
    FLinkTypes = adapter.GetLinkTypes();
    // The handler captures this page while the adapter is shared, so both ways out remove it
    // before the release. Left in place, it could call into a page that no longer exists.
    adapter.SetOnBuildLinksEvent(
        [this](TXMLNode* div, const TRef<IHTMLDisplayParams>& params, std::int32_t index) {
          LinksEvent(div, params, index);
        });
    // The send-out answer is forgotten at the start of each rendering, so a changed list takes
    // effect the next time the page is drawn.
    FSendOutReports = false;
    FSendOutReportsChecked = false;
    adapter.SetORX(GetORX());
    adapter.SetCDSComments(GetCDSComments());
    const TMediaType medium = forPrinting ? TMediaType::mtPrinter : TMediaType::mtBoth;
    std::string html;
    if (FREFProxy) {
      // The referral is fetched on the first rendering and reused after that. It has to be in
      // place before the adapter runs, because OfferedLinks uses its presence to choose "EDIT_REF"
      // over "EDIT_REPORT".
      if (!FREFProxyIntf) FREFProxyIntf = LoadREFProxy();
      HALYARD_ASSERT(FREFProxyIntf, kORXPageNoREFInterface);
      html = adapter.RenderHTMLForProxyREF(&rendered, FREFProxyIntf, medium, true, false);
    } else {
      html = adapter.RenderHTML(&rendered, medium, true, false, false, "");
    }
    adapter.SetOnBuildLinksEvent(nullptr);
    ReleaseORXReportAdapter();
    // Until this point the streams belong to the local list; from here the page's images own them.
    MoveRenderedImages(rendered, GetImages());
    return html;
  } catch (...) {
    adapter.SetOnBuildLinksEvent(nullptr);
    ReleaseORXReportAdapter();
    // The page has not taken the pictures of a failed rendering, so they are freed here before the
    // failure is passed on.
    FreeRenderedImages(rendered);
    throw;
  }
}

TRef<IMESSAGE_REF> TORXHTMLPage::LoadREFProxy() {
  // The reference is not read again; holding it in a local keeps the indicator for the length of
  // the fetch.
  const TRef<IInterface> busy = ShowBusyIndicator();
  const TRef<IMESSAGE_ORX> orx = GetORX();
  // The count is checked first because index 0 is valid only when there is at least one
  // observation.
  HALYARD_ASSERT(orx->GetOBXCount() > 0, "Assertion failure");
  orx->SetOBXIndex(0);
  // The value must be an entity identifier. A value of another type gives null and stops at the
  // assertion instead of sending a query without a key.
  const TRef<IHL7EI> identifier = Supports<IHL7EI>(orx->GetOBX()->GetObservation_Value(0));
  HALYARD_ASSERT(identifier, "Invalid class typecast");
  THL7QRYI12 query(nullptr);
  if (!query.RetrieveREFMessage(identifier, kDefaultServerName))
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(),
                                      kORXPageREFFetchFailed);
  // After a successful query, its text is parsed into a new holder, and the referral comes from
  // that and not from the result's own message.
  return CreateREFAccess(query.AsString())->GetREF();
}

TdmHTMLORXReportAdapter& TORXHTMLPage::AcquireAdapter(TLinkTypes linkTypes) {
  // The adapter is shared between pages, so the common settings are written on every acquisition.
  // Without that, a page could inherit the link types or display types of the one rendered before
  // it.
  TdmHTMLORXReportAdapter& adapter = AcquireORXReportAdapter(nullptr);
  adapter.SetShowNoLinks(false);
  adapter.SetLinkTypes(linkTypes);
  adapter.SetActiveDisplayTypes(GetActiveDisplayTypes());
  return adapter;
}

void TORXHTMLPage::LinksEvent(TXMLNode* div, const TRef<IHTMLDisplayParams>& displayParams,
                              std::int32_t activeMessageIndex) {
  // Hidden links alone do not stop the bar: when a document adapter is present the bar is still
  // built, so that the adapter learns which actions are offered.
  if (!displayParams->GetShowLinks() && !displayParams->GetDocumentAdapter()) return;
  const TRef<IHL7Security> rights = PageUserRights();
  const bool buttonImages = PageButtonImages();
  // The record layout goes its own way before the shared table is made, so the div receives one
  // table and not two.
  if (SameText(displayParams->GetArchetypeID(), kVMRArchetypeID)) {
    VMR2LinksEvent(div, displayParams, activeMessageIndex);
    return;
  }
  TXMLNode* table = div->NodeNew("table");
  table->AttributeAdd("class", "buttons");
  table->AttributeAdd("width", IntToStr(FrameworkConfig()->HTMLConfig()->GetRenderWidth()));
  TORXActionBar bar(table, buttonImages, false, displayParams->GetDocumentAdapter());
  for (const TORXActionLink& link : OfferedLinks(rights, false)) bar.Add(link);
}

void TORXHTMLPage::VMR2LinksEvent(TXMLNode* div, const TRef<IHTMLDisplayParams>& displayParams,
                                  std::int32_t) {
  // Stricter than the test in LinksEvent: with links hidden nothing is built here, even when a
  // document adapter is present.
  if (!displayParams->GetShowLinks()) return;
  const TRef<IHL7Security> rights = PageUserRights();
  TXMLNode* table = div->NodeNew("table");
  table->AttributeAdd("class", "buttons");
  // This layout uses pictures whatever the button setting says.
  TORXActionBar bar(table, true, true, nullptr);
  for (const TORXActionLink& link : OfferedLinks(rights, true)) bar.Add(link);
}

std::vector<TORXActionLink> TORXHTMLPage::OfferedLinks(const TRef<IHL7Security>& rights,
                                                       bool recordLayout) {
  // The send-out question is passed as a function, so the configured list is read only if a link's
  // conditions come down to it. The answer is then kept by ThisIsSendOutReport.
  return OfferedActionLinks(
      GetORX()->GetOBR(), FLinkTypes, rights,
      recordLayout ? TActionBarKind::abResultRecord : TActionBarKind::abResult,
      [this] { return ThisIsSendOutReport(); }, static_cast<bool>(GetREFProxy()));
}

// The order of the blocks below is the order of the links on the bar. A link type only makes a
// link possible; the result's origin, its status, the layout and the rights can still withhold it.
std::vector<TORXActionLink> OfferedActionLinks(const TRef<IOBR>& obr, TLinkTypes linkTypes,
                                               const TRef<IHL7Security>& rights,
                                               TActionBarKind kind,
                                               const std::function<bool()>& sendOut,
                                               bool referralFetched) {
  // An e-mailed result loses the cumulative, retrieve-all and path request links, and can gain the
  // one that assigns it to a patient.
  const bool emailed =
      SameText(obr->GetUniversal_Service_ID()->GetIdentifier(), kORXPageEMailOrigin);
  // Status "R" withholds the response, note and history links. It also opens editing without the
  // edit link type, and sending and deleting.
  const bool reportStatus = obr->GetResult_Status() == "R";
  const bool record = kind == TActionBarKind::abResultRecord;
  const bool referral = kind == TActionBarKind::abReferral;
  // The result bar's caption, or the referral bar's.
  auto words = [referral](const char* result, const char* ofReferral) {
    return referral ? ofReferral : result;
  };
  auto has = [&linkTypes](TLinkType type) { return linkTypes.Contains(type); };
  auto right = [&rights](bool (IHL7Security::*query)()) { return HasPageRight(rights, query); };
  const bool mayCreate = right(&IHL7Security::CanCreate_Provisional_Reports);
  const bool maySendMedical = right(&IHL7Security::CanSend_Medical_Reports);
  const bool maySendSpecific = right(&IHL7Security::Can_Send_Specific_Reports);

  std::vector<TORXActionLink> links;
  if (has(TLinkType::ltCumulative) && !emailed && !record)
    links.push_back({"MULTI_DISPLAY", "Cumulative Results", "document_copies.png"});
  if (has(TLinkType::ltRetrieveAll) && !emailed)
    links.push_back({"RetrieveAllResults", words("Retrieve All Results", "Retrieve all results"),
                     "retrieve_all_results.png"});
  if (has(TLinkType::ltPark))
    links.push_back({"PARK_RESULT", words("Park Result", "Park This Result"), "folder_stand.png"});
  if (has(TLinkType::ltUnpark))
    links.push_back({"UNPARK_RESULT", words("Unpark Result", "UnPark This Result"), "Unpark.png"});
  // This caption has its own test because the record layout shares the referral's wording here,
  // which the helper for two wordings cannot express.
  if (has(TLinkType::ltMarkAsReviewed))
    links.push_back({"MARK_AS_REVIEWED",
                     record || referral ? "Mark as Reviewed" : "Mark As Reviewed",
                     "Mark_as_Reviewed.png"});
  if (has(TLinkType::ltChart) && !record)
    links.push_back(
        {"REQUEST_CHART", words("Request Chart", "Request chart"), "Request_Chart.png"});
  if (has(TLinkType::ltRemoveChart))
    links.push_back({"UNREQUEST_CHART", "Cancel Chart", "Cancel_Chart.png"});
  if (has(TLinkType::ltPathRequest) && !emailed && mayCreate)
    links.push_back(
        {"CREATE_ORDER", words("Path Request", "Create Path Request"), "Path_Request.png"});
  if (has(TLinkType::ltCreateResponse) && !reportStatus && !record)
    links.push_back({"CREATE_RESPONSE", "Create Response", "Track_changes.png"});
  if (has(TLinkType::ltCreateCareProviderNote) && !reportStatus)
    links.push_back({"CREATE_CARE_PROVIDER_NOTE",
                     words("Provider Note", "Create Care Provider Note"), "note_edit.png"});
  if (has(TLinkType::ltDeliveryHistory) && !reportStatus &&
      right(&IHL7Security::CanRead_Routing_Config))
    links.push_back({"DELIVERY_HISTORY", words("Result History", "Result history"),
                     "clock_history_frame.png"});
  // Three things must hold: the edit link type or status "R", a filler number issued within this
  // server's group, and a sufficient right. A user with only the specific right is offered the
  // link when sendOut() answers true; with either of the other two rights it is not asked.
  if ((has(TLinkType::ltEdit) || reportStatus) &&
      HL7RegistrarServices()->IsInMyServerHDGroup(Supports<IHL7HD>(obr->GetFiller_Order_No())) &&
      (mayCreate || maySendMedical || (maySendSpecific && sendOut()))) {
    links.push_back(
        {referralFetched ? "EDIT_REF" : "EDIT_REPORT", "Edit Report", "Track_changes2.png"});
    // The referral bar's order detail is a text link in either row.
    if (referral) links.push_back({"EDIT_ORDER_DETAIL", "Order detail", nullptr});
  }
  // No link type and no server group is asked for here. With status "R" and only the specific
  // right, sendOut() may be asked a second time, which is cheap because the page keeps its answer.
  if (reportStatus && (maySendMedical || (maySendSpecific && sendOut()))) {
    links.push_back({"SEND_REPORT", "Send Report", "paper_airplane.png"});
    links.push_back({"DELETE_REPORT", "Delete Report", "page_white_delete.png"});
  }
  if (emailed && right(&IHL7Security::CanPost_ORU_Messages))
    links.push_back({"ASSIGN_TO_PATIENT", record || referral ? "Assign to Patient"
                                                              : "Assign To Patient",
                     "paper_airplane.png"});
  return links;
}

bool TORXHTMLPage::ThisIsSendOutReport() {
  // A negative answer is kept as well as a positive one. Only a list that could not be read leaves
  // the flag false, and then the next call tries again.
  if (FSendOutReportsChecked) return FSendOutReports;
  FSendOutReports = PageSendOutReport(GetORX(), kORXPageSendOutLocation, FSendOutReportsChecked);
  return FSendOutReports;
}

bool TORXHTMLPage::HaveSubIDS() { return OrderHasSubIDs(GetORX()); }

bool OrderHasSubIDs(const TRef<IMESSAGE_ORX>& orx) {
  // With three observations and a sub-identifier on the second, the index ends at 1; with none it
  // ends at 2. An order without observations leaves the index untouched. Code that relies on the
  // index must set it again afterwards.
  for (std::int32_t index = 0; index < orx->GetOBXCount(); ++index) {
    orx->SetOBXIndex(index);
    if (!orx->GetOBX()->GetObservation_SubID().empty()) return true;
  }
  return false;
}

bool HandlePageViewLink(const TRef<IHTMLPageEvent>& event, bool& alternateView,
                        bool alternateViewLink) {
  const std::string action = GetLinkParameter(event->GetSRC(), "action", "");
  // When the caller does not offer the alternate view, this action falls through to the last
  // branch, which answers false without a refresh.
  if (alternateViewLink && action == kREFActionDisplayAlternateView) {
    alternateView = true;
  } else if (action == kORXActionDisplayHL7View) {
    alternateView = false;
  } else if (action == kORXActionUnhighlightSubID) {
    // Highlighting is a setting of the shared configuration and not of the page, so the change
    // reaches other pages that read it too.
    FrameworkConfig()->HTMLConfig()->SetHighLightSUBID(false);
  } else if (action == kORXActionHighlightSubID) {
    FrameworkConfig()->HTMLConfig()->SetHighLightSUBID(true);
  } else {
    return false;
  }
  // The branches above only change a value; the refresh is what makes the page render again with
  // it.
  event->GetNavigation()->RefreshPage();
  return true;
}

void TORXHTMLPage::HandleLink(const TRef<IHTMLPageEvent>& event, bool& handled) {
  // The base page has the first say, and an action it has handled is not looked at again.
  THTMLPage::HandleLink(event, handled);
  if (!handled) handled = HandlePageViewLink(event, FAlternateView, false);
}

TStream* TORXHTMLPage::GetImageStream(const std::string& imageName) {
  if (imageName != kPatientBarCodeName) return THTMLPage::GetImageStream(imageName);
  return KeptImageStream(imageName, [this](TStream& stream) {
    const TRef<IPID> pid = GetORX()->GetPID();
    // The null test sits in the loop condition, so a result without a patient segment ends at the
    // same assertion as a patient without a matching number.
    for (std::int32_t item = 0; pid && item < pid->GetInternal_ID_Count(); ++item) {
      const TRef<IHL7CX> cx = pid->GetInternal_ID(item);
      if (GetCXType(cx) != TCXType::cxHomeQDPatientID) continue;
      // The first identifier of the home type is the one drawn. Its number is converted to an
      // integer and back, so "00123" is encoded as "123".
      Code128ToPNGStream(IntToStr(StrToIntDef(cx->GetIDNumber(), 0)), stream, false, 250, 70);
      return true;
    }
    HALYARD_ASSERT(false, kORXPageNoPatientID);
    return false;
  });
}

// ---------------------------------------------------------------------------------------------
// The folder pages

TdmHTMLORXReportAdapter& TReviewingHTMLPage::CreateReportAdapter() {
  // The whole service text must match. Such an alert can only be parked or marked as reviewed, and
  // the user's rights are not consulted for it.
  if (GetORX()->GetOBR()->GetUniversal_Service_ID()->GetText() == kORXPageHIAlert)
    return AcquireAdapter(ORXPageLinkTypes({TLinkType::ltPark, TLinkType::ltMarkAsReviewed}));
  TLinkTypes types = ORXPageLinkTypes({TLinkType::ltRetrieveAll, TLinkType::ltPark,
                                       TLinkType::ltChart, TLinkType::ltMarkAsReviewed,
                                       TLinkType::ltPathRequest});
  const TRef<IHL7Security> rights = PageUserRights();
  // Responses need the right to send medical reports, while provider notes depend on a separate
  // permission for that one report type. A user may therefore have either link without the other.
  if (HasPageRight(rights, &IHL7Security::CanSend_Medical_Reports))
    types.Include(TLinkType::ltCreateResponse);
  if (ORXPageNoteRight(rights)) types.Include(TLinkType::ltCreateCareProviderNote);
  return AcquireAdapter(types);
}

TdmHTMLORXReportAdapter& TQueryHTMLPage::CreateReportAdapter() {
  TLinkTypes types = ORXPageLinkTypes({TLinkType::ltCumulative, TLinkType::ltPark,
                                       TLinkType::ltChart, TLinkType::ltPathRequest,
                                       TLinkType::ltDeliveryHistory});
  const TRef<IHL7Security> rights = PageUserRights();
  // The medical right brings both editing and responses; the specific right alone brings editing
  // only. OfferedActionLinks then checks for such a user whether this report type is on the
  // send-out list.
  if (HasPageRight(rights, &IHL7Security::CanSend_Medical_Reports)) {
    types.Include(TLinkType::ltEdit);
    types.Include(TLinkType::ltCreateResponse);
  } else if (HasPageRight(rights, &IHL7Security::Can_Send_Specific_Reports)) {
    types.Include(TLinkType::ltEdit);
  }
  if (ORXPageNoteRight(rights)) types.Include(TLinkType::ltCreateCareProviderNote);
  return AcquireAdapter(types);
}

namespace {

// What the parked, chart and admin pages add to their link types.
TLinkTypes WithResponseAndNoteLinks(TLinkTypes types) {
  // The set is passed by value, so the additions affect only the copy that is returned, and that
  // copy must be handed on to AcquireAdapter.
  const TRef<IHL7Security> rights = PageUserRights();
  if (HasPageRight(rights, &IHL7Security::CanSend_Medical_Reports))
    types.Include(TLinkType::ltCreateResponse);
  if (ORXPageNoteRight(rights)) types.Include(TLinkType::ltCreateCareProviderNote);
  return types;
}

}  // namespace

TdmHTMLORXReportAdapter& TParkedHTMLPage::CreateReportAdapter() {
  // A parked result is offered Unpark in place of Park, and neither the chart nor the review link.
  return AcquireAdapter(WithResponseAndNoteLinks(ORXPageLinkTypes(
      {TLinkType::ltRetrieveAll, TLinkType::ltUnpark, TLinkType::ltPathRequest})));
}

TdmHTMLORXReportAdapter& TChartHTMLPage::CreateReportAdapter() {
  return AcquireAdapter(WithResponseAndNoteLinks(ORXPageLinkTypes(
      {TLinkType::ltRetrieveAll, TLinkType::ltRemoveChart, TLinkType::ltPathRequest})));
}

TdmHTMLORXReportAdapter& TAdminHTMLPage::CreateReportAdapter() {
  // Create Response is already in the list, so on this page the helper can add only the note link.
  // Edit is listed without regard to rights, which OfferedActionLinks checks later.
  return AcquireAdapter(WithResponseAndNoteLinks(
      ORXPageLinkTypes({TLinkType::ltRetrieveAll, TLinkType::ltPark, TLinkType::ltEdit,
                        TLinkType::ltCreateResponse, TLinkType::ltDeliveryHistory})));
}

TdmHTMLORXReportAdapter& TEditingHTMLPage::CreateReportAdapter() {
  // The user's rights are not looked at when this set is chosen; the edit link still has to pass
  // the checks in OfferedActionLinks.
  return AcquireAdapter(
      ORXPageLinkTypes({TLinkType::ltRetrieveAll, TLinkType::ltSend, TLinkType::ltEdit}));
}

}  // namespace halyard
