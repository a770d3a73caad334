/*
 * Builds staff segments from a few numbered fields, renders each as a provider information page
 * and compares fragments of the markup. A segment goes from STF() into Page(), which hands it to
 * the generator, renders it and normalises the whitespace. The generator drops its segment after
 * each build, so every render needs a new SetSTF, while options such as content only stay set on
 * it. Descriptions for coded fields come from entries the tests put in the Registrar tables, and
 * the links depend on the security object the generator was created with.
 */
#include "html/generators/ebhtmlSTF.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "XML/ebDOMObjects.h"
#include "core/Exception.h"
#include "ebobj/ebUserLevel.h"
#include "hl7/ISTFGen.h"
#include "html/PersonPagesTestSupport.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"
#include "security/HL7SecurityObj.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Tests start with a generator that has no security object. Those concerned with rights exchange
// it through UseRights.
class StaffPageTest : public PersonPagesTest {
 protected:
  void SetUp() override {
    PersonPagesTest::SetUp();
    Generator = CreateSTFHTMLGenerator(nullptr);
  }
  // The generator is let go before the security object, because UseRights builds it from what that
  // object hands out. The base class comes last, mirroring SetUp.
  void TearDown() override {
    Generator = nullptr;
    Security.reset();
    PersonPagesTest::TearDown();
  }
  // Pairs give the HL7 field number, counted from 1, and its raw text. They need not be in
  // ascending order, and fields not named stay empty.
  TRef<ISTF> STF(const std::vector<std::pair<int, std::string>>& fields) {
    return Segment<ISTF>("STF", SegmentWith("STF", 30, fields));
  }
  // The page of a staff member, whitespace normalised.
  std::string Page(const TRef<ISTF>& stf) {
    // Setting the segment here on every call is what allows a test to ask for several pages in a
    // row, since the generator no longer has the previous one.
    Generator->SetSTF(stf);
    return NormaliseMarkup(Generator->RenderHTML());
  }
  // A generator for a user with the capability `bit` (or none for -1).
  void UseRights(int bit) {
    Security = THL7Security::CreateForUser(
        "JOE", bit < 0 ? EmptyUserLevel() : SingleCapabilityUserLevel(bit), etNone, "");
    Generator = CreateSTFHTMLGenerator(Security->HL7Security());
  }

  TRef<IHTMLForSTF> Generator;
  std::unique_ptr<THL7Security> Security;
};

constexpr int kEditSTFRecordsBit = 11;

TEST_F(StaffPageTest, HeadingShowsNameIdentifierSiteAndOnlineState) {
  // Keys are the table number, a slash and the code, so 183/A describes an STF-7 of A.
  Registrar->FTables["183/A"] = "Active";
  Registrar->FTables["183/I"] = "Inactive";
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> fields;
    std::string heading;
    std::string state;
  };
  // An identifier in STF-2 takes precedence over the PK1 of STF-1, and with neither the brackets
  // remain but are empty. The site mark is recognised as isSITE, whatever the letter case. Only
  // QD_ROUTABLE makes the person online: the plain QD service of the second case does not. Z has
  // no table entry and so appears as the bare code.
  const Case cases[] = {
      {"no services",
       {{1, "PK1"}, {3, "JONES^ANN^^^DR^MBBS"}, {7, "A"}},
       "<th width=\"100%\" colspan=\"4\">DR ANN JONES - MBBS (PK1) </th>",
       "<th width=\"100%\" colspan=\"3\" class=\"underline\">Active (Not Online)</th>"},
      {"site mark in any case, provider identifier first",
       {{1, "PK1"}, {2, "123456AB^^^AUSHICPR^UPIN"}, {9, "x^^QD~y^Site^isSITE"}},
       "<th width=\"100%\" colspan=\"4\">(123456AB) (Site ID)</th>",
       "<th width=\"100%\" colspan=\"3\" class=\"underline\">Inactive (Not Online)</th>"},
      {"routable, no identifiers at all",
       {{9, "1^^QD_ROUTABLE"}, {7, "Z"}},
       "<th width=\"100%\" colspan=\"4\">() </th>",
       "<th width=\"100%\" colspan=\"3\" class=\"underline\">Z &amp; Online</th>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = Page(STF(c.fields));
    EXPECT_NE(page.find(NormaliseMarkup(c.heading)), std::string::npos) << page;
    EXPECT_NE(page.find(NormaliseMarkup(c.state)), std::string::npos) << page;
  }
}

TEST_F(StaffPageTest, EmptyActiveFlagReadsAsInactiveCode) {
  // An empty STF-7 counts as code I. No description is entered for it here, so the letter itself
  // is shown, where the second heading case has one and reads Inactive.
  EXPECT_NE(Page(STF({{1, "PK1"}})).find("class=\"underline\">I (Not Online)</th>"),
            std::string::npos);
}

