// The request form page: head, title, style sheets, the button bar, the image and PDF views,
// paging and the hand-over to a document adapter. The form's boxes are in ebhtmlORMBody.cpp.
#include "html/generators/ebhtmlORM.h"

#include "XML/XMLLite.h"
#include "collections/HDValue.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "core/ebSecurityIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesCodes.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilMessages.h"
#include "html/UUserMessages.h"
#include "html/generators/ebhtmlORMText.h"
#include "html/obx/ebhtmlOBX.h"
#include "html/seams/PDFDocumentStoreIntf.h"
#include "html/style/UHTMLDisplayKinds.h"
#include "html/xhtml/UCreateHTML.h"
#include "security/HL7SecurityIntf.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Turns one request message into an HTML page, or into several joined ones for multiple
// pre-printed sheets. RenderHTML builds each page in its own document through RenderPage: title,
// style, then a body with the button bar and either the form, the PDF panel or the scanned image.
// The order is read through its selected group, an index kept in the message itself. Methods that
// walk the groups move that index, so later steps must select the group they need. FORM must be
// set before RenderHTML, which clears it on the way out.
constexpr const char* kRequestFormPageBreak = "<div class=\"pagebreak\"></div>";
// RenderHTML swaps this text for the page total once the last page exists, as the total is not
// known while the pages are being written.
constexpr const char* kRequestFormTotalPages = "###TOTALPAGES###";
// Carries its own "&display_type=" parameter, to which the buttons append the display kind.
constexpr const char* kRequestFormChangeDisplay = "CHANGE_DISPLAY_TYPE&display_type=";

// One button of the bar: its icon, action, the icon's hint, caption and the caption's hint.
struct TRequestFormButton {
  const char* Icon;
  std::string Action;
  const char* Hint;
  const char* Caption;
  const char* CaptionHint;
};

std::string RequestFormActionHref(const std::string& action, const std::string& hint) {
  // Only the hint is encoded. The action may hold further parameters, as the display buttons'
  // does, and encoding it would turn its "&" and "=" into plain text.
  return "action=" + action + "&hint=" + FormEncode(hint);
}

// Adds one cell to each of the two rows, so icon and caption of a button share a column. Both
// links carry the same action and differ only in their hints.
void AddRequestFormButton(TXMLNode* icons, TXMLNode* captions, const TRequestFormButton& button) {
  TXMLNode* link = RequestFormElement(icons->NodeNew("td"), "a");
  link->AttributeAdd("href", RequestFormActionHref(button.Action, button.Hint));
  link->AttributeAdd("class", "Action");
  TXMLNode* image = link->NodeNew("img");
  image->AttributeAdd("style", "height: 24; width: 24; border:0");
  image->AttributeAdd("src", button.Icon);
  TXMLNode* cell = RequestFormElement(captions, "td");
  cell->AttributeAdd("style", "align: middle");
  TXMLNode* captionLink = RequestFormElement(cell, "a");
  captionLink->AttributeAdd("href", RequestFormActionHref(button.Action, button.CaptionHint));
  captionLink->AttributeAdd("class", "Action");
  captionLink->AddTextNode(RequestFormText(button.Caption));
}

// The logged-in user's right, false without a login service or rights.
bool UserHasRight(bool (IHL7Security::*right)()) {
  // Each step may yield null, and the right is asked for only when the whole chain is there. The
  // caller names the right by a pointer to the member function, which the last line calls on the
  // user's rights.
  const TRef<IFramework> framework = Framework();
  const TRef<IebLogin> login = framework ? framework->Security() : nullptr;
  const TRef<IHL7Security> rights = login ? login->UserRights() : nullptr;
  return rights && (rights.get()->*right)();
}

}  // namespace

TebHTMLGenerationForORM::TebHTMLGenerationForORM() = default;
TebHTMLGenerationForORM::~TebHTMLGenerationForORM() = default;

TRef<IHTMLforORM> CreateORMHTMLGenerator() {
  return MakeRef<TebHTMLGenerationForORM>();
}

