// The CSS model: cleaning of names, values and comments, the selector and sheet operations and
// the text forms; and the two page style sheets against their tables.
#include "prescribing/UCSSStyleSheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrescriptionTestSupport.h"
#include "core/Exception.h"
#include "hl7/RegisterHL7.h"
#include "prescribing/UPrescriptionHTMLGenerator.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(CSSStyleSheet, CleaningOfPropertyTexts) {
  const struct {
    const char* name;
    const char* value;
    const char* comment;
    // The full text of the property. An empty value still prints, as "a: ;", and a comment that
    // cleaning empties is left out together with its markers.
    const char* expected;
  } cases[] = {
      {"color", "red", "", "color: red;"},
      {"font:size", "1{2}3", "", "fontsize: 123;"},
      {"wi\r\ndth", "1/* gone */0px", "", "width: 10px;"},
      {"a", "b", "/* all of it */", "a: b;"},
      {"a", "b", "lone */ marker", "a: b; /* lone  marker */"},
      {"a", "b", "x\ty", "a: b; /* xy */"},
      {"", "b", "c", ""},
      // A closing marker before the opening one: the removal ends, no marker is left.
      {"a", "x */ y /* z", "", "a: x  y  z;"},
      {"a", "*/*/", "p */ q /* r", "a: ; /* p  q  r */"},
  };
  // The expected text doubles as the trace, so a failure names its row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(TCSSProperty(c.name, c.value, false, c.comment).AsString(), c.expected);
  }
  // The third argument is the important flag, which is written between the value and the
  // semicolon.
  EXPECT_EQ(TCSSProperty("a", "b", true).AsString(), "a: b !important;");
  // The empty comment and the one with text both go, and what stood around them is joined without
  // a space.
  EXPECT_EQ(CSSRemoveComments("/**/a/* b */c"), "ac");
}

// The steps build on one selector, so each expectation depends on the calls above it; a new step
// belongs at the end or needs the later counts and indexes adjusted.
TEST(CSSStyleSheet, SelectorOperations) {
  // The selector name loses its brace and the comment loses the comment nested in it. The spaces
  // on both sides of the nested one stay, hence the double space in "about  it".
  TCSSSelector selector(".cross{", "about /* x */ it");
  EXPECT_EQ(selector.Selector(), ".cross");
  EXPECT_EQ(selector.Comment(), "about  it");
  selector.CreateProperty("font-size", "16pt", true, "first");
  selector.CreateProperty("text-align", "center");
  // Creating a property under a name the selector already has reuses the existing one: the count
  // stays at 2 and the address is that of index 0. The value changes to 12pt, but the important
  // flag stays set although false is passed, and the comment stays "first".
  TCSSProperty& again = selector.CreateProperty("font-size", "12pt", false, "second");
  EXPECT_EQ(selector.PropertyCount(), 2);
  EXPECT_EQ(&again, &selector.Properties(0));
  EXPECT_EQ(again.AsString(), "font-size: 12pt !important; /* first */");
  // The selector's own comment takes a line above the name, and the properties are joined by a
  // line break and a tab.
  EXPECT_EQ(selector.AsString(),
            "/* about  it */\r\n.cross {\r\n\tfont-size: 12pt !important; /* first */\r\n\t"
            "text-align: center;\r\n}");
  // This strips the comments of the properties. The inline form that follows also leaves out the
  // selector's name and its own comment, as a style attribute would need.
  selector.RemoveCommentsFromProperties();
  EXPECT_EQ(selector.AsStringInline(), "font-size: 12pt !important; text-align: center;");
  // AddProperty takes ownership and, unlike CreateProperty, does not look for the same name, so
  // "text-align" is now held twice.
  selector.AddProperty(std::make_unique<TCSSProperty>("text-align", "left"));
  EXPECT_EQ(selector.PropertyCount(), 3);
  // Removal by name takes the first match alone: "center" at index 1 goes and the added "left"
  // moves into its place.
  selector.RemoveProperty("text-align");
  EXPECT_EQ(selector.Properties(1).Value(), "left");
  // The cast gives the null the type of a property pointer, so the check by object is called
  // rather than one by name.
  EXPECT_FALSE(selector.HasProperty(static_cast<const TCSSProperty*>(nullptr)));
  EXPECT_EQ(selector.FindPropertyIndex("none"), -1);
  EXPECT_EQ(selector.FindProperty("none"), nullptr);
  // Two properties remain, so 5 is past the end. A bad index raises on either side, whereas the
  // searches by name above report a miss as -1 or null.
  EXPECT_THROW(selector.Properties(5), EListError);
  EXPECT_THROW(selector.Properties(-1), EListError);
  // A selector without properties still prints its block, with a lone tab between the braces.
  TCSSSelector empty(".e");
  EXPECT_EQ(empty.AsString(), ".e {\r\n\t\r\n}");
}

