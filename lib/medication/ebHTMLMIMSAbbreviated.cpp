// The abbreviated product page.
#include "medication/ebHTMLMIMSAbbreviated.h"

#include "collections/HDValue.h"  // the display parameters hold a counted HD
#include "XML/XMLLiteNode.h"
#include "XML/XMLLiteWriter.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// Builds the page for one abbreviated product as a table in a node tree. RenderHTML passes
// RenderBody to the page styles; RenderBody writes the heading, links and notes, and AddForms adds
// a row per form, using PackLine for each matching pack. PackLine in turn calls IndicationList and
// Mark. They all read the same message by setting an index and then fetching the row, and they
// leave each index where their loop stopped. Message, active code and display switches must be set
// before rendering.
constexpr const char* kFullLink = "action=full&hint=Show+Full+Product+Information";
// Takes the product code twice, once for the action and once for the hint, so callers pass {code,
// code}. Code 123 gives "action=brief&prodcode=123" followed by a hint ending in "(code: 123)".
constexpr const char* kBriefLinkFormat =
    "action=brief&prodcode=%s&hint=Show+Abbreviated+Data+(code: %s)";
constexpr const char* kCMILinkFormat =
    "action=cmi&prodcode=%s&hint=Show+Consumer+Medication+info+(code:+%s)";
constexpr const char* kDrowsyWarning =
    " (This product may cause drowsiness. If affected, do not drive a vehicle or operate "
    "machinery. Avoid alcohol.)";

// One symbol with its two descriptions: Explanation becomes the tooltip when links are turned off,
// Href the link target when they are on. Content is ready markup and is shown in both cases.
struct TMarkText {
  const char* Explanation;
  const char* Href;
  const char* Content;
};

// Indexed by TMark, so the order here must match that enum. The first three entries must also stay
// in the order of FoodCode's results 0, 1 and 2; moving one would show the wrong food advice
// without any error.
const TMarkText kMarks[] = {
    {"Take on an empty stomach", "hint=Take+on+an+empty+stomach",
     "<font face=\"arial\" size=\"+2\">&times;&#x1F37D;</font>"},
    {"May be taken with or without food", "hint=May+be+taken+with+or+without+food",
     "<font face=\"arial\" size=\"+2\">&plusmn;&#x1F37D;</font>"},
    {"Take with food", "hint=Take+with+food", "<font size=\"+2\">&#x1F37D;</font>"},
    {"Gluten Free", "hint=Gluten+Free", "<font size=\"+2\">&#x1F6C8;</font>"},
    {"Brand substitution is permitted", "hint=Brand substitution is permitted", "&#9404;"},
};

// Ignores case, so "Yes" and "YES" count. Any other text, including "y" and an empty value, counts
// as no.
bool IsYes(const std::string& value) {
  return SameText(value, "yes");
}

// Puts the content in as ready markup, which is what lets calls be nested. The attributes text
// must bring its own leading space, as Attribute() supplies: an empty one gives "<b>text</b>".
std::string Element(const std::string& name, const std::string& attributes,
                    const std::string& content) {
  return "<" + name + attributes + ">" + content + "</" + name + ">";
}

// The leading space lets several results be joined and handed to Element() as they are. The value
// is escaped here, so callers pass plain text, such as a link with a bare "&"; escaping it
// beforehand would escape it twice.
std::string Attribute(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XMLEscape(value) + "\"";
}

std::string LabelSpan(const char* cls, const std::string& text) {
  return Element("span", Attribute("class", cls), text);
}

// The food code's mark: 0 empty stomach, 1 with or without food, 2 with food, -1 other.
int FoodCode(const std::string& code) {
  // The results double as TMark values: 0 is mkFoodB, 1 is mkFoodD and 2 is mkFoodW. AddForms
  // casts them directly, after ruling out -1.
  if (SameText(code, "B")) return 0;
  if (SameText(code, "D")) return 1;
  if (SameText(code, "W")) return 2;
  return -1;
}

}  // namespace

