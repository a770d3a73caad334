/*
 * Checks the patient details page made from a PID segment, and the lookup of single data by name
 * behind it. PID builds a segment from numbered fields, Page hands it to the shared Generator and
 * returns the normalised markup, and TableRows cuts that into rows for tests that count them. Code
 * tables come from Registrar->FTables, which a test fills before it renders. Most checks are
 * substring searches, so they depend on the exact attribute order and spacing of the markup.
 */
#include "html/generators/ebhtmlPID.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "XML/ebDOMObjects.h"
#include "core/Exception.h"
#include "hl7/IPIDGen.h"
#include "html/PersonPagesTestSupport.h"
#include "support/TestHelpers.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Gives each test a new generator, so switches such as SetHideLinks or SetIncludeAddresses last
// for one test but persist across several Page calls within it.
class PatientPageTest : public PersonPagesTest {
 protected:
  void SetUp() override {
    PersonPagesTest::SetUp();
    Generator = MakeRef<TebPIDHtmlGeneration>();
  }
  void TearDown() override {
    Generator = nullptr;
    PersonPagesTest::TearDown();
  }
  // Fields are given by their HL7 number, starting at 1; a test names only those it needs.
  TRef<IPID> PID(const std::vector<std::pair<int, std::string>>& fields) {
    return Segment<IPID>("PID", SegmentWith("PID", 30, fields));
  }
  // The page of a patient, whitespace normalised.
  std::string Page(const TRef<IPID>& pid) {
    Generator->SetPID(pid);
    return NormaliseMarkup(Generator->RenderHTML());
  }
  // The rows of the page's table.
  static std::vector<std::string> TableRows(const std::string& page) {
    std::vector<std::string> rows;
    // The 5 is the length of "</tr>", and subtracting the start turns an end position into a
    // length: a row opening at 10 and closing at 50 is cut as 45 characters. It needs rows that
    // are closed and not nested. Searching for "<tr" without the bracket also finds rows with
    // attributes.
    for (std::size_t at = page.find("<tr"); at != std::string::npos; at = page.find("<tr", at + 1))
      rows.push_back(page.substr(at, page.find("</tr>", at) + 5 - at));
    return rows;
  }

  TRef<IHTMLForPID> Generator;
};

constexpr const char* kPatientSpacerRow = "<tr class=\"odd\"><td colspan=\"4\">&nbsp;</td></tr>";

// The heading puts the fifth name component first, then given and family name: SMITH^ANN^^^MS
// becomes MS ANN SMITH.
TEST_F(PatientPageTest, PageHasTitleStyleAndTheQDRBody) {
  const std::string page = Page(PID({{5, "SMITH^ANN^^^MS"}}));
  EXPECT_NE(page.find("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\""),
            std::string::npos);
  EXPECT_NE(page.find("<head><title>Patient information</title><style type=\"text/css\">"),
            std::string::npos);
  EXPECT_NE(page.find("<body class=\"QDR\"><table width=\"600\" cellspacing=\"0\"><tr>"
                      "<th class=\"underline\" colspan=\"3\">MS ANN SMITH</th>"
                      "<th class=\"underline\" align=\"right\">Patient&nbsp;Details</th></tr>"),
            std::string::npos)
      << page;
}

// Data without a value get no row. What remains is the title row, the birth date with the age, two
// spacers and the identifier heading, five in all.
TEST_F(PatientPageTest, OnlyADateOfBirthGivesOneDatumRowAndTheIdentifierHeading) {
  const std::vector<std::string> rows = TableRows(Page(PID({{7, "19800101"}})));
  // The rows are indexed below, so a wrong count has to stop the test here.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_NE(rows[1].find("Date&nbsp;of&nbsp;birth:"), std::string::npos) << rows[1];
  EXPECT_NE(rows[1].find("Age:"), std::string::npos) << rows[1];
  EXPECT_EQ(rows[2], kPatientSpacerRow);
  EXPECT_EQ(rows[3], kPatientSpacerRow);
  EXPECT_NE(rows[4].find(">Identifier</th>"), std::string::npos) << rows[4];

  // With addresses and contacts both off, one of the two spacers goes as well, which leaves four
  // rows.
  Generator->SetIncludeAddresses(false);
  Generator->SetIncludeContacts(false);
  const std::vector<std::string> bare = TableRows(Page(PID({{7, "19800101"}})));
  ASSERT_EQ(bare.size(), 4u);
  EXPECT_EQ(bare[2], kPatientSpacerRow);
  EXPECT_NE(bare[3].find(">Identifier</th>"), std::string::npos);
}