std::string TebHTMLGenerationForORM::RenderHTML(const TRef<IORMDisplayParams>& displayParams) {
  HALYARD_ASSERT(FORM && displayParams, "Assertion failure");
  const TRef<IMESSAGE_ORM> orm = FORM;
  // Drops the generator's hold on the order on each way out, exceptions included. The next call
  // therefore needs FORM set anew or fails the assertion above.
  struct TReleaseOrder {
    TRef<IMESSAGE_ORM>& Order;
    ~TReleaseOrder() { Order = nullptr; }
  } release{FORM};
  const std::string display = displayParams->GetActiveDisplayTypes();
  const bool showsForm = display != "PDF" && display != "IMAGE";
  FPageIndexForPrePrint = 1;
  std::string result;
  {
    // The inner block frees the first page's document before further pages are built.
    TXMLDoc doc;
    RenderPage(doc, orm, displayParams);
    result = doc.WriteToString();
  }
  // Further pages follow until FFinishedTestRequested is set. The PDF and image branches of
  // RenderBody do not set it, so without `showsForm` the loop would not end for them.
  while (displayParams->GetUsePrePrintMultiple() && !FFinishedTestRequested && showsForm) {
    // Raised before rendering, so the second page is built with index 2; after the loop the index
    // equals the number of pages.
    ++FPageIndexForPrePrint;
    TXMLDoc doc;
    RenderPage(doc, orm, displayParams);
    result += kRequestFormPageBreak;
    result += doc.WriteToString();
  }
  if (displayParams->GetUsePrePrintMultiple())
    result = ReplaceAll(result, kRequestFormTotalPages, std::to_string(FPageIndexForPrePrint));
  if (const TRef<IHTMLDocumentAdapter> adapter = displayParams->GetDocumentAdapter()) {
    // Comes after the total has been filled in, so the adapter receives the same text the caller
    // does. The documents embedded in the order follow, which still needs FORM.
    adapter->AddDisplaySegment(MakeRef<TDisplaySegmentTypeData>(TDisplaySegmentType::dstHTML), 0,
                               result);
    AddOrderDisplaySegments(adapter);
  }
  return result;
}

void TebHTMLGenerationForORM::RenderPage(TXMLDoc& doc, const TRef<IMESSAGE_ORM>& orm,
                                         const TRef<IORMDisplayParams>& params) {
  FORM = orm;
  TNativeHTML::SetupRoot(doc);
  TXMLNode* head = doc.Root()->NodeNew("head");
  RenderTitle(head, params);
  TXMLNode* style = head->NodeNew("style");
  // Set before the body is rendered, because RenderButtons compares it to decide whether a bar is
  // drawn at all.
  FPathStylesheetType = params->GetPrintType();
  FStyleSheets.RenderStyle(*style, FPathStylesheetType, GroupCount(), AnySpecimenLine());
  RenderBody(doc.Root()->NodeNew("body"), params);
}

void TebHTMLGenerationForORM::RenderTitle(TXMLNode* head, const TRef<IORMDisplayParams>& params) {
  // CurrentOBR reads the selected group, so the first one is chosen here whatever an earlier page
  // left selected.
  SelectGroup(0);
  TXMLNode* title = RequestFormElement(head, "title");
  if (params->GetActiveDisplayTypes() == "IMAGE") {
    title->SetValueDirect("Scanned image order");
    return;
  }
  const TRef<IOBR> obr = CurrentOBR();
  // Leaves the title element empty when the order has no groups or the first one is not an OBR
  // group.
  if (!obr) return;
  title->SetValueDirect(RequestFormText(obr->GetUniversal_Service_ID()->GetText()) + " " +
                        RequestFormText(EIToDisplayText(obr->GetPlacer_Order_No())));
}

