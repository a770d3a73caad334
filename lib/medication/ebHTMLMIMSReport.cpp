// The product monograph page and the drug pages' frame.
#include "medication/ebHTMLMIMSReport.h"

#include "XML/XMLLiteNode.h"
#include "XML/XMLLiteWriter.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "html/pages/UORXHTMLPage.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "html/xhtml/UCreateHTML.h"
#include "medication/MIMSTextToHTML.h"
#include "medication/UMIMSIntegration.h"
#include "security/HL7SecurityIntf.h"

namespace halyard {

namespace {

// The drug-page style rules; the mark-up's headings use all but mimsHD1, the pages' own heading.
constexpr const char* kMIMSStyleRules[] = {
    ".mimsHD1 {",  "  font-weight:bold;", "  font-size:1.2em;", "}",
    ".mimsHD2 {",  "  font-weight:bold;", "  font-size:1em;",   "}",
    ".mimsHD2I {", "  font-weight:bold;", "  font-size:1em;",   "  font-style:italic;", "}",
    ".mimsHD3 {",  "  font-weight:bold;", "  font-size:1.2em;", "}",
    ".mimsHD3I {", "  font-weight:bold;", "  font-size:1.2em;", "  font-style:italic;", "}",
    ".mimsHD4 {",  "  font-weight:bold;", "  font-size:1em;",   "  font-style:italic;", "}",
};

// Ties a heading to the getter that supplies its text, so that the order and wording of the page
// sit in one table and RenderBody needs no branch per topic. Another topic needs only another row,
// at the place where it should appear.
struct TMonographSection {
  const char* Title;
  // A pointer to a member function, called on the monograph record while the page is being built;
  // the table itself holds no patient or product data.
  std::string (IMims_MANXXDAT::*Field)();
};

// The sections after the composition, in page order.
const TMonographSection kMonographSections[] = {
    {"Description", &IMims_MANXXDAT::des},
    {"Actions", &IMims_MANXXDAT::ac},
    {"Indications", &IMims_MANXXDAT::ind},
    {"Contraindications", &IMims_MANXXDAT::ci},
    {"Warnings", &IMims_MANXXDAT::wa},
    {"Precautions", &IMims_MANXXDAT::pr},
    {"Interactions", &IMims_MANXXDAT::ir},
    {"Adverse Reactions", &IMims_MANXXDAT::ar},
    {"Dosage and Administration", &IMims_MANXXDAT::da},
    {"Overdosage", &IMims_MANXXDAT::od},
    {"Directions", &IMims_MANXXDAT::du},
    {"Presentation", &IMims_MANXXDAT::prn},
    {"Storage", &IMims_MANXXDAT::str},
    {"Poisons Schedule", &IMims_MANXXDAT::ps},
    {"Date of TGA Approval", &IMims_MANXXDAT::ref},
    {"Created", &IMims_MANXXDAT::create_date},
    {"Date of TGA Amendment", &IMims_MANXXDAT::change_date},
};

constexpr const char* kMonographCompositionTitle = "Composition";
// The product code fills both places, the target and the hint: "123" gives
// "action=brief&prodcode=123&hint=Abbreviated+Data+(code: 123)".
constexpr const char* kMonographBriefLinkFormat = "action=brief&prodcode=%s&hint=Abbreviated+Data+(code: %s)";

}  // namespace

// Loads the fixed rules once per object, so Render only has to join the two style texts for each
// page.
TMIMSPageStyles::TMIMSPageStyles() : FMainStyleSheet(TpmsApplication::pmsUnknown) {
  TStringList lines;
  for (const char* line : kMIMSStyleRules) lines.Add(line);
  FStyleSheet.SetHTMLDoc(lines);
}

std::string TMIMSPageStyles::Render(const std::string& title,
                                    const std::function<void(TXMLNode& body)>& fill) {
  TNativeHTML page;
  page.SetTitle(title);
  // The order matters: where a rule in each sheet is equally specific, CSS lets the later one win,
  // so the result style sheet can override the drug-page rules.
  page.SetStyleSheet(FStyleSheet.Content() + FMainStyleSheet.asString(true));
  page.Body()->AttributeAdd("class", "QDR");
  // The body must be complete before HTML() turns the page into text. The page is local to this
  // call, so `fill` must not keep the reference to the body.
  fill(*page.Body());
  return page.HTML();
}

// Plain text has to go through XMLEscape before it comes here, as the version text under the logo
// does, since a "<" in it would be read as markup. With empty markup no text node is made, and the
// caller fills the returned element itself.
TXMLNode* AddMIMSElement(TXMLNode& parent, const char* name, const std::string& markup) {
  TXMLNode* node = parent.NodeNew(name);
  if (!markup.empty()) node->AddTextNode(markup);
  return node;
}

void AddMIMSLogoBlock(TXMLNode& parent, IMedicationHTMLAdapter& adapter) {
  TXMLNode* div = parent.NodeNew("div");
  div->AttributeAdd("style", "float:right");
  TXMLNode* img = div->NodeNew("img");
  img->AttributeAdd("src", adapter.AddMedicationLogo(kMimsLogoPlaceholder));
  img->AttributeAdd("alt", "MIMS");
  div->NodeNew("br");
  AddMIMSElement(*div, "p", XMLEscape(MIMSIntegration()->GetVersion()));
}

// Asked on the rendering side only to decide whether the links to the abbreviated data appear; the
// images and the monograph text do not depend on it.
bool UserCanViewMIMS() {
  return HasPageRight(PageUserRights(), &IHL7Security::CanViewMIMS);
}

TebHTMLForMIMSReport::TebHTMLForMIMSReport(TRef<IMedicationHTMLAdapter> AMedicationHTMLAdapter)
    : FMedicationHTMLAdapter(std::move(AMedicationHTMLAdapter)),
      FStyles(std::make_unique<TMIMSPageStyles>()) {}

std::string TebHTMLForMIMSReport::RenderHTML(const TRef<IHTMLDisplayParams>&) {
  return FStyles->Render(kMIMSReportTitle, [this](TXMLNode& body) { RenderBody(body); });
}

// Adds one row of two cells, an empty heading cell and one holding links and images. In basic
// display nothing at all is added. It also serves the page without a monograph, so it relies only
// on the full drug reply.
void TebHTMLForMIMSReport::AddProductRow(TXMLNode& parent, IMESSAGE_MIMS_FULL_DRUG& full) {
  if (FBasicDisplay) return;
  TXMLNode* tr = parent.NodeNew("tr");
  tr->NodeNew("td")->AttributeAdd("class", "mimsHD1");
  TXMLNode* cell = tr->NodeNew("td");
  // Lets the cell reach down beside the rows that follow, up to 30 counting its own, so the links
  // and images stand next to the text and not above it.
  cell->AttributeAdd("rowspan", "30");
  cell->AttributeAdd("valign", "top");
  if (UserCanViewMIMS()) {
    const std::int32_t products = full.GetAbbrevDrug_Count();
    for (std::int32_t index = 0; index < products; ++index) {
      // The getter takes no index: it returns the entry selected here, so the selection has to
      // come first on each pass. The images below work the same way.
      full.SetAbbrevDrug_Index(index);
      const TRef<IMims_Product_Lookup_Results> product = full.GetAbbrevDrug();
      if (!product) continue;
      const std::string code = product->prodcode();
      TXMLNode* link = AddMIMSElement(*cell, "a", "Abbreviated Data: " + product->product());
      link->AttributeAdd("href", Format(kMonographBriefLinkFormat, {code, code}));
    }
  }
  cell->NodeNew("br");
  const std::int32_t images = full.GetDrug_Image_Count();
  // Leaves before the inner table is made, so a product without images gets no empty table.
  if (images <= 0) return;
  TXMLNode* table = cell->NodeNew("table");
  table->AttributeAdd("width", "100%");
  table->AttributeAdd("border", "0");
  for (std::int32_t index = 0; index < images; ++index) {
    full.SetDrug_Image_Index(index);
    const TRef<IMims_DrugImage> image = full.GetDrug_Image();
    if (!image) continue;
    TXMLNode* imageCell = table->NodeNew("tr")->NodeNew("td");
    imageCell->AttributeAdd("width", "100%");
    imageCell->AttributeAdd("align", "center");
    TXMLNode* img = imageCell->NodeNew("img");
    img->AttributeAdd("border", "0");
    img->AttributeAdd("src", FMedicationHTMLAdapter->AddDrugImage(image->image()));
    // The description gets a row of its own directly under its image, so each image that is
    // present takes two rows of the inner table.
    TXMLNode* textCell = AddMIMSElement(*table->NodeNew("tr"), "td", image->description());
    textCell->AttributeAdd("width", "100%");
    textCell->AttributeAdd("align", "center");
  }
}

// Writes an anchor, a heading row and a text row, or nothing: a text of only blanks trims to empty
// and leaves no heading without content.
void TebHTMLForMIMSReport::AddSection(TXMLNode& table, const std::string& title,
                                      const std::string& text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return;
  // The anchor carries the title unchanged, so a link to a section has to use the exact heading,
  // such as "Adverse Reactions".
  table.NodeNew("a")->AttributeAdd("name", title);
  TXMLNode* heading = table.NodeNew("tr");
  heading->AttributeAdd("class", "odd");
  AddMIMSElement(*heading, "td", XMLEscape(title))->AttributeAdd("class", "mimsHD1");
  // The text is turned into HTML first and then into XHTML, because AddMIMSElement puts it into
  // the page as markup.
  AddMIMSElement(*table.NodeNew("tr"), "td",
                 MIMSFragmentToXHTML(MIMSTextToHTML(FMedicationHTMLAdapter, trimmed, title)));
}

void TebHTMLForMIMSReport::RenderBody(TXMLNode& body) {
  const TRef<IMESSAGE_MIMS_FULL_DRUG> full =
      FMIMSMessage ? FMIMSMessage->GetMIMS_FULL_DRUG() : nullptr;
  // The count is tested before the record is asked for. No message, no full drug reply and no
  // monograph record all end as null here and share the notice below.
  const TRef<IMims_MANXXDAT> monograph =
      full && full->GetMANXXDAT_Count() >= 1 ? full->GetMANXXDAT() : nullptr;
  if (!monograph) {
    TXMLNode* span = AddMIMSElement(body, "span", kMIMSFullInfoUnavailable);
    span->AttributeAdd("class", "mimsHD1");
    // A reply without a monograph may still hold presentations and images, so these are shown
    // under the notice.
    if (full) AddProductRow(*span, *full);
    AddMIMSLogoBlock(body, *FMedicationHTMLAdapter);
    return;
  }
  TXMLNode* table = body.NodeNew("table");
  table->AttributeAdd("cellspacing", "0");
  table->AttributeAdd("border", "0");
  // `full` cannot be null here, since a monograph is only ever taken from it.
  AddProductRow(*table, *full);
  const std::string warning = Trim(monograph->boxed_warn());
  if (!warning.empty()) {
    TXMLNode* cell = AddMIMSElement(*table->NodeNew("tr"), "td",
                                    MIMSFragmentToXHTML(MIMSTextToHTML(FMedicationHTMLAdapter, warning, "")));
    cell->AttributeAdd("style", kMIMSBoxedWarningStyle);
  }
  AddSection(*table, kMonographCompositionTitle, monograph->co());
  const std::string structures = monograph->chem_struct();
  // The field holds names parted by "|", each shown in its own row with ".gif" added: "a|b" asks
  // the adapter for "a.gif" and "b.gif".
  if (!structures.empty()) {
    TStringList names;
    names.SetDelimiter('|');
    names.SetStrictDelimiter(false);
    names.SetDelimitedText(structures);
    for (int index = 0; index < names.Count(); ++index) {
      TXMLNode* img = table->NodeNew("tr")->NodeNew("td")->NodeNew("img");
      img->AttributeAdd("src", FMedicationHTMLAdapter->AddChemicalStructureImage(names[index] +
                                                                                 ".gif"));
    }
  }
  for (const TMonographSection& section : kMonographSections) {
    // Calls the getter named in the table row on this monograph; AddSection drops the topics that
    // come back blank.
    AddSection(*table, section.Title, ((*monograph).*section.Field)());
  }
  body.NodeNew("br");
  AddMIMSLogoBlock(body, *FMedicationHTMLAdapter);
}

}  // namespace halyard