TEST_F(PatientPageTest, DatumNamesResolveFromThePID) {
  // Keys are the table number, a slash and the code. The language entry has code and text joined
  // by a comma, because that is the form in which PID-15 is looked up.
  Registrar->FTables["5/2"] = "Aboriginal";
  Registrar->FTables["212/AU"] = "Australian";
  Registrar->FTables["6/CHR"] = "Christian";
  Registrar->FTables["296/EN, English"] = "English language";
  // Resolving a datum needs only the PID set below, so null is enough for the constructor here.
  TPIDHtmlReportGenerator rows(nullptr);
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> fields;
    const char* datum;
    const char* expected;
  };
  // A race code is looked up if its system is NHDD-1 or absent; with another system the message's
  // own text is used. Nationality AU^Australian is looked up as "AU, Australian", which is not
  // registered, so that key comes back in brackets. Medicare takes the AUSHIC repeat of PID-3, not
  // the first one. Multiple birth is Yes for 1 or for a value starting with y in either case,
  // which is why Yx counts.
  const Case cases[] = {
      {"race coded NHDD-1", {{10, "2^Indigenous^NHDD-1"}}, "Race", "Aboriginal"},
      {"race without system", {{10, "2^Indigenous"}}, "race", "Aboriginal"},
      {"race of another system", {{10, "2^Indigenous^LOCAL"}}, "Race", "Indigenous"},
      {"nationality is looked up joined",
       {{28, "AU^Australian"}},
       "Nationality",
       "(AU, Australian)"},
      {"nationality code only", {{28, "AU"}}, "Nationality", "Australian"},
      {"religion coded", {{17, "CHR^Christianity^LOCAL"}}, "Religion", "Christianity"},
      {"religion looked up", {{17, "CHR"}}, "Religion", "Christian"},
      {"language", {{15, "EN^English"}}, "Language", "English language"},
      {"veteran", {{27, "V^Veteran"}}, "Veteran", "V, Veteran"},
      {"medicare", {{3, "X1^^^AUTH~2951234561^^^AUSHIC^MC"}}, "Medicare", "2951234561"},
      {"ssn", {{19, "123-45"}}, "SSN", "123-45"},
      {"birth place", {{23, "Brisbane"}}, "BirthPlace", "Brisbane"},
      {"license expiry", {{20, "L1^QLD^20300102"}}, "LicenseExpiry", "02/01/2030 00:00"},
      {"multiple birth Y", {{24, "Y"}}, "MultipleBirth", "Yes"},
      {"multiple birth yes", {{24, "yes"}}, "MultipleBirth", "Yes"},
      {"multiple birth 1", {{24, "1"}}, "MultipleBirth", "Yes"},
      {"multiple birth Yx", {{24, "Yx"}}, "MultipleBirth", "Yes"},
      {"multiple birth N", {{24, "N"}}, "MultipleBirth", ""},
      {"birth order", {{25, "2"}}, "BirthOrder", "2"},
      {"citizenship is the first repeat's text",
       {{26, "AU^Australia~NZ^New Zealand"}},
       "Citizenship",
       "Australia"},
      {"mother's maiden name", {{6, "JONES^MARY"}}, "MothersMaidenName", "MARY JONES"},
      {"unknown name", {{23, "Brisbane"}}, "Planet", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One generator serves all cases; setting the next PID replaces the previous patient.
    rows.SetPID(PID(c.fields));
    EXPECT_EQ(rows.ResolveDatum(c.datum), c.expected);
  }
}