void TebHTMLGenerationForORM::RenderBody(TXMLNode* body, const TRef<IORMDisplayParams>& params) {
  // Both flags can end up true: one group with status "CM" and one with another status set both. A
  // group without an ORC counts as editable. RenderButtons reads the flags, so this loop has to
  // run first.
  for (std::int32_t group = 0; group < GroupCount(); ++group) {
    SelectGroup(group);
    const TRef<IORC> orc = CurrentORC();
    if (orc && orc->getOrder_Status() == "CM")
      FContainsCompletedResults = true;
    else
      FContainsEditableResults = true;
  }
  if (params->GetShowButtons()) RenderButtons(RequestFormElement(body, "div"), params);
  TXMLNode* outline = RequestFormElement(body, "div");
  outline->AttributeAdd("id", "id_PageOutline");
  const std::string display = params->GetActiveDisplayTypes();
  if (display == "PDF")
    RenderPDFPanel(outline);
  else if (display == "IMAGE")
    RenderOrderImage(outline);
  else
    RenderRequestForm(outline, params);
}

void TebHTMLGenerationForORM::RenderButtons(TXMLNode* div, const TRef<IORMDisplayParams>& params) {
  const bool manage = UserHasRight(&IHL7Security::Can_Manage_Orders);
  const bool report = UserHasRight(&IHL7Security::CanCreate_Provisional_Reports);
  SelectGroup(0);
  bool assignLabNumber = false;
  if (manage) {
    // Framework() cannot be null at this point: `manage` is true only if UserHasRight got the
    // rights through it.
    const TRef<IHL7RegistrarServices> registrar =
        Supports<IHL7RegistrarServices>(Framework()->HL7Registrar());
    const TRef<IMSH> msh = FORM->MSH();
    // A number may be assigned only when the message is addressed to this registrar's own facility
    // and at least one group has no filler order number yet; the search stops at the first such
    // group.
    if (registrar && msh && SameHD(msh->GetReceiving_Facility(), registrar->MyAssigningFacility()))
      for (std::int32_t group = 0; group < GroupCount(); ++group) {
        SelectGroup(group);
        const TRef<IORC> orc = CurrentORC();
        if (orc && orc->getFiller_Order_Number()->GetEntityIdentifier().empty()) {
          assignLabNumber = true;
          break;
        }
      }
  }
  // Other print types get no bar, and the division made for it stays empty.
  if (FPathStylesheetType != QDStretchScreen) return;
  TXMLNode* table = RequestFormElement(div, "table");
  table->AttributeAdd("style", "border: 0; cellpadding: 0");
  TXMLNode* icons = RequestFormElement(table, "tr");
  icons->AttributeAdd("align", "center");
  TXMLNode* captions = RequestFormElement(table, "tr");

  // FindPDFDocument walks the groups and so moves the selection; nothing below in this method
  // relies on the selected group.
  const bool pdf = static_cast<bool>(FindPDFDocument());
  const bool image = FORM->HasImage();
  const bool scanned = FORM->IsScannedImageOrder();
  const std::string display = params->GetActiveDisplayTypes();
  // Entry by entry this list matches `shown` below, so a button added, removed or moved here needs
  // the same change there.
  const TRequestFormButton buttons[] = {
      {"printer2.gif", "ORDER_PRINT", "Print on plain paper", "Plain paper",
       "Print on plain paper"},
      {"printer2.gif", "ORDER_PREPRINTED", "Print on Pre-Printed paper", "Pre-Printed paper",
       "Print on Pre-Printed paper"},
      {"EDIT_5.gif", "ORDER_EDIT", "Edit order", "Edit Order", "Modify Order"},
      {"Edit_5.gif", "CREATE_RESPONSE", "Create a report based on order", "Create Report",
       "Create a report based on order"},
      {"Edit_5.gif", "ORDER_HISTORY", "Order History", "Order History", "Order History"},
      {"Database_Remove.gif", "DELETE_ORDER", "Delete Order", "Delete", "Delete this order"},
      {"TASK_2.gif", "ASSIGN_LABNO", "Assign an order number to this Order", "Assign LabNo",
       "Assign an order number to this Order"},
      {"document_index.png", std::string(kRequestFormChangeDisplay) + "ATOMIC", "Show HTML",
       "Show HTML", "Show HTML"},
      {"TouchScreen.gif", std::string(kRequestFormChangeDisplay) + "IMAGE", "Show Image",
       "View Image", "Show Image"},
      {"pdf_24x24.png", std::string(kRequestFormChangeDisplay) + "PDF", "Show PDF", "Show PDF",
       "Show PDF"},
  };
  // For an order with both image and PDF, shown as "IMAGE", the bar offers "Show HTML" and "Show
  // PDF" but neither "View Image" nor the two print buttons. An empty display shows the form, so
  // "Show HTML" is left out then too.
  const bool shown[] = {
      !image,
      !image,
      manage,
      !scanned && report && FContainsEditableResults,
      true,
      manage && FContainsEditableResults,
      !scanned && assignLabNumber && !FContainsCompletedResults,
      (pdf || image) && !display.empty() && display != "ATOMIC",
      image && display != "IMAGE",
      pdf && display != "PDF",
  };
  // Guards the lengths only; two entries in a different order would still compile and show the
  // wrong buttons.
  static_assert(std::size(buttons) == std::size(shown));
  for (std::size_t index = 0; index < std::size(buttons); ++index)
    if (shown[index]) AddRequestFormButton(icons, captions, buttons[index]);
}