// Takes just the adapter, which is used for the logo block at the foot of the page. The message
// comes later through SetMIMSMessage().
TebHTMLForMIMSAbbreviated::TebHTMLForMIMSAbbreviated(
    TRef<IMedicationHTMLAdapter> AMedicationHTMLAdapter)
    : FMedicationHTMLAdapter(std::move(AMedicationHTMLAdapter)),
      FStyles(std::make_unique<TMIMSPageStyles>()) {}

// The display parameters are ignored; what the page shows depends on the values given to the
// setters beforehand.
std::string TebHTMLForMIMSAbbreviated::RenderHTML(const TRef<IHTMLDisplayParams>&) {
  return FStyles->Render(kMIMSAbbreviatedTitle, [this](TXMLNode& body) { RenderBody(body); });
}

std::string TebHTMLForMIMSAbbreviated::Mark(TMark mark) const {
  // There is no range check, so the value must be one of the five enumerators. A food code of -1
  // has to be filtered out by the caller.
  const TMarkText& text = kMarks[mark];
  // With links off, the element has a title and no href, so it explains itself on hover but leads
  // nowhere. With links on, mkFoodW gets the href "hint=Take+with+food".
  const std::string attributes =
      FDisableLinkClickable
          ? Attribute("style", "border-bottom: 1px dotted black;") +
                Attribute("title", text.Explanation)
          : Attribute("style", "color:black; text-decoration:none;") +
                Attribute("href", text.Href);
  return Element("a", attributes, text.Content);
}

// Builds the bracketed category and, if p_text is "yes", a symbol and the texts of the GENPREG
// rows. p_text acts as a flag and is not printed itself. Category B1 without the flag gives "(ADEC
// Pregnancy Category: B1)"; with the flag and the row texts "x" and "y", the symbol follows B1 and
// " [x. y]" comes after the closing bracket.
std::string TebHTMLForMIMSAbbreviated::PregnancyNote(IMims_AB_PRODDAT& product) {
  const std::string category = product.pc();
  const std::string pregnancyText = product.p_text();
  if (category.empty() && pregnancyText.empty()) return {};
  std::string note = "(ADEC Pregnancy Category: " + category;
  if (!IsYes(pregnancyText)) return note + ")";
  note += Element("a", Attribute("style", "color: black; text-decoration: none;"),
                  "<font face=\"wingdings\" size=\"+2\">&#171;</font>");
  const std::int32_t rows = FMIMSMessage->GetGENPREG_Count();
  if (rows <= 0) return note + ")";
  std::string joined;
  for (std::int32_t index = 0; index < rows; ++index) {
    FMIMSMessage->SetGENPREG_Index(index);
    const TRef<IMIMS_PregnancyText> row = FMIMSMessage->GetGENPREG();
    if (!row) continue;
    for (const std::string& piece : {row->ADEC_Text(), row->General_Text()}) {
      if (piece.empty()) continue;
      // The separator goes in only once there is visible text, so the list cannot start with ". "
      // and an empty piece leaves no double separator: "x", "" and "y" give "x. y".
      if (!Trim(joined).empty()) joined += ". ";
      joined += piece;
    }
  }
  return note + ") [" + joined + "]";
}

// Scans all INDDAT rows and keeps those whose code matches, ignoring case. An empty code returns
// at once, so rows without a code are not picked up by packs without one. Without a match the
// result is empty and no label appears. It moves the INDDAT index alone, so the form and pack
// loops around it keep their places.
std::string TebHTMLForMIMSAbbreviated::IndicationList(const std::string& code,
                                                      const std::string& label) {
  if (code.empty()) return {};
  std::string items;
  bool any = false;
  const std::int32_t rows = FMIMSMessage->GetINDDAT_Count();
  for (std::int32_t index = 0; index < rows; ++index) {
    FMIMSMessage->SetINDDAT_Index(index);
    const TRef<IMims_AB_INDDAT> row = FMIMSMessage->GetINDDAT();
    if (!row || !SameText(row->indcode(), code)) continue;
    any = true;
    items += row->indication() + " " + row->note();
  }
  if (!any) return {};
  return "[" + Element("i", "", Element("b", "", label + ": ")) + items + "]";
}