TEST_F(StaffPageTest, DatumRowsComeFromTheTablesAndLeaveOutEmptyPairs) {
  Registrar->FTables["66/FT"] = "Full time";
  Registrar->FTables["182/MD"] = "Doctor";
  Registrar->FTables["3271/GP"] = "General practitioner";
  Registrar->FTables["327/C1"] = "Class one";
  // STF-19 feeds two cells from two tables: its first component GP is looked up in 3271 for the
  // job code and its second, C1, in 327 for the job class.
  const std::string page = Page(STF({{1, "PK1"}, {4, "MD"}, {19, "GP^C1"}, {20, "FT"}, {5, "F"}}));
  EXPECT_NE(page.find("<td class=\"dataheading\">Employment&nbsp;Status:</td><td>Full time</td>"
                      "<td class=\"dataheading\">Staff&nbsp;Type:</td><td>Doctor</td>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<td class=\"dataheading\">Job&nbsp;Code:</td><td>General practitioner"
                      "</td><td class=\"dataheading\">Job&nbsp;Class:</td><td>Class one</td>"),
            std::string::npos)
      << page;
  // A title with no value is left out together with its cell, so a nearly empty segment must show
  // none of these. Searching for the bare word "License" covers all the licence titles at once.
  const std::string bare = Page(STF({{1, "PK1"}}));
  for (const char* title : {"Job&nbsp;Code:", "Employment&nbsp;Status:", "Sex:", "License"})
    EXPECT_EQ(bare.find(title), std::string::npos) << title;
}

TEST_F(StaffPageTest, LicenseRowsShowTheLicenseAndItsReviews) {
  // STF-22 holds number, issuing state and expiry in turn, giving "L1 (QLD)" and 02/01/2030 from
  // 20300102. Days and months keep their leading zeros on this page.
  const std::string page =
      Page(STF({{1, "PK1"}, {22, "L1^QLD^20300102"}, {25, "20250101"}, {26, "20260101"}}));
  EXPECT_NE(page.find("<td class=\"dataheading\">Driver's&nbsp;License&nbsp;Number:</td>"
                      "<td>L1 (QLD)</td><td class=\"dataheading\">License&nbsp;Expiry:</td>"
                      "<td>02/01/2030</td>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<td class=\"dataheading\">Last&nbsp;License&nbsp;Review:</td>"
                      "<td>01/01/2025</td><td class=\"dataheading\">"
                      "Next&nbsp;License&nbsp;Review:</td><td>01/01/2026</td>"),
            std::string::npos)
      << page;
}

TEST_F(StaffPageTest, WithoutIdentifiersBackupAndSpacerRowsStillEndTheTable) {
  // The backup person is shown by the second component, "Backup Doc", without its identifier B1.
  // This row and the blank spacer are expected right up to the closing table tag, so anything
  // written after them fails the test.
  const std::string page = Page(STF({{1, "PK1"}, {14, "B1^Backup Doc"}}));
  EXPECT_EQ(page.find(">Identifier</th>"), std::string::npos);
  EXPECT_NE(page.find("<tr class=\"odd\"><td colspan=\"4\"><b>Backup Persons:</b>"
                      "&nbsp;Backup Doc</td></tr>"
                      "<tr class=\"odd\"><td colspan=\"4\">&nbsp;</td></tr></table>"),
            std::string::npos)
      << page;
  // Unlike the title and value pairs, the backup row stays when STF-14 is empty, with only the
  // non-breaking space after its label.
  const std::string none = Page(STF({{1, "PK1"}}));
  EXPECT_NE(none.find("<b>Backup Persons:</b>&nbsp;</td>"), std::string::npos) << none;
}

