/*
 * Checks the patient banner by building MSH, RF1 and PID segments from field numbers and values,
 * generating into a div and searching the resulting markup. The fixture's Banner method runs that
 * path for the tests that compare markup, while the last test calls the generator directly to
 * leave segments out. Options travel through the inherited Params object, so a test sets them
 * before it calls Banner.
 */
#include "html/generators/ebhtmlREFPatientHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "hl7/IMSHGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IRF1Gen.h"
#include "html/PersonPagesTestSupport.h"
#include "util/ebString.h"

namespace halyard {
namespace {

constexpr const char* kREFTestMSH =
    "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|202601021530||REF^I12|R1|P|2.3.1";

class REFBannerTest : public PersonPagesTest {
 protected:
  // The banner of a referral with these PID and RF1 fields, whitespace normalised.
  std::string Banner(const std::vector<std::pair<int, std::string>>& pidFields,
                     const std::vector<std::pair<int, std::string>>& rf1Fields,
                     std::int32_t headerType = kREFBannerHeader) {
    // The message header is the same for each banner. Its time 202601021530 is what the case with
    // just RF1-6 filled expects to see as 2.1.2026 15:30.
    TRef<IHTMLforREFPatientHeader> header = CreateREFHeaderGenerator(
        Segment<IMSH>("MSH", kREFTestMSH), Segment<IRF1>("RF1", SegmentWith("RF1", 11, rf1Fields)),
        Segment<IPID>("PID", SegmentWith("PID", 30, pidFields)), nullptr);
    // The type has to be set before generating, because types 1 and 2 are expected to leave the
    // div empty.
    header->SetHeaderType(headerType);
    TXMLNode div("div");
    header->GenerateHTML(&div, Params);
    return NormaliseMarkup(div.innerHTML());
  }
};

TEST_F(REFBannerTest, BannerEdgeCases) {
  // Shared by the cases that are not about the lab number or the generated date.
  const std::vector<std::pair<int, std::string>> rf1 = {{6, "LAB1"}, {7, "20260101"}};
  // The pid and rf1 pairs hold a field number and its HL7 text. Each text in present must occur
  // somewhere in the banner, and no text in absent may occur.
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> pid;
    std::vector<std::pair<int, std::string>> rf1;
    bool forWeb;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // In the fax and e-mail case PID-13 has two repeats, a fax and an Internet address, and neither
  // counts as a telephone. The number therefore comes from PID-14, where area code 07 and 2222
  // join to 072222. The deceased cases use both "y" and "Y" in PID-30, so the flag must be read in
  // either case.
  const Case cases[] = {
      {"deceased without death date",
       {{5, "SMITH^ANN"}, {30, "y"}},
       rf1,
       false,
       {"<table class=\"patientBanner\" width=\"850\" style=\"background-color: #C11B17\">",
        "<th class=\"patientName\" colspan=\"7\" width=\"595\" style=\"border-right: 1px solid "
        "#C11B17; border-left: 1px solid #C11B17\">",
        "<a href=\"action=PIDDetails&amp;hint=Click+here+to+show+patient+details.\" "
        "class=\"deceased\">ANN SMITH - Deceased</a>"},
       {}},
      {"deceased on the web",
       {{5, "SMITH^ANN"}, {29, "20250101"}, {30, "Y"}},
       rf1,
       true,
       {"style=\"background-color: #C11B17\"",
        "<span class=\"highlightText\">ANN SMITH - Deceased 01-Jan-2025</span>"},
       {"class=\"deceased\"", "action=PIDDetails"}},
      {"fax and e-mail only at home: the business number",
       {{13, "^PRN^FX^^^07^1111~^NET^Internet^a@b.c"}, {14, "^WPN^PH^^^07^2222"}},
       rf1,
       false,
       {"<a href=\"action=DIAL_NUMBER&amp;hint=Click+here+to+make+a+call.&amp;PHONENO=072222\">"
        "072222</a>"},
       {}},
      {"no telephone",
       {{13, "^PRN^FX^^^07^1111"}},
       rf1,
       false,
       {"<span class=\"italicLabel\">Phone&nbsp;&nbsp;</span>Not recorded</td>"},
       {}},
      {"white DVA card",
       {{3, "2123 45670 1 1^^^AUSHIC^MC~QX1^^^AUSDVA^DVW"}},
       rf1,
       false,
       {"<td colspan=\"2\"><span class=\"italicLabel\">Medicare No&nbsp;&nbsp;</span>"
        "2123 45670 1 1</td>",
        "<td colspan=\"2\" class=\"whiteDVA\"><span class=\"italicLabel\">DVA No&nbsp;&nbsp;"
        "</span>QX1</td>"},
       {}},
      {"no DVA card",
       {{3, "2123 45670 1 1^^^AUSHIC^MC"}},
       rf1,
       false,
       {"<td colspan=\"4\"><span class=\"italicLabel\">Medicare No&nbsp;&nbsp;</span>"},
       {"DVA No"}},
      {"lab number link",
       {},
       {{6, "LAB1-2"}},
       false,
       {"<a href=\"action=OrderByLabNumber&amp;LabNumber=LAB1-2-&amp;hint=Click+here+to+show+"
        "order+details.\">LAB1-2</a>"},
       {}},
      {"no lab number",
       {},
       {{7, "20260101"}},
       false,
       {"<td colspan=\"3\"><span class=\"italicLabel\">Lab No<br/></span></td>"},
       {"OrderByLabNumber"}},
      {"generated date from the message header",
       {{7, "19800101"}, {8, "F"}},
       {{6, "LAB1"}},
       false,
       {"<span class=\"italicLabel\">Generated Date<br/></span>2.1.2026 15:30</td>",
        "Born&nbsp;&nbsp;</span>01-Jan-1980&nbsp;(", "Gender&nbsp;&nbsp;</span>Female</th>"},
       {}},
      {"generated date from the process date",
       {{8, "X"}},
       {{9, "20260301"}},
       false,
       {"Generated Date<br/></span>01/03/2026</td>", "Not recorded&nbsp;&nbsp;",
        "Gender&nbsp;&nbsp;</span>Sex unknown</th>"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set on each pass because Params lives through the whole loop; otherwise the web case would
    // carry over into the cases after it.
    Params->SetForWeb(c.forWeb);
    const std::string banner = Banner(c.pid, c.rf1);
    for (const std::string& text : c.present)
      EXPECT_NE(banner.find(NormaliseMarkup(text)), std::string::npos) << text << "\n" << banner;
    // These texts are searched as written, without normalising, so a new entry must already have
    // the normalised form or it could never match.
    for (const std::string& text : c.absent)
      EXPECT_EQ(banner.find(text), std::string::npos) << text << "\n" << banner;
  }
}

TEST_F(REFBannerTest, OtherHeaderTypesAddNothing) {
  // Type 1 or 2 must yield an empty string even though the patient has a name to show.
  for (std::int32_t type : {1, 2}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Banner({{5, "SMITH^ANN"}}, {}, type), "");
  }
}

TEST_F(REFBannerTest, RowsSpanTwelveColumns) {
  const std::string banner = Banner({{3, "QX1^^^AUSDVA^DVG"}}, {{6, "L1"}});
  TXMLDoc doc;
  // XML predefines no nbsp entity, so the numeric form is put in its place before the banner is
  // parsed.
  doc.ReadFromString(ReplaceAll(banner, "&nbsp;", "&#160;"));
  std::vector<TXMLNode*> rows;
  doc.Root()->NodeListByTagName("tr", rows, true);
  ASSERT_EQ(rows.size(), 3u);
  for (TXMLNode* row : rows) {
    // Header and data cells are gathered into one list, as a row's width is the sum of both kinds.
    std::vector<TXMLNode*> cells;
    row->NodeListByTagName("th", cells, false);
    row->NodeListByTagName("td", cells, false);
    // A cell without colspan counts as one column. In a row whose name cell spans 7, for example,
    // the remaining cells must add up to 5.
    int columns = 0;
    for (TXMLNode* cell : cells)
      columns += cell->HasAttribute("colspan") ? std::stoi(cell->GetAttributeByName("colspan")) : 1;
    EXPECT_EQ(columns, 12);
  }
}

// The first call lacks the PID, the second the RF1 and the third the display options. The message
// header is null in each of them.
TEST_F(REFBannerTest, MissingSegmentsOrOptionsAreAssertionFailures) {
  TRef<IPID> pid = Segment<IPID>("PID", "PID|1");
  TRef<IRF1> rf1 = Segment<IRF1>("RF1", "RF1|A");
  TXMLNode div("div");
  EXPECT_THROW(CreateREFHeaderGenerator(nullptr, rf1, nullptr, nullptr)->GenerateHTML(&div, Params),
               EAssertionFailed);
  EXPECT_THROW(CreateREFHeaderGenerator(nullptr, nullptr, pid, nullptr)->GenerateHTML(&div, Params),
               EAssertionFailed);
  EXPECT_THROW(CreateREFHeaderGenerator(nullptr, rf1, pid, nullptr)->GenerateHTML(&div, nullptr),
               EAssertionFailed);
  // The same div went through the three failed calls, so a count of zero shows that nothing was
  // written before the assertion was raised.
  EXPECT_EQ(div.NodeCount(), 0);
}

}  // namespace
}  // namespace halyard
