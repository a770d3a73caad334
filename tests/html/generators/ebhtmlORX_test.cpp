/*
 * Renders result messages, built as HL7 text, through the ORX page generator and checks the page
 * that comes out. The tests join a PID, an OBR and OBX segments and pass them to Render, which
 * sets the message on the shared Generator and returns the markup. TReadPage then parses that
 * markup so that XPath expressions can pick out cells, classes and links. Params carries the
 * display settings into the generator; the loops over cases replace it for each case, so no
 * setting passes from one case to the next.
 */
#include "html/generators/ebhtmlORX.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "html/ReportPageTestSupport.h"

namespace halyard {
namespace {

// An OBR segment (with its CR) holding the given fields; the filler number and the service
// unless told otherwise.
std::string ResultOBR(std::map<int, std::string> fields) {
  // try_emplace leaves a field that the caller passed as it is, so passing {4, ...} replaces the
  // service while F11 stays. It also ensures that the map is not empty when rbegin is read.
  fields.try_emplace(3, "F11^LAB^1.2.3^ISO");
  fields.try_emplace(4, "ELEC^Electrolytes^L");
  // The map is ordered by field number, so its last key is the highest field wanted, at least 4.
  int last = fields.rbegin()->first;
  std::string segment = "OBR";
  // Absent fields still get their bar, which keeps later ones at the right number. With {13,
  // "Chest pain"}, fields 1 and 2 are bare bars, 3 and 4 hold the defaults, and nine bars lead up
  // to the text.
  for (int i = 1; i <= last; ++i) {
    segment += "|";
    if (auto it = fields.find(i); it != fields.end()) segment += it->second;
  }
  return segment + "\r";
}

// The segment constants end in their own CR, so a message is made by plain joining.
constexpr const char* kPagePID = "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r";
// 140 lies inside 135-145 and OBX-8 is empty, so this observation brings neither an abnormal mark
// nor a legend entry.
constexpr const char* kPageSodium = "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";
// H in OBX-8 is what makes this one abnormal; OBX-11 is F, so it does not count as modified.
constexpr const char* kPageHighPotassium = "OBX|2|NM|K^Potassium||6.1|mmol/L|3.5-5.2|H|||F\r";
// C in OBX-11 marks a corrected result. OBX-8 is empty, so it is modified without being abnormal.
constexpr const char* kPageCorrectedChloride = "OBX|3|NM|CL^Chloride||101|mmol/L|95-110||||C\r";

class ORXPageTest : public ReportPageTest {
 protected:
  // Sets the message anew on each call. This is needed because a full-page render leaves the
  // generator without one, so a second RenderHTML alone would assert.
  std::string Render(const std::string& segments) {
    Generator->SetORX(Result(segments));
    return Generator->RenderHTML(Params);
  }
  void SetUp() override {
    ReportPageTest::SetUp();
    Generator = CreateORXHTMLGenerator(TpmsApplication::pmsUnknown);
  }
  void TearDown() override {
    // Released before the base fixture is torn down, the reverse of the order in SetUp.
    Generator = nullptr;
    ReportPageTest::TearDown();
  }
  TRef<IHTMLforORX> Generator;
};

TEST_F(ORXPageTest, ResultsHeaderFollowsTheResultStatus) {
  struct Case {
    const char* name;
    std::string status;
    std::string observations;
    const char* headerClass;
    const char* headerText;
    // Element children expected directly under the display container; it is 1 even for the order
    // without any OBX.
    int displayChildren;
  };
  const Case cases[] = {
      // The section still runs and leaves its note that there is nothing to show.
      {"final without OBX keeps the display container", "F", "", "resultsHeader",
       "Electrolytes", 1},
      {"lower-case r is an alert", "r", kPageSodium, "resultsHeaderAlert",
       "Electrolytes  (Result has not been released)", 1},
      {"preliminary status bracketed", "P", kPageSodium, "resultsHeader",
       "Electrolytes  (Provisional result)", 1},
      {"abnormal result marked in the header", "F", kPageHighPotassium, "resultsHeader",
       "Electrolytes - Abnormal", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params = MakeRef<THtmlDisplayParams>();
    // The status goes into OBR-25. The header text starts with the second component of OBR-4,
    // Electrolytes, and gets its suffix from the status or from an abnormal observation.
    TReadPage page(Render(kPagePID + ResultOBR({{25, c.status}}) + c.observations));
    // The full page is in the XHTML namespace, hence the h: prefix on each element name.
    const std::string header =
        "//h:div[@class='reportContainer']/h:div[@class='resultsHeaderContainer']//h:td[1]";
    EXPECT_EQ(page.Text(header + "/@class"), c.headerClass);
    EXPECT_EQ(page.Text(header), c.headerText);
    EXPECT_EQ(page.Count("//h:div[@class='reportDisplayContainer']/*"), c.displayChildren);
    EXPECT_EQ(page.Count("/h:html/h:body[@class='QDR']/h:div[@class='reportContainerList']"), 1);
  }
}

TEST_F(ORXPageTest, FullPageHasHeadAndLetsGoOfTheMessageWhileTheWebFragmentDoesNot) {
  const std::string segments = kPagePID + ResultOBR({}) + kPageSodium;
  const std::string full = Render(segments);
  // After a full page the generator no longer holds the message; the web fragment below is the
  // opposite case.
  EXPECT_EQ(Generator->GetORX(), nullptr);
  TReadPage page(full);
  // The title joins the service text with the first two components of OBR-3: F11^LAB^1.2.3^ISO
  // becomes F11 (LAB).
  EXPECT_EQ(page.Text("/h:html/h:head/h:title"), "Electrolytes F11 (LAB)");
  EXPECT_EQ(page.Count("/h:html/h:head/h:meta[@http-equiv='content-type']"), 1);
  EXPECT_NE(page.Text("/h:html/h:head/h:style"), "");
  // Read back from Params after rendering: family name, given name and birth date of the PID
  // joined by underscores.
  EXPECT_EQ(Params->GetPatient_Filename(), "CITIZEN_JANE_19800101");

  Params->SetForWeb(true);
  const std::string web = Render(segments);
  // rfind with position 0 can match only at the very start, so this checks that the fragment
  // begins with its div and has no prolog.
  EXPECT_EQ(web.rfind("<div class=\"QDR\">", 0), 0u) << web.substr(0, 80);
  EXPECT_EQ(web.find("<head"), std::string::npos);
  EXPECT_EQ(web.find("DOCTYPE"), std::string::npos);
  EXPECT_NE(Generator->GetORX(), nullptr);
  // The fragment declares no namespace, so its elements are addressed without the prefix and the
  // QDR div is the root.
  EXPECT_EQ(TReadPage(web).Count("/div/div[@class='reportContainerList']"), 1);
}

// Red stands for abnormal and pink for modified. The case with both puts the corrected chloride
// first in the message, so the expected order cannot come from the order of the observations.
TEST_F(ORXPageTest, LegendListsRedBeforePink) {
  struct Case {
    const char* name;
    std::string observations;
    std::vector<std::string> colours;
  };
  const Case cases[] = {
      {"nothing to explain", kPageSodium, {}},
      {"abnormal only", kPageHighPotassium, {"red"}},
      {"modified only", kPageCorrectedChloride, {"pink"}},
      {"both", std::string(kPageCorrectedChloride) + kPageHighPotassium, {"red", "pink"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params = MakeRef<THtmlDisplayParams>();
    TReadPage page(Render(kPagePID + ResultOBR({}) + c.observations));
    const std::string legend =
        "//h:div[@class='sendingAuthorityFooter']/h:div[@class='reportLegend']";
    // One empty paragraph is expected in the legend in every case, also when there is no colour to
    // explain.
    EXPECT_EQ(page.Count(legend + "/h:p[not(node())]"), 1);
    // A wrong count ends the test here, before the loop asks for cells that may not exist.
    ASSERT_EQ(page.Count(legend + "//h:td[@bgcolor]"), static_cast<int>(c.colours.size()));
    // XPath positions start at 1 and count within one parent, so the second lookup also requires
    // both coloured cells to stand in the same row.
    for (std::size_t i = 0; i < c.colours.size(); ++i)
      EXPECT_EQ(page.Text(legend + "//h:td[@bgcolor][" + std::to_string(i + 1) + "]/@bgcolor"),
                c.colours[i]);
  }
}

// The flag moves the block from after the observations to ahead of the results header. A column
// span of 2 comes out as 1 on the value cell, whereas 3 and 6 are written as given.
TEST_F(ORXPageTest, ClinicalInformationPlacementAndColumnSpan) {
  struct Case {
    bool before;
    int colSpan;
    const char* expectedSpan;
    const char* position;  // the element the clinical information follows or precedes
  };
  const Case cases[] = {
      {false, 2, "1", "preceding-sibling::h:div[@class='reportDisplayContainer']"},
      {true, 2, "1", "following-sibling::h:div[@class='resultsHeaderContainer']"},
      {false, 6, "6", "preceding-sibling::h:div[@class='reportDisplayContainer']"},
      {false, 3, "3", "preceding-sibling::h:div[@class='reportDisplayContainer']"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colSpan) + (c.before ? " before" : " after"));
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetClinicalInfoBeforeUniversalServiceID(c.before);
    Params->SetColSpan(c.colSpan);
    TReadPage page(Render(kPagePID + ResultOBR({{13, "Chest pain"}}) + kPageSodium));
    // Finds the block by its heading text and not by its place, so the position can be tested
    // separately.
    const std::string info = "//h:div[@class='reportContainer']/h:div[.//h:td[@class="
                             "'dataheading']='Clinical Information']";
    ASSERT_EQ(page.Count(info), 1);
    // The position is appended as a further predicate: the count stays 1 only if the block has
    // such a sibling on that side.
    EXPECT_EQ(page.Count(info + "[" + c.position + "]"), 1);
    EXPECT_EQ(page.Text(info + "//h:td[2]/@colspan"), c.expectedSpan);
    EXPECT_EQ(page.Text(info + "//h:td[2]"), "Chest pain");
  }
  // Without OBR-13 the heading is left out altogether, not shown beside an empty cell.
  Params = MakeRef<THtmlDisplayParams>();
  TReadPage page(Render(kPagePID + ResultOBR({}) + kPageSodium));
  EXPECT_EQ(page.Count("//h:td[@class='dataheading' and .='Clinical Information']"), 0);
}

// OBR-32 holds identifier, family and given name as subcomponents, so 049960CT&SMITH&JOHN reads
// JOHN SMITH. An identifier that is no provider number is shown only when there is no name to show
// instead.
TEST_F(ORXPageTest, ReportAuthorLinkRules) {
  struct Case {
    const char* name;
    std::string interpreter;
    bool forWeb;
    const char* href;  // "" for no link
    const char* shown;
  };
  const Case cases[] = {
      {"provider number linked on screen", "049960CT&SMITH&JOHN", false,
       "action=LookupSTF&hint=Show+details+for+provider+049960CT&provider=049960CT",
       "JOHN SMITH"},
      {"no link for the web, the number beside the name", "049960CT&SMITH&JOHN", true, "",
       "JOHN SMITH (049960CT)"},
      {"identifier that is no provider number", "LOCAL1&SMITH&JOHN", false, "", "JOHN SMITH"},
      {"identifier alone without family name", "LOCAL1", false, "", "LOCAL1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetForWeb(c.forWeb);
    const std::string text = Render(kPagePID + ResultOBR({{32, c.interpreter}}) + kPageSodium);
    TReadPage page(text);
    // Web output has no namespace and full pages do, so the same path is built in two spellings.
    const std::string prefix = c.forWeb ? "//" : "//h:";
    const std::string author = prefix + "div[@class='sendingAuthorityFooter']/" +
                               (c.forWeb ? "p/small[1]/span[2]" : "h:p/h:small[1]/h:span[2]");
    EXPECT_EQ(page.Text(author), c.shown);
    // A case without a link expects an empty string from this lookup.
    EXPECT_EQ(page.Text(author + (c.forWeb ? "/a/@href" : "/h:a/@href")), c.href);
  }
}

TEST_F(ORXPageTest, MessageTextIsEscapedEverywhere) {
  // This is the text a reader should see. The message carries the next form, because a bare
  // ampersand would separate subcomponents and has to be sent as \T\.
  const std::string hostile = "<script>alert(\"x\")</script> & 'q'";
  const std::string carried = "<script>alert(\"x\")</script> \\T\\ 'q'";  // & escaped
  const std::string segments = "PID|1||P1^^^AUTH||" + carried + "^JANE||19800101|F\r" +
                               ResultOBR({{4, "ELEC^" + carried + "^L"}, {13, carried},
                                          {18, carried}}) +
                               "NTE|1||" + carried + "\r" + kPageSodium;
  Params->SetShowheader(true);
  const std::string text = Render(segments);
  TReadPage page(text);
  EXPECT_EQ(page.Count("//h:script"), 0);
  // Matching on the local name also catches a script element in another namespace or in none.
  EXPECT_EQ(page.Count("//*[local-name()='script']"), 0);
  // Parsing undoes one level of escaping, so equality with the plain text rules out both missing
  // and doubled escaping.
  EXPECT_EQ(page.Text("/h:html/h:head/h:title"), hostile + " F11 (LAB)");
  EXPECT_EQ(page.Text("//h:div[@class='resultsHeaderContainer']//h:td[1]"), hostile);
  EXPECT_EQ(page.Text("//h:td[.='Clinical Information']/following-sibling::h:td"), hostile);
  EXPECT_EQ(page.Text("//h:div[@class='sendingAuthorityFooter']/h:p/h:small[last()]"), hostile);
  // Shows that the text was kept in escaped form and not simply dropped.
  EXPECT_NE(text.find("&lt;script&gt;"), std::string::npos);
}

// The first OBX literal is split after \x0c because b is a hex digit and would otherwise be read
// as part of the escape.
TEST_F(ORXPageTest, ControlCharactersInMessageValuesLeaveThePageReadable) {
  // A reference pointer's text lands in an attribute of its placeholder; an escaped reference
  // in the text stays as text.
  const std::string segments = kPagePID + ResultOBR({}) +
                               "OBX|1|RP|REP^Report^L||a\x0f\x0c" "b^&x&URI^TEXT^PDF\r"
                               "OBX|2|ST|NOTE^Note^L||\\T\\#1; kept\r";
  for (const bool forWeb : {false, true}) {
    SCOPED_TRACE(forWeb ? "web" : "full page");
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetForWeb(forWeb);
    const std::string text = Render(segments);
    // XML 1.0 forbids this character even as a numeric reference, so writing it that way would
    // make the page unparsable.
    EXPECT_EQ(text.find("&#15;"), std::string::npos);
    EXPECT_EQ(text.find('\f'), std::string::npos);
    TReadPage page(text);
    // XPath does not decode references inside its strings, so this looks for the literal
    // characters &#1; in the cell.
    EXPECT_EQ(page.Count("//*[local-name()='td' and contains(., '&#1; kept')]"), 1);
  }
}

// ShowLinks decides whether the actions div exists, and the callback only fills it. With no
// callback the div is there but empty.
TEST_F(ORXPageTest, ActionBarIsTheCallersCallback) {
  const std::string segments = kPagePID + ResultOBR({}) + kPageSodium;
  Params->SetShowLinks(true);
  TReadPage without(Render(segments));
  EXPECT_EQ(without.Count("//h:div[@class='actions']"), 1);
  EXPECT_EQ(without.Count("//h:div[@class='actions']/*"), 0);

  int calls = 0;
  // The lambda captures calls and Params by reference, so it may run only while this test body is
  // active.
  Generator->SetOnBuildLinksEvent(
      [&](TXMLNode* div, const TRef<IHTMLDisplayParams>& params, std::int32_t index) {
        ++calls;
        EXPECT_EQ(params, Params);
        EXPECT_EQ(index, 0);
        TXMLNode* link = div->NodeNew("a");
        link->AttributeAdd("href", "action=Park&key=1");
        link->AddTextNode("Park");
      });
  TReadPage with(Render(segments));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(with.Text("//h:div[@class='actions']/h:a/@href"), "action=Park&key=1");
  EXPECT_EQ(with.Count("//h:td[@class='resultsAlternateView']"), 1);

  Params->SetShowLinks(false);
  TReadPage hidden(Render(segments));
  // The callback is still attached, yet the count stays at 1: with links off it is not called at
  // all.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(hidden.Count("//h:div[@class='actions']"), 0);
}

// The first call has no message set. The second has a valid message and Params, so the null first
// argument alone must cause the assertion.
TEST_F(ORXPageTest, MissingMessageIsAnAssertion) {
  EXPECT_THROW(Generator->RenderHTML(Params), EAssertionFailed);
  EXPECT_THROW(MakeRef<TebORXhtmlGeneration>(TpmsApplication::pmsUnknown)
                   ->BuildHTML(nullptr, Result(kPagePID + ResultOBR({})), Params),
               EAssertionFailed);
}

}  // namespace
}  // namespace halyard