void TebHTMLGenerationForORM::RenderPDFPanel(TXMLNode* div) {
  const TRef<IHL7ED> document = FindPDFDocument();
  if (!document) {
    RequestFormElement(div, "p")->AddTextNode(kNoPDFDocumentNotice);
    return;
  }
  TMemoryStream stream;
  document->LoadDataStream(stream);
  // Rewinds so that the store starts reading at the first byte, wherever loading left the
  // position.
  stream.Seek(0, soBeginning);
  // The panel must point to the name the store returns, not to the one passed in.
  const std::string source =
      PDFDocumentStore()->AddDocumentStream(document->GetTheHashCode() + ".pdf", stream);
  TXMLNode* panel =
      RequestFormElement(RequestFormElement(RequestFormElement(div, "tr"), "td"), "panel");
  panel->AttributeAdd("name", "pdfview");
  panel->AttributeAdd("src", source);
  panel->AttributeAdd("align", "left");
  panel->AttributeAdd("alt", "This is a PDF display Panel");
  panel->AttributeAdd("height", UserMessages()->GetViewerHeight());
  panel->AttributeAdd("width", "100%");
  panel->AttributeAdd("border", "0");
  panel->AttributeAdd("hspace", "0");
}

TRef<IHL7ED> TebHTMLGenerationForORM::FindPDFDocument() {
  TRef<IHL7ED> document;
  WalkOBX([&](const TRef<IOBX>& obx) {
    // A matching segment whose value is not an IHL7ED leaves `document` null, so the walk goes on
    // to the next one; the first usable document ends it.
    if (obx->GetValue_Type() == "ED" && IsPDFDisplayCode(obx->GetObservation_Identifier()))
      document = Supports<IHL7ED>(obx->GetObservation_Value(0));
    return static_cast<bool>(document);
  });
  return document;
}

void TebHTMLGenerationForORM::RenderOrderImage(TXMLNode* div) {
  TXMLNode* holder = RequestFormElement(div, "div");
  holder->AttributeAdd("id", "id_OrderImage");
  TXMLNode* image = holder->NodeNew("img");
  const TRef<IMESSAGE_OBR> part = CurrentOBRPart();
  if (!part) return;
  // Looks only at the selected group, and the first segment of type "RP" settles the source; later
  // ones are not read.
  for (std::int32_t index = 0; index < part->OBXCount(); ++index) {
    part->SetOBXIndex(index);
    const TRef<IOBX> obx = part->OBX();
    if (obx->GetValue_Type() != "RP") continue;
    const TRef<IHL7RP> rp = Supports<IHL7RP>(obx->GetObservation_Value(0));
    std::string source;
    if (rp && rp->GetData_Type() == THL7ED_Type::edImage)
      source = "hl7://" + FormEncode(THL7RPDecoder::RPToString(rp));
    image->AttributeAdd("src", source);
    image->AttributeAdd("width", "100%");
    return;
  }
}