// Joins a pack's fields into one line of markup, leaving out whatever is empty along with its
// punctuation. Strength comes first, then contents, PBS details and the private price.
std::string TebHTMLForMIMSAbbreviated::PackLine(IMims_AB_PACKDAT& pack) {
  std::string line;
  const std::string active = pack.active();
  const std::string perVolume = pack.per_volume();
  const std::string unitVolume = pack.unit_volume();
  if (!active.empty()) line += active + "&nbsp;" + pack.active_units();
  if (!perVolume.empty()) {
    line += "/";
    // A volume of 1 is implied by the unit alone: 50 mg per 1 mL reads "50 mg/mL", while 250 mg
    // per 5 mL reads "250 mg/5 mL". The comparison is on text, so "1.0" would be written out.
    if (perVolume != "1") line += perVolume + "&nbsp;";
    line += pack.per_vol_units();
  }
  if (!unitVolume.empty()) line += unitVolume + "&nbsp;" + pack.unit_vol_units();
  // Decides how solvent and misc are written: in brackets as an addition to a measured strength or
  // volume, or bare when the line has no measure before them.
  const bool measured = !active.empty() || !perVolume.empty() || !unitVolume.empty();
  for (const std::string& extra : {pack.solvent(), pack.misc()}) {
    if (extra.empty()) continue;
    line += measured ? " (" + extra + ")" : extra;
  }
  if (const std::string units = pack.units_per_pack(); !units.empty()) line += " [" + units + "]";
  // A single pack is not mentioned. With 20 units per pack and 2 packs the line gains " [20]
  // &times;2"; with 1 pack it gains just " [20]".
  if (const std::string packs = pack.no_of_packs(); !packs.empty() && packs != "1") {
    line += " &times;" + packs;
  }
  // The restriction, authority, premium and PBS price parts are inside this block, so a pack with
  // an empty pbs field shows none of them. The private price stands outside and appears either
  // way.
  if (const std::string pbs = pack.pbs(); !pbs.empty()) {
    line += "; ";
    if (IsYes(pack.equiv())) {
      const std::string mark = Mark(mkBrandSubstitution);
      const std::size_t at = pbs.find("PBS");
      // Places the symbol right after the first "PBS", whose length is the 3: "PBS/RPBS" becomes
      // "PBS", symbol, "/RPBS". If the text ends there, substr(at + 3) starts at the end and gives
      // an empty string. If "PBS" is not found, which depends on case, the symbol goes in front.
      line += at == std::string::npos ? mark + pbs : pbs.substr(0, at + 3) + mark + pbs.substr(at + 3);
    } else {
      line += pbs;
    }
    if (const std::string rp = pack.rp(); !rp.empty()) line += " (Rp&nbsp;" + rp + ")";
    line += IndicationList(pack.restcode(), "Restr. benefit indication(s)");
    line += IndicationList(pack.authcode(), "Approved indication(s) for authority");
    const std::string tgp = pack.tgp();
    const std::string bpp = pack.bpp();
    // One bracket holds either amount or both, and the plus sign appears only with both: 1.50 and
    // 2.00 give " [1.50&nbsp;TGP + 2.00 BPP]".
    if (!tgp.empty() || !bpp.empty()) {
      line += " [";
      if (!tgp.empty()) line += tgp + "&nbsp;TGP";
      if (!tgp.empty() && !bpp.empty()) line += " + ";
      if (!bpp.empty()) line += bpp + " BPP";
      line += "]";
    }
    if (const std::string price = pack.pbs_price(); !price.empty()) line += "; PBS: " + price;
  }
  if (const std::string price = pack.price(); !price.empty()) line += "; Pvt: " + price;
  // The break ends every pack's line, so that the packs of a form stack up inside its single table
  // cell.
  return line + "<br>";
}

