// The referral page: its action bar by result status, e-mail origin, rights and "BUTTON IMAGES";
// the links it handles itself; the finder on a shared holder; and the documents of an empty or
// failing referral.
#include "html/pages/UREFHTMLPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPIDGen.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/RequestFormTestSupport.h"
#include "html/generators/ebHTMLREFAdapter.h"
#include "html/pages/UHTMLPageEvent.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Capability bit positions for the rights lists of this file's cases.
constexpr int kREFPostORUBit = 0;
constexpr int kREFSendMedicalBit = 9;
constexpr int kREFSendSpecificBit = 25;

// Header, referral and provider segments without a patient. REFPageText completes them, and the
// failing referral below adds its own segments to the same start.
constexpr const char* kREFPageHead =
    "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1\r"
    "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1|20260101||20260102\r"
    "PRD|RP^Referrer|REFERRING^DOCTOR|||||2540617F\r";

// A referral for the patient, its order of the facility with the service and status.
std::string REFPageText(const std::string& facility, const std::string& service,
                        const std::string& status, const std::string& patient = "CITIZEN") {
  // The service is inserted as a whole coded element, such as "SPEC^Specialist^L". Since each text
  // starts with its own MSH, two of them joined make two messages.
  return std::string(kREFPageHead) + "PID|1||P1^^^AUTH||" + patient + "^JANE||19800101|F\r" +
         "OBR|1||F11^" + facility + "|" + service +
         "|||20260101||||||||||||||||||" + status + "\r" +
         "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";
}

class ReferralPageTest : public RequestFormTest {
 protected:
  // The shared report adapter is freed before the fixture goes down, so no test inherits its
  // state.
  void TearDown() override {
    FreeORXReportAdapter();
    RequestFormTest::TearDown();
  }
  // The bar's rows: per row the actions of its links, each marked "*" when it is an image.
  static std::vector<std::vector<std::string>> Rows(const std::string& html) {
    TReadPage page(html);
    std::vector<std::vector<std::string>> rows;
    const std::string table = "//h:table[@cellpadding='0']";
    const int count = page.Count(table + "/h:tr");
    for (int row = 1; row <= count; ++row) {
      const std::string cells = table + "/h:tr[" + std::to_string(row) + "]/h:td";
      std::vector<std::string> actions;
      for (int cell = 1; cell <= page.Count(cells); ++cell) {
        const std::string link = cells + "[" + std::to_string(cell) + "]/h:a";
        const std::string href = page.Text(link + "/@href");
        const bool image = page.Count(link + "/h:img") == 1;
        // Checked while reading, so every case that uses Rows also verifies that a link's class
        // agrees with its having a picture.
        EXPECT_EQ(page.Text(link + "/@class"), image ? "Action" : "SmallAction");
        // Keeps what stands between "action=" (7 characters) and "&refresh=true" (13), then adds
        // the image mark.
        actions.push_back(href.substr(7, href.size() - 7 - 13) + (image ? "*" : ""));
      }
      rows.push_back(actions);
    }
    return rows;
  }
};