TEST_F(StaffPageTest, LinksFollowTheRightsAndHideLinks) {
  const auto stf = [&] { return STF({{1, "PK1"}, {2, "123456AB^^^AUSHICPR^UPIN"}}); };
  const std::string edit =
      "<a href=\"action=Edit&amp;hint=Edit+staff+details&amp;refresh=1\">"
      "Edit</a>";
  const std::string view =
      "<a href=\"action=VIEWSTF&amp;hint=View+staff+details&amp;refresh=1\">View</a>";
  struct Case {
    const char* name;
    int capability;
    bool hideLinks;
    bool editShown;
    bool viewShown;
  };
  // Viewing needs no capability, editing does, and hiding links overrides both. The hint element
  // follows the hide setting alone, so it is still expected for the user who may not edit.
  const Case cases[] = {
      {"may edit", kEditSTFRecordsBit, false, true, true},
      {"may not edit", -1, false, false, true},
      {"links hidden", kEditSTFRecordsBit, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseRights(c.capability);
    // This must come after UseRights, which has just replaced the generator and with it any
    // earlier setting.
    Generator->SetHideLinks(c.hideLinks);
    const std::string page = Page(stf());
    EXPECT_EQ(page.find(edit) != std::string::npos, c.editShown) << page;
    EXPECT_EQ(page.find(view) != std::string::npos, c.viewShown) << page;
    EXPECT_EQ(page.find("class=\"hint\"") != std::string::npos, !c.hideLinks) << page;
  }
}

TEST_F(StaffPageTest, LinkParametersReadBackFromThePage) {
  UseRights(kEditSTFRecordsBit);
  Generator->SetSTF(STF({{1, "PK1"}}));
  TXMLDoc page;
  // The page is parsed instead of searched so that the href is read as a browser would see it,
  // with &amp; turned back into a plain ampersand. The parser needs the numeric form of the
  // non-breaking space.
  page.ReadFromString(ReplaceAll(Generator->RenderHTML(), "&nbsp;", "&#160;"));
  std::vector<TXMLNode*> links;
  page.Root()->NodeListByTagName("a", links, true);
  // Stops the test at once if the count is wrong, since links[0] below would otherwise read past
  // the end. Two links are Edit and View, with Edit first.
  ASSERT_EQ(links.size(), 2u);
  const std::string href = links[0]->GetAttributeByName("href");
  EXPECT_EQ(GetLinkParameter(href, "action", ""), "Edit");
  // The href spells this value Edit+staff+details, so reading the parameter has to turn each plus
  // back into a space.
  EXPECT_EQ(GetLinkParameter(href, "hint", ""), "Edit staff details");
  EXPECT_EQ(GetLinkParameter(href, "refresh", ""), "1");
}

TEST_F(StaffPageTest, ContentOnlyIsABareDivAndTheSTFIsReleasedAfterEachBuild) {
  Generator->SetContentOnly(true);
  const std::string page = Page(STF({{1, "PK1"}}));
  EXPECT_EQ(page.find("<head>"), std::string::npos);
  EXPECT_NE(page.find("<div><table width=\"520\" cellspacing=\"0\">"), std::string::npos) << page;
  // The build itself releases the segment, so a second render without SetSTF fails an assertion
  // instead of quietly repeating the last person's page.
  EXPECT_FALSE(Generator->GetSTF());
  EXPECT_THROW(Generator->RenderHTML(), EAssertionFailed);
  // The content only setting outlives a build, so it has to be switched off explicitly before the
  // full page with head and body comes back.
  Generator->SetContentOnly(false);
  const std::string whole = Page(STF({{1, "PK1"}}));
  EXPECT_NE(whole.find("<head><title>Provider information</title><style type=\"text/css\">"),
            std::string::npos);
  EXPECT_NE(whole.find("<body class=\"QDR\"><table width=\"520\""), std::string::npos);
}

TEST_F(StaffPageTest, MessageTextIsEscapedEverywhereOnThePage) {
  // Each field mixes tags, quotes and the HL7 escape \T\, which decodes to an ampersand before the
  // HTML encoding. STF-3 therefore appears as ANN followed by the encoded family name and &amp;
  // co.
  const std::string page = Page(STF({{1, "<b>1</b>"},
                                     {3, "<script>alert(\"x\")</script> \\T\\ co^ANN"},
                                     {14, "B1^<script>\"\\T\\"},
                                     {18, "<i>Head</i> \\T\\ \"chief\""},
                                     {10, "^WPN^PH^^^07^<script>"}}));
  // This also covers the phone entry in STF-10, whose tag is not looked for in encoded form below.
  // A raw bold tag cannot be tested for in the same way, because the page writes its own around
  // "Backup Persons:".
  EXPECT_EQ(page.find("<script"), std::string::npos) << page;
  EXPECT_EQ(page.find("<i>"), std::string::npos) << page;
  EXPECT_NE(page.find("ANN &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("(&lt;b&gt;1&lt;/b&gt;)"), std::string::npos) << page;
  EXPECT_NE(page.find("&nbsp;&lt;script&gt;&quot;&amp;</td>"), std::string::npos) << page;
  EXPECT_NE(page.find("&lt;i&gt;Head&lt;/i&gt; &amp; &quot;chief&quot;"), std::string::npos)
      << page;
  TXMLDoc reread;
  EXPECT_NO_THROW(reread.ReadFromString(ReplaceAll(page, "&nbsp;", "&#160;")));
}

}  // namespace
}  // namespace halyard