TEST(CSSStyleSheet, SheetOperationsAndText) {
  TCSSStyleSheet sheet;
  // The closing line break belongs to the sheet, so it is there even without selectors.
  EXPECT_EQ(sheet.AsString(), "\r\n");
  TCSSSelector& first = sheet.CreateSelector(".a");
  first.CreateProperty("x", "1");
  auto second = std::make_unique<TCSSSelector>(".a");
  second->CreateProperty("x", "9");
  second->CreateProperty("y", "2");
  // Adding a selector whose name is already present keeps both and completes the earlier one: the
  // first ".a" gains the missing y: 2 but keeps its own x: 1. The added selector is unchanged.
  sheet.AddSelector(std::move(second));
  ASSERT_EQ(sheet.SelectorCount(), 2);
  EXPECT_EQ(sheet.Selectors(0).AsStringInline(), "x: 1; y: 2;");
  EXPECT_EQ(sheet.Selectors(1).AsStringInline(), "x: 9; y: 2;");
  // CreateSelector appends another ".a" instead of returning the existing one, which is the
  // opposite of CreateProperty on a selector.
  sheet.CreateSelector(".a");
  EXPECT_EQ(sheet.SelectorCount(), 3);
  // The first ".a" goes, so the one with x: 9 moves to index 0. The reference `first` must not be
  // used from here on.
  sheet.RemoveSelector(".a");
  EXPECT_EQ(sheet.Selectors(0).AsStringInline(), "x: 9; y: 2;");
  sheet.Clear();
  TCSSSelector& cross = sheet.CreateSelector(".cross");
  cross.CreateProperty("font-size", "16pt");
  cross.CreateProperty("text-align", "center");
  sheet.CreateSelector(".b").CreateProperty("c", "d");
  // An empty line separates the selectors, and a single line break ends the sheet. ShapeOf below
  // relies on this layout.
  EXPECT_EQ(sheet.AsString(),
            ".cross {\r\n\tfont-size: 16pt;\r\n\ttext-align: center;\r\n}\r\n\r\n.b {\r\n\tc: "
            "d;\r\n}\r\n");
  EXPECT_THROW(sheet.Selectors(2), EListError);
  EXPECT_FALSE(sheet.HasSelector(static_cast<const TCSSSelector*>(nullptr)));
}

// -------------------------------------------------------------------------------------------
// The page style sheets

// The selectors of a sheet's text and, for one selector, its properties.
struct TSheetShape {
  // In order of appearance with repeats kept, so comparing the whole list checks order,
  // completeness and duplicates at once.
  std::vector<std::string> selectors;
  // Returns the text between the braces, tabs included. The 4 is the length of " {\r\n": in ".a
  // {\r\n\tx: 1;\r\n}" the properties start at 0 + 2 + 4 = 6 and the closing break is at 12,
  // giving 6 characters. It is a plain search for the first match, so pass the name with its dot
  // or hash. An unknown selector gives an empty string, while one without properties gives a lone
  // tab.
  std::string PropertiesOf(const std::string& text, const std::string& selector) const {
    const std::size_t at = text.find(selector + " {\r\n");
    if (at == std::string::npos) return {};
    const std::size_t end = text.find("\r\n}", at);
    return text.substr(at + selector.size() + 4, end - at - selector.size() - 4);
  }
};

