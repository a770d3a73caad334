// Consumer medicine information: the list lines and records, the document fetches against the
// fake drug server, and the list and document pages.
#include "medication/UConsumerMedicinesInformation.h"

#include <gtest/gtest.h>

#include <string>

#include "MedicationTestSupport.h"
#include "MimsReplyRows.h"
#include "ebobj/ebUserLevel.h"
#include "medication/dmMimsIntf.h"
#include "medication/ebHTMLMIMSCMI.h"
#include "medication/ebhtmlMIMSCMIList.h"
#include "security/HL7Permissions.h"
#include "security/HL7SecurityObj.h"
#include "support/FakeLogin.h"

namespace halyard {
namespace {

// Only the first two commas separate, so a title keeps its own: "C1,pdf,Leaflet, with commas" has
// the title "Leaflet, with commas". The type is read in either case. C3 has an unknown type, and
// C4 and C5 have no title, so these three are skipped and two records remain. Markup in a title is
// turned into brackets, "<I>this</i>" becoming "(this)".
TEST(ConsumerMedicinesInformationList, ReadsCodeTypeAndTitleFromEachLine) {
  TStringList lines;
  for (const char* line : {"C1,pdf,Leaflet, with commas", "C2,HTML,About <I>this</i> medicine",
                           "C3,doc,Unknown type", "C4,pdf", "C5"}) {
    lines.Add(line);
  }
  TConsumerMedicinesInformationList list;
  list.LoadLines(lines);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetCMI(0)->GetCode(), "C1");
  EXPECT_EQ(list.GetCMI(0)->GetCMIType(), cmiPDF);
  EXPECT_EQ(list.GetCMI(0)->GetTitle(), "Leaflet, with commas");
  EXPECT_EQ(list.GetCMI(1)->GetCMIType(), cmiHTML);
  EXPECT_EQ(list.GetCMI(1)->GetTitle(), "About (this) medicine");
}

class CMIServerTest : public TDrugServerTest {
 protected:
  // Undoes LogIn from the outside in: the framework lets go of the login first, then the security
  // object it was made from is destroyed, and the framework is stopped last.
  void TearDown() override {
    RunningTestFramework().FSecurity = nullptr;
    FSecurity.reset();
    TDrugServerTest::TearDown();
  }
  // Called by the tests that render pages; the list and fetch tests run without a login. The user
  // is given one capability, hpViewMIMS.
  void LogIn() {
    FSecurity = THL7Security::CreateForUser("JOE", SingleCapabilityUserLevel(hpViewMIMS), etNone,
                                            "");
    RunningTestFramework().FSecurity = MakeRef<TFakeLogin>(FSecurity->HL7Security());
  }
  // Owns the user's security for the length of the test; the framework is given only a login built
  // from it.
  std::unique_ptr<THL7Security> FSecurity;
};

TEST_F(CMIServerTest, TheServersListBecomesLinesAndRecords) {
  // Takes a product from the fake server's own catalogue, so that the server has a list to answer
  // with.
  const std::string prodCode = testnet::TFakeDrugServer::Catalogue().front().ProdCode;
  TConsumerMedicinesInformationList list(prodCode, "");
  ASSERT_EQ(list.GetCount(), 2);
  // The reply's list comes sorted by label: "About ..." before "Consumer leaflet".
  EXPECT_EQ(list.GetCMI(0)->GetCode(), "CMI" + prodCode + "H");
  EXPECT_EQ(list.GetCMI(0)->GetCMIType(), cmiHTML);
  EXPECT_EQ(list.GetCMI(1)->GetCMIType(), cmiPDF);
  EXPECT_EQ(list.GetCMI(1)->GetTitle(), "Consumer leaflet");
  EXPECT_EQ(Server.LastCriteria("Mims_Query_CMI_List").front(), prodCode);

  TStringList lines;
  // Seeded so that the failed query can be seen to leave the caller's lines alone: the count stays
  // 1, neither cleared nor extended.
  lines.Add("kept");
  EXPECT_FALSE(GetCMIListLines("NO-SUCH-PRODUCT", "", lines));
  EXPECT_EQ(lines.Count(), 1);
}

TEST_F(CMIServerTest, DocumentsMustCarryTheCodeAskedForAndSomeText) {
  std::unique_ptr<TStream> stream;
  ASSERT_TRUE(RetrieveCMIPDF("cmi1", stream));
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Size(), static_cast<std::int64_t>(testnet::TFakeDrugServer::TinyPDF().size()));
  // The stream is handed over rewound, ready to be read from its first byte.
  EXPECT_EQ(stream->Position(), 0);
  std::string text;
  ASSERT_TRUE(RetrieveCMIHTML("cmi1", text));
  EXPECT_EQ(text, "<p>About this medicine</p>");

