// The style sheets of the two prescription pages: the millimetres that place every box of the
// paper form on the stationery, and the layout of the evidence page. A plain table in code:
// only a handful of values depend on the generator's options, and they are set after the table.
#include <cstdio>
#include <string>
#include <vector>

#include "prescribing/UCSSStyleSheet.h"
#include "prescribing/UPrescriptionHTMLGenerator.h"

namespace halyard {

namespace {

// Holds bare pointers and copies no text, so both must point to something that outlives the table.
// The tables below are static and are read at each generation; string literals satisfy this, while
// the c_str() of a temporary would leave them dangling.
struct TRxCSSProperty {
  const char* name;
  const char* value;
};

// One rule of the sheet. The properties are a vector and not a map because their order is kept and
// a name may appear twice, as the width of #PDSBarcode does.
struct TRxCSSSelector {
  const char* selector;
  std::vector<TRxCSSProperty> properties;
};

// Filled in from the options: the page font, the background, the debug border, the hatch image
// and the offsets of the halves.
constexpr const char* kOptionValue = "";

// The medication boxes differ only in font size, from 6pt to 11pt, so that a longer text can be
// set in a smaller box style. Their 72.00mm is also the width of the column around them and of the
// hatched pattern, so a change of width has to be made in all three. The table keeps the fontSize
// pointer, so pass a literal.
std::vector<TRxCSSProperty> RxMedicationBox(const char* fontSize) {
  return {{"width", "72.00mm"},    {"top", "0.00mm"},           {"left", "0.00mm"},
          {"float", "left"},       {"word-wrap", "break-word"}, {"position", "relative"},
          {"font-size", fontSize}};
}

// Positions of the paper form, relative to each half of the page. The sections of a half stack
// without gaps: the top one covers 0 to 29mm, the patient 29 to 83, the medication 83 to 155, the
// signature 155 to 185 and the rest 185 to 274, the full height of the half. Making one taller
// means moving every section below it. EvidenceSelectors picks entries from this table by
// position, so the first five and the last must keep their places.
const std::vector<TRxCSSSelector>& PaperSelectors() {
  // Built at the first call and shared by every generator afterwards, so it may hold nothing that
  // belongs to one generator's options. Those values are marked with kOptionValue and filled in by
  // RxStyleSheetText.
  static const std::vector<TRxCSSSelector> selectors = {
      {".prescriptionBody",
       {{"margin", "0mm"}, {"font-family", kOptionValue}, {"font-size", kOptionValue}}},
      {".abs",
       {{"position", "absolute"}, {"border", kOptionValue}, {"overflow", "hidden"},
        {"word-wrap", "normal"}}},
      {".line",
       {{"color", "black"}, {"background-color", "black"}, {"height", "1px"},
        {"margin-top", "2pt"}, {"border", "0px"}}},
      {".cross", {{"font-size", "16pt"}, {"text-align", "center"}}},
      {".small_text", {{"font-size", "8pt"}}},
      {".hatched_pattern",
       {{"position", "relative"}, {"clear", "both"}, {"float", "left"},
        {"background-image", kOptionValue}, {"width", "72.00mm"}, {"height", "100%"},
        {"top", "0.00mm"}, {"left", "0.00mm"}}},
      {"#PDSLogoImg", {{"width", "48px"}, {"height", "17px"}}},
      {"#PDSTopLogo", {{"visibility", "hidden"}}},
      {"#PDSTopLogoRight",
       {{"width", "12%"}, {"height", "9.00mm"}, {"top", "12.00mm"}, {"left", "85.00mm"}}},
      {"#PDSLogo",
       {{"width", "12%"}, {"height", "9.00mm"}, {"top", "14.00mm"}, {"left", "10.00mm"}}},
      {"#PDSLogoRight", {{"visibility", "hidden"}}},
      // The width is given twice where the form was made; the second only sets it again.
      {"#PDSBarcode",
       {{"width", "60mm"}, {"height", "18.00mm"}, {"top", "10.00mm"}, {"left", "25.00mm"},
        {"width", "60mm"}, {"overflow", "visible"}}},
      {".SCIDBarcodeText", {{"text-align", "center"}, {"overflow", "visible"}}},
      {"#PDSBarcodeRight", {{"visibility", "hidden"}}},
      {".left_side",
       {{"width", "105.00mm"}, {"height", "274.00mm"}, {"top", kOptionValue},
        {"left", kOptionValue}}},
      {".right_side",
       {{"width", "105.00mm"}, {"height", "274.00mm"}, {"top", kOptionValue},
        {"left", kOptionValue}}},
      {".top_section",
       {{"width", "100%"}, {"height", "29.00mm"}, {"top", "0.00mm"}, {"left", "0.00mm"}}},
      {".top_box",
       {{"width", "91.00mm"}, {"height", "19.00mm"}, {"top", "4.50mm"}, {"left", "4.00mm"}}},
      {".prescriber_detail",
       {{"width", "100%"}, {"height", "15.00mm"}, {"top", "3.00mm"}, {"left", "5.00mm"},
        {"font-size", "8pt"}}},
      {".numbers",
       {{"width", "68.00mm"}, {"height", "5.00mm"}, {"top", "24.00mm"}, {"left", "27.00mm"}}},
      {".prescriber_number",
       {{"width", "30.00mm"}, {"height", "100%"}, {"top", "0.00mm"}, {"left", "0.00mm"}}},
      {".authority_number",
       {{"width", "100%"}, {"height", "3.00mm"}, {"top", "4.00mm"}, {"left", "5.00mm"}}},
      {".script_number",
       {{"width", "100%"}, {"height", "100%"}, {"top", "0.00mm"}, {"left", "35.00mm"},
        {"font-size", "8pt"}}},
      {".patient_info",
       {{"width", "100%"}, {"height", "54.00mm"}, {"top", "29.00mm"}, {"left", "0.00mm"}}},
      {".patient_medicare",
       {{"width", "59.00mm"}, {"height", "4.00mm"}, {"top", "2.00mm"}, {"left", "36.00mm"}}},
      {".pbe_number",
       {{"width", "70.00mm"}, {"height", "4.00mm"}, {"top", "10.00mm"}, {"left", "24.00mm"}}},
      {".patient_safetynet",
       {{"width", "7.50mm"}, {"height", "7.00mm"}, {"top", "17.50mm"}, {"left", "24.00mm"}}},
      {".patient_concession",
       {{"width", "7.50mm"}, {"height", "7.50mm"}, {"top", "17.50mm"}, {"left", "64.50mm"}}},
      {".patient_name",
       {{"width", "53.00mm"}, {"height", "5.00mm"}, {"top", "28.00mm"}, {"left", "28.00mm"}}},
      {".patient_ctg",
       {{"width", "16.00mm"}, {"height", "5.00mm"}, {"top", "28.00mm"}, {"left", "81.00mm"}}},
      {".patient_address",
       {{"width", "69.00mm"}, {"height", "10.00mm"}, {"top", "32.00mm"}, {"left", "28.00mm"}}},
      {".prescription_date",
       {{"width", "45.00mm"}, {"height", "4.00mm"}, {"top", "42.50mm"}, {"left", "11.00mm"}}},
      {".prescription_scriptID",
       {{"width", "45.00mm"}, {"height", "4.00mm"}, {"top", "42.50mm"}, {"left", "56.00mm"}}},
      {".prescription_pbs",
       {{"width", "10.00mm"}, {"height", "4.00mm"}, {"top", "48.00mm"}, {"left", "9.00mm"}}},
      {".prescription_rpbs",
       {{"width", "10.00mm"}, {"height", "4.00mm"}, {"top", "48.00mm"}, {"left", "29.00mm"}}},
      {".prescription_pbs_strike",
       {{"width", "30.00mm"}, {"height", "4.00mm"}, {"top", "47.00mm"}, {"left", "1.00mm"}}},
      {".prescription_non_pbs",
       {{"width", "20.00mm"}, {"height", "4.00mm"}, {"top", "50.50mm"}, {"left", "9.00mm"},
        {"font-size", "8pt"}}},
      {".prescription_nobrandsubstitue",
       {{"width", "7.50mm"}, {"height", "7.50mm"}, {"top", "46.00mm"}, {"left", "45.00mm"}}},
      {".prescription_section",
       {{"width", "100%"}, {"height", "72.00mm"}, {"top", "83.00mm"}, {"left", "0.00mm"}}},
      {".prescription_rb",
       {{"width", "72.00mm"}, {"height", "70.00mm"}, {"top", "3.00mm"}, {"left", "28.00mm"}}},
      {".prescription_rb_inner",
       {{"width", "72.00mm"}, {"height", "70.00mm"}, {"top", "0.00mm"}, {"left", "0.00mm"}}},
      {".prescription_rb_inner_box_smallest", RxMedicationBox("6pt")},
      {".prescription_rb_inner_box_small", RxMedicationBox("8pt")},
      {".prescription_rb_inner_box_normal", RxMedicationBox("10pt")},
      {".prescription_rb_inner_box_large", RxMedicationBox("11pt")},
      {".prescription_rb_inner_bottom", RxMedicationBox("8pt")},
      {".signature",
       {{"width", "100%"}, {"height", "30.00mm"}, {"top", "155.00mm"}, {"left", "0.00mm"}}},
      {".other_section",
       {{"width", "100%"}, {"height", "89.00mm"}, {"top", "185.00mm"}, {"left", "0.00mm"}}},
      {".other_detail",
       {{"width", "88%"}, {"height", "100%"}, {"top", "0.00mm"}, {"left", "0.00mm"},
        {"font-size", "8pt"}, {"padding", "6mm"}, {"word-wrap", "break-word"}}},
      {".margin_bottom", {{"margin-bottom", "-5pt"}}},
  };
  return selectors;
}

// One cell of the three columns at the head of the evidence page. Each is 30% wide, so with left
// edges at 10%, 40% and 70% they stand side by side and end exactly at 100%. A heading sits at
// 0.00mm and its detail at 5.00mm, which leaves the heading one line of space. The pointers are
// kept in the static table, so pass literals.
std::vector<TRxCSSProperty> RxEvidenceColumn(const char* top, const char* left, bool heading) {
  std::vector<TRxCSSProperty> properties = {{"width", "30%"},      {"height", "30.00mm"},
                                            {"top", top},          {"left", left},
                                            {"font-size", "10pt"}, {"text-align", "left"}};
  // Weight is the only difference in style between a heading and its detail; without this property
  // the text keeps the normal weight.
  if (heading) properties.push_back({"font-weight", "bold"});
  return properties;
}

// The evidence page uses the full width: .both_side is 210mm wide, twice a paper half. Its
// sections stack as well: the top one runs from 10 to 65mm, the medication from 65 to 105 and the
// PDS part from 105 to 210. Several selector names also occur in the paper table with other
// measures, so the two sheets are not interchangeable.
const std::vector<TRxCSSSelector>& EvidenceSelectors() {
  // The lambda runs once, at the first call, and lets the paper table be fetched by name before
  // the list is built from it.
  static const std::vector<TRxCSSSelector> selectors = [] {
    const std::vector<TRxCSSSelector>& paper = PaperSelectors();
    // The entries taken by index are .prescriptionBody, .abs, .line, .cross and .small_text, and
    // paper.back() is .margin_bottom. They are copies, so both pages share these rules without
    // restating them. Inserting a row among the first five of the paper table, or adding one at
    // its end, would silently change what this page gets.
    return std::vector<TRxCSSSelector>{
        paper[0], paper[1], paper[2], paper[3], paper[4],
        {"#PDSQRcode",
         {{"width", "100%"}, {"height", "50.00mm"}, {"top", "0.00mm"}, {"left", "0.00mm"},
          {"text-align", "center"}}},
        {"#PDSShowcode",
         {{"width", "100%"}, {"height", "10.00mm"}, {"top", "50.00mm"}, {"left", "0.00mm"},
          {"font-size", "13pt"}, {"font-weight", "bold"}, {"text-align", "center"}}},
        {"#PDSPrivacy",
         {{"width", "95%"}, {"height", "25.00mm"}, {"top", "60.00mm"}, {"left", "5.00mm"},
          {"font-size", "9pt"}, {"text-align", "left"}}},
        {"#PDSNoSign",
         {{"width", "90%"}, {"height", "20.00mm"}, {"top", "85.00mm"}, {"left", "10.00mm"},
          {"font-size", "16pt"}, {"font-weight", "bold"}, {"font-style", "italic"},
          {"text-align", "center"}}},
        {".both_side",
         {{"width", "210.00mm"}, {"height", "274.00mm"}, {"top", kOptionValue},
          {"left", kOptionValue}}},
        {".top_section",
         {{"width", "100%"}, {"height", "55.00mm"}, {"top", "10.00mm"}, {"left", "0.00mm"}}},
        {".top_box",
         {{"width", "100%"}, {"height", "40.00mm"}, {"top", "15.00mm"}, {"left", "0.00mm"}}},
        {".practice_header", RxEvidenceColumn("0.00mm", "70%", true)},
        {".practice_detail", RxEvidenceColumn("5.00mm", "70%", false)},
        {".prescriber_header", RxEvidenceColumn("0.00mm", "40%", true)},
        {".prescriber_detail", RxEvidenceColumn("5.00mm", "40%", false)},
        {".patient_header", RxEvidenceColumn("0.00mm", "10%", true)},
        {".patient_detail", RxEvidenceColumn("5.00mm", "10%", false)},
        {".document_title",
         {{"width", "100%"}, {"height", "15.00mm"}, {"top", "0.00mm"}, {"left", "0.00mm"}}},
        {".script_title",
         {{"width", "100%"}, {"height", "10.00mm"}, {"top", "0.00mm"}, {"left", "0.00mm"},
          {"font-size", "17pt"}, {"font-weight", "bold"}, {"font-style", "italic"},
          {"text-align", "center"}}},
        {".script_title_emergency",
         {{"width", "100%"}, {"height", "5.00mm"}, {"top", "10.00mm"}, {"left", "0.00mm"},
          {"font-size", "12pt"}, {"font-weight", "bold"}, {"font-style", "italic"},
          {"text-align", "center"}}},
        {".prescription_section",
         {{"width", "100%"}, {"height", "40.00mm"}, {"top", "65.00mm"}, {"left", "0.00mm"}}},
        {".prescription_evidence_rb_inner_box_large",
         {{"width", "150.00mm"}, {"height", "100%"}, {"top", "0.00mm"}, {"left", "30.00mm"},
          {"float", "left"}, {"word-wrap", "break-word"}, {"position", "relative"},
          {"font-size", "11pt"}, {"text-align", "center"}}},
        {".PDSsection",
         {{"width", "100%"}, {"height", "105.00mm"}, {"top", "105.00mm"}, {"left", "0.00mm"}}},
        paper.back(),
    };
  }();
  return selectors;
}

// Adds a generator offset to a base position, both in millimetres. A base of 105 with an offset of
// 2.5 gives "107.50mm", and 0 with -1.5 gives "-1.50mm", so a page can be shifted in either
// direction.
std::string RxOffsetLength(double base, double offset) {
  char text[64];
  // Two decimals match the way the table writes its lengths. snprintf is given the buffer size, so
  // an extreme value is cut short and does not run past the end.
  std::snprintf(text, sizeof text, "%.2fmm", base + offset);
  return text;
}

// Builds a sheet from the table, the option-dependent values filled in.
std::string RxStyleSheetText(const std::vector<TRxCSSSelector>& table,
                                    const TPrescriptionHTMLGenerator& options) {
  TCSSStyleSheet sheet;
  for (const TRxCSSSelector& row : table) {
    TCSSSelector& selector = sheet.CreateSelector(row.selector);
    // Made a std::string so that the comparisons below compare text; with the raw pointers ==
    // would compare addresses.
    const std::string name = row.selector;
    for (const TRxCSSProperty& property : row.properties) {
      // Starts as the value in the table and is replaced only if a branch below knows this
      // selector and property. A new kOptionValue entry therefore needs its own branch here, or it
      // goes into the sheet unfilled.
      std::string value = property.value;
      const std::string key = property.name;
      // The page font and size are the same for each generator, but the two shared body entries
      // get them here, once for both pages.
      if (name == ".prescriptionBody" && key == "font-family") {
        value = "arial,tahoma,verdana,sans-serif";
      } else if (name == ".prescriptionBody" && key == "font-size") {
        value = "10pt";
      } else if (name == ".abs" && key == "border") {
        // The red border outlines each absolutely placed box, which shows where the millimetres
        // put it on the stationery.
        value = options.ShowDebug ? "1px solid red" : "none";
      } else if (name == ".hatched_pattern" && key == "background-image") {
        // Path and file name are joined as they are, so the base path has to bring its own
        // trailing separator.
        value = "url('" + options.ImageBasePath() + kPrescriptionHatchFile + "')";
      } else if (name == ".left_side" || name == ".both_side" || name == ".right_side") {
        // Only the outermost boxes are shifted. Everything inside them is placed relative to them
        // and moves along, so adding the offset to an inner box would count it twice. The right
        // half starts at 105mm, the width of the left one: an offset of 2 puts the halves at
        // 2.00mm and 107.00mm.
        if (key == "top") value = RxOffsetLength(0, options.OffsetTop);
        if (key == "left")
          value = RxOffsetLength(name == ".right_side" ? 105 : 0, options.OffsetLeft);
      }
      // Properties are created in table order, after any replacement, so the sheet follows the
      // order in which the table is written.
      selector.CreateProperty(key, value);
    }
    // The background is added after the table's properties because it exists only when the option
    // is on; a table entry would always be in the sheet. It shows an image of the stationery
    // behind the text.
    if (name == ".prescriptionBody" && options.ShowBackgroundImage) {
      selector.CreateProperty("background-image",
                              "url('" + options.ImageBasePath() + options.PrescriptionPaper + "')");
      // Pinned to the page corner and not repeated, so the image appears once. OffsetTop and
      // OffsetLeft move the boxes but not this image.
      selector.CreateProperty("background-position", "0mm 0mm");
      selector.CreateProperty("background-repeat", "no-repeat");
    }
  }
  return sheet.AsString();
}

}  // namespace

// The sheet is built anew from the current options at each call, so an option changed on the
// generator shows in the next sheet.
std::string TPrescriptionHTMLGenerator::PaperStyleSheet() const {
  return RxStyleSheetText(PaperSelectors(), *this);
}

// Same filling as for the paper, with .both_side taking the offsets in place of the two halves.
// The evidence table has no hatched pattern, so that image is never named here.
std::string TPrescriptionHTMLGenerator::EvidenceStyleSheet() const {
  return RxStyleSheetText(EvidenceSelectors(), *this);
}

}  // namespace halyard
