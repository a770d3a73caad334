/*
 * Renders complete referral pages from HL7 text and inspects them with XPath. Message pieces are
 * joined and parsed by Referral, Render hands the result to the shared Generator, and TReadPage
 * reads the returned page. Params carries options into a render and results out of it, such as the
 * display kinds and the current group index, so the table-driven tests create a new one for each
 * case. The generator's clock is fixed, which keeps the split between current and past medications
 * independent of the day the tests run.
 */
#include "html/generators/ebhtmlREF.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PKI/RegisterPKI.h"
#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/DocumentAdapterTestSupport.h"
#include "html/ReportPageTestSupport.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Stands in the first cell of a medication table that has no drug to list.
constexpr const char* kREFPageNone = "Absent or not recorded.";
// The present moment of the page tests.
constexpr const char* kREFPageNow = "20260101120000";

// Each segment ends with a carriage return, so further segments can be appended directly. The PRD
// segment supplies the provider behind the "Associated Providers" section. There is no OBR here,
// and a referral made of this head alone fails to render.
constexpr const char* kREFPageHead =
    "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1\r"
    "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1|20260101||20260102\r"
    "PRD|RP^Referrer|REFERRING^DOCTOR^^^DR|1 Main St^^Town^QLD^4000||||2540617F\r"
    "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r";
// A normal result: 140 lies within 135-145 and the flag field is empty.
constexpr const char* kREFPageGroup =
    "OBR|1||F11^LAB^1.2.3^ISO|ELEC^Electrolytes^L|||20260101\r"
    "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";
// An abnormal result: 6.1 lies above 3.5-5.2 and is flagged H, which adds " - Abnormal" to the
// group's heading.
constexpr const char* kREFPageAbnormalGroup =
    "OBR|2||F12^LAB^1.2.3^ISO|POT^Potassium^L|||20260101\r"
    "OBX|1|NM|K^Potassium||6.1|mmol/L|3.5-5.2|H|||F\r";

// A medication group ending at `end` ("" for none), with the ORC-7 condition `mark`.
std::string REFMedication(const std::string& drug, const std::string& end,
                          const std::string& mark = "") {
  // Five separators after the drug in ORC-2 lead to ORC-7. Its fourth component is the start, the
  // fifth the end and the seventh the mark, so an end of 20251231 gives ^BID^^20250101^20251231^^
  // there.
  return "ORC|NW|" + drug + "|||||^BID^^20250101^" + end + "^^" + mark + "\r"
         "RXO|" + drug + "^" + drug + "^L|5||MG^mg\r";
}

// Holds the one generator and the parsed referrals of a test. Because the generator outlives a
// single render, anything set on it stays in force until it is set again.
class REFPageTest : public ReportPageTest {
 protected:
  void SetUp() override {
    ReportPageTest::SetUp();
    RegisterPKI();
    Generator = MakeRef<TebREFhtmlGeneration>();
    // Replaces the current time with noon on 1 January 2026, the moment that medication ends are
    // compared with.
    Generator->SetClock([] { return HL7TSToDateTime(kREFPageNow); });
  }
  void TearDown() override {
    // The generator goes before the accesses, since it may still refer to a message obtained from
    // one of them, and the base fixture is torn down last.
    Generator = nullptr;
    Accesses.clear();
    ReportPageTest::TearDown();
  }
  // Parses the text and returns its message. The access object is stored in the fixture because
  // the local reference ends with this call, while the caller keeps just the message.
  TRef<IMESSAGE_REF> Referral(const std::string& text) {
    TRef<IREFAccess> access = CreateREFAccess(text);
    Accesses.push_back(access);
    return access->GetREF();
  }
  // The page of the referral made of the head, `middle` (DG1 and AL1), the result groups and
  // the medications.
  std::string Render(const std::string& middle, const std::string& groups,
                     const std::string& medications = "") {
    // The referral is set anew for each render, because rendering a full page clears the
    // generator's reference to it. The order of the pieces matters: diagnoses and allergies follow
    // the PID, then come the result groups and last the medications.
    Generator->SetREF(
        Referral(kREFPageHead + middle + groups + (medications.empty() ? "" : medications)));
    return Generator->RenderHTML(Params);
  }

  TRef<TebREFhtmlGeneration> Generator;
  // Keeps the parsed accesses alive until TearDown.
  std::vector<TRef<IREFAccess>> Accesses;
};

