/*
 * Checks the CSS that TdmHTMLORXStyleSheet produces, either by splitting it into selector and
 * declaration pairs or by sending small templates through the sheet's own page producer and
 * comparing the result exactly. The fixture starts the test framework over a fake storage and a
 * scratch folder; tests then change settings through HTML() and UserMessages(). A sheet reads some
 * settings when it is made and others when it produces, so the order of changing a setting, making
 * a sheet and asking for its text is part of what is tested.
 */
#include "html/style/DHTMLORXStyleSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "config/RegisterConfig.h"
#include "hl7/RegisterHL7.h"
#include "html/UUserMessages.h"
#include "support/FakeStorage.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "util/ebStringBuffer.h"

namespace halyard {
namespace {

// The rules of a style sheet: selector and trimmed declarations, in order; line breaks and
// indentation do not count.
using TStyleRule = std::pair<std::string, std::vector<std::string>>;

// Blank text must return early: find_first_not_of gives npos for it, and substr from npos throws.
// The carriage return is in the set because getline splits at the line feed only and leaves it at
// the end, so "  padding: 2px\r" becomes "padding: 2px".
std::string TrimRuleText(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Scans flat CSS from one opening brace to the next closing one, so it expects balanced braces and
// no nested blocks. Text after the last rule, such as a closing style tag, holds no brace and
// yields nothing.
std::vector<TStyleRule> StyleRules(const std::string& css) {
  std::vector<TStyleRule> rules;
  std::size_t from = 0;
  for (std::size_t open; (open = css.find('{', from)) != std::string::npos;) {
    const std::size_t close = css.find('}', open);
    std::string selector = css.substr(from, open - from);
    // Comments and style tags before the selector are not part of it.
    for (const char* end : {"*/", ">"}) {
      // The last occurrence is taken, so several comments before a selector all go at once. For
      // "<style type=\"text/css\">\r\n.QDR " the cut at ">" leaves "\r\n.QDR ", which is trimmed
      // below.
      const std::size_t at = selector.rfind(end);
      if (at != std::string::npos) selector = selector.substr(at + std::string(end).size());
    }
    std::vector<std::string> declarations;
    std::istringstream body(css.substr(open + 1, close - open - 1));
    for (std::string line; std::getline(body, line);) {
      line = TrimRuleText(line);
      if (!line.empty()) declarations.push_back(line);
    }
    rules.emplace_back(TrimRuleText(selector), declarations);
    from = close + 1;
  }
  return rules;
}

// Compares the selector exactly, case included, and gives the first match, or null when there is
// none. The pointer leads into the caller's vector and lasts only as long as that vector is
// neither changed nor destroyed.
const std::vector<std::string>* RuleOf(const std::vector<TStyleRule>& rules,
                                       const std::string& selector) {
  for (const TStyleRule& rule : rules) {
    if (rule.first == selector) return &rule.second;
  }
  return nullptr;
}

class StyleSheetTest : public ::testing::Test {
 protected:
  // The viewer size is fixed here because the message window is placed from it: with 450 by 450
  // the tables below expect left 120px (450 - 300 - 30) and top 320px (450 - 100 - 30).
  void SetUp() override {
    RegisterHL7();
    RegisterConfig();
    TTestServices services;
    services.GlobalStorage = Settings;
    services.BaseDirectory = Data.Path() + "/";
    StartTestFramework(services);
    UserMessages()->SetViewerWidth(450);
    UserMessages()->SetViewerHeight(450);
  }
  void TearDown() override {
    // The scaling is set through a free function and is not part of the fixture, so without this
    // reset the 1.5 or double scale of one test would widen the pixel values of the tests run
    // after it in the same process.
    SetStyleSheetScreenScaling({});
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  // Asks the framework for the configuration at each call, so it can be used only between SetUp
  // and TearDown.
  TRef<IHTMLConfig> HTML() { return FrameworkConfig()->HTMLConfig(); }
  // Makes a new sheet per call, with the NHS styles excluded. The result is a copy because the
  // parsed rules end with this method, and the "(absent)" marker lets a table expect a missing
  // selector, which an empty list could not tell from a rule without declarations.
  std::vector<std::string> Rule(TpmsApplication kind, const std::string& selector) {
    TdmHTMLORXStyleSheet sheet(kind);
    const std::vector<TStyleRule> rules = StyleRules(sheet.asString(true));
    const std::vector<std::string>* rule = RuleOf(rules, selector);
    return rule ? *rule : std::vector<std::string>{"(absent)"};
  }
  // Produces a template of the given lines through the sheet's handlers.
  std::string ProduceWith(TdmHTMLORXStyleSheet& sheet, const std::vector<std::string>& lines) {
    TStringList doc;
    for (const std::string& line : lines) doc.Add(line);
    // The lines replace the sheet's template for good: later productions of the same sheet use
    // them until another document is set. Field values and settings read earlier stay, which the
    // tests use to see what a second production picks up.
    sheet.StyleSheetPageProducer().SetHTMLDoc(doc);
    return sheet.asString(false);
  }
  // The folders are made first because an ofstream does not create them. Binary mode keeps the
  // line breaks as given, and the temporary stream is closed at the end of its statement, so the
  // file is complete when the method returns.
  void WriteDataFile(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(Data.Path()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Reads in binary so that "\r\n" can be compared exactly. A file that cannot be opened reads as
  // empty text, so an absent file shows up as a failed comparison in the calling test.
  std::string ReadDataFile(const std::string& relative) {
    std::ifstream file(std::filesystem::path(Data.Path()) / relative, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Both members are built before SetUp runs, which hands them to the services, and anew for each
  // test, so files and stored settings do not pass from one test to the next.
  ScopedFolder Data{"halyard-stylesheet"};
  TRef<TFakeStorage> Settings = MakeRef<TFakeStorage>();
};

using TRuleLines = std::vector<std::string>;

// Compares whole declaration lists, so an added, lost or reordered line fails as well as a changed
// value. Missing semicolons, as in "padding: 2px", are part of the expected text.
TEST_F(StyleSheetTest, VariantsRuleByRule) {
  const std::string fonts = "font-family: Tahoma,Verdana,Arial,Helvetica,sans-serif;";
  const std::string mono =
      "font-family: Consolas,\"Lucida Console\",\"Courier New\",Courier,monospace;";
  struct Case {
    TpmsApplication kind;
    const char* selector;
    TRuleLines declarations;
  };
  using enum TpmsApplication;
  // The display width differs by kind: 850 for pmsUnknown, 650 for pmsBP and 720 for pmsMD, and it
  // returns in the container rules. The indents expected here fit 10 * n - 5 pixels: IN1 gives 5
  // and IN10 gives 95.
  const Case cases[] = {
      {pmsUnknown, ".QDR", {fonts, "max-width: 850px;"}},
      {pmsUnknown, "body.QDR", {"/*margin-left: 30px;*/", "background-color:#FFFFFF;"}},
      {pmsUnknown, ".QDR tr.odd", {"background-color: #F0F0FF;"}},
      {pmsUnknown, ".QDR tr.even", {"background-color: #FFFFFF;"}},
      {pmsUnknown, ".QDR tr.modified", {"background-color: #FFC0CB;"}},
      {pmsUnknown, ".QDR tr.oddFT", {"background-color: #F0F0FF;", mono}},
      {pmsUnknown, ".QDR td.oddLatestResult", {"background-color: #ebebeb;"}},
      {pmsUnknown, ".QDR td", {"padding: 2px"}},
      {pmsUnknown, ".QDR tr.SUBID1", {"background-color: #FFF0F0;"}},
      {pmsUnknown, ".QDR tr.SUBID6", {"background-color: #CCCCCC;"}},
      {pmsUnknown, ".QDR TD.IN1", {"border-left: 5px solid white;", "padding-left: 3px;"}},
      {pmsUnknown, ".QDR TD.IN10", {"border-left: 95px solid white;", "padding-left: 3px;"}},
      {pmsUnknown, ".QDR td.headerCol1", {"(absent)"}},
      {pmsUnknown, ".QDR td.headerCol2", {"text-align: right;", "vertical-align: bottom;"}},
      {pmsUnknown, ".QDR .freeText", {"padding: 0.5em 2%;", mono, "font-size: 1.1em;"}},
      {pmsUnknown,
       ".QDR .resultsHeaderContainer",
       {"font-weight: bold;", "border-bottom: 1px solid black;", "width: 850px;"}},
      {pmsUnknown, ".QDR .floatLeft", {"float: right;", "text-align: left;"}},
      {pmsUnknown,
       ".QDR div.window",
       {"overflow: auto;", "background-color: #eeefff;", "border: solid #0066aa 2px;",
        "margin: 8px;", "padding: 0px;", "width: 300px;", "max-width: 300px;",
        "position: absolute;", "left: 120px;", "top: 320px;", "height: 100px;"}},
      {pmsBP, ".QDR", {fonts, "font-size: 0.9em;", "max-width: 650px"}},
      {pmsBP, "body", {"/*margin-left: 30px;*/", "background-color:#FFFFFF;"}},
      {pmsBP, "td", {"padding: 2px"}},
      {pmsBP, "b, strong", {"font-weight: bold;"}},
      {pmsBP, "td.headerCol1", {"font-size: 0.9em;", "padding-left: 8px;"}},
      {pmsBP,
       "td.headerCol2",
       {"text-align: right;", "vertical-align: bottom;", "font-size: 0.9em;",
        "padding-right: 8px;"}},
      {pmsBP, "TD.IN1", {"border-left: 5px solid white;", "padding-left: 3px;"}},
      {pmsBP, "TD.IN10", {"border-left: 95px solid white;", "padding-left: 3px;"}},
      {pmsBP, ".freeText", {"padding: 0.5em 2%;", mono, "font-size: 0.9em;"}},
      {pmsBP, ".resultsHeader", {"font-weight: bold;", "padding-left: 8px;"}},
      {pmsBP,
       ".wp-table .resultsHeaderContainer",
       {"font-weight: bold;", "background-color: #fefefe;", "border-bottom: none;",
        "border-right: none;", "width: 650px;", "padding-top: 8px;"}},
      {pmsMD, ".QDR", {fonts, "max-width: 720px"}},
      {pmsMD, ".freeText", {"padding: 0.5em 2%;", mono}},
      {pmsMD, "td.headerCol1", {"(absent)"}},
      {pmsMD, ".reportContainerList", {"width: 720px;"}},
      {pmsMD,
       "div .displaySegmentSeparator",
       {"border-bottom: 1px solid black;", "width: 720px;", "margin: 20px 0;",
        "font-weight: bold;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PmsApplicationName(c.kind)) + " " + c.selector);
    EXPECT_EQ(Rule(c.kind, c.selector), c.declarations);
  }
}

TEST_F(StyleSheetTest, PracticeSystemsLoseThePrefixEverywhereButTheFirstRule) {
  for (TpmsApplication kind : {TpmsApplication::pmsBP, TpmsApplication::pmsMD}) {
    SCOPED_TRACE(PmsApplicationName(kind));
    TdmHTMLORXStyleSheet sheet(kind);
    const std::vector<TStyleRule> rules = StyleRules(sheet.asString(true));
    // Stops the test here on an empty list, since front() needs an element and the loop below
    // would otherwise pass without having checked anything.
    ASSERT_FALSE(rules.empty());
    EXPECT_EQ(rules.front().first, ".QDR");
    // Starts at 1 because the first rule is the one that keeps the prefix. The search looks
    // anywhere in the selector, so a prefix left in a later part of a selector list is found too.
    for (std::size_t index = 1; index < rules.size(); ++index) {
      EXPECT_EQ(rules[index].first.find(".QDR"), std::string::npos) << rules[index].first;
    }
  }
  // The generic sheet keeps it, and the rules of all kinds come in the same order.
  TdmHTMLORXStyleSheet generic(TpmsApplication::pmsGenie);
  const std::vector<TStyleRule> rules = StyleRules(generic.asString(true));
  EXPECT_EQ(rules[1].first, "body.QDR");
  EXPECT_EQ(rules.back().first, ".BANNER");
  EXPECT_EQ(rules.back().second, (TRuleLines{"visibility: hidden;"}));
}

TEST_F(StyleSheetTest, WithoutAlternateColourAllChoicesStay) {
  // Must come before the sheet is made: RowColorOdd is checked below without any production, so it
  // already holds what the constructor read.
  HTML()->SetUseAlternateRowColor(false);
  TdmHTMLORXStyleSheet sheet(TpmsApplication::pmsUnknown);
  EXPECT_EQ(sheet.RowColorOdd, "FFFFFF");
  // An odd colour that is among the choices is taken out of them. White is not among them, so all
  // 13 stay and SUBID1 is F0FFF0; with the installed F0F0FF the list is one shorter and SUBID1
  // becomes FFF0F0, as the first table of this file expects.
  EXPECT_EQ(sheet.PossibleColours().Count(), 13);
  const std::vector<TStyleRule> rules = StyleRules(sheet.asString(true));
  EXPECT_EQ(*RuleOf(rules, ".QDR tr.odd"), TRuleLines{"background-color: #FFFFFF;"});
  EXPECT_EQ(*RuleOf(rules, ".QDR tr.SUBID1"), TRuleLines{"background-color: #F0FFF0;"});
}

TEST_F(StyleSheetTest, TagParameters) {
  TdmHTMLORXStyleSheet sheet(TpmsApplication::pmsUnknown);
  struct Case {
    const char* tag;
    const char* written;
  };
  // With the installed odd colour 12 choices remain, at indexes 0 to 11. So 11 gives the last one,
  // #F6F9F9, while 12, 20 and -1 fall outside and give #FFFFCC; "x" is no number and gives
  // #F0FFF0, the choice at index 0. Tag names and class values match in any case, a class without
  // a colour of its own gives white, and an unknown tag is written in bold capitals.
  const Case cases[] = {
      {"<#SUBID index=20>", "#FFFFCC"},
      {"<#SUBID index=-1>", "#FFFFCC"},
      {"<#SUBID index=x>", "#F0FFF0"},
      {"<#SUBID index=12>", "#FFFFCC"},
      {"<#SUBID index=11>", "#F6F9F9"},
      {"<#RowColor class=ODD>", "#F0F0FF"},
      {"<#RowColor class=header>", "#FFFFFF"},
      {"<#RowColor>", "#FFFFFF"},
      {"<#rowcolor class=Modified>", "#FFC0CB"},
      {"<#WashTop>", "#FFF0F0"},
      {"<#WashBottom>", "#F0FFF0"},
      {"<#CellPadding>", "2px"},
      {"<#Unknown>", "<b>UNKNOWN</b>"},
      {"<#DISPLAY_WIDTH>", "850px"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(ProduceWith(sheet, {c.tag}), c.written);
  }
}

TEST_F(StyleSheetTest, ScreenScaleAndViewerSizePlaceTheMessageWindow) {
  // The callback receives unscaled pixels and returns scaled ones; lround makes the result the
  // nearest whole number instead of cutting it off.
  SetStyleSheetScreenScaling(
      [](std::int32_t pixels) { return static_cast<std::int32_t>(std::lround(pixels * 1.5)); });
  UserMessages()->SetViewerWidth(1000);
  UserMessages()->SetViewerHeight(700);
  TdmHTMLORXStyleSheet sheet(TpmsApplication::pmsUnknown);
  // Sizes are scaled: 300, 100 and 850 become 450, 150 and 1275. The expected position fits the
  // unscaled window size: 1000 - 300 - 30 = 670 and 700 - 100 - 30 = 570.
  EXPECT_EQ(ProduceWith(sheet, {"<#WindowWidth> <#WindowHeight> <#WindowLeft> <#WindowTop> "
                                "<#DISPLAY_WIDTH>"}),
            "450px 150px 670px 570px 1275px");
}

TEST_F(StyleSheetTest, FontListsPutConfiguredAndPreferredFontsFirst) {
  // Configured before the sheet is made. The name holds a space and so is expected in quotes,
  // while Consolas and Courier stay bare.
  HTML()->SetMonoSpacedFontName("Fira Mono");
  TdmHTMLORXStyleSheet sheet(TpmsApplication::pmsUnknown);
  EXPECT_EQ(ProduceWith(sheet, {"<#MONOSPACED_FONTS>"}),
            "\"Fira Mono\",Consolas,\"Lucida Console\",\"Courier New\",Courier,monospace");
  // The preferred names are set on a sheet that has already produced, so they have to be read at
  // each production. They go before the configured font, and a quote inside a name is doubled:
  // Mono "X" is written as "Mono ""X""".
  sheet.PreferredMonospacedFont = "Mono \"X\"";
  sheet.PreferredProportionalFont = "Inter";
  EXPECT_EQ(ProduceWith(sheet, {"<#MONOSPACED_FONTS>|<#PROPORTIONAL_FONTS>"}),
            "\"Mono \"\"X\"\"\",\"Fira Mono\",Consolas,\"Lucida Console\",\"Courier New\","
            "Courier,monospace|Inter,Tahoma,Verdana,Arial,Helvetica,sans-serif");
}

TEST_F(StyleSheetTest, NHSStylesOnlyWhenSwitchedOnAndNotExcluded) {
  HTML()->SetUseNHSHeaders(true);
  TdmHTMLORXStyleSheet sheet(TpmsApplication::pmsUnknown);
  // The switch alone adds nothing here: the NHS styles come in through the <#NHS> tag, which the
  // built-in template does not bring into play, so the test sets a template made of that tag
  // alone.
  EXPECT_EQ(sheet.asString(false).find("patientHeader"), std::string::npos);
  TStringList doc;
  doc.Add("<#NHS>");
  sheet.StyleSheetPageProducer().SetHTMLDoc(doc);
  EXPECT_EQ(sheet.asString(true), "");
  // The argument of asString holds for that one production only; it must not stay behind in the
  // field, or the next call, which allows the styles, would be empty too.
  EXPECT_FALSE(sheet.ExcludeNHSStyles);
  const std::vector<TStyleRule> rules = StyleRules(sheet.asString(false));
  const std::vector<std::string>* header = RuleOf(rules, "table.patientHeader");
  ASSERT_TRUE(header);
  EXPECT_EQ((*header)[0], "width: 850px;");
  // The picture address is a wash name of the form that TDisplayImages answers with a strip, here
  // 48 pixels high. The two colours are the ones <#WashTop> and <#WashBottom> write.
  EXPECT_EQ((*header)[5],
            "background-image: url(wash:height=48&washtop=#FFF0F0&washbottom=#F0FFF0);");
  EXPECT_EQ(RuleOf(rules, ".popup")->at(3), "background-color: #FFF0F0;");
  // Switched off on the living sheet, which shows that this setting is read at production and not
  // kept from the time the sheet was made.
  HTML()->SetUseNHSHeaders(false);
  EXPECT_EQ(sheet.asString(false), "");
}

TEST_F(StyleSheetTest, ColoursAreReadAgainOnlyWhenTheOddColourChanged) {
  TdmHTMLORXStyleSheet sheet(TpmsApplication::pmsUnknown);
  // The odd colour is what the sheet compares to decide whether to read again. It has not moved
  // yet, so the new modified colour stays unseen and the old #FFC0CB is still written.
  HTML()->SetRowColourModified("AAAAAA");
  EXPECT_EQ(ProduceWith(sheet, {"<#RowColor class=modified>"}), "#FFC0CB");
  HTML()->SetRowColour("F0FFF0");
  // Now the odd colour differs, and the modified colour set earlier arrives along with it. The
  // choices are rebuilt as well: F0FFF0 is in use and leaves them, F0F0FF is free again and stands
  // at index 0.
  EXPECT_EQ(ProduceWith(sheet, {"<#RowColor class=modified> <#RowColor class=odd> <#SUBID "
                                "index=0>"}),
            "#AAAAAA #F0FFF0 #F0F0FF");
}

TEST_F(StyleSheetTest, StyleElementsAndTheWebTemplate) {
  TdmHTMLORXStyleSheet sheet(TpmsApplication::pmsUnknown);
  TStringBuffer page(4096, 4096);
  sheet.RenderHTML(page, "F");
  const std::string html = page.Data();
  EXPECT_TRUE(html.starts_with("<style type=\"text/css\">\r\n.QDR {")) << html.substr(0, 40);
  EXPECT_TRUE(html.ends_with("}\r\n</style>\r\n"));
  TStringBuffer web(4096, 4096);
  // The web form has its own template: a plain style tag without a type, no line break after it,
  // and a .QDR rule that carries the fonts but no maximum width.
  sheet.RenderWebHTML(web);
  const std::string webText = web.Data();
  EXPECT_TRUE(webText.starts_with("<style>"));
  EXPECT_TRUE(webText.ends_with("</style>"));
  const std::vector<TStyleRule> rules = StyleRules(webText);
  EXPECT_EQ(*RuleOf(rules, ".QDR"),
            TRuleLines{"font-family: Tahoma,Verdana,Arial,Helvetica,sans-serif;"});
  EXPECT_EQ(*RuleOf(rules, ".QDR A.SmallAction"),
            (TRuleLines{"font-weight: normal;", "font-size: 0.72em;"}));
  EXPECT_EQ(*RuleOf(rules, ".QDR TR.SUBID2"), TRuleLines{"background-color: #F0FFFF;"});

  // A file at this place under the base directory takes over from the built-in web template. Its
  // tags are still replaced, and the text is written as it stands, without an added style element
  // or line break.
  WriteDataFile("CSS/WEB.css", "<style>a { color: <#RowColor class=odd>; }</style>");
  TdmHTMLORXStyleSheet fromFile(TpmsApplication::pmsBP);
  TStringBuffer replaced(4096, 4096);
  fromFile.RenderWebHTML(replaced);
  EXPECT_EQ(replaced.Data(), "<style>a { color: #F0F0FF; }</style>");
}

TEST_F(StyleSheetTest, PrintPageTemplateIsSavedWithABackup) {
  // The first save writes the built-in template with its tags unreplaced, so that it can be
  // edited. There is no earlier file, hence no backup.
  TdmHTMLORXStyleSheet::SaveTemplates();
  const std::string first = ReadDataFile("CSS_TEMPLATES/PrintPage.css");
  EXPECT_TRUE(first.starts_with(".QDR {"));
  EXPECT_NE(first.find("<#TDINDENTS>"), std::string::npos);
  EXPECT_NE(first.find("max-width: <#DISPLAY_WIDTH>;"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Data.Path() + "/CSS_TEMPLATES/PrintPage.bak"));

  WriteDataFile("CSS_TEMPLATES/PrintPage.css", "p { padding: <#CellPadding>; }<#NHS>");
  // With a file in place, the save first copies it byte for byte to PrintPage.bak and then writes
  // its own lines back, not the built-in ones, so edits survive. Only the rewritten file gains the
  // closing line break.
  TdmHTMLORXStyleSheet::SaveTemplates();
  EXPECT_EQ(ReadDataFile("CSS_TEMPLATES/PrintPage.bak"), "p { padding: <#CellPadding>; }<#NHS>");
  EXPECT_EQ(ReadDataFile("CSS_TEMPLATES/PrintPage.css"),
            "p { padding: <#CellPadding>; }<#NHS>\r\n");

  HTML()->SetUseNHSHeaders(true);
  TdmHTMLORXStyleSheet sheet(TpmsApplication::pmsUnknown);
  // Selects the saved print template, edited above, in place of the main one. Its <#NHS> tag
  // follows the brace directly, so the NHS rules are expected to begin on the same line.
  sheet.SetUsePrintPageProducer(true);
  TStringBuffer page(4096, 4096);
  sheet.RenderHTML(page, "");
  const std::string html = page.Data();
  EXPECT_TRUE(
      html.starts_with("<style type=\"text/css\">\r\np { padding: 2px; }table.patientHeader"))
      << html.substr(0, 80);
}

// Where two productions part, for a short failure message.
std::string FirstDifference(const std::string& got, const std::string& expected) {
  // Equal texts give "", so callers compare the result with "" and a failure prints only the place
  // of the difference, not two whole style sheets.
  if (got == expected) return "";
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  // The excerpt starts 40 characters before the difference and is 80 long: at 100 it begins at 60.
  // The test for less than 40 keeps the unsigned subtraction from wrapping. When one text is the
  // beginning of the other, the place is the end of the shorter one, still a valid start for
  // substr.
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "at " + std::to_string(at) + ": got \"" + got.substr(from, 80) + "\", expected \"" +
         expected.substr(from, 80) + "\"";
}

// A sheet of the same lines as the built-in template, as a copy: always produced afresh.
void UseCopyOfTemplate(TdmHTMLORXStyleSheet& sheet) {
  // Setting a document counts as a change even if the lines are equal, which takes the sheet off
  // the kept text. It has to be done before the sheet's first production to serve as a reference.
  sheet.StyleSheetPageProducer().SetHTMLDoc(sheet.StyleSheetPageProducer().HTMLDoc());
}

// A page's sheet is made afresh for every page while its text depends only on the settings, so
// the text is kept between pages: a sheet of the built-in template must still give what a sheet
// of a copy of its lines gives, whenever any setting changes and back, for sheets made before
// the change (which read some settings only when made) and after it.
TEST_F(StyleSheetTest, SettingsChangesReachTheKeptText) {
  // A step changes the settings once, for all sheets, and then each sheet by itself. Steps build
  // on each other, so their order in the table matters.
  struct Step {
    const char* change;
    std::function<void(TdmHTMLORXStyleSheet&)> sheetChange;
    std::function<void()> settingsChange;
  };
  // Calling an empty std::function throws, so steps without a change of one sort carry a function
  // that does nothing, and the loop can call both without asking.
  const auto noSheetChange = [](TdmHTMLORXStyleSheet&) {};
  const auto noSettingsChange = [] {};
  const Step steps[] = {
      {"as installed", noSheetChange, noSettingsChange},
      // Before the odd colour moves off the configured one: from then on every production
      // reads the settings again, which sets these two back.
      {"cell padding", [](TdmHTMLORXStyleSheet& sheet) { sheet.CellPadding = "4px"; },
       noSettingsChange},
      {"even rows", [](TdmHTMLORXStyleSheet& sheet) { sheet.RowColorEven = "EEEEEE"; },
       noSettingsChange},
      {"odd row colour", noSheetChange, [this] { HTML()->SetRowColour("F0FFF0"); }},
      {"no alternate colour", noSheetChange, [this] { HTML()->SetUseAlternateRowColor(false); }},
      {"modified colour", noSheetChange, [this] { HTML()->SetRowColourModified("AAAAAA"); }},
      {"odd row colour again", noSheetChange, [this] { HTML()->SetRowColour("FFF0F0"); }},
      {"configured fonts", noSheetChange,
       [this] {
         HTML()->SetMonoSpacedFontName("Fira Mono");
         HTML()->SetProportionalFontName("Inter");
       }},
      {"preferred fonts",
       [](TdmHTMLORXStyleSheet& sheet) {
         sheet.PreferredMonospacedFont = "Mono";
         sheet.PreferredProportionalFont = "Sans";
       },
       noSettingsChange},
      {"render width", noSheetChange, [this] { HTML()->SetRenderWidth(700); }},
      {"screen scale", noSheetChange,
       [] { SetStyleSheetScreenScaling([](std::int32_t pixels) { return pixels * 2; }); }},
      {"viewer size", noSheetChange, [] { UserMessages()->SetViewerWidth(900); }},
      {"NHS headers", noSheetChange, [this] { HTML()->SetUseNHSHeaders(true); }},
      {"every setting back", noSheetChange,
       [this] {
         // These have to be the installed values, as the last comparison of the test expects the
         // first text again. A new step that changes a further setting needs its way back here.
         HTML()->SetRowColour("F0F0FF");
         HTML()->SetUseAlternateRowColor(true);
         HTML()->SetRowColourModified("FFC0CB");
         HTML()->SetMonoSpacedFontName("");
         HTML()->SetProportionalFontName("");
         HTML()->SetRenderWidth(850);
         SetStyleSheetScreenScaling({});
         UserMessages()->SetViewerWidth(450);
         HTML()->SetUseNHSHeaders(false);
       }},
  };
  for (TpmsApplication kind :
       {TpmsApplication::pmsUnknown, TpmsApplication::pmsBP, TpmsApplication::pmsMD}) {
    SCOPED_TRACE(PmsApplicationName(kind));
    // These two live through all steps, so they hold what they read under the installed settings.
    // They are compared with each other and not with the fresh pair, which may rightly differ from
    // them.
    TdmHTMLORXStyleSheet kept(kind);
    TdmHTMLORXStyleSheet keptCopy(kind);
    UseCopyOfTemplate(keptCopy);
    std::string installed;
    for (std::size_t index = 0; index < std::size(steps); ++index) {
      const Step& step = steps[index];
      SCOPED_TRACE(step.change);
      // Runs before the fresh sheets of this step are made, so that their constructors see the new
      // settings, while the kept pair meets the change afterwards.
      step.settingsChange();
      step.sheetChange(kept);
      step.sheetChange(keptCopy);
      // The sheet changes of a step stay for the steps after it, as the settings do.
      TdmHTMLORXStyleSheet fresh(kind);
      TdmHTMLORXStyleSheet freshCopy(kind);
      UseCopyOfTemplate(freshCopy);
      // A new sheet knows nothing of earlier steps, so the changes from the first step up to this
      // one are replayed on it in order. At index 2 these are the cell padding and the even row
      // colour.
      for (std::size_t applied = 0; applied <= index; ++applied) {
        steps[applied].sheetChange(fresh);
        steps[applied].sheetChange(freshCopy);
      }
      for (bool excludeNHS : {true, false}) {
        SCOPED_TRACE(excludeNHS ? "NHS excluded" : "NHS allowed");
        const std::string expected = freshCopy.asString(excludeNHS);
        EXPECT_EQ(FirstDifference(fresh.asString(excludeNHS), expected), "");
        // Asked a second time because the first production may have just filled the kept text, and
        // this one can be answered from it.
        EXPECT_EQ(FirstDifference(fresh.asString(excludeNHS), expected), "") << "again";
        EXPECT_EQ(FirstDifference(kept.asString(excludeNHS), keptCopy.asString(excludeNHS)), "");
      }
      // Taken at step 0, before any setting has moved, as the text to come back to.
      if (index == 0) installed = freshCopy.asString(true);
    }
    // The settings are back, the sheet changes are not.
    EXPECT_NE(kept.asString(true), installed);
    // A sheet made now has none of the fields set by the steps, such as the preferred fonts "Mono"
    // and "Sans" that still mark the kept sheet, so it must give the first text again.
    EXPECT_EQ(FirstDifference(TdmHTMLORXStyleSheet(kind).asString(true), installed), "");
  }
}

TEST_F(StyleSheetTest, EditsOfTheMainTemplate) {
  TdmHTMLORXStyleSheet sheet(TpmsApplication::pmsUnknown);
  // The key is the beginning of a template line, with its indentation and colon; the value
  // replaces what follows. So "  overflow: auto;" of the message window becomes hidden, and the
  // indentation is trimmed off by StyleRules.
  sheet.SetStyleSheetValue("  overflow:", "hidden;");
  sheet.SetStyleSheetValue("no-such-key", "x");
  std::vector<TStyleRule> rules = StyleRules(sheet.asString(true));
  EXPECT_EQ(RuleOf(rules, ".QDR div.window")->front(), "overflow: hidden;");
  sheet.LeagcyMode();
  // The text has to be produced and split again, since the rules from before LeagcyMode do not
  // follow the template. The reference below points into this vector, so it must not be assigned
  // to once more.
  rules = StyleRules(sheet.asString(true));
  const std::vector<std::string>& titlebar = *RuleOf(rules, ".QDR div.titlebar");
  EXPECT_EQ(titlebar[1], "color: white;");  // the background image line went
}

}  // namespace
}  // namespace halyard
