// The result page: the action bar by folder page, result and rights, its two layouts, the links
// the page handles itself, the patient barcode, the error document, and the finder that keeps the
// page on its result in a shared holder.
#include "html/pages/UORXHTMLPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/DocumentAdapterTestSupport.h"
#include "html/RequestFormTestSupport.h"
#include "XML/XMLLite.h"
#include "XML/XMLLiteNode.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBRGen.h"
#include "html/pages/UHTMLPageEvent.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/style/ebBarcode.h"
#include "support/LinesLog.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The capability bits the bar asks for.
constexpr int kPostORUBit = 0;
// These constants are positions of capability bits. The cases list them as rights and LogIn turns
// the list into the user's level, so an empty list is a user without any of them.
constexpr int kSendMedicalBit = 9;
constexpr int kReadRoutingBit = 14;
constexpr int kSendSpecificBit = 25;

// Lets a table row name its folder page as plain data. MakeORXPage maps each value to a page
// class, so a new kind needs a case there too.
enum class TPageKind { Reviewing, Parked, Chart, Query, Editing, Admin };

// Builds the page for a kind with the fixed key 12, which the bar tests never look at. The switch
// has no default, so the null after it is reached just for a value outside the enumeration, and
// callers use the result without testing it.
std::unique_ptr<TORXHTMLPage> MakeORXPage(TPageKind kind, const TRef<IDisplayData>& data) {
  switch (kind) {
    case TPageKind::Reviewing: return std::make_unique<TReviewingHTMLPage>(data, 12);
    case TPageKind::Parked: return std::make_unique<TParkedHTMLPage>(data, 12);
    case TPageKind::Chart: return std::make_unique<TChartHTMLPage>(data, 12);
    case TPageKind::Query: return std::make_unique<TQueryHTMLPage>(data, 12);
    case TPageKind::Editing: return std::make_unique<TEditingHTMLPage>(data, 12);
    case TPageKind::Admin: return std::make_unique<TAdminHTMLPage>(data, 12);
  }
  return nullptr;
}

// The result's order: filler number of the facility, service identifier and text, status.
struct TResultOrder {
  // The defaults describe a final electrolytes result of the home facility, so a case written as
  // {} gets that order. Other cases fill the members by position, as in {"HOMEAF", "ELEC", "E",
  // "R"}, and reordering the members would silently change what those cases mean.
  std::string Facility = "HOMEAF";
  std::string Service = "ELEC";
  std::string ServiceText = "Electrolytes";
  std::string Status = "F";
};

// Gives PID, OBR and OBX without a message header; tests that feed a handler directly put
// kReportPageMSH in front. The long run of separators in the OBR places the status in its field,
// so one separator more or less would move the status and change the bar.
std::string ResultSegments(const TResultOrder& order, const std::string& patientIDs) {
  return "PID|1||" + patientIDs + "||CITIZEN^JANE||19800101|F\r" + "OBR|1||F11^" +
         order.Facility + "|" + order.Service + "^" + order.ServiceText +
         "^L|||20260101||||||||||||||||||" + order.Status + "\r" +
         "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";
}