void TebHTMLForMIMSAbbreviated::AddForms(TXMLNode& table) {
  // Lies outside the results of FoodCode (-1 to 2), so the first form cannot match it and gets its
  // dose written in full.
  constexpr int kNoFoodCode = -2;
  int previousFood = kNoFoodCode;
  const std::int32_t forms = FMIMSMessage->GetFORMDAT_Count();
  for (std::int32_t index = 0; index < forms; ++index) {
    FMIMSMessage->SetFORMDAT_Index(index);
    const TRef<IMims_AB_FORMDAT> form = FMIMSMessage->GetFORMDAT();
    if (!form) continue;
    std::string heading = form->form();
    if (IsYes(form->rx())) heading += " Rx ";
    if (const std::string rxText = form->rx_text(); !rxText.empty()) {
      heading += " (" + rxText + ")";
    }
    std::string cell = LabelSpan("mimsHD2", heading) + form->co();
    if (IsYes(form->gf())) cell += Mark(mkGlutenFree) + "Gluten Free";
    // Unlike rx and gf, this field is not compared with "yes": any text in it adds the warning.
    if (!form->drowsy().empty()) cell += kDrowsyWarning;
    cell += "<br>";
    const int food = FoodCode(form->foodcode());
    // Codes B, B, D give a full dose, "As above", then a full dose again. Unknown codes (-1) are
    // excluded, so two of them in a row are both written in full; they also replace previousFood,
    // so a B after one is written in full too.
    if (food == previousFood && food >= 0) {
      cell += LabelSpan("mimsHD2", "Dose As above");
    } else {
      cell += LabelSpan("mimsHD2", "Dose ");
      if (food >= 0) cell += Mark(static_cast<TMark>(food));
      cell += form->da();
      previousFood = food;
    }
    cell += "<br>";
    const std::string formCode = form->formcode();
    const std::int32_t packs = FMIMSMessage->GetPACKDAT_Count();
    for (std::int32_t packIndex = 0; packIndex < packs; ++packIndex) {
      FMIMSMessage->SetPACKDAT_Index(packIndex);
      const TRef<IMims_AB_PACKDAT> pack = FMIMSMessage->GetPACKDAT();
      // Packs are tied to their form by form code, compared exactly and with case. Each form goes
      // through all the packs again, and a pack whose code matches no form does not reach the
      // page.
      if (!pack || pack->formcode() != formCode) continue;
      cell += LabelSpan("mimsHD2", "Pack ") + PackLine(*pack);
    }
    AddMIMSElement(*table.NodeNew("tr"), "td", cell);
  }
}

