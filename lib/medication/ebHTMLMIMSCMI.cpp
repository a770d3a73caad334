// One consumer medicine information document page.
#include "medication/ebHTMLMIMSCMI.h"

#include "XML/XMLLiteNode.h"
#include "XML/XMLLiteWriter.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"

namespace halyard {

namespace {

// Lays out a page for one consumer medicine leaflet: title, document with navigation beside it, a
// save link, a way back and the logo. The leaflet's type decides what goes in: "html" embeds its
// bytes as markup, "pdf" shows a display panel and offers saving, and any other type leaves the
// document cell empty. The message, title, location and product code are read from fields, so they
// must be set before rendering.
constexpr const char* kCMIListLinkFormat =
    "action=cmi&prodcode=%s&hint=Show+Consumer+Medication+info+(code:+%s)";

}  // namespace

std::string TebHTMLForMIMSCMI::RenderHTML(const TRef<IHTMLDisplayParams>&) {
  return FStyles->Render(kMIMSCMITitle, [this](TXMLNode& body) { RenderBody(body); });
}

void TebHTMLForMIMSCMI::RenderBody(TXMLNode& body) {
  const TRef<IMIMS_CMI> cmi = FMIMSMessage ? FMIMSMessage->GetMIMS_CMI() : nullptr;
  // Stays empty without a message or a leaflet, so neither document branch is taken and the page
  // still renders with its title and navigation.
  const std::string type = cmi ? cmi->GetCMIType() : std::string();
  TXMLNode* table = body.NodeNew("table");
  TXMLNode* titleCell = table->NodeNew("tr")->NodeNew("td");
  titleCell->AttributeAdd("width", "800px");
  // The title is plain text and so is escaped, unlike the leaflet below, which is put in as
  // markup.
  AddMIMSElement(*titleCell, "span", XMLEscape(FTitle))->AttributeAdd("class", "mimsHD1");

  TXMLNode* row = table->NodeNew("tr");
  row->AttributeAdd("valign", "top");
  TXMLNode* documentCell = row->NodeNew("td");
  documentCell->AttributeAdd("valign", "top");
  if (cmi && SameText(type, "html")) {
    // The leaflet's own markup; the viewer's gate takes out anything live.
    const std::vector<std::uint8_t> source = cmi->GetSource();
    // The bytes are copied one for one into the string, with no character set conversion here.
    if (!source.empty()) documentCell->AddTextNode(std::string(source.begin(), source.end()));
  } else if (cmi && SameText(type, "pdf")) {
    // The panel does not carry the document: it points to it through src, so a PDF needs FLocation
    // set, and GetSource() is not called for it.
    TXMLNode* panel = documentCell->NodeNew("panel");
    panel->AttributeAdd("name", "pdfview");
    panel->AttributeAdd("alt", "CMI PDF Display Panel");
    panel->AttributeAdd("src", FLocation);
    panel->AttributeAdd("style", kCMIPDFPanelStyle);
  }
  TXMLNode* navigation = row->NodeNew("td");
  navigation->AttributeAdd("valign", "top");
  AddNavigation(*navigation, "Full Product Information");
  AddMIMSElement(*navigation->NodeNew("p"), "a", "CMI List")
      ->AttributeAdd("href", Format(kCMIListLinkFormat, {FActiveProdCode, FActiveProdCode}));

  TXMLNode* saveCell = table->NodeNew("tr")->NodeNew("td");
  saveCell->AttributeAdd("align", "center");
  // Repeats the type test because this cell belongs to a later row; for other types the row is
  // there but empty.
  if (cmi && SameText(type, "pdf")) {
    TXMLNode* link = AddMIMSElement(*saveCell, "a", "Save As");
    // The bar separates the document's location from the suggested file name: location x and code
    // 123 give "action=SAVE_PDF-x|CMI_123.pdf".
    link->AttributeAdd("href", "action=SAVE_PDF-" + FLocation + "|" +
                                   Format("CMI_%s.pdf", {cmi->GetCMICode()}));
    link->AttributeAdd("class", "Action");
    TXMLNode* img = link->NodeNew("img");
    img->AttributeAdd("style", "height: 24px; width: 24px; border: 0;");
    img->AttributeAdd("src", "Save_As.gif");
    link->NodeNew("br");
  }
  table->NodeNew("br");
  AddMIMSElement(*body.NodeNew("p"), "a", "Go Back")
      ->AttributeAdd("href", "action=back&hint=Go+back+to+previous+page");
  AddMIMSLogoBlock(body, *MakeRef<TMedicationHTMLAdapterCorrish>());
}

}  // namespace halyard