class ResultPageTest : public RequestFormTest {
 protected:
  // Rendering goes through a report adapter that is shared rather than owned by a page. It is
  // freed after each test so that display parameters such as the archetype do not reach the next
  // one.
  void TearDown() override {
    FreeORXReportAdapter();
    RequestFormTest::TearDown();
  }
  // The patient identifiers are the raw repetition list of the PID. The barcode test passes
  // several, separated by "~", while the others make do with the single default.
  TRef<IDisplayData> Holder(const TResultOrder& order,
                            const std::string& patientIDs = "P1^^^AUTH") {
    return Supports<IDisplayData>(Result(ResultSegments(order, patientIDs)));
  }
  // The actions offered by the page's bar, in order, and the classes of their links.
  static std::vector<std::string> Offered(const std::string& html, std::string* classes) {
    TReadPage page(html);
    std::vector<std::string> actions;
    // The whole path is put in parentheses before the index is added, so that [2] means the second
    // link of the bar. Without them XPath would count anew inside each cell. Its positions start
    // at 1, hence the loop bounds.
    const std::string links = "//h:table[@class='buttons']//h:a";
    const int count = page.Count(links);
    for (int index = 1; index <= count; ++index) {
      const std::string link = "(" + links + ")[" + std::to_string(index) + "]";
      std::string href = page.Text(link + "/@href");
      // Cuts the 7 characters of "action=" from the front and the 13 of "&refresh=true" from the
      // end: "action=PARK_RESULT&refresh=true" has 31, which leaves the 11 of "PARK_RESULT". A bar
      // link of any other form would break this arithmetic.
      actions.push_back(href.substr(7, href.size() - 7 - 13));
      if (classes) *classes += (classes->empty() ? "" : " ") + page.Text(link + "/@class");
    }
    return actions;
  }
  // Renders with the archetype set on the shared adapter's display parameters.
  static std::string RenderWithArchetype(TORXHTMLPage& page, const std::string& archetype) {
    // The archetype is set on the adapter that the page will pick up itself. The release has to
    // come before GetHTML, because a rendering fails while the adapter is held elsewhere on the
    // thread. Passing an empty archetype matters as well, since it replaces the one a former call
    // left.
    AcquireORXReportAdapter(nullptr).GetDisplayParams()->SetArchetypeID(archetype);
    ReleaseORXReportAdapter();
    return page.GetHTML(800, 600);
  }
};

