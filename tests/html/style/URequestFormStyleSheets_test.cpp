/*
 * Checks the CSS that a request form receives for each print type. RenderStyle fills a style node
 * with separate texts in a fixed order: the base sheet, the sheet of the print type, and for some
 * screen forms a third one with stretched sizes. The tests render into a new node, take the texts
 * by position and look inside single rules. Colours are filled into tags of the templates, and the
 * stretched sizes follow from the number of groups.
 */
#include "html/style/URequestFormStyleSheets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLLiteNode.h"

namespace halyard {
namespace {

std::vector<std::string> StyleTexts(const TXMLNode& style) {
  std::vector<std::string> texts;
  for (int index = 0; index < style.Nodes()->Count(); ++index)
    texts.push_back(style.Nodes()->Items(index)->ValueDirect());
  return texts;
}

// The declarations of the first rule whose selector line is exactly `selector`.
std::string RuleOf(const std::string& sheet, const std::string& selector) {
  // Looks for the selector, one space and the opening brace. The result stops before the closing
  // brace, so a full comparison ends with the line break of the last declaration. An unknown
  // selector gives an empty text, in which the searches of the callers fail.
  const std::size_t start = sheet.find(selector + " {");
  if (start == std::string::npos) return "";
  const std::size_t end = sheet.find('}', start);
  return sheet.substr(start, end - start);
}

std::vector<std::string> Rendered(TRequestFormStyleSheets& sheets, TPathStylesheetType type,
                                  int groups, bool anySpecimenLine) {
  TXMLNode style("style");
  sheets.RenderStyle(style, type, groups, anySpecimenLine);
  EXPECT_EQ(style.GetAttributeByName("type"), "text/css");
  return StyleTexts(style);
}

TEST(RequestFormStyleSheetsTest, EachPrintTypeGetsTheBaseSheetThenItsOwn) {
  TRequestFormStyleSheets sheets;
  struct Case {
    TPathStylesheetType Type;
    const char* OwnRule;  // null: no sheet of its own
  } cases[] = {
      {QDPrint, nullptr},
      {PrePrinted, ".pagebreak {"},
      {QDPrintFullPage, "#id_QDKey {"},
      {QDStretchScreen, "div#id_OrderImage {"},
      {QDPrintFullPageToPDF, "height: 32.5cm;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    // Three groups without a specimen line stay below the point where a stretched sheet is added,
    // so two texts are expected.
    const std::vector<std::string> texts = Rendered(sheets, c.Type, 3, false);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].starts_with("body {")) << texts[0].substr(0, 40);
    EXPECT_NE(texts[0].find("/* Below is the actual content style declaration*/"),
              std::string::npos);
    // QDPrint still gets its second text, though an empty one, so the positions are the same for
    // every type.
    if (c.OwnRule)
      EXPECT_NE(texts[1].find(c.OwnRule), std::string::npos);
    else
      EXPECT_EQ(texts[1], "");
  }
}

TEST(RequestFormStyleSheetsTest, PrePrintedTurnsCaptionsFramesAndBackgroundsWhite) {
  TRequestFormStyleSheets sheets;
  struct Case {
    TPathStylesheetType Type;
    const char *Font, *Background, *Frame, *BackgroundLG;
  } cases[] = {
      {PrePrinted, "#FFFFFF", "white", "white", "white"},
      {QDPrint, "black", "lightblue", "black", "lightgray"},
      {QDStretchScreen, "black", "lightblue", "black", "lightgray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    // Element 0 is the base sheet. Its tags take their colours from the print type, so the same
    // template gives white captions for PrePrinted and black ones for QDPrint.
    const std::string base = Rendered(sheets, c.Type, 1, false)[0];
    EXPECT_NE(RuleOf(base, "p#id_LabelText").find(std::string("color: ") + c.Font + ";"),
              std::string::npos);
    EXPECT_NE(RuleOf(base, "#id_PageOutline")
                  .find(std::string("background-color: ") + c.Background + ";"),
              std::string::npos);
    EXPECT_NE(RuleOf(base, "div#id_TestRequestedDetails")
                  .find(std::string("border: 0.05cm solid ") + c.Frame + ";"),
              std::string::npos);
    EXPECT_NE(RuleOf(base, "div#id_RowLabUse")
                  .find(std::string("background-color: ") + c.BackgroundLG + ";"),
              std::string::npos);
    // Data elements keep their own black.
    EXPECT_NE(RuleOf(base, "div#id_DataLab").find("color: black;"), std::string::npos);
    // "<#" opens a colour tag, so none may be left after rendering.
    EXPECT_EQ(base.find("<#"), std::string::npos);
  }
}

TEST(RequestFormStyleSheetsTest, ColourTagsMatchWhateverTheirLetterCase) {
  TRequestFormStyleSheets sheets;
  // Replaces the PrePrinted template, which comes out as the second text. Known tags match in any
  // letter case, and an unknown one becomes its name in bold capitals instead of vanishing.
  sheets.StyleSheetPrePrinted.EditHTMLDoc().SetText(
      "a { color: <#pagefontcolor>; border-color: <#BOXFRAMECOLOR>; x: <#Unknown>; }");
  TXMLNode style("style");
  sheets.RenderStyle(style, PrePrinted, 1, false);
  EXPECT_EQ(StyleTexts(style)[1], "a { color: #FFFFFF; border-color: white; x: <b>UNKNOWN</b>; }");
}

TEST(RequestFormStyleSheetsTest, LongOrdersAndSpecimenLinesStretchTheScreenSheet) {
  // The three sizes grow by the same offset X from 18.9, 5.9 and 16.7 cm: with X = 2.6 they are
  // 21.5, 8.5 and 19.3. The screen form is stretched from 16 groups on, or with fewer if there is
  // a specimen line. QDPrintFullPage is not stretched even with both.
  struct Case {
    int Groups;
    bool AnySpecimenLine;
    TPathStylesheetType Type;
    const char* Outline;  // null: no stretched sheet
    const char* TestsBox;
    const char* LabUseTop;
  } cases[] = {
      {15, false, QDStretchScreen, nullptr, nullptr, nullptr},
      {16, false, QDStretchScreen, "21.5cm;", "8.5cm;", "19.3cm;"},  // X = 2.6
      {20, false, QDStretchScreen, "22.7cm;", "9.7cm;", "20.5cm;"},  // X = 3.8
      {3, true, QDStretchScreen, "19.35cm;", "6.35cm;", "17.15cm;"},  // X = 0.45
      {20, true, QDPrintFullPage, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Groups << " groups, specimen " << c.AnySpecimenLine);
    TRequestFormStyleSheets sheets;
    const std::vector<std::string> texts = Rendered(sheets, c.Type, c.Groups, c.AnySpecimenLine);
    if (!c.Outline) {
      EXPECT_EQ(texts.size(), 2u);
      continue;
    }
    // Stops the test here if the third text is absent, since the checks below index it.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(RuleOf(texts[2], "#id_PageOutline"),
              std::string("#id_PageOutline {\r\n  height: ") + c.Outline + "\r\n");
    EXPECT_EQ(RuleOf(texts[2], "div#id_RowTestsRequested"),
              std::string("div#id_RowTestsRequested {\r\n  height: ") + c.TestsBox +
                  "\r\n  max-height: " + c.TestsBox + "\r\n");
    EXPECT_NE(RuleOf(texts[2], "div#id_RowLabUse").find(std::string("top: ") + c.LabUseTop),
              std::string::npos);
  }
}

TEST(RequestFormStyleSheetsTest, AdjustedOffsetRoundsTheLongOrderPartToOneDecimal) {
  // The values fit 0.15 per group plus, above 15 groups, an extra rounded to one decimal. For 16
  // groups that is 2.4 + 0.2 = 2.6, and for 21 it is 3.15 + 1.0 = 4.15.
  struct Case {
    int Groups;
    double Offset;
  } cases[] = {
      {0, 0.0}, {15, 2.25}, {16, 2.6}, {19, 3.55}, {20, 3.8}, {21, 4.15}, {40, 10.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Groups);
    // Compared with a tolerance, because sums of such decimal fractions are not exact in a double.
    EXPECT_NEAR(AdjustedStyleSheetOffset(c.Groups), c.Offset, 1e-9);
  }
}

}  // namespace
}  // namespace halyard
