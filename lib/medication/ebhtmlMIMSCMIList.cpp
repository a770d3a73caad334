// The consumer medicine information list page and the pages' shared navigation.
#include "medication/ebhtmlMIMSCMIList.h"

#include "XML/XMLLiteNode.h"
#include "core/SysUtils.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "medication/ebMIMS.h"

namespace halyard {

namespace {

// Builds the page that lists a product's consumer leaflets, along with the navigation cell it
// shares through TMIMSCMIPageData. The setters store the replies first; RenderHTML then passes
// RenderBody as a callback to the page styles, and RenderBody calls AddNavigation for the
// right-hand cell. Replies may be absent, in which case the layout is still written with those
// parts empty.
constexpr const char* kCMIBriefLinkFormat =
    "action=brief&prodcode=%s&hint=Show+Abbreviated+Data+(code: %s)";
constexpr const char* kCMIFullLink = "action=full&hint=Show+Full+Product+Information";

// The bold form is plain text without a link. Otherwise the code goes into the link twice: "77"
// gives prodcode=77 and a hint ending in "(code: 77)".
void AddBriefLink(TXMLNode& parent, IMims_Product_Lookup_Results& row, bool bold) {
  const std::string code = row.prodcode();
  TXMLNode* node = AddMIMSElement(parent, bold ? "b" : "a", "Abbreviated Data: " + row.product());
  if (!bold) node->AttributeAdd("href", Format(kCMIBriefLinkFormat, {code, code}));
}

}  // namespace

TMIMSCMIPageData::TMIMSCMIPageData() : FStyles(std::make_unique<TMIMSPageStyles>()) {}

void TMIMSCMIPageData::AddNavigation(TXMLNode& cell, const char* fullInformationText) {
  const bool canView = UserCanViewMIMS();
  if (canView) AddMIMSElement(cell, "a", fullInformationText)->AttributeAdd("href", kCMIFullLink);
  TXMLNode* abbreviated = cell.NodeNew("p");
  if (FMIMSMessageAB) {
    const std::int32_t count = FMIMSMessageAB->GetAbbrevDrug_Count();
    for (std::int32_t index = 0; index < count; ++index) {
      // Rows are read through an index held by the reply, which is left on the last row
      // afterwards.
      FMIMSMessageAB->SetAbbrevDrug_Index(index);
      const TRef<IMims_Product_Lookup_Results> row = FMIMSMessageAB->GetAbbrevDrug();
      // The presentation already on display is set in bold instead of linking to itself.
      if (row) AddBriefLink(*abbreviated, *row, row->prodcode() == FActiveProdCode);
    }
  }
  TXMLNode* full = cell.NodeNew("p");
  // Users without the viewing right get neither the full-information link nor these rows, but the
  // empty "p" is written all the same. The abbreviated links above don't depend on that right.
  const TRef<IMESSAGE_MIMS_FULL_DRUG> fullDrug =
      canView && FMIMSMessageFull ? FMIMSMessageFull->GetMIMS_FULL_DRUG() : nullptr;
  if (fullDrug) {
    const std::int32_t count = fullDrug->GetAbbrevDrug_Count();
    for (std::int32_t index = 0; index < count; ++index) {
      fullDrug->SetAbbrevDrug_Index(index);
      const TRef<IMims_Product_Lookup_Results> row = fullDrug->GetAbbrevDrug();
      if (row) AddBriefLink(*full, *row, false);
    }
  }
}

std::string TebHTMLForMIMSCMIList::RenderHTML(const TRef<IHTMLDisplayParams>&) {
  return FStyles->Render(kMIMSCMIListTitle, [this](TXMLNode& body) { RenderBody(body); });
}

void TebHTMLForMIMSCMIList::RenderBody(TXMLNode& body) {
  const TRef<IMIMS_CMIList> list = FMIMSMessage ? FMIMSMessage->GetMIMS_CMIList() : nullptr;
  TXMLNode* table = body.NodeNew("table");
  table->AttributeAdd("cellspacing", "0");
  table->AttributeAdd("border", "0");
  TXMLNode* row = table->NodeNew("tr");
  row->AttributeAdd("valign", "top");
  TXMLNode* titleCell = row->NodeNew("td");
  titleCell->AttributeAdd("style", "width:600px");
  AddMIMSElement(*titleCell, "span", list ? list->RenderHTMLTitle() : std::string())
      ->AttributeAdd("class", "mimsHD1");
  // The request to choose makes sense only with two or more leaflets.
  if (list && list->GetCount() > 1) AddMIMSElement(*titleCell, "i", kMIMSCMIChooseHint);
  AddNavigation(*row->NodeNew("td"), "Show Full Product Information");
  AddMIMSElement(*table, "tr", list ? list->RenderHTMLLinks() : std::string());
  AddMIMSLogoBlock(body, *MakeRef<TMedicationHTMLAdapterCorrish>());
}

}  // namespace halyard