// The titles of the body's section frames, in page order.
std::vector<std::string> SectionTitles(TReadPage& page) {
  // Matches just the tables that sit in a div directly under the body, so tables nested deeper,
  // such as those within the report list, add no titles.
  const std::string frame = "/h:html/h:body/h:div/h:table[@class='wp-table']/h:tr[1]/h:td";
  std::vector<std::string> titles;
  // XPath positions start at 1. The parentheses number the matches across the whole page; without
  // them, [2] would ask for a second cell within a single title row.
  for (int i = 1; i <= page.Count(frame); ++i)
    titles.push_back(page.Text("(" + frame + ")[" + std::to_string(i) + "]"));
  return titles;
}

TEST_F(REFPageTest, SectionsShowOnlyWhatTheReferralHolds) {
  // Against the fixed clock OLD ended the day before and NEW has no end, so together they fill
  // both the past and the current list.
  const std::string ended = REFMedication("OLD", "20251231");
  const std::string ongoing = REFMedication("NEW", "");
  struct Case {
    const char* name;
    std::string middle;
    std::string medications;
    bool dashboard;
    std::vector<std::string> titles;
  };
  // Without medications neither medication section appears. In the dashboard case the ended drug
  // is still in the message, yet no past section is expected.
  const Case cases[] = {
      {"providers only", "", "", false, {"Associated Providers"}},
      {"every section",
       "DG1|1||I10^Hypertension^I10||20250101|W\rAL1|1|DA^Drug allergy|PEN^Penicillin^L\r",
       ended + ongoing,
       false,
       {"Associated Providers", "Allergies", "Diagnosis", "Current Medications",
        "Past Medications"}},
      {"dashboard shows the dispense view instead of past medications", "", ended + ongoing, true,
       {"Associated Providers", "Current Medications",
        "Current Medications from Prescription and Dispense View"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The render itself records the dashboard flag on Params, so a reused object could carry it
    // from one case into the next.
    Params = MakeRef<THtmlDisplayParams>();
    // The OBR-4 code is what turns a group into a dashboard; the observation below it is the same
    // as in the ordinary group.
    const std::string group =
        c.dashboard ? "OBR|1||F11^LAB^1.2.3^ISO|QD_PATIENT_DASHBOARD_MHR^New Documents available "
                      "on the MHR today^L\rOBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r"
                    : kREFPageGroup;
    TReadPage page(Render(c.middle, group, c.medications.empty() ? "" : c.medications));
    EXPECT_EQ(SectionTitles(page), c.titles);
    EXPECT_EQ(Params->GetForDashboard(), c.dashboard);
    // The report list sits between the current and the past medications.
    EXPECT_EQ(page.Count("/h:html/h:body/h:div[@class='reportContainerList']"
                         "/following-sibling::h:div/h:table/h:tr/h:td[.='Current Medications']"),
              0);
    // Selects the last div first and tests its class afterwards, so the legend must close the
    // body, even after the past medications.
    EXPECT_EQ(page.Count("/h:html/h:body/h:div[last()][@class='reportLegend']"), 1);
  }
}

// Each case has a single medication and checks both lists, so a drug that shows up twice or in the
// wrong list is noticed.
TEST_F(REFPageTest, MedicationsAreCurrentUntilTheirEndHasPassed) {
  struct Case {
    const char* name;
    std::string medications;
    std::vector<std::string> currentRows;  // drug names, or the "none" text
    std::vector<std::string> pastRows;
  };
  // With the clock at 12:00:00, an end of exactly 12:00:00 is still current and one of 11:59:59 is
  // past. The dispense-view mark affects the current list alone: without an end the drug is in
  // neither list, and with the end 20250601 it is in the past one.
  const Case cases[] = {
      {"ending at this moment is current", REFMedication("NOW", kREFPageNow), {"NOW"},
       {kREFPageNone}},
      {"ended a second ago is past", REFMedication("GONE", "20260101115959"),
       {kREFPageNone}, {"GONE"}},
      {"no end is never past", REFMedication("ALWAYS", ""), {"ALWAYS"}, {kREFPageNone}},
      {"a dispense-view medication is left out of the current list",
       REFMedication("MHR", "", kMHRDispenseMedication), {kREFPageNone},
       {kREFPageNone}},
      {"the dispense view's mark does not keep an ended medication from the past list",
       REFMedication("MHR", "20250601", kMHRDispenseMedication), {kREFPageNone},
       {"MHR"}},
  };
  // Returns the first cell of each body row in the table with the given title, and also checks the
  // number of headings: six for past medications, five for current ones.
  const auto rows = [](TReadPage& page, const char* title) {
    const std::string table =
        "//h:table[@class='wp-table'][h:tr[1]/h:td='" + std::string(title) + "']";
    std::vector<std::string> cells;
    // The heading row is always there, right after the title.
    EXPECT_EQ(page.Count(table + "/h:tr[2]/h:th"), std::string(title) == "Past Medications" ? 6
                                                                                            : 5);
    // Rows 1 and 2 are the title and the headings, so the body starts at 3. An empty list still
    // has a third row holding the "none" text, which is why the expected vectors are not empty.
    for (int i = 3; i <= page.Count(table + "/h:tr"); ++i)
      cells.push_back(page.Text(table + "/h:tr[" + std::to_string(i) + "]/h:td[1]"));
    return cells;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params = MakeRef<THtmlDisplayParams>();
    TReadPage page(Render("", kREFPageGroup, c.medications));
    EXPECT_EQ(rows(page, "Current Medications"), c.currentRows);
    EXPECT_EQ(rows(page, "Past Medications"), c.pastRows);
  }
}

TEST_F(REFPageTest, RowClassesAlternate) {
  // Medications alternate over the rows written, so the past one between two current ones
  // does not break the current list's alternation; allergies and diagnoses by their index.
  const std::string medications = REFMedication("ONE", "") +
                                  REFMedication("PAST", "20250101") + REFMedication("TWO", "");
  const std::string middle =
      "DG1|1||A^First^I10\rDG1|2||B^Second^I10\rDG1|3||C^Third^I10\r"
      "AL1|1|DA|PEN^Penicillin^L\rAL1|2|DA|NUT^Peanut^L\r";
  TReadPage page(Render(middle, kREFPageGroup, medications));
  struct Case {
    const char* title;
    std::vector<std::string> classes;
  };
  // ONE is the first current row and TWO the second, giving even and odd. Counting over the three
  // medications in the message would put TWO at index 2 and make it even again.
  const Case cases[] = {
      {"Current Medications", {"even", "odd"}},
      {"Past Medications", {"even"}},
      {"Diagnosis", {"even", "odd", "even"}},
      {"Allergies", {"even", "odd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The position test drops the title row, and the demand for a td cell drops the heading row,
    // which is made of th cells.
    const std::string rows =
        "//h:table[h:tr[1]/h:td='" + std::string(c.title) + "']/h:tr[position() > 1][h:td]";
    std::vector<std::string> classes;
    for (int i = 1; i <= page.Count(rows); ++i)
      classes.push_back(page.Text("(" + rows + ")[" + std::to_string(i) + "]/@class"));
    EXPECT_EQ(classes, c.classes);
  }
}

TEST_F(REFPageTest, ResultGroupsAndTheGroupToRender) {
  struct Case {
    const char* name;
    int toRender;
    std::vector<std::string> headers;
    std::vector<std::string> headerClasses;
  };
  // The group to render is counted from zero, and -1 stands for all groups. In the third group,
  // eighteen separators after OBR-7 lead to OBR-25, whose "r" brings the "not been released" text
  // and the alert class. Its heading must not say Abnormal, although the group before it does.
  const Case cases[] = {
      {"every group, the abnormal one marked", -1,
       {"Electrolytes", "Potassium - Abnormal", "Electrolytes  (Result has not been released)"},
       {"resultsHeader", "resultsHeader", "resultsHeaderAlert"}},
      {"only the second", 1, {"Potassium - Abnormal"}, {"resultsHeader"}},
  };
  // The third group: lower-case "r", and normal after an abnormal one.
  const std::string groups = std::string(kREFPageGroup) + kREFPageAbnormalGroup +
                             "OBR|3||F13^LAB^1.2.3^ISO|ELEC^Electrolytes^L|||20260101" +
                             std::string(18, '|') + "r\r"
                             "OBX|1|NM|NA^Sodium||141|mmol/L|135-145||||F\r";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetREFOBRToRender(c.toRender);
    TReadPage page(Render("", groups));
    const std::string heading =
        "//h:div[@class='reportContainer']/h:div[@class='resultsHeaderContainer']//h:td[1]";
    // Stops the case on a wrong count, as the loop below reads one heading for each expected
    // entry.
    ASSERT_EQ(page.Count(heading), static_cast<int>(c.headers.size()));
    for (std::size_t i = 0; i < c.headers.size(); ++i) {
      const std::string nth = "(" + heading + ")[" + std::to_string(i + 1) + "]";
      EXPECT_EQ(page.Text(nth), c.headers[i]);
      EXPECT_EQ(page.Text(nth + "/@class"), c.headerClasses[i]);
    }
    EXPECT_EQ(page.Count("//h:div[@class='sendingAuthorityFooter']"),
              static_cast<int>(c.headers.size()));
    // The display kinds are built for every group, whichever is rendered.
    EXPECT_EQ(Params->GetDisplaySegmentTypeListContainer()->GetCount(), 3);
    // The index is left at the last group rendered: 2 after the three groups 0 to 2, or 1 when
    // just the second was asked for.
    EXPECT_EQ(Params->GetCurrentMessageIndex(), c.toRender == -1 ? 2 : 1);
  }
}

// Params is deliberately the same object in both renders. The display kinds are stored on it, so a
// render that simply appended would list each kind twice.
TEST_F(REFPageTest, RenderingAgainListsEachDisplayKindOnce) {
  Params->SetShowLinks(true);
  const std::string text = std::string(kREFPageHead) + kREFPageGroup + kREFPageAbnormalGroup;
  Generator->SetREF(Referral(text));
  Generator->RenderHTML(Params);
  const TRef<IDisplaySegmentTypeListContainer> kinds =
      Params->GetDisplaySegmentTypeListContainer();
  // Taken as a plain number before the second render, because the container is shared with Params
  // and may change while that render runs.
  const std::int32_t once = kinds->GetDisplaySegmentTypeList(0)->GetCount();
  // The first render let go of its referral, so the same text is parsed and set again.
  Generator->SetREF(Referral(text));
  TReadPage page(Generator->RenderHTML(Params));
  EXPECT_EQ(kinds->GetCount(), 2);
  EXPECT_EQ(kinds->GetDisplaySegmentTypeList(0)->GetCount(), once);
  // The first group's cell must offer one link for each display kind, so repeated kinds would also
  // show up as repeated links.
  EXPECT_EQ(page.Count("(//h:td[@class='resultsAlternateView'])[1]/h:a"), once);
}

TEST_F(REFPageTest, ActionBarPerGroupFromTheCallback) {
  struct Case {
    const char* name;
    std::string firstGroup;
    bool dashboard;
    std::vector<std::string> barClasses;
  };
  // The first of two groups in its case; the ordinary potassium group follows it.
  const std::string dashboard =
      "OBR|1||F11^LAB^1.2.3^ISO|QD_PATIENT_DASHBOARD_MHR^New Documents available on the MHR^L\r"
      "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";
  // OBX-5 is written with a capital V to show that the archetype is recognised whatever its case,
  // which gives the bar the class vmractions.
  const std::string archetype =
      "OBR|1||F11^LAB^1.2.3^ISO|VMR^Clinical history^L\r"
      "OBX|1|ST|60572-5^Archetype^LN||hl7v2-vmr.V1\r";
  // In the dashboard case the first group still gets its bar, but links are off from then on, so
  // the second group gets none and the callback runs once.
  const Case cases[] = {
      {"one bar per group", kREFPageGroup, false, {"actions", "actions"}},
      {"the clinical-history archetype in any case", archetype, false, {"vmractions", "actions"}},
      {"the dashboard's first block turns the links off", dashboard, true, {"actions"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetShowLinks(true);
    std::vector<std::int32_t> indexes;
    // The callback captures this pass's locals by reference, so it has to be replaced before the
    // next case renders. It records each index it receives and adds a link that carries the index,
    // which lets the page be matched to the call.
    Generator->SetOnBuildLinksEvent(
        [&](TXMLNode* div, const TRef<IHTMLDisplayParams>& params, std::int32_t index) {
          EXPECT_EQ(params, Params);
          indexes.push_back(index);
          // The ampersand is given as plain text, and the same text is expected back once the page
          // has been parsed.
          div->NodeNew("a")->AttributeAdd("href", "action=Park&group=" + std::to_string(index));
        });
    TReadPage page(Render("", c.firstGroup + kREFPageAbnormalGroup));
    // The link is what identifies a bar, as its class differs from case to case.
    const std::string bars = "//h:div[@class='reportContainerList']/h:div[h:a]";
    ASSERT_EQ(page.Count(bars), static_cast<int>(c.barClasses.size()));
    for (std::size_t i = 0; i < c.barClasses.size(); ++i) {
      const std::string nth = "(" + bars + ")[" + std::to_string(i + 1) + "]";
      EXPECT_EQ(page.Text(nth + "/@class"), c.barClasses[i]);
      EXPECT_EQ(page.Text(nth + "/h:a/@href"), "action=Park&group=" + std::to_string(i));
      // The bar comes right before its group's report block.
      EXPECT_EQ(page.Count(nth + "/following-sibling::h:div[1][@class='reportContainer']"), 1);
    }
    EXPECT_EQ(indexes.size(), c.barClasses.size());
    // With links on, each of the two groups has an alternate-view cell. The dashboard page has
    // none, not even for its first group.
    EXPECT_EQ(page.Count("//h:td[@class='resultsAlternateView']"), c.dashboard ? 0 : 2);
  }
}

TEST_F(REFPageTest, FullPageLetsGoOfTheReferralWhileTheWebFragmentDoesNot) {
  // Held here because the full-page render drops the generator's reference, and the web render
  // below needs the same message again.
  TRef<IMESSAGE_REF> referral = Referral(std::string(kREFPageHead) + kREFPageGroup);
  Generator->SetREF(referral);
  Params->SetShowheader(true);
  TReadPage page(Generator->RenderHTML(Params));
  // After a full page the referral is gone from the generator while the ORX is still there.
  EXPECT_EQ(Generator->GetREF(), nullptr);
  EXPECT_NE(Generator->GetORX(), nullptr);
  EXPECT_EQ(page.Text("/h:html/h:head/h:title"), "Electrolytes F11 (LAB)");
  EXPECT_EQ(page.Count("/h:html/h:head/h:meta"), 0);
  EXPECT_NE(page.Text("/h:html/h:head/h:style[@type='text/css']"), "");
  EXPECT_EQ(page.Count("/h:html/h:body[@class='QDR']/h:div[@class='sendingAuthorityHeader']"
                       "/h:div[@class='patientHeader']/h:table[@class='patientBanner']"),
            1);
  // The render leaves a file name on Params, built from the family name, given name and birth date
  // of the PID.
  EXPECT_EQ(Params->GetPatient_Filename(), "CITIZEN_JANE_19800101");
  // A second full render without SetREF must fail with an assertion instead of giving an empty
  // page.
  EXPECT_THROW(Generator->RenderHTML(Params), EAssertionFailed);

  Generator->SetREF(referral);
  Params->SetForWeb(true);
  const std::string web = Generator->RenderHTML(Params);
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // fragment begins with the div.
  EXPECT_EQ(web.rfind("<div class=\"QDR\">", 0), 0u) << web.substr(0, 80);
  EXPECT_EQ(web.find("<head"), std::string::npos);
  EXPECT_EQ(web.find("DOCTYPE"), std::string::npos);
  EXPECT_EQ(Generator->GetREF(), referral);
  // The fragment's elements are matched without the h prefix, because it lacks the html element
  // and the namespace that a full page has.
  EXPECT_EQ(TReadPage(web).Count("/div/div[@class='reportContainerList']/div"
                                 "[@class='reportContainer']"),
            1);
}

TEST_F(REFPageTest, SenderBannerFromTheResolver) {
  struct Case {
    const char* name;
    bool banner;
    const char* website;
    const char* image;
    int links;
    int images;
  };
  // A web site made of blanks counts as none, so the logo then stands without a link. With the
  // banner switched off, neither is shown although the resolver has both.
  const Case cases[] = {
      {"logo linked to the web site", true, "https://lab.example/", "lab.png", 1, 1},
      {"logo alone", true, "  ", "lab.png", 0, 1},
      {"no logo, only the link", true, "https://lab.example/", "", 1, 0},
      {"banner not asked for", false, "https://lab.example/", "lab.png", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params = MakeRef<THtmlDisplayParams>();
    const TRef<TSenderResolverBasic> resolver = MakeRef<TSenderResolverBasic>();
    resolver->SetSenderInfo(c.website, c.image);
    Params->SetSenderResolver(resolver);
    Params->SetDisplaySendingImageBanner(c.banner);
    TReadPage page(Render("", kREFPageGroup));
    // In the checks below the link must be a direct child of this header, whereas the image is
    // looked for at any depth, since it sits inside the link when there is one.
    const std::string header = "/h:html/h:body/h:div[@class='sendingAuthorityHeader']";
    EXPECT_EQ(page.Count(header + "/h:a"), c.links);
    EXPECT_EQ(page.Count(header + "//h:img"), c.images);
    if (c.images > 0) {
      EXPECT_EQ(page.Text(header + "//h:img/@src"), c.image);
      // The resolver was handed the sending laboratory of the result group.
      EXPECT_EQ(page.Text(header + "//h:img/@alt"), "LAB");
    }
    if (c.links > 0) { EXPECT_EQ(page.Text(header + "/h:a/@href"), c.website); }
  }
}

TEST_F(REFPageTest, InterpreterInTheFooter) {
  struct Case {
    const char* name;
    std::string interpreter;
    const char* href;  // "" for no link
    const char* shown;
  };
  // The interpreter's parts are identifier, family name and given name, separated by ampersands,
  // and the name is shown with the given name first. Just the identifier in provider-number form
  // becomes a link; without a name the identifier itself is shown.
  const Case cases[] = {
      {"provider number linked with the full name", "049960CT&SMITH&JOHN",
       "action=LookupSTF&hint=Show+details+for+provider+049960CT&provider=049960CT",
       "JOHN SMITH"},
      {"identifier that is no provider number", "LOCAL1&SMITH&JOHN", "", "JOHN SMITH"},
      {"identifier alone without family name", "LOCAL1", "", "LOCAL1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params = MakeRef<THtmlDisplayParams>();
    // Twenty-five separators after OBR-7 place the interpreter in OBR-32.
    const std::string group = "OBR|1||F11^LAB^1.2.3^ISO|ELEC^Electrolytes^L|||20260101" +
                              std::string(25, '|') + c.interpreter + "\r" +
                              "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";
    TReadPage page(Render("", group));
    const std::string footer = "//h:div[@class='sendingAuthorityFooter']/h:p/h:small[1]";
    EXPECT_EQ(page.Text(footer + "/h:span[1]"), "Enquiries: ");
    EXPECT_EQ(page.Text(footer + "/h:span[2]"), c.shown);
    // For the cases without a link there is no href to find, and the lookup is expected to give an
    // empty string.
    EXPECT_EQ(page.Text(footer + "/h:span[2]/h:a/@href"), c.href);
    EXPECT_EQ(page.Text("//h:div[@class='sendingAuthorityFooter']/h:p/h:small[2]"),
              "Service Provider: LAB");
  }
}

// The clinical text is in OBR-13, six separators after the date in OBR-7. The option moves its
// block and leaves the content as it is, so the same text is checked in both positions.
TEST_F(REFPageTest, ClinicalInformationBeforeOrAfterTheResults) {
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before ? "before" : "after");
    Params = MakeRef<THtmlDisplayParams>();
    Params->SetClinicalInfoBeforeUniversalServiceID(before);
    // With a column span of 2, the value cell beside the heading is expected to span 1.
    Params->SetColSpan(2);
    const std::string group = "OBR|1||F11^LAB^1.2.3^ISO|ELEC^Electrolytes^L|||20260101||||||"
                              "Chest pain\rOBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";
    TReadPage page(Render("", group));
    const std::string info = "//h:div[@class='reportContainer']/h:div[.//h:td[@class="
                             "'dataheading']='Clinical Information']";
    EXPECT_EQ(page.Text(info + "//h:td[2]"), "Chest pain");
    EXPECT_EQ(page.Text(info + "//h:td[2]/@colspan"), "1");
    // When placed before, the block must have the results header among its later siblings; when
    // placed after, it must have the result display among its earlier ones.
    EXPECT_EQ(page.Count(info + (before ? "/following-sibling::h:div[@class="
                                          "'resultsHeaderContainer']"
                                        : "/preceding-sibling::h:div[@class="
                                          "'reportDisplayContainer']")),
              1);
  }
}

TEST_F(REFPageTest, DocumentAdapterReceivesTheSections) {
  const TRef<TRecordingAdapter> adapter = MakeRef<TRecordingAdapter>();
  Params->SetDocumentAdapter(adapter);
  Params->SetShowLinks(true);
  Params->SetShowheader(true);
  TReadPage page(Render("DG1|1||I10^Hypertension^I10\rAL1|1|DA|PEN^Penicillin^L\r",
                        "OBR|1||F11^LAB^1.2.3^ISO|ELEC^Electrolytes^L|||20260101" +
                            std::string(25, '|') + "049960CT&SMITH&JOHN\r" +
                            "OBX|1|NM|K^Potassium||6.1|mmol/L|3.5-5.2|H|||F\r",
                        REFMedication("ONE", "") + REFMedication("PAST", "20250101")));
  // The order is that of the calls to the adapter: the footer belongs to the result group, so it
  // arrives after the current medications and before the past ones.
  EXPECT_EQ(adapter->Parts,
            (std::vector<std::string>{"header", "associatedProviders", "allergies", "diagnosis",
                                      "currentMedication", "footer", "pastMedication"}));
  // The H flag on the potassium result makes anyAbnormal true, and resultStatus is empty because
  // OBR-25 is.
  EXPECT_EQ(adapter->ReportValues,
            (std::vector<std::string>{"reportID=F11 (LAB)", "reportTitle=Electrolytes",
                                      "resultStatus=", "anyAbnormal=true",
                                      "anyModified=false"}));
  EXPECT_EQ(page.Count("//h:div[@class='actions']"), 0);
  // With an adapter set, the interpreter's link carries the provider number in a data attribute.
  EXPECT_EQ(page.Text("//h:div[@class='sendingAuthorityFooter']//h:a[@class='highlightText "
                      "providerDetails']/@data-provider-id"),
            "049960CT");
}

TEST_F(REFPageTest, MessageTextIsEscapedEverywhere) {
  const std::string hostile = "<script>alert(\"x\")</script> & 'q'";
  const std::string carried = "<script>alert(\"x\")</script> \\T\\ 'q'";
  const std::string middle = "DG1|1||I10^" + carried + "^I10\rAL1|1|DA|PEN^" + carried + "^L\r";
  // The text also goes into the group's name, the clinical information and an observation value,
  // so it reaches the title, the heading and the body of the page.
  const std::string group = "OBR|1||F11^LAB^1.2.3^ISO|ELEC^" + carried + "^L|||20260101||||||" +
                            carried + "\rOBX|1|ST|NOTE^Note^L||" + carried + "\r";
  const std::string text = Render(middle, group, REFMedication("D", ""));
  TReadPage page(text);
  // Compares the local name so that a script element is found in whichever namespace it might
  // appear.
  EXPECT_EQ(page.Count("//*[local-name()='script']"), 0);
  EXPECT_EQ(page.Text("/h:html/h:head/h:title"), hostile + " F11 (LAB)");
  EXPECT_EQ(page.Text("//h:div[@class='resultsHeaderContainer']//h:td[1]"), hostile);
  EXPECT_EQ(page.Text("//h:td[.='Clinical Information']/following-sibling::h:td"), hostile);
  // Row 3 is the first diagnosis, after the title and the heading row.
  EXPECT_EQ(page.Text("//h:table[h:tr[1]/h:td='Diagnosis']/h:tr[3]/h:td[1]"), hostile);
  // Looks at the raw page, since the XPath checks see the text already unescaped. It shows that
  // the markup was escaped and not removed.
  EXPECT_NE(text.find("&lt;script&gt;"), std::string::npos);
}

TEST_F(REFPageTest, FailuresReachTheCaller) {
  // The head has no OBR, so there is no group to render and the call must raise the index error.
  Generator->SetREF(Referral(kREFPageHead));
  ExpectRaises<Exception>([&] { Generator->RenderHTML(Params); }, "Invalid OBR Index");
  EXPECT_THROW(Generator->BuildHTML(nullptr, Referral(std::string(kREFPageHead) + kREFPageGroup),
                                    Params),
               EAssertionFailed);
  TXMLDoc doc;
  EXPECT_THROW(Generator->BuildHTML(&doc, nullptr, Params), EAssertionFailed);
  // Groups count from zero, so index 1 is already out of range for a referral with a single group.
  Params->SetREFOBRToRender(1);
  Generator->SetREF(Referral(std::string(kREFPageHead) + kREFPageGroup));
  ExpectRaises<Exception>([&] { Generator->RenderHTML(Params); }, "Invalid OBR Index");
}

}  // namespace
}  // namespace halyard