TEST_F(PatientPageTest, CitizenshipAndMaidenNameRowsShowThePatientsData) {
  // The citizenship cell shows the second component of PID-26, and the maiden name is turned round
  // from JONES^MARY to MARY JONES.
  const std::string page = Page(PID({{6, "JONES^MARY"}, {26, "AU^Australia"}, {28, "AU"}}));
  EXPECT_NE(page.find("<td class=\"dataheading\">Citizenship:</td><td>Australia</td>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<td class=\"dataheading\">Mother's Maiden Name:</td><td>MARY JONES</td>"),
            std::string::npos)
      << page;
}

// The N leaves the left heading and value blank, but both cells are still written as non-breaking
// spaces, so Birth Order keeps its place in the third and fourth columns.
TEST_F(PatientPageTest, MultipleBirthWithoutYesShowsOnlyTheBirthOrder) {
  const std::string page = Page(PID({{24, "N"}, {25, "2"}}));
  EXPECT_NE(page.find("<td class=\"dataheading\">&nbsp;</td><td>&nbsp;</td>"
                      "<td class=\"dataheading\">Birth Order:</td><td>2</td>"),
            std::string::npos)
      << page;
}

TEST_F(PatientPageTest, IdentifiersOfBothListsAreRowsAndHidingLinksMakesThemPlain) {
  // PID-2 and both repeats of PID-3 must each give a row.
  const TRef<IPID> pid = PID({{2, "EXT1^^^EXTAUTH"}, {3, "P1^^^AUTH~P2^^^AUTH"}});
  const std::string linked = Page(pid);
  for (const char* id : {"P1", "P2", "EXT1"})
    EXPECT_NE(linked.find("class=\"hint\">" + std::string(id) + "</a>"), std::string::npos) << id;
  // The identifiers stay when links are hidden; only the anchor around them goes.
  Generator->SetHideLinks(true);
  const std::string plain = Page(pid);
  EXPECT_EQ(plain.find("class=\"hint\""), std::string::npos);
  EXPECT_NE(plain.find("<td class=\"dataitems\">EXT1</td>"), std::string::npos) << plain;
}

// The first call has no PID set; the second has a PID but a null first argument.
TEST_F(PatientPageTest, MissingDOMOrPIDIsAnAssertionFailure) {
  EXPECT_THROW(Generator->RenderHTML(), EAssertionFailed);
  EXPECT_THROW(Generator->BuildHTML(nullptr, PID({}), true, true), EAssertionFailed);
}

// Names, places and table texts holding markup, quotes and ampersands reach the page as text.
TEST_F(PatientPageTest, MessageTextIsEscapedEverywhereOnThePage) {
  // Race code X has no coding system, so it is looked up here. This brings markup in through a
  // table text and not only through the message.
  Registrar->FTables["5/X"] = "<b>bold</b>";
  const std::string hostile = "<script>alert(\"x\")</script> & co";
  // Quotes are escaped too, not only angle brackets and ampersands.
  const std::string escaped = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co";
  const std::string page = Page(PID({{3, "<i>1</i>^^^A&amp;B"},
                                     {5, "<script>alert(\"x\")</script> \\T\\ co^ANN"},
                                     {6, "\\T\\<script>"},
                                     {10, "X"},
                                     {11, "<script>1</script>^^Town^^^^H"},
                                     {13, "^PRN^PH^^^^<script>"},
                                     {23, hostile},
                                     {26, "AU^<script>\"\\T\\"}}));
  EXPECT_EQ(page.find("<script"), std::string::npos) << page;
  EXPECT_EQ(page.find("<b>bold"), std::string::npos) << page;
  EXPECT_NE(page.find(escaped), std::string::npos) << page;
  EXPECT_NE(page.find("&lt;script&gt;&quot;&amp;"), std::string::npos) << page;
  TXMLDoc reread;
  // XML itself does not define &nbsp;, so it is swapped for its numeric form before parsing. The
  // parse then fails only if the rest of the page is not well formed.
  EXPECT_NO_THROW(reread.ReadFromString(ReplaceAll(page, "&nbsp;", "&#160;")));
}

}  // namespace
}  // namespace halyard