// Each row renders one page and compares the complete list of actions, so a missing, an extra and
// a misplaced button all fail. Neighbouring rows mostly differ in one thing: the reviewing page
// without rights offers four actions, and the same page for a sender adds the order, response and
// note.
TEST_F(ResultPageTest, TheActionBarFollowsThePageTheResultAndTheRights) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    TPageKind kind;
    TResultOrder order;
    std::vector<int> rights;
    bool buttonImages;
    const char* archetype;
    // The list of report types the user may send out, which counts together with kSendSpecificBit.
    // With "X1^X-ray^L" an order for X1 gains EDIT_REPORT, SEND_REPORT and DELETE_REPORT, while
    // one for X2 gets none of the three.
    const char* sendOut;
    V offered;
  } cases[] = {
      {"an alert offers park and review only", TPageKind::Reviewing,
       {"HOMEAF", "ELEC", "HI Alert", "F"},
       {kCreateProvisionalReportsBit, kSendMedicalBit, kReadRoutingBit},
       true, "", "", V{"PARK_RESULT", "MARK_AS_REVIEWED"}},
      {"unreviewed without rights", TPageKind::Reviewing, {}, {}, true, "", "",
       V{"RetrieveAllResults", "PARK_RESULT", "MARK_AS_REVIEWED", "REQUEST_CHART"}},
      {"unreviewed for a sender", TPageKind::Reviewing, {},
       {kCreateProvisionalReportsBit, kSendMedicalBit}, true, "", "",
       V{"RetrieveAllResults", "PARK_RESULT", "MARK_AS_REVIEWED", "REQUEST_CHART",
         "CREATE_ORDER", "CREATE_RESPONSE", "CREATE_CARE_PROVIDER_NOTE"}},
      {"editing a report of our own", TPageKind::Editing, {"HOMEAF", "ELEC", "E", "R"},
       {kCreateProvisionalReportsBit}, true, "", "", V{"RetrieveAllResults", "EDIT_REPORT"}},
      {"editing a report a sender may send", TPageKind::Editing, {"HOMEAF", "ELEC", "E", "R"},
       {kSendMedicalBit}, true, "", "",
       V{"RetrieveAllResults", "EDIT_REPORT", "SEND_REPORT", "DELETE_REPORT"}},
      {"a report of another facility is not edited", TPageKind::Editing,
       {"ELSEWHERE", "ELEC", "E", "R"}, {kSendMedicalBit}, true, "", "",
       V{"RetrieveAllResults", "SEND_REPORT", "DELETE_REPORT"}},
      {"a query result for a sender", TPageKind::Query, {}, {kSendMedicalBit, kReadRoutingBit},
       true, "", "",
       V{"MULTI_DISPLAY", "PARK_RESULT", "REQUEST_CHART", "CREATE_RESPONSE",
         "CREATE_CARE_PROVIDER_NOTE", "DELIVERY_HISTORY", "EDIT_REPORT"}},
      {"a query report for a sender", TPageKind::Query, {"HOMEAF", "ELEC", "E", "R"},
       {kSendMedicalBit, kReadRoutingBit}, true, "", "",
       V{"MULTI_DISPLAY", "PARK_RESULT", "REQUEST_CHART", "EDIT_REPORT", "SEND_REPORT",
         "DELETE_REPORT"}},
      {"an e-mailed result", TPageKind::Query, {"HOMEAF", "qd_Email", "Mail", "F"},
       {kPostORUBit, kCreateProvisionalReportsBit}, true, "", "",
       V{"PARK_RESULT", "REQUEST_CHART", "ASSIGN_TO_PATIENT"}},
      {"a report type the user may send out", TPageKind::Query, {"HOMEAF", "X1", "X-ray", "R"},
       {kSendSpecificBit}, true, "", "X1^X-ray^L",
       V{"MULTI_DISPLAY", "PARK_RESULT", "REQUEST_CHART", "EDIT_REPORT", "SEND_REPORT",
         "DELETE_REPORT"}},
      {"a report type the user may not send out", TPageKind::Query,
       {"HOMEAF", "X2", "Scan", "R"}, {kSendSpecificBit}, true, "", "X1^X-ray^L",
       V{"MULTI_DISPLAY", "PARK_RESULT", "REQUEST_CHART"}},
      {"the record layout in any case", TPageKind::Query, {}, {kSendMedicalBit}, true,
       "hl7v2-VMR.V1", "", V{"PARK_RESULT", "CREATE_CARE_PROVIDER_NOTE", "EDIT_REPORT"}},
      {"the record layout ignores text links", TPageKind::Reviewing, {}, {}, false,
       "HL7V2-VMR.v1", "", V{"RetrieveAllResults", "PARK_RESULT", "MARK_AS_REVIEWED"}},
      {"text links", TPageKind::Parked, {}, {}, false, "", "",
       V{"RetrieveAllResults", "UNPARK_RESULT"}},
      {"a chart for an order maker", TPageKind::Chart, {}, {kCreateProvisionalReportsBit},
       true, "", "", V{"RetrieveAllResults", "UNREQUEST_CHART", "CREATE_ORDER"}},
      {"other folders", TPageKind::Admin, {}, {kReadRoutingBit}, true, "", "",
       V{"RetrieveAllResults", "PARK_RESULT", "CREATE_RESPONSE", "DELIVERY_HISTORY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rights and settings are in place before the page is made, so the case holds whether the page
    // reads them at creation or at rendering. All three are written in every round, because the
    // fixture is shared by the rows.
    LogIn(c.rights);
    Settings->WriteBool("HTML", "BUTTON IMAGES", c.buttonImages);
    Settings->Set("SENDOUT_REPORTS", "LOGGED_IN", c.sendOut);
    std::unique_ptr<TORXHTMLPage> page = MakeORXPage(c.kind, Holder(c.order));
    std::string classes;
    EXPECT_EQ(Offered(RenderWithArchetype(*page, c.archetype), &classes), c.offered);
    // One class is expected per link. Text links give "SmallAction SmallAction" for the parked
    // page's two actions. A filled archetype selects the record layout, whose links stay "Action"
    // even with button images off.
    std::string expected;
    for (std::size_t i = 0; i < c.offered.size(); ++i)
      expected += std::string(i ? " " : "") + (c.buttonImages || *c.archetype ? "Action"
                                                                                : "SmallAction");
    EXPECT_EQ(classes, expected);
  }
}

// A result page whose linked referral comes from a text instead of the server.
class TLinkedReferralPage : public TEditingHTMLPage {
 public:
  TLinkedReferralPage(const TRef<IDisplayData>& data, std::string referral)
      : TEditingHTMLPage(data, 12), FReferral(std::move(referral)) {}
  // Counts the loads, which shows that a second rendering uses the referral already fetched and
  // that an order without the link does not fetch at all.
  int Fetches = 0;

 protected:
  // Replaces the step that would fetch the referral. An empty text yields null, which stands for a
  // fetch that brought nothing; otherwise the text is parsed and its current message handed over.
  TRef<IMESSAGE_REF> LoadREFProxy() override {
    ++Fetches;
    return FReferral.empty() ? nullptr : CreateREFAccess(FReferral)->GetREF();
  }

 private:
  std::string FReferral;
};

TEST_F(ResultPageTest, ALinkedReferralIsShownWithItsEditLink) {
  LogIn({kCreateProvisionalReportsBit});
  // The service identifier REF_MESSAGE_LINK is what makes this order a link. The last page below
  // has the same facility and status but service ELEC, and is treated as an ordinary report.
  const TResultOrder linked{"HOMEAF", "REF_MESSAGE_LINK", "Referral", "R"};
  // The referral's patient is LINKEDPATIENT while the result's own is CITIZEN, so finding the name
  // in the page proves that the referral was rendered and not the order that points to it.
  const std::string referral =
      "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1\r"
      "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1|20260101||20260102\r"
      "PRD|RP^Referrer|REFERRING^DOCTOR|||||2540617F\r"
      "PID|1||P1^^^AUTH||LINKEDPATIENT^ANNE||19800101|F\r"
      "OBR|1||F11^HOMEAF|ELEC^Electrolytes^L|||20260101||||||||||||||||||R\r"
      "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";
  TLinkedReferralPage page(Holder(linked), referral);
  const std::string html = page.GetHTML(800, 600);
  EXPECT_NE(html.find("LINKEDPATIENT"), std::string::npos) << html;
  EXPECT_EQ(Offered(html, nullptr), (std::vector<std::string>{"RetrieveAllResults", "EDIT_REF"}));
  page.GetHTML(800, 600);
  EXPECT_EQ(page.Fetches, 1);

  // A fetch that leaves no referral gives the error document; the same order without the link
  // is an ordinary result.
  TLinkedReferralPage empty(Holder(linked), "");
  EXPECT_NE(empty.GetHTML(800, 600).find("EAssertionFailed: No REF Interface"), std::string::npos);
  TLinkedReferralPage plain(Holder({"HOMEAF", "ELEC", "Electrolytes", "R"}), referral);
  EXPECT_EQ(Offered(plain.GetHTML(800, 600), nullptr),
            (std::vector<std::string>{"RetrieveAllResults", "EDIT_REPORT"}));
  // The page had a referral text at hand, so a count of zero shows that the service identifier
  // decides about the fetch.
  EXPECT_EQ(plain.Fetches, 0);
}

// Renders one page three times. The ordinary layout puts its buttons side by side in a single row
// of fixed width; the record layout stacks them, one cell to a row, and sets no width. With images
// off the ordinary layout keeps its table but shows captions alone.
TEST_F(ResultPageTest, TheTwoLayoutsShapeTheirButtons) {
  LogIn({});
  TReviewingHTMLPage page(Holder({}), 12);
  Settings->WriteBool("HTML", "BUTTON IMAGES", true);
  {
    TReadPage bar(RenderWithArchetype(page, ""));
    EXPECT_EQ(bar.Count("//h:table[@class='buttons']/h:tr"), 1);
    EXPECT_EQ(bar.Text("//h:table[@class='buttons']/@width"), "850");
    // With images on, a link holds a picture, a line break and the caption, so the caption is read
    // through text() and the break is counted separately.
    EXPECT_EQ(bar.Text("//h:a[@href='action=PARK_RESULT&refresh=true']/h:img/@src"),
              "folder_stand.png");
    EXPECT_EQ(bar.Text("//h:a[@href='action=PARK_RESULT&refresh=true']/h:img/@height"), "32");
    EXPECT_EQ(bar.Count("//h:a[@href='action=PARK_RESULT&refresh=true']/h:br"), 1);
    EXPECT_EQ(bar.Text("//h:a[@href='action=PARK_RESULT&refresh=true']/text()"),
              "Park Result");
  }
  {
    TReadPage bar(RenderWithArchetype(page, "HL7V2-VMR.v1"));
    EXPECT_EQ(bar.Count("//h:table[@class='buttons']/h:tr"), 3);
    // Counting the rows that have exactly one cell, and getting the same 3 as for all rows, proves
    // that no row holds two buttons. The three are the actions this page offers in the record
    // layout.
    EXPECT_EQ(bar.Count("//h:table[@class='buttons']/h:tr[count(h:td)=1]"), 3);
    EXPECT_EQ(bar.Count("//h:table[@class='buttons']/@width"), 0);
  }
  Settings->WriteBool("HTML", "BUTTON IMAGES", false);
  // The empty archetype also undoes the record layout of the rendering before; otherwise the
  // switch to text links would not show, as that layout ignores it.
  TReadPage text(RenderWithArchetype(page, ""));
  EXPECT_EQ(text.Count("//h:table[@class='buttons']//h:img"), 0);
  EXPECT_EQ(text.Text("//h:td[h:a/@href='action=PARK_RESULT&refresh=true']/@align"), "middle");
  EXPECT_EQ(text.Text("//h:a[@href='action=PARK_RESULT&refresh=true']"), "Park Result");
}

// Calls LinksEvent directly with parameters of its own. Links are switched off throughout, so the
// document adapter alone causes the bar to be built. In the ordinary layout it receives the action
// names and the div gains one table; in the record layout it receives none and the div stays
// empty.
TEST_F(ResultPageTest, ADocumentAdapterIsHandedTheOfferedActionNames) {
  LogIn({});
  TParkedHTMLPage page(Holder({}), 12);
  page.GetHTML(800, 600);
  struct Case {
    const char* archetype;
    std::vector<std::string> actions;
    int tables;
  } cases[] = {{"", {"RetrieveAllResults", "UNPARK_RESULT"}, 1}, {"hl7v2-vmr.v1", {}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archetype);
    TRef<TRecordingAdapter> adapter = MakeRef<TRecordingAdapter>();
    TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
    params->SetShowLinks(false);
    params->SetDocumentAdapter(adapter);
    params->SetArchetypeID(c.archetype);
    TXMLDoc doc;
    TXMLNode* div = doc.Root()->NodeNew("div");
    page.LinksEvent(div, params, 0);
    EXPECT_EQ(adapter->Actions, c.actions);
    EXPECT_EQ(div->NodeCount(), c.tables);
  }
  // Without links and without an adapter nothing is built.
  TRef<IHTMLDisplayParams> none = MakeRef<THtmlDisplayParams>();
  none->SetShowLinks(false);
  TXMLDoc doc;
  TXMLNode* div = doc.Root()->NodeNew("div");
  page.LinksEvent(div, none, 0);
  EXPECT_EQ(div->NodeCount(), 0);
}

TEST_F(ResultPageTest, PrintingCarriesNoActionBar) {
  LogIn({kSendMedicalBit});
  TQueryHTMLPage page(Holder({}), 12);
  TReadPage printed(page.GetPrintHTML(""));
  EXPECT_EQ(printed.Count("//h:table[@class='buttons']"), 0);
  // Guards the check above: an empty or failed document would have no bar either, so the printed
  // page must also contain table cells.
  EXPECT_GT(printed.Count("//h:body//h:td"), 0);
}

// The same failure takes three ways out. GetHTML turns it into a document that names the
// exception, GetPrintHTML lets it through to the caller, and RenderPagePrintHTML answers with the
// fixed no-content page.
TEST_F(ResultPageTest, AFailingPageGivesTheErrorDocumentOnScreenAndRaisesForPrinting) {
  LogIn({});
  TQueryHTMLPage page(Holder({}), 12);
  // The shared adapter held elsewhere on this thread makes the rendering fail.
  AcquireORXReportAdapter(nullptr);
  std::string screen;
  EXPECT_NO_THROW(screen = page.GetHTML(800, 600));
  EXPECT_NE(screen.find("Error - EAssertionFailed: "), std::string::npos) << screen;
  EXPECT_THROW(page.GetPrintHTML(""), EAssertionFailed);
  EXPECT_EQ(RenderPagePrintHTML(page, ""), kNoContentHTML);
  // Ends the hold taken by this test. It must come before the last rendering, which needs the
  // adapter for itself.
  ReleaseORXReportAdapter();
  // The failed renderings released nothing they did not hold: the page renders again.
  EXPECT_EQ(Offered(page.GetHTML(800, 600), nullptr).front(), "MULTI_DISPLAY");
}

TEST_F(ResultPageTest, ThePageHandlesItsOwnLinksAndLeavesTheBarsToTheHost) {
  LogIn({});
  // Switched on before the page is created, since the page takes its alternate view from the
  // configuration at that moment. DISPLAY_HL7_VIEW then has something to turn off.
  FrameworkConfig()->HTMLConfig()->SetUseAlternateView(true);
  TQueryHTMLPage page(Holder({}), 12);
  ASSERT_TRUE(page.GetAlternateView());
  struct Case {
    const char* link;
    bool handled;
    // Looks at the effect of the link after it was handled. The rows share one page and one
    // configuration and run in order: the lower-case link must leave the alternate view on before
    // the upper-case one ends it, and UNHIGHLIGHT_SUBID undoes the row before it.
    std::function<void()> check;
  } cases[] = {
      {"action=display_hl7_view", false, [&] { EXPECT_TRUE(page.GetAlternateView()); }},
      {"action=DISPLAY_HL7_VIEW", true, [&] { EXPECT_FALSE(page.GetAlternateView()); }},
      {"action=HIGHLIGHT_SUBID", true,
       [] { EXPECT_TRUE(FrameworkConfig()->HTMLConfig()->GetHighLightSUBID()); }},
      {"action=UNHIGHLIGHT_SUBID", true,
       [] { EXPECT_FALSE(FrameworkConfig()->HTMLConfig()->GetHighLightSUBID()); }},
      {"action=CHANGE_DISPLAY_TYPE&display_type=PDF", true,
       [&] { EXPECT_EQ(page.GetActiveDisplayTypes(), "PDF"); }},
      {"action=PARK_RESULT&refresh=true", false, [] {}},
      {"action=SEND_REPORT&refresh=true", false, [] {}},
      {"action=rm -rf /", false, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    TRef<THTMLPageEvent> event = MakeRef<THTMLPageEvent>(nullptr, nullptr, c.link);
    // Starts as the opposite of the expected answer, so the page has to write the flag in both
    // directions. A page that left it alone would fail every row.
    bool handled = !c.handled;
    page.HandleLink(event, handled);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(event->GetRefresh(), c.handled);
    c.check();
  }
}

TEST_F(ResultPageTest, CreationTakesTheOrderNumberKeyAndAlternateView) {
  struct Case {
    bool alternate;
    // Turns the alternate view on just for services whose text contains "GP Referral". The match
    // may lie anywhere in the text but respects case: "Urgent GP Referral letter" counts, "gp
    // referral" does not.
    bool forReferrals;
    const char* serviceText;
    bool expected;
  } cases[] = {{true, false, "Electrolytes", true},
               {false, true, "Urgent GP Referral letter", true},
               {false, true, "gp referral", false},
               {false, false, "GP Referral", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serviceText);
    FrameworkConfig()->HTMLConfig()->SetUseAlternateView(c.alternate);
    FrameworkConfig()->HTMLConfig()->SetUseAlternateViewForReferrals(c.forReferrals);
    // The key is passed as -31 and read back as 31, so the page drops the sign.
    TAdminHTMLPage page(Holder({"HOMEAF", "ELEC", c.serviceText, "F"}), -31);
    EXPECT_EQ(page.GetAlternateView(), c.expected);
    EXPECT_EQ(page.GetORXKey(), 31);
    EXPECT_EQ(page.GetID()->GetEntityIdentifier(), "F11");
    EXPECT_EQ(page.GetID()->GetNameSpaceID(), "HOMEAF");
  }
  TRef<IDisplayData> notAResult = TDisplayData::CreateForPage(nullptr, nullptr);
  // Display data without a result is refused by the constructor, so no page exists that would fail
  // later at its first reading.
  EXPECT_THROW(TAdminHTMLPage(notAResult, 12), EAssertionFailed);
}

// The holder carries two orders and stands on the second, F22, when the page is created. The test
// then moves it to the first, as another user of the holder might, and the page's getters must
// bring it back.
TEST_F(ResultPageTest, EveryReadPutsTheSharedHolderBackOnThePagesOrder) {
  TRef<IORXAccess> holder = MakeRef<TdmORXHandler>();
  holder->ProcessMessage(std::string(kReportPageMSH) + ResultSegments({}, "P1^^^AUTH") +
                         "OBR|2||F22^HOMEAF|K^Potassium^L\r" + "OBX|1|NM|K^Potassium||4.1\r");
  holder->ORX(0, 0, 1);
  TAdminHTMLPage page(Supports<IDisplayData>(holder), 12);
  holder->ORX(0, 0, 0);
  EXPECT_EQ(page.GetORX()->GetOBR()->GetFiller_Order_No()->GetEntityIdentifier(), "F22");
  // Moved away again because the read before has already restored the position. Without this line
  // GetDisplayData would pass without doing anything.
  holder->ORX(0, 0, 0);
  EXPECT_EQ(page.GetDisplayData()->DisplayType(), THL7DisplayType::dtORX);
  EXPECT_EQ(holder->GetOBRIndex(), 1);
  EXPECT_EQ(page.GetID()->GetEntityIdentifier(), "F22");
}

TEST_F(ResultPageTest, SubIdentifiersAreFoundInTheCurrentOrder) {
  TRef<IORXAccess> holder = MakeRef<TdmORXHandler>();
  holder->ProcessMessage(std::string(kReportPageMSH) + ResultSegments({}, "P1^^^AUTH") +
                         "OBX|2|NM|K^Potassium||4.1\rOBX|3|NM|CL^Chloride|b|101\r" +
                         "OBR|2||F22^HOMEAF|K^Potassium^L\rOBX|1|NM|K^Potassium||4.1\r");
  holder->ORX(0, 0, 0);
  TAdminHTMLPage withSubID(Supports<IDisplayData>(holder), 12);
  EXPECT_TRUE(withSubID.HaveSubIDS());
  // The search leaves the holder on the observation it found. Index 2 counts from zero and is the
  // third OBX, the chloride with sub-identifier "b".
  EXPECT_EQ(holder->GetOBXIndex(), 2);
  // The second order has one observation without a sub-identifier. The "b" in the first order of
  // the same message must not count for it.
  holder->ORX(0, 0, 1);
  TAdminHTMLPage without(Supports<IDisplayData>(holder), 12);
  EXPECT_FALSE(without.HaveSubIDS());
}

// The number is picked from the patient's identifiers by authority, type and facility, not by
// position: here it is the second repetition. Its leading zeros go, so "00777" is drawn as "777".
// The same number with type MR in place of SR is not accepted.
TEST_F(ResultPageTest, ThePatientBarcodeIsTheHomeNumberDrawnOnce) {
  LogIn({});
  TAdminHTMLPage page(Holder({}, "X9^^^AUTH~00777^^^HOMEAA&1.2.36.1&ISO^SR^HOMEAF"), 12);
  TStream* stream = page.GetImageStream("PatientBarCode.png");
  ASSERT_NE(stream, nullptr);
  TMemoryStream expected;
  // The reference picture is drawn with the same routine and size, and compared byte by byte. A
  // change to the page's barcode size has to be repeated here.
  Code128ToPNGStream("777", expected, false, 250, 70);
  std::string drawn(static_cast<std::size_t>(stream->Size()), '\0');
  // The stream is wound back first, because nothing promises that the page hands it over at its
  // start.
  stream->Seek(0, soBeginning);
  stream->Read(drawn.data(), stream->Size());
  EXPECT_EQ(drawn, std::string(static_cast<const char*>(expected.Memory()),
                               static_cast<std::size_t>(expected.Size())));
  // The same pointer comes back, so the picture is kept with the page's images and not drawn
  // again.
  EXPECT_EQ(page.GetImageStream("PatientBarCode.png"), stream);
  // In small letters the name is the base page's, which draws nothing.
  TAdminHTMLPage fresh(Holder({}, "00777^^^HOMEAA&1.2.36.1&ISO^SR^HOMEAF"), 12);
  EXPECT_EQ(fresh.GetImageStream("patientbarcode.png"), nullptr);
  EXPECT_EQ(fresh.GetImages().Count(), 0);

  // A patient without the home number gets no picture, and the page still renders.
  TAdminHTMLPage other(Holder({}, "X9^^^AUTH~00777^^^HOMEAA&1.2.36.1&ISO^MR^HOMEAF"), 12);
  EXPECT_EQ(other.GetImageStream("PatientBarCode.png"), nullptr);
  // A failed attempt leaves no entry behind, so the image list never offers a name without a
  // picture.
  EXPECT_EQ(other.GetImages().IndexOf("PatientBarCode.png"), -1);
  EXPECT_EQ(Offered(other.GetHTML(800, 600), nullptr).front(), "RetrieveAllResults");
}

TEST_F(ResultPageTest, AnUnreadableSendOutListIsLoggedAndCountsAsNo) {
  TRef<TLinesLog> log = MakeRef<TLinesLog>();
  RunningTestFramework().FLog = log;
  LogIn({kSendSpecificBit});
  Settings->Set("SENDOUT_REPORTS", "LOGGED_IN", "X1^X-ray^L");
  // Makes reading the section fail although the list in it contains X1. The same order and right
  // get EDIT_REPORT, SEND_REPORT and DELETE_REPORT in the action bar test, so their absence here
  // comes from the failure alone.
  Settings->FailSection = "SENDOUT_REPORTS";
  TQueryHTMLPage page(Holder({"HOMEAF", "X1", "X-ray", "R"}), 12);
  EXPECT_EQ(Offered(page.GetHTML(800, 600), nullptr),
            (std::vector<std::string>{"MULTI_DISPLAY", "PARK_RESULT", "REQUEST_CHART"}));
  Settings->FailSection.clear();
  EXPECT_FALSE(log->CallsWith(2, "Error getting send out config").empty());
  EXPECT_FALSE(log->LinesWith("TORXHTMLPage.ThisIsSendOutReport").empty());
  // The framework is reached through a global, so the log is taken out again before later tests
  // write to it.
  RunningTestFramework().FLog = nullptr;
}

}  // namespace
}  // namespace halyard