// With button images on, the bar has two rows offering the same actions, first as pictures and
// then as text; with them off, the text row alone. EDIT_ORDER_DETAIL carries no star in either row
// because it has no picture. Rights do not help a final referral: its rows exist but are empty.
TEST_F(ReferralPageTest, TheActionBarFollowsTheReferralAndTheRights) {
  using R = std::vector<std::vector<std::string>>;
  struct Case {
    const char* name;
    const char* facility;
    const char* service;
    const char* status;
    std::vector<int> rights;
    // Works with kREFSendSpecificBit: the listed X1 brings all four actions, the unlisted X2 an
    // empty row.
    const char* sendOut;
    bool buttonImages;
    R rows;
  } cases[] = {
      {"a final referral offers nothing", "HOMEAF", "SPEC^Specialist^L", "F",
       {kCreateProvisionalReportsBit, kREFSendMedicalBit, kREFPostORUBit}, "", true, R{{}, {}}},
      {"an e-mailed referral to a poster", "HOMEAF", "qd_email^Mail^L", "F", {kREFPostORUBit}, "",
       true, R{{"ASSIGN_TO_PATIENT*"}, {"ASSIGN_TO_PATIENT"}}},
      {"an e-mailed referral to others", "HOMEAF", "QD_EMAIL^Mail^L", "F",
       {kREFSendMedicalBit}, "", true, R{{}, {}}},
      {"a report of our own to a sender", "HOMEAF", "SPEC^Specialist^L", "R",
       {kREFSendMedicalBit}, "", true,
       R{{"EDIT_REPORT*", "EDIT_ORDER_DETAIL", "SEND_REPORT*", "DELETE_REPORT*"},
         {"EDIT_REPORT", "EDIT_ORDER_DETAIL", "SEND_REPORT", "DELETE_REPORT"}}},
      {"text links only", "HOMEAF", "SPEC^Specialist^L", "R", {kREFSendMedicalBit}, "", false,
       R{{"EDIT_REPORT", "EDIT_ORDER_DETAIL", "SEND_REPORT", "DELETE_REPORT"}}},
      {"a report of another facility", "ELSEWHERE", "SPEC^Specialist^L", "R",
       {kREFSendMedicalBit}, "", false, R{{"SEND_REPORT", "DELETE_REPORT"}}},
      {"a provisional report maker", "HOMEAF", "SPEC^Specialist^L", "R",
       {kCreateProvisionalReportsBit}, "", false, R{{"EDIT_REPORT", "EDIT_ORDER_DETAIL"}}},
      {"a report type the user may send out", "HOMEAF", "X1^X-ray^L", "R",
       {kREFSendSpecificBit}, "X1^X-ray^L", false,
       R{{"EDIT_REPORT", "EDIT_ORDER_DETAIL", "SEND_REPORT", "DELETE_REPORT"}}},
      {"a report type the user may not send out", "HOMEAF", "X2^Scan^L", "R",
       {kREFSendSpecificBit}, "X1^X-ray^L", false, R{{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogIn(c.rights);
    Settings->WriteBool("HTML", "BUTTON IMAGES", c.buttonImages);
    Settings->Set("SENDOUT_REPORTS", "LOGGED_IN", c.sendOut);
    TREFHTMLPage page(REFPageText(c.facility, c.service, c.status), 12);
    EXPECT_EQ(Rows(page.GetHTML(800, 600)), c.rows);
  }
}

// The same link occurs once in each row, so the checks pick it by index: the first EDIT_REPORT is
// a picture without text, the second the caption. The order detail link has text in the first row
// already.
TEST_F(ReferralPageTest, TheBarHasItsOwnCaptionsAndNoBarIsPrinted) {
  LogIn({kREFSendMedicalBit});
  Settings->WriteBool("HTML", "BUTTON IMAGES", true);
  TREFHTMLPage page(REFPageText("HOMEAF", "SPEC^Specialist^L", "R"), 12);
  TReadPage bar(page.GetHTML(800, 600));
  EXPECT_EQ(bar.Text("//h:table[@cellpadding='0']/@width"), "850");
  EXPECT_EQ(bar.Text("//h:table[@cellpadding='0']/@border"), "0");
  EXPECT_EQ(bar.Count("//h:table[@cellpadding='0']/h:tr[@border='0']"), 2);
  const std::string edit = "//h:a[@href='action=EDIT_REPORT&refresh=true']";
  EXPECT_EQ(bar.Text("(" + edit + ")[1]/h:img/@src"), "Track_changes2.png");
  EXPECT_EQ(bar.Text("(" + edit + ")[1]"), "");
  EXPECT_EQ(bar.Text("(" + edit + ")[2]"), "Edit Report");
  EXPECT_EQ(bar.Text("(//h:a[@href='action=EDIT_ORDER_DETAIL&refresh=true'])[1]"),
            "Order detail");
  EXPECT_EQ(bar.Text("//h:td[h:a/@href='action=SEND_REPORT&refresh=true'][1]/@align"),
            "middle");
  TReadPage printed(page.GetPrintHTML("copies=2"));
  EXPECT_EQ(printed.Count("//h:table[@cellpadding='0']"), 0);
  // Printing keeps the parameters it was given, which can be read back from the page afterwards.
  EXPECT_EQ(page.PrintingParams(), "copies=2");
}

TEST_F(ReferralPageTest, ThePageHandlesItsOwnLinksAndLeavesTheBarsToTheHost) {
  TREFHTMLPage page(REFPageText("HOMEAF", "SPEC^Specialist^L", "F"), 12);
  // The page must start in the HL7 view, or the lower-case link, which is to be ignored, would
  // prove nothing. The rows then run in order on this page, one turning the alternate view on and
  // the next turning it off.
  ASSERT_FALSE(page.GetAlternateView());
  struct Case {
    const char* link;
    bool handled;
    std::function<void()> check;
  } cases[] = {
      {"action=display_alternate_view", false, [&] { EXPECT_FALSE(page.GetAlternateView()); }},
      {"action=DISPLAY_ALTERNATE_VIEW", true, [&] { EXPECT_TRUE(page.GetAlternateView()); }},
      {"action=DISPLAY_HL7_VIEW", true, [&] { EXPECT_FALSE(page.GetAlternateView()); }},
      {"action=HIGHLIGHT_SUBID", true,
       [] { EXPECT_TRUE(FrameworkConfig()->HTMLConfig()->GetHighLightSUBID()); }},
      {"action=UNHIGHLIGHT_SUBID", true,
       [] { EXPECT_FALSE(FrameworkConfig()->HTMLConfig()->GetHighLightSUBID()); }},
      {"action=CHANGE_DISPLAY_TYPE&display_type=PDF", true,
       [&] { EXPECT_EQ(page.GetActiveDisplayTypes(), "PDF"); }},
      {"action=EDIT_ORDER_DETAIL&refresh=true", false, [] {}},
      {"action=SEND_REPORT&refresh=true", false, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    TRef<THTMLPageEvent> event = MakeRef<THTMLPageEvent>(nullptr, nullptr, c.link);
    // Set to the opposite of what is expected, so the page must write the flag for links it takes
    // and for links it leaves.
    bool handled = !c.handled;
    page.HandleLink(event, handled);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(event->GetRefresh(), c.handled);
    c.check();
  }
  // The result page leaves the alternate view to its host.
  TQueryHTMLPage result(Supports<IDisplayData>(Result(
                            "PID|1||P1^^^AUTH||CITIZEN^JANE\rOBR|1||F11^HOMEAF|ELEC^E^L\r")),
                        12);
  bool handled = false;
  result.HandleLink(MakeRef<THTMLPageEvent>(nullptr, nullptr, "action=DISPLAY_ALTERNATE_VIEW"),
                    handled);
  EXPECT_FALSE(handled);
}

TEST_F(ReferralPageTest, CreationKeepsThePageOnItsMessageOfASharedHolder) {
  FrameworkConfig()->HTMLConfig()->SetUseAlternateView(true);
  // Two complete messages in one holder, told apart by the patient's family name.
  TRef<IREFAccess> holder = CreateREFAccess(REFPageText("HOMEAF", "A^A^L", "F", "FIRST") +
                                            REFPageText("HOMEAF", "B^B^L", "F", "SECOND"));
  ASSERT_EQ(holder->MessageCount(), 2);
  // The page remembers the message that is current when it is created, so the holder has to stand
  // on the second one before that.
  holder->SetMessageIndex(1);
  TREFHTMLPage page(Supports<IDisplayData>(holder), -40);
  EXPECT_TRUE(page.GetAlternateView());
  EXPECT_EQ(page.GetORXKey(), 40);
  // The holder is moved to the first message before each read. ORX, GetHTML and GetDisplayData
  // must each return to the second on their own, and a single move would test just the first of
  // them.
  holder->SetMessageIndex(0);
  EXPECT_EQ(page.ORX()->GetPID()->GetPatient_Name(0)->GetFamilyName(), "SECOND");
  holder->SetMessageIndex(0);
  EXPECT_NE(page.GetHTML(800, 600).find("SECOND"), std::string::npos);
  holder->SetMessageIndex(0);
  EXPECT_EQ(page.GetDisplayData()->DisplayType(), THL7DisplayType::dtREF);
  EXPECT_EQ(holder->GetMessageIndex(), 1);

  // From text the page shows the first referral.
  TREFHTMLPage fromText(REFPageText("HOMEAF", "A^A^L", "F", "FIRST") +
                            REFPageText("HOMEAF", "B^B^L", "F", "SECOND"),
                        12);
  EXPECT_EQ(fromText.REF() != nullptr, true);
  EXPECT_EQ(fromText.ORX()->GetPID()->GetPatient_Name(0)->GetFamilyName(), "FIRST");

  // Display data that is no referral holder.
  TRef<IDisplayData> notAReferral = TDisplayData::CreateForPage(nullptr, nullptr);
  // The failure is a cast error here, whereas the result page answers the same display data with
  // an assertion.
  EXPECT_THROW(TREFHTMLPage(notAReferral, 12), EInvalidCast);
}

// A page whose holder gives no referral.
class TNoReferralPage : public TREFHTMLPage {
 public:
  using TREFHTMLPage::TREFHTMLPage;
  // Overrides the getter the renderings go through, which gives the case of no referral without
  // needing a damaged message.
  TRef<IMESSAGE_REF> GetREF() override { return nullptr; }
};

TEST_F(ReferralPageTest, AnEmptyOrFailingReferralGivesItsDocument) {
  TNoReferralPage empty(REFPageText("HOMEAF", "A^A^L", "F"), 12);
  // A missing referral is not treated as an error: screen and print both give the same fixed text.
  EXPECT_EQ(empty.GetHTML(800, 600), kNoREFMessageToDisplay);
  EXPECT_EQ(empty.GetPrintHTML(""), kNoREFMessageToDisplay);

  // A diagnosis with a damaged date cannot be rendered.
  TREFHTMLPage failing(std::string(kREFPageHead) + "PID|1||P1^^^AUTH||CITIZEN^JANE\r" +
                           "DG1|1||I10^X^I10||x2025\r" +
                           "OBR|1||F11^HOMEAF|SPEC^S^L|||20260101\r" +
                           "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r",
                       12);
  EXPECT_NE(failing.GetHTML(800, 600).find("Error - EHL7DateTimeConversion: "),
            std::string::npos);
  std::string printed;
  // Unlike the result page, which raises for printing, the referral page returns the error
  // document there too.
  EXPECT_NO_THROW(printed = failing.GetPrintHTML(""));
  EXPECT_NE(printed.find("Error - EHL7DateTimeConversion: "), std::string::npos) << printed;
  // Each rendering gave the shared adapter back.
  EXPECT_NO_THROW(AcquireREFReportAdapter());
  // Pairs with the acquire above, so the adapter is free again when TearDown frees it.
  ReleaseREFReportAdapter();
}

}  // namespace
}  // namespace halyard