void TebHTMLForMIMSAbbreviated::RenderBody(TXMLNode& body) {
  TXMLNode* table = body.NodeNew("table");
  table->AttributeAdd("cellspacing", "0");
  table->AttributeAdd("border", "0");
  // Reads the product at the message's current PRODDAT index, which is not set here, so the
  // caller's position decides which product is shown. Without a message or a product row, the page
  // holds just an empty table, a line break and the logo block.
  const TRef<IMims_AB_PRODDAT> product = FMIMSMessage ? FMIMSMessage->GetPRODDAT() : nullptr;
  if (product) {
    // Heading row: the name, generic, sport and pregnancy notes; the links beside all rows.
    const TRef<IMims_AB_GENDAT> generic = FMIMSMessage->GetGENDAT();
    std::string heading = LabelSpan("mimsHD1", UpperCase(product->product())) +
                          Element("i", "", generic ? generic->generic() : std::string());
    if (FMIMSMessage->GetSPORTDAT_Count() > 0) {
      const TRef<IMims_AB_SPORTDAT> sport = FMIMSMessage->GetSPORTDAT();
      if (sport && !sport->sportcodetxt().empty()) heading += " (" + sport->sportcodetxt() + ")";
    }
    heading += PregnancyNote(*product);
    TXMLNode* headingRow = table->NodeNew("tr");
    AddMIMSElement(*headingRow, "td", heading);
    std::string links;
    // Basic display leaves out all the links, but the cell for them is still added below, so the
    // table keeps its two columns.
    if (!FBasicDisplay) {
      // The permission covers the full product link alone; the presentations and the consumer
      // information link do not depend on it.
      if (UserCanViewMIMS()) {
        links += Element("a", Attribute("href", kFullLink), "Full Product Information");
      }
      std::string presentations;
      const std::int32_t count = FMIMSMessage->GetAbbrevDrug_Count();
      // A single presentation gets no list, though its empty paragraph is still written. The loop
      // leaves the AbbrevDrug index on the last row, which matters to anything that reads that row
      // later from the same message.
      if (count > 1) {
        for (std::int32_t index = 0; index < count; ++index) {
          FMIMSMessage->SetAbbrevDrug_Index(index);
          const TRef<IMims_Product_Lookup_Results> row = FMIMSMessage->GetAbbrevDrug();
          if (!row) continue;
          const std::string code = row->prodcode();
          const std::string text = "Abbreviated Data: " + row->product();
          // The presentation on view is bold text and not a link. If no active code was set, a row
          // that has a code appears as a link.
          presentations += code == FActiveProdCode
                               ? Element("b", "", text)
                               : Element("a", Attribute("href", Format(kBriefLinkFormat,
                                                                       {code, code})),
                                         text);
        }
      }
      links += Element("p", "", presentations);
      const std::string code = product->prodcode();
      links += Element("p", "",
                       IsYes(product->cmi())
                           ? Element("a", Attribute("href", Format(kCMILinkFormat, {code, code})),
                                     "Consumer Medication Info")
                           : std::string("CMI not available"));
    }
    TXMLNode* linkCell = AddMIMSElement(*headingRow, "td", links);
    // This cell fills the second column for 30 rows, its own included, so the rows added below
    // have one cell each.
    linkCell->AttributeAdd("rowspan", "30");
    linkCell->AttributeAdd("valign", "top");

    const TRef<IMims_AB_CMPDAT> company = FMIMSMessage->GetCMPDAT();
    std::string companyText = company ? company->company() : std::string();
    if (!product->dis().empty()) companyText += product->dis();
    AddMIMSElement(*table->NodeNew("tr"), "td", companyText);

    // Trimmed before the test, so a warning of nothing but blanks does not leave an empty styled
    // row.
    const std::string warning = Trim(product->boxedWarning());
    if (!warning.empty()) {
      AddMIMSElement(*table->NodeNew("tr"), "td", warning)
          ->AttributeAdd("style", kMIMSBoxedWarningStyle);
    }
    const std::pair<const char*, std::string> labelled[] = {
        {"Use: ", product->use()},     {"Contra: ", product->ci()},  {"Prec: ", product->pr()},
        {"Adverse: ", product->ar()},  {"Interact: ", product->ir()},
    };
    // These five rows are written even when their value is empty, so the labels keep a fixed order
    // and number; the warning above and the references below are left out when empty.
    for (const auto& [label, value] : labelled) {
      AddMIMSElement(*table->NodeNew("tr"), "td", LabelSpan("mimsHD2I", label) + value);
    }
    AddForms(*table);
    // The list lives for the whole loop, so binding references to the returned strings is valid.
    for (const std::string& refer : {product->manpage(), product->xref()}) {
      if (refer.empty()) continue;
      AddMIMSElement(*table->NodeNew("tr"), "td", LabelSpan("mimsHD2I", "Refer: ") + refer);
    }
  }
  body.NodeNew("br");
  AddMIMSLogoBlock(body, *FMedicationHTMLAdapter);
}

}  // namespace halyard