void TebHTMLGenerationForORM::AddOrderDisplaySegments(const TRef<IHTMLDocumentAdapter>& adapter) {
  WalkOBX([&](const TRef<IOBX>& obx) {
    const TRef<IHL7CE> identifier = obx->GetObservation_Identifier();
    // Each path of this visitor returns false, so the walk covers the whole order and hands over
    // every matching document, not just the first.
    if (obx->GetValue_Type() != "ED" || !IsDisplayObservationCode(identifier, nullptr))
      return false;
    const TRef<IHL7ED> ed = Supports<IHL7ED>(obx->GetObservation_Value(0));
    if (!ed) return false;
    // The identifier is put in upper case before the lookup, so "pdf" and "PDF" name the same
    // kind.
    const TDisplaySegmentType type =
        StrToDisplaySegmentType(UpperCase(identifier->GetIdentifier()));
    adapter->AddDisplaySegmentData(
        MakeRef<TDisplaySegmentTypeData>(DisplaySegmentTypeToStr(type),
                                         DisplaySegmentTypeToCaption(type)),
        StrToEDSubType(ed->GetDataSubType()), ed->LoadDataTBytes());
    return false;
  });
}

// ---------------------------------------------------------------------------------------------
// The order's groups

TRef<IPID> TebHTMLGenerationForORM::OrderPID() {
  return FORM && FORM->PIDCount() > 0 ? FORM->PID() : nullptr;
}

std::int32_t TebHTMLGenerationForORM::GroupCount() {
  return FORM ? FORM->ORCCount() : 0;
}

void TebHTMLGenerationForORM::SelectGroup(std::int32_t group) {
  // An index out of range is ignored and the earlier selection stays, so selecting group 0 of an
  // order without groups does nothing.
  if (group >= 0 && group < GroupCount()) FORM->SetORCIndex(group);
}

void TebHTMLGenerationForORM::SelectFirstGroupWhenNone() {
  // An index of -1 means that no group is selected yet; a selection already made is kept.
  if (FORM && FORM->ORCIndex() == -1) SelectGroup(0);
}

bool TebHTMLGenerationForORM::GroupSelected() {
  if (!FORM) return false;
  const std::int32_t index = FORM->ORCIndex();
  // The upper bound matters as well as -1: the accessors below read the message only when the
  // index points to an existing group.
  return index >= 0 && index < FORM->ORCCount();
}

TRef<IORC> TebHTMLGenerationForORM::CurrentORC() {
  return GroupSelected() ? FORM->ORC() : nullptr;
}

TRef<IMESSAGE_OBR> TebHTMLGenerationForORM::CurrentOBRPart() {
  // Groups of another type have no OBR part. Callers get null for them, as they do when no group
  // is selected, and must test for it.
  if (!GroupSelected() || FORM->ORCType() != TORCType::orctOBR) return nullptr;
  return FORM->OBR_Interface();
}

bool TebHTMLGenerationForORM::WalkOBX(const std::function<bool(const TRef<IOBX>&)>& visit) {
  for (std::int32_t group = 0; group < GroupCount(); ++group) {
    SelectGroup(group);
    const TRef<IMESSAGE_OBR> part = CurrentOBRPart();
    // A null `part` ends the inner loop at once, so groups without an OBR part are skipped.
    for (std::int32_t index = 0; part && index < part->OBXCount(); ++index) {
      part->SetOBXIndex(index);
      // Stopping here leaves the group and segment just visited selected; a walk to the end leaves
      // the last group selected.
      if (visit(part->OBX())) return true;
    }
  }
  return false;
}

TRef<IOBR> TebHTMLGenerationForORM::CurrentOBR() {
  const TRef<IMESSAGE_OBR> part = CurrentOBRPart();
  return part ? part->OBR() : nullptr;
}

}  // namespace halyard