  // A well-formed reply with text in it, but for the document OTHER; both fetches must refuse it
  // rather than show the wrong leaflet.
  Server.SetRows("Mims_Query_CMI", "RDT|CMI|OTHER|pdf|" +
                                       testnet::TFakeDrugServer::Base64("%PDF-1.4") + "\r");
  EXPECT_FALSE(RetrieveCMIPDF("cmi1", stream));
  // The stream still held the first PDF before this call. A failed fetch resets it, and the text
  // likewise, so that a caller can't go on with the previous document.
  EXPECT_EQ(stream, nullptr);
  EXPECT_FALSE(RetrieveCMIHTML("cmi1", text));
  EXPECT_EQ(text, "");
  // Here the type fits and only the text is empty, which is enough to fail the fetch.
  Server.SetRows("Mims_Query_CMI", "RDT|CMI|CMI1|html|\r");
  EXPECT_FALSE(RetrieveCMIHTML("cmi1", text)) << "an empty leaflet";
}

// Builds a list reply whose entries count from 1: two entries give C1 "Leaflet 1" and C2 "Leaflet
// 2", both of type pdf.
std::string CMIListReply(int entries) {
  std::string reply = kMimsReplyHead + "RDT|CMI_LIST|P1|Testol\r";
  for (int index = 1; index <= entries; ++index) {
    reply += "RDT|CMI_LINK|C" + std::to_string(index) + "|pdf|Leaflet " + std::to_string(index) +
             "\r";
  }
  return reply;
}

TEST_F(CMIServerTest, TheListPageHintsAtAChoiceFromTwoEntries) {
  LogIn();
  // One and two lie on either side of the threshold; the hint is expected only where entries > 1,
  // the rest of the page in both cases.
  for (int entries : {1, 2}) {
    auto page = MakeRef<TebHTMLForMIMSCMIList>();
    // The page is given a parsed reply directly, so the number of entries is set here and not by
    // the server.
    page->SetMIMSMessage(CreateMimsAccess(CMIListReply(entries)));
    const std::string html = page->RenderHTML(nullptr);
    EXPECT_EQ(html.find(kMIMSCMIChooseHint) != std::string::npos, entries > 1) << entries;
    EXPECT_NE(html.find("<title>MIMS CMI List</title>"), std::string::npos);
    EXPECT_NE(html.find("Show Full Product Information</a>"), std::string::npos);
    EXPECT_NE(html.find("Leaflet 1"), std::string::npos);
  }
}

TEST_F(CMIServerTest, TheDocumentPageShowsTheLeafletAndEveryPresentation) {
  LogIn();
  const std::string abbreviated = kMimsReplyHead + MimsRow("PRODDAT", {{"prodcode", "P1"}}) +
                                  MimsRow("DR", {{"prodcode", "P1"}, {"product", "Only form"}});
  auto page = MakeRef<TebHTMLForMIMSCMI>();
  page->SetActiveProdCode("P1");
  page->SetTitle("Leaflet & more");
  // The page draws on two messages: this one supplies the presentations, here the single DR row
  // "Only form", and SetMIMSMessage supplies the leaflet.
  page->SetMIMSMessageAB(CreateMimsAccess(abbreviated)->GetMIMS_ABBREV_DRUG());
  page->SetMIMSMessage(CreateMimsAccess(
      kMimsReplyHead + "RDT|CMI|C1|html|" +
      testnet::TFakeDrugServer::Base64("<h2>Leaflet</h2><p>Take one</p>") + "\r"));
  const std::string html = page->RenderHTML(nullptr);
  // The title is plain text and gets escaped, "&" becoming "&amp;", while the leaflet's own HTML
  // is placed in its cell as it stands.
  EXPECT_NE(html.find("<span class=\"mimsHD1\">Leaflet &amp; more</span>"), std::string::npos);
  EXPECT_NE(html.find("<td valign=\"top\"><h2>Leaflet</h2><p>Take one</p></td>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<b>Abbreviated Data: Only form</b>"), std::string::npos);
  EXPECT_NE(html.find(">CMI List</a>"), std::string::npos);
  // An HTML leaflet offers no PDF to save; the second rendering below shows the action for a pdf
  // document.
  EXPECT_EQ(html.find("SAVE_PDF"), std::string::npos);

  // The same page object is rendered again with a pdf reply. The location becomes the source of
  // the viewer panel, and only the markup is checked, not a file at that path.
  page->SetLocation("/tmp/cmi.pdf");
  page->SetMIMSMessage(CreateMimsAccess(kMimsReplyHead + "RDT|CMI|C1|pdf|" +
                                        testnet::TFakeDrugServer::Base64("%PDF-1.4") + "\r"));
  const std::string pdf = page->RenderHTML(nullptr);
  EXPECT_NE(pdf.find("<panel name=\"pdfview\" alt=\"CMI PDF Display Panel\" src=\"/tmp/cmi.pdf\""),
            std::string::npos);
  // The action carries the path and, after the "|", a file name made from the document's code: C1
  // gives CMI_C1.pdf.
  EXPECT_NE(pdf.find("href=\"action=SAVE_PDF-/tmp/cmi.pdf|CMI_C1.pdf\" class=\"Action\""),
            std::string::npos);
}

}  // namespace
}  // namespace halyard
