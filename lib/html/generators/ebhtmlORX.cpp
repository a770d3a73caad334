// The result report page.
#include "html/generators/ebhtmlORX.h"

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/INTEGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilSegments.h"
#include "html/generators/ebhtmlPatientHeader.h"
#include "html/obx/ebhtmlOBX.h"
#include "html/obx/ebhtmlOBXSection.h"
#include "html/style/DHTMLORXStyleSheet.h"
#include "html/style/UDisplaySegmentTypes.h"
#include "html/xhtml/UCreateHTML.h"
#include "util/ParseArena.h"

namespace halyard {
namespace {

// Text for the page from an HL7 value. The callers in this unit hand the result to SetValueDirect,
// which is also given ready markup such as "&nbsp;", so message text has to pass through here
// first.
std::string ORXPageText(const std::string& text, bool boldIsRed = false) {
  return HL7PageText(text, boldIsRed);
}

// An empty cssClass writes no class attribute at all, rather than an empty one. The new node is
// returned so that callers can nest or fill it in the same expression.
TXMLNode* ORXPageElement(TXMLNode* parent, std::string_view name, std::string_view cssClass = {}) {
  TXMLNode* node = parent->NodeNew(name);
  if (!cssClass.empty()) node->AttributeAdd("class", cssClass);
  return node;
}

// The practice's logo in the letterhead.
void ORXLogoImage(TXMLNode* parent, const std::string& logo, std::string_view width) {
  TXMLNode* image = parent->NodeNew("img");
  image->AttributeAdd("alt", "Company Logo");
  image->AttributeAdd("align", "center");
  // The best-practice letterhead passes no width and gets no width attribute; the table letterhead
  // passes "360px".
  if (!width.empty()) image->AttributeAdd("width", width);
  image->AttributeAdd("class", "logoFloatLeft");
  image->AttributeAdd("src", logo);
}

// Used for both the results heading and the adapter's "reportTitle", so the two name the same
// service. The heading still puts it through ORXPageText; the adapter gets it as it is.
std::string ORXServiceText(const TRef<IOBR>& obr) {
  return CEToDisplayText(obr->GetUniversal_Service_ID(), false, false);
}

}  // namespace

// Both name parts stay empty when the PID has no patient name, but the separators are still
// written: "SMITH_JANE_19700131" with a name, "__19700131" without. The birth date is added just
// as the PID gives it, not reformatted.
std::string PatientFileName(const TRef<IMESSAGE_ORX>& orx) {
  const TRef<IPID> pid = orx->GetPID();
  std::string family;
  std::string given;
  if (pid->GetPatient_Name_Count() > 0) {
    const TRef<IHL7XPN> name = pid->GetPatient_Name(0);
    family = UpperCase(name->GetFamilyName());
    given = UpperCase(name->GetGivenName());
  }
  return family + "_" + given + "_" + pid->GetDate_Of_Birth();
}

TebORXhtmlGeneration::TebORXhtmlGeneration(TpmsApplication practiceSoftware)
    : FPracticeSoftware(practiceSoftware) {}

// Defined here and not in the header, because the header only forward-declares
// TdmHTMLORXStyleSheet and the unique_ptr needs the complete type to delete it.
TebORXhtmlGeneration::~TebORXhtmlGeneration() = default;

// Made when a page first needs it: a page whose display brings its own style sheet never does.
TdmHTMLORXStyleSheet& TebORXhtmlGeneration::StyleSheet() {
  // Once made, the sheet is kept for the generator's lifetime and shared by later pages, so
  // settings that differ per page must be set again before each use.
  if (!FStyleSheet) FStyleSheet = std::make_unique<TdmHTMLORXStyleSheet>(FPracticeSoftware);
  return *FStyleSheet;
}

TRef<IHTMLforORX> CreateORXHTMLGenerator(TpmsApplication practiceSoftware) {
  return MakeRef<TebORXhtmlGeneration>(practiceSoftware);
}

// Takes the style settings from the parameters, then writes one of two forms. The web form calls
// BuildBody directly and so has no head, title or style sheet; the full form goes through
// BuildHTML, which adds them around the same body.
std::string TebORXhtmlGeneration::RenderHTML(const TRef<IHTMLDisplayParams>& displayParams) {
  const TRef<IHTMLDisplayParams> params =
      displayParams ? displayParams : TRef<IHTMLDisplayParams>(MakeRef<THtmlDisplayParams>());
  if (!params->GetStylesheetOverride().empty()) {
    FOverridenStylesheet = params->GetStylesheetOverride();
  } else {
    // The fonts feed only the generated style sheet, so they are read only when no override is
    // given. They are kept in members because BuildHTML, which can also be called on its own,
    // takes them from there.
    FPreferredMonospacedFont = params->GetPreferredMonospacedFont();
    FPreferredProportionalFont = params->GetPreferredProportionalFont();
  }
  // The page's nodes, attributes and lists are cut from the arena's blocks and freed together
  // with the page, instead of one heap allocation and one free each.
  TParseArenaFreeBatch freeBatch;
  // Must stand before the fragment and the document below: locals are destroyed in reverse order,
  // so the nodes are gone before the arena that holds their memory.
  TParseArena arena;
  if (params->GetForWeb()) {
    // BuildBody uses FORX without checking it. The full page has the same check inside BuildHTML.
    HALYARD_ASSERT(FORX, "Assertion failure");
    TXMLNode fragment("div");
    fragment.AttributeAdd("class", "QDR");
    BuildBody(&fragment, params);
    // Filtering the written string, not each value, covers message text and injected markup alike.
    return WithoutXMLControlCharacters(fragment.WriteToString());
  }
  TXMLDoc doc;
  BuildHTML(&doc, FORX, params);
  doc.SetEncodingString(params->GetEncodingString());
  return WithoutXMLControlCharacters(doc.WriteToString());
}

void TebORXhtmlGeneration::BuildHTML(TXMLDoc* doc, const TRef<IMESSAGE_ORX>& orx,
                                     const TRef<IHTMLDisplayParams>& displayParams) {
  HALYARD_ASSERT(doc && orx && displayParams, "Assertion failure");
  // The body builders read the message from this member, not from a parameter. When RenderHTML
  // calls, `orx` is a reference to FORX itself and this assigns it to itself.
  FORX = orx;
  TNativeHTML::SetupRoot(*doc);
  TXMLNode* head = doc->Root()->NodeNew("head");
  TXMLNode* meta = head->NodeNew("meta");
  meta->AttributeAdd("http-equiv", "content-type");
  meta->AttributeAdd("content", "text/html");
  meta->AttributeAdd("charset", "UTF-8");
  const TRef<IOBR> obr = FORX->GetOBR();
  TXMLNode* title = head->NodeNew("title");
  title->SetValueDirect(ORXPageText(obr->GetUniversal_Service_ID()->GetText()) + " " +
                        ORXPageText(EIToDisplayText(obr->GetFiller_Order_No())));
  if (const TRef<ISenderResolver> resolver = displayParams->GetSenderResolver())
    resolver->LookupHD(obr->GetFiller_Order_No());
  TXMLNode* style = head->NodeNew("style");
  style->AttributeAdd("type", "text/css");
  if (FOverridenStylesheet.empty()) {
    TdmHTMLORXStyleSheet& sheet = StyleSheet();
    // The sheet is shared between pages, so its fonts are set each time before its text is
    // produced.
    sheet.PreferredMonospacedFont = FPreferredMonospacedFont;
    sheet.PreferredProportionalFont = FPreferredProportionalFont;
    style->AddTextNode(sheet.asString(true));
  } else {
    style->AddTextNode(FOverridenStylesheet);
  }
  // The same class as the web fragment's outer division, so both forms can be matched by the same
  // style rules.
  TXMLNode* body = ORXPageElement(doc->Root(), "body", "QDR");
  BuildBody(body, displayParams);
  // Lets go of the message once the page is built. `orx` may be a reference to this member, as it
  // is from RenderHTML, so it must not be used after this point.
  FORX = nullptr;
}

// Builds the parts shared by the full page and the web fragment, in page order. FORX must be set
// and `params` non-null. The parameters also carry state between the steps: the file name and the
// display kinds are stored there before the sections that may read them are built.
void TebORXhtmlGeneration::BuildBody(TXMLNode* node, const TRef<IHTMLDisplayParams>& params) {
  params->SetPatient_Filename(PatientFileName(FORX));
  TXMLNode* header = BuildSendingAuthorityHeader(node, params);
  if (params->GetShowheader() || params->GetAddHTMLPatientHeader())
    BuildPatientHeader(header, params);
  const TRef<IDisplaySegmentTypeListContainer> container =
      params->GetDisplaySegmentTypeListContainer();
  // The order matters: the old list is cleared, refilled from the observations, and only then is
  // the active kind chosen from it. It has to be done before the report container, which reads the
  // list for its alternate view links.
  if (container->GetRequiresBuilding()) {
    container->Clear();
    BuildDisplaySegmentTypes(Supports<IOBXSequence>(FORX), params, 0);
    SelectActiveDisplayTypes(container, params->GetActiveDisplayTypes());
  }
  if (params->GetShowLinks() && !params->GetDocumentAdapter()) {
    TXMLNode* actions = ORXPageElement(node, "div", "actions");
    // The space gives the division content, so it is not written as an empty element when no link
    // event is set.
    actions->AddTextNode(" ");
    if (FOnBuildLinksEvent) FOnBuildLinksEvent(actions, params, 0);
  }
  BuildReportContainer(ORXPageElement(node, "div", "reportContainerList"), params);
  TXMLNode* footer = BuildSendingAuthorityFooter(node, params);
  AddLegend(footer, params);
  BuildCDSComments(node, params);
}

// Returns the header division in every case, even with no logo and no address, because BuildBody
// may put the patient header into it. The letterhead is floating divisions for best practice and a
// two-column table otherwise.
TXMLNode* TebORXhtmlGeneration::BuildSendingAuthorityHeader(
    TXMLNode* body, const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* header = ORXPageElement(body, "div", "sendingAuthorityHeader");
  header->AddTextNode(" ");
  AddSenderBanner(header, params);
  const std::string logo = params->GetInjectableHTMLLogo();
  const std::string address = params->GetInjectableHTMLSiteAddress();
  if (logo.empty() && address.empty()) return header;
  if (params->GetForBestPractice()) {
    TXMLNode* letterHead = ORXPageElement(header, "div", "letterHead");
    if (!logo.empty()) {
      ORXLogoImage(letterHead, logo, {});
      // With a logo but no address, a non-breaking space fills the address's place on the right.
      if (address.empty())
        ORXPageElement(letterHead, "div", "floatRight")->SetValueDirect("&nbsp;");
    }
    // The address is supplied as HTML, so it goes in as inner markup and not as text.
    if (!address.empty()) ORXPageElement(letterHead, "div", "floatRight")->SetinnerHTML(address);
    return header;
  }
  TXMLNode* table = ORXPageElement(header, "table", "letterHead");
  // The 720px matches the results header table in BuildReportContainer under the same setting;
  // change the two together.
  table->AttributeAdd("width", params->GetForMedicalDirector() ? "720px" : "100%");
  TXMLNode* row = table->NodeNew("tr");
  // Both cells are made even if one stays empty, so an address without a logo still lands in the
  // second column.
  TXMLNode* logoCell = ORXPageElement(row, "td", "headerCol1");
  TXMLNode* addressCell = ORXPageElement(row, "td", "headerCol2");
  if (!logo.empty()) ORXLogoImage(logoCell, logo, "360px");
  if (!address.empty()) addressCell->SetinnerHTML(address);
  return header;
}

void TebORXhtmlGeneration::BuildPatientHeader(TXMLNode* headerDiv,
                                              const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* div = ORXPageElement(headerDiv, "div", "patientHeader");
  const TRef<IHTMLforPatientHeader> generator =
      CreatePatientHeader(FORX->GetPID(), FORX->GetOBR(), FORX->GetPV1());
  generator->SetHeaderType(TebReportHeaderType::rhSingleReport);
  generator->GenerateHTML(div, params);
  // Read after GenerateHTML, so the adapter gets the finished content, without the surrounding
  // "patientHeader" division.
  if (const TRef<IHTMLDocumentAdapter> adapter = params->GetDocumentAdapter())
    adapter->AddPart("header", div->innerHTML());
}

// Builds the results heading, order notes, observations and clinical information for message index
// 0. What is learned from the observations is written back into the heading, which works because
// the page is still a node tree in memory.
void TebORXhtmlGeneration::BuildReportContainer(TXMLNode* node,
                                                const TRef<IHTMLDisplayParams>& params) {
  params->SetCurrentMessageIndex(0);
  TXMLNode* container = ORXPageElement(node, "div", "reportContainer");
  // Clinical information is placed either here or after the observations; the same flag tested
  // both ways makes sure that only one of the two calls runs.
  if (params->GetClinicalInfoBeforeUniversalServiceID())
    BuildClinicalInformation(container, params);
  const TRef<IOBR> obr = FORX->GetOBR();
  TXMLNode* headerTable = AddReportTable(
      ORXPageElement(container, "div", "resultsHeaderContainer"),
      params->GetForBestPractice() ? "650px" : params->GetForMedicalDirector() ? "720px" : "100%");
  TXMLNode* headerRow = headerTable->NodeNew("tr");
  TXMLNode* heading = headerRow->NodeNew("td");
  const std::string status = obr->GetResult_Status();
  // The comparison ignores case: "R" and "r" both give the alert class, any other status the
  // normal one.
  heading->AttributeAdd("class",
                        UpperCase(status) == "R" ? "resultsHeaderAlert" : "resultsHeader");
  heading->SetValueDirect(
      ORXPageText(ORXServiceText(obr) + ResultStatusDescription(status, true, false)));
  const TRef<IHTMLDocumentAdapter> adapter = params->GetDocumentAdapter();
  if (adapter) {
    adapter->AddReportValue("reportID", EIToDisplayText(obr->GetFiller_Order_No()));
    adapter->AddReportValue("reportTitle", ORXServiceText(obr));
    adapter->AddReportValue("resultStatus", ResultStatusDescription(status, false, false));
  }
  params->SetReportID(obr->GetFiller_Order_No());
  params->SetReportDate(obr->GetResult_Status_Date());
  params->SetIsPathology(IsPathologyOBR(obr));
  TXMLNode* display = ORXPageElement(container, "div", "reportDisplayContainer");
  const TRef<IOBXDisplayParams> properties = params->GetOBXProperties();
  // These findings live in the caller's parameters, so they are cleared before the scan and the
  // rendering; otherwise those of an earlier page could carry over. AnyAbnormal and AnyModified
  // are read back below.
  properties->SetHaveObservationDateTime(false);
  properties->SetHaveReferenceRange(false);
  properties->SetHaveUnits(false);
  properties->SetHaveFlags(false);
  properties->SetHaveDicom(false);
  properties->SetAnyAbnormal(false);
  properties->SetAnyModified(false);
  // Null when this message type has no order notes. The table is made only when there is at least
  // one note, so no empty table is left.
  if (const TRef<IOBR_NTESequence> notes = Supports<IOBR_NTESequence>(FORX)) {
    if (notes->GetOBR_NTECount() > 0) {
      TXMLNode* table = AddReportTable(display, std::to_string(params->ScalePixels(
                                                  params->GetRenderWidth())));
      for (std::int32_t i = 0; i < notes->GetOBR_NTECount(); ++i)
        RenderNTECommentRow(table, params, notes->GetOBR_NTE(i));
    }
  }
  const TRef<IOBXSequence> sequence = Supports<IOBXSequence>(FORX);
  // Both stay -1 when the message has no observations, since the scan is then skipped. The
  // observation generator is called either way.
  std::int32_t first = -1;
  std::int32_t last = -1;
  if (FORX->GetOBXCount() > 0) {
    ScanOBXColumns(sequence, params, first, last);
    const TRef<IDisplaySegmentTypeListContainer> kinds =
        params->GetDisplaySegmentTypeListContainer();
    if (params->GetShowLinks() && kinds->GetCount() > 0) {
      TXMLNode* alternate = headerRow->NodeNew("td");
      alternate->AttributeAdd("align", "right");
      alternate->AttributeAdd("class", "resultsAlternateView");
      const TRef<IDisplaySegmentType> active =
          kinds->GetDisplaySegmentTypeList(0)->ActiveDisplaySegmentType();
      // Without an active kind the text is just " view active:".
      alternate->SetValueDirect(
          ORXPageText((active ? active->GetDisplayName() : std::string()) + " view active:"));
      AddAlternateViewLinks(alternate, params, 0);
    }
  }
  CreateOBXHTMLGenerator()->RenderHTML(display, sequence, params, first, last, 0);
  // Added only now because the finding is not known until the observations have been processed,
  // although the heading stands above them.
  if (properties->GetAnyAbnormal() && !params->GetAPUTSDisplay()) {
    TXMLNode* abnormal = heading->NodeNew("span");
    abnormal->AttributeAdd("style", "color: RED");
    abnormal->AddTextNode(" - Abnormal");
  }
  if (!params->GetClinicalInfoBeforeUniversalServiceID())
    BuildClinicalInformation(container, params);
  if (adapter) {
    adapter->AddReportValue("anyAbnormal", properties->GetAnyAbnormal() ? "true" : "false");
    adapter->AddReportValue("anyModified", properties->GetAnyModified() ? "true" : "false");
  }
}

void TebORXhtmlGeneration::BuildClinicalInformation(TXMLNode* container,
                                                    const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* div =
      AddClinicalInformation(container, FORX->GetOBR()->GetRelevent_Clinical_Info(), params);
  // No division means that there was nothing to show, so the adapter gets no part either.
  if (!div) return;
  if (const TRef<IHTMLDocumentAdapter> adapter = params->GetDocumentAdapter())
    adapter->AddPartWithAttribute(
        "relevantClinicalInfo", div->innerHTML(), "clinicalInfoPosition",
        params->GetClinicalInfoBeforeUniversalServiceID() ? "preceedingReportTitle"
                                                          : "followingResultBodyRender");
}

TXMLNode* TebORXhtmlGeneration::BuildSendingAuthorityFooter(
    TXMLNode* body, const TRef<IHTMLDisplayParams>& params) {
  // On the web the author's number stands beside the name, since the page there has no link.
  return AddSendingAuthorityFooter(body, FORX->GetOBR(), params, "Report Author: ",
                                   params->GetForWeb());
}

void TebORXhtmlGeneration::BuildCDSComments(TXMLNode* body,
                                            const TRef<IHTMLDisplayParams>& params) {
  // Without decision-support comments nothing is added, not even an empty division.
  if (!FCDSComments) return;
  CreateOBXHTMLGenerator()->RenderCDSHTML(body->NodeNew("div"), FCDSComments, params);
}

}  // namespace halyard