// Walks the sheet from one opening brace to the next and takes the text before each as the
// selector's name. A selector comment would therefore become part of the name.
TSheetShape ShapeOf(const std::string& text) {
  TSheetShape shape;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t brace = text.find(" {\r\n", start);
    if (brace == std::string::npos) break;
    shape.selectors.push_back(text.substr(start, brace - start));
    const std::size_t end = text.find("\r\n}", brace);
    // Three characters close the block and four make up the two line breaks: a block closing at 12
    // puts the next name at 19. After the last block this lies past the end of the text, which
    // ends the loop.
    start = end + 7;  // "\r\n}" and the empty line
  }
  return shape;
}

class PrescriptionStyleSheets : public ::testing::Test {
 protected:
  // The parts must be in place before a test makes its TQDPrescription, because the prescription
  // takes its prescriber from them.
  void SetUp() override {
    RegisterHL7();
    InstallTestPrescriptionParts();
  }
  // The parts are global, so they are emptied again and do not carry over into later tests.
  void TearDown() override { SetPrescriptionParts({}); }
};

// The generator runs with its options untouched, so ".abs" has no border and the hatch image has
// no path in front of it. The list covers every selector; the properties are checked for a
// selection of them.
TEST_F(PrescriptionStyleSheets, PaperSheetMatchesItsTable) {
  TPrescriptionHTMLGenerator generator(MakeRef<TQDPrescription>());
  const std::string text = generator.PaperStyleSheet();
  const TSheetShape shape = ShapeOf(text);
  const std::vector<std::string> expected = {
      ".prescriptionBody", ".abs", ".line", ".cross", ".small_text", ".hatched_pattern",
      "#PDSLogoImg", "#PDSTopLogo", "#PDSTopLogoRight", "#PDSLogo", "#PDSLogoRight",
      "#PDSBarcode", ".SCIDBarcodeText", "#PDSBarcodeRight", ".left_side", ".right_side",
      ".top_section", ".top_box", ".prescriber_detail", ".numbers", ".prescriber_number",
      ".authority_number", ".script_number", ".patient_info", ".patient_medicare", ".pbe_number",
      ".patient_safetynet", ".patient_concession", ".patient_name", ".patient_ctg",
      ".patient_address", ".prescription_date", ".prescription_scriptID", ".prescription_pbs",
      ".prescription_rpbs", ".prescription_pbs_strike", ".prescription_non_pbs",
      ".prescription_nobrandsubstitue", ".prescription_section", ".prescription_rb",
      ".prescription_rb_inner", ".prescription_rb_inner_box_smallest",
      ".prescription_rb_inner_box_small", ".prescription_rb_inner_box_normal",
      ".prescription_rb_inner_box_large", ".prescription_rb_inner_bottom", ".signature",
      ".other_section", ".other_detail", ".margin_bottom"};
  EXPECT_EQ(shape.selectors, expected);
  const struct {
    const char* selector;
    const char* properties;
  } cases[] = {
      {".prescriptionBody",
       "\tmargin: 0mm;\r\n\tfont-family: arial,tahoma,verdana,sans-serif;\r\n\tfont-size: 10pt;"},
      {".abs", "\tposition: absolute;\r\n\tborder: none;\r\n\toverflow: hidden;\r\n\tword-wrap: normal;"},
      {".hatched_pattern",
       "\tposition: relative;\r\n\tclear: both;\r\n\tfloat: left;\r\n\tbackground-image: "
       "url('prescription_hatch.gif');\r\n\twidth: 72.00mm;\r\n\theight: 100%;\r\n\ttop: "
       "0.00mm;\r\n\tleft: 0.00mm;"},
      {"#PDSBarcode",
       "\twidth: 60mm;\r\n\theight: 18.00mm;\r\n\ttop: 10.00mm;\r\n\tleft: 25.00mm;\r\n\t"
       "overflow: visible;"},
      {".patient_concession",
       "\twidth: 7.50mm;\r\n\theight: 7.50mm;\r\n\ttop: 17.50mm;\r\n\tleft: 64.50mm;"},
      {".prescription_rb_inner_box_large",
       "\twidth: 72.00mm;\r\n\ttop: 0.00mm;\r\n\tleft: 0.00mm;\r\n\tfloat: left;\r\n\t"
       "word-wrap: break-word;\r\n\tposition: relative;\r\n\tfont-size: 11pt;"},
      {".other_detail",
       "\twidth: 88%;\r\n\theight: 100%;\r\n\ttop: 0.00mm;\r\n\tleft: 0.00mm;\r\n\tfont-size: "
       "8pt;\r\n\tpadding: 6mm;\r\n\tword-wrap: break-word;"},
      {".right_side",
       "\twidth: 105.00mm;\r\n\theight: 274.00mm;\r\n\ttop: 0.00mm;\r\n\tleft: 105.00mm;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    EXPECT_EQ(shape.PropertiesOf(text, c.selector), c.properties);
  }
  // Searching backwards from position 0 can match at the start alone, so this checks that the
  // sheet begins with the body selector and nothing comes before it.
  EXPECT_EQ(text.rfind(".prescriptionBody {\r\n\tmargin: 0mm;", 0), 0u);
  const std::string tail = ".margin_bottom {\r\n\tmargin-bottom: -5pt;\r\n}\r\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(PrescriptionStyleSheets, EvidenceSheetMatchesItsTable) {
  TPrescriptionHTMLGenerator generator(MakeRef<TQDPrescription>());
  const std::string text = generator.EvidenceStyleSheet();
  const std::vector<std::string> expected = {
      ".prescriptionBody", ".abs", ".line", ".cross", ".small_text", "#PDSQRcode", "#PDSShowcode",
      "#PDSPrivacy", "#PDSNoSign", ".both_side", ".top_section", ".top_box", ".practice_header",
      ".practice_detail", ".prescriber_header", ".prescriber_detail", ".patient_header",
      ".patient_detail", ".document_title", ".script_title", ".script_title_emergency",
      ".prescription_section", ".prescription_evidence_rb_inner_box_large", ".PDSsection",
      ".margin_bottom"};
  // This sheet shares names such as ".top_box" with the paper sheet but has its own list, so a
  // selector added to one does not belong in the other's expectation.
  const TSheetShape shape = ShapeOf(text);
  EXPECT_EQ(shape.selectors, expected);
  EXPECT_EQ(shape.PropertiesOf(text, ".practice_header"),
            "\twidth: 30%;\r\n\theight: 30.00mm;\r\n\ttop: 0.00mm;\r\n\tleft: 70%;\r\n\t"
            "font-size: 10pt;\r\n\ttext-align: left;\r\n\tfont-weight: bold;");
  EXPECT_EQ(shape.PropertiesOf(text, ".patient_detail"),
            "\twidth: 30%;\r\n\theight: 30.00mm;\r\n\ttop: 5.00mm;\r\n\tleft: 10%;\r\n\t"
            "font-size: 10pt;\r\n\ttext-align: left;");
}

// The options are set before the sheets are generated, and both sheets must react to them alike:
// debugging turns the border of ".abs" red, and the background image adds three properties to the
// body.
TEST_F(PrescriptionStyleSheets, OptionsChangeTheirValues) {
  TPrescriptionHTMLGenerator generator(MakeRef<TQDPrescription>());
  generator.ShowDebug = true;
  generator.ShowBackgroundImage = true;
  // The path is put in front of the file name as it stands, with no separator, hence
  // "imagesprescription_paper.jpg". A folder has to be passed with its closing slash.
  generator.SetImageBasePath("images");
  generator.PrescriptionPaper = kPrescriptionPaperFile;
  for (const std::string& text : {generator.PaperStyleSheet(), generator.EvidenceStyleSheet()}) {
    const TSheetShape shape = ShapeOf(text);
    EXPECT_EQ(shape.PropertiesOf(text, ".abs"),
              "\tposition: absolute;\r\n\tborder: 1px solid red;\r\n\toverflow: hidden;\r\n\t"
              "word-wrap: normal;");
    EXPECT_EQ(shape.PropertiesOf(text, ".prescriptionBody"),
              "\tmargin: 0mm;\r\n\tfont-family: arial,tahoma,verdana,sans-serif;\r\n\tfont-size: "
              "10pt;\r\n\tbackground-image: url('imagesprescription_paper.jpg');\r\n\t"
              "background-position: 0mm 0mm;\r\n\tbackground-repeat: no-repeat;");
  }
  // Checked apart from the loop because the evidence sheet has no ".hatched_pattern" selector.
  EXPECT_NE(generator.PaperStyleSheet().find("url('imagesprescription_hatch.gif')"),
            std::string::npos);
}

}  // namespace
}  // namespace halyard
