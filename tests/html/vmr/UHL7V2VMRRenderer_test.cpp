/*
 * Builds short lists of HL7 v2 OBX segments as text, renders them through the fixture and compares
 * the HTML and the index at which the walk stopped. The cases fix how a record is walked from its
 * root, which OBXs belong to a heading, and what the complaint and alert sections write. Render
 * has to run first in a test, because Tables, Markup, FIndex and FParent are then read as the
 * state it left. The last test needs no fixture and calls the formatter for partial dates
 * directly.
 */
#include "html/vmr/UHL7V2VMRRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/VMRTestSupport.h"
#include "html/vmr/UVMRSection.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The colspan has to equal the column count of the table, so this text fits the five-column Alerts
// table and tables of another width need their own.
constexpr const char* kNoDataRow5 =
    "<tr class=\"even\"><td class=\"NoDataRecorded\" colspan=\"5\">Absent or not recorded.</td>"
    "</tr>";

// Compares the complete markup, including the title and header rows that stand before the tbody.
// The title's colspan of 5 matches the five header cells, so adding a column means changing both,
// and the no-data row as well.
TEST_F(VMRRendererTest, SectionTableHasTitleHeaderAndBodyInOrder) {
  Render(VMRRoot() + VMRCluster("1.1", "Alerts"));
  EXPECT_EQ(Markup(),
            "<table class=\"wp-table\" cellspacing=\"-1\" width=\"100%\">"
            "<tr><td colspan=\"5\" class=\"resultsHeaderContainer\">Alerts</td></tr>"
            "<tr><th class=\"first-cell\">Alert Type</th><th>Active</th><th>Alert</th>"
            "<th>Reported By</th><th style=\"width: 120px\">Date</th></tr>"
            "<tbody>" +
                std::string(kNoDataRow5) + "</tbody></table>");
  // The root is entry 0 and the heading entry 1, so 2 means that both were consumed and the index
  // stands one past the end of the list.
  EXPECT_EQ(FIndex, 2);
}

TEST_F(VMRRendererTest, WalkOverTheRecord) {
  // A complaint section writes its row even when it has no members, so a bare heading gives two
  // blank cells and not the no-data text.
  const std::string complaintRow =
      "<tr class=\"even\"><td class=\"first-cell\">&nbsp;</td><td>&nbsp;</td></tr>";
  const std::string vitalsNoData =
      "<tr class=\"even\"><td class=\"NoDataRecorded\" colspan=\"3\">Absent or not recorded."
      "</td></tr>";
  struct Case {
    const char* name;
    std::string observations;
    bool forPrinter;
    // Index of the OBX at which rendering begins. The first case starts at 1 because its root is
    // the second entry.
    int start;
    std::vector<TVMRTable> tables;
    // In each case this equals the number of OBXs in the list: the walk runs to the end even when
    // nothing is rendered or a section is left out for the printer.
    int endIndex;
  };
  // Membership goes by the leading text of the sub-ID, not by its dotted levels: entries at 1.10
  // fill the row of the heading at 1.1. An entry at 2 between the headings 1.1 and 1.2 is skipped
  // without ending the record, while a heading at 2.1 under root 1 gives no table. A root with an
  // empty sub-ID has no members, not even a heading whose own sub-ID is empty.
  const Case cases[] = {
      {"root last in the list", VMRElement("ST", "", "Other", "x") + VMRRoot(), false, 1, {}, 2},
      {"root without a sub-ID has no members",
       VMRRoot("") + VMRCluster("", "Alerts") + VMRCluster("1", "Alerts"),
       false,
       0,
       {},
       3},
      {"heading names compare without case",
       VMRRoot() + VMRCluster("1.1", "VITALS"),
       false,
       0,
       {{"VITALS", vitalsNoData}},
       2},
      {"1.10 is a member of 1.1",
       VMRRoot() + VMRCluster("1.1", "Alerts") + VMRElement("CE", "1.10", "Alert Type", "^Drug") +
           VMRElement("DT", "1.10", "Recorded date", "20260105"),
       false,
       0,
       {{"Alerts",
         "<tr class=\"even\"><td class=\"first-cell\">Drug</td><td>&nbsp;</td><td>&nbsp;</td>"
         "<td>&nbsp;</td><td>05-Jan-26 12:00:00 am</td></tr>"}},
       4},
      {"an OBX outside the record is passed over",
       VMRRoot() + VMRCluster("1.1", "Vitals") + VMRElement("ST", "2", "Other", "x") +
           VMRCluster("1.2", "History of Presenting Complaint"),
       false,
       0,
       {{"Vitals", vitalsNoData}, {"History of Presenting Complaint", complaintRow}},
       4},
      {"no alerts for the printer, later headings kept",
       VMRRoot() + VMRCluster("1.1", "Alerts") + VMRElement("CE", "1.1.1", "Alert Type", "^A") +
           VMRCluster("1.2", "Vitals"),
       true,
       0,
       {{"Vitals", vitalsNoData}},
       4},
      {"vitals straight after the alerts' members",
       VMRRoot() + VMRCluster("1.1", "Alerts") + VMRElement("CE", "1.1.1", "Alert Type", "^A") +
           VMRCluster("1.2", "Vitals"),
       false,
       0,
       {{"Alerts", kNoDataRow5}, {"Vitals", vitalsNoData}},
       4},
      {"a heading outside the record is not rendered",
       VMRRoot("1") + VMRCluster("2.1", "Vitals"),
       false,
       0,
       {},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Render(c.observations, c.forPrinter, c.start);
    // The vectors are compared whole, so a missing, extra or reordered table fails, and so does
    // anything left over from the previous case's Render.
    EXPECT_EQ(Tables(), c.tables);
    EXPECT_EQ(FIndex, c.endIndex);
  }
}

// Even a record without sections leaves a row with one empty cell in the parent, so callers find
// the container row whether or not any table was written.
TEST_F(VMRRendererTest, ContainerRowIsAlwaysAppended) {
  Render(VMRRoot());
  EXPECT_EQ(NormaliseMarkup(FParent->WriteToString()), "<tbody><tr><td /></tr></tbody>");
}

// The two sections write rows at different moments. A complaint is one row, plus a second for
// notes that are not blank, and the notes close the section, so the later complaint "Later" is
// missing. Alerts write a row at each recorded date and keep the gathered texts, so two dates give
// two rows that differ only in the last cell.
TEST_F(VMRRendererTest, PresentingComplaintAndAlertRows) {
  const std::string complaint = VMRRoot() + VMRCluster("1.1", "History of Presenting Complaint");
  const std::string alerts = VMRRoot() + VMRCluster("1.1", "Alerts");
  struct Case {
    const char* name;
    std::string observations;
    std::string body;
  };
  // Dates differ by section too: an onset of 20251224 shows as 24-Dec-25, but a recorded date of
  // 20260105 gets a time of midnight, 12:00:00 am, and 202601061430 becomes 2:30:00 pm. In a coded
  // value such as "^Allergy" the text after the caret is what appears.
  const Case cases[] = {
      {"complaint heading alone", complaint,
       "<tr class=\"even\"><td class=\"first-cell\">&nbsp;</td><td>&nbsp;</td></tr>"},
      {"complaint with onset and notes; members after the notes not shown",
       complaint + VMRElement("CE", "1.1.1", "Chief Complaint", "^Chest <pain>") +
           VMRElement("DT", "1.1.2", "Date of Onset", "20251224") +
           VMRElement("FT", "1.1.3", "Notes", "Since & before") +
           VMRElement("CE", "1.1.4", "Chief Complaint", "^Later"),
       "<tr class=\"even\"><td class=\"first-cell\" style=\"color:red; font-weight: bold\">"
       "Chest &lt;pain&gt;</td><td>24-Dec-25</td></tr>"
       "<tr class=\"odd\"><td class=\"first-cell\" colspan=\"2\">Since &amp; before</td></tr>"},
      {"blank notes give no second row",
       complaint + VMRElement("CE", "1.1.1", "Chief Complaint", "^Cough") +
           VMRElement("FT", "1.1.2", "notes", "  "),
       "<tr class=\"even\"><td class=\"first-cell\" style=\"color:red; font-weight: bold\">"
       "Cough</td><td>&nbsp;</td></tr>"},
      {"recorded date before any alert type",
       alerts + VMRElement("DT", "1.1.1", "Recorded date", "20260105"),
       "<tr class=\"even\"><td class=\"first-cell\">&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>"
       "<td>&nbsp;</td><td>05-Jan-26 12:00:00 am</td></tr>"},
      {"two recorded dates repeat the texts",
       alerts + VMRElement("CE", "1.1.1", "Alert Type", "^Allergy") +
           VMRElement("CE", "1.1.2", "Active", "^Yes") +
           VMRElement("CE", "1.1.3", "Specific Alert", "^Penicillin") +
           VMRElement("CE", "1.1.4", "Reported by", "^Patient") +
           VMRElement("DT", "1.1.5", "Recorded date", "20260105") +
           VMRElement("DT", "1.1.6", "Recorded date", "202601061430"),
       "<tr class=\"even\"><td class=\"first-cell\">Allergy</td><td>Yes</td><td>Penicillin</td>"
       "<td>Patient</td><td>05-Jan-26 12:00:00 am</td></tr>"
       "<tr class=\"odd\"><td class=\"first-cell\">Allergy</td><td>Yes</td><td>Penicillin</td>"
       "<td>Patient</td><td>06-Jan-26 2:30:00 pm</td></tr>"},
      {"an alert type without a recorded date gives no row",
       alerts + VMRElement("CE", "1.1.1", "Alert Type", "^Allergy"), kNoDataRow5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Render(c.observations);
    const std::vector<TVMRTable> tables = Tables();
    // Stops here when the count is wrong, because indexing an empty vector on the next line would
    // be undefined behaviour.
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].Body, c.body);
  }
}

// With no OBX after the heading there is nothing to trigger the row, so it has to be written when
// the list runs out.
TEST_F(VMRRendererTest, ComplaintHeadingLastInTheListStillWritesItsRow) {
  Render(VMRRoot() + VMRCluster("1.1", "History of Presenting Complaint"));
  ASSERT_EQ(Tables().size(), 1u);
  EXPECT_EQ(Tables()[0].Body,
            "<tr class=\"even\"><td class=\"first-cell\">&nbsp;</td><td>&nbsp;</td></tr>");
  EXPECT_EQ(FIndex, 2);
}

// The section reads Chief Complaint as a coded value, so a numeric one raises an exception instead
// of giving a blank cell. Output is written as the walk proceeds and is not rolled back: the
// Alerts table stays, and the complaint table exists with an empty body because its row had not
// yet been written.
TEST_F(VMRRendererTest, MemberReadAsTheWrongTypeRaisesAndKeepsWhatWasWritten) {
  ExpectRaises<EInvalidCast>(
      [&] {
        Render(VMRRoot() + VMRCluster("1.1", "Alerts") +
               VMRElement("DT", "1.1.1", "Recorded date", "20260105") +
               VMRCluster("1.2", "History of Presenting Complaint") +
               VMRElement("NM", "1.2.1", "Chief Complaint", "5"));
      },
      "Interface not supported");
  ASSERT_EQ(Tables().size(), 2u);
  EXPECT_EQ(Tables()[1].Body, "");
}

TEST_F(VMRRendererTest, MembersNestedPastTheLimitAreShownAsPlainRows) {
  std::string deepSubID = "1.1";
  while (VMRSubIDLevels(deepSubID) <= kVMRMaxSubIDLevels) deepSubID += ".1";
  std::string observations = VMRRoot() + VMRCluster("1.1", "Alerts") +
                             VMRCluster(deepSubID, "Vitals") +
                             VMRElement("ST", deepSubID + ".1", "Deep <note>", "text");
  Render(observations);
  const std::vector<TVMRTable> tables = Tables();
  ASSERT_EQ(tables.size(), 1u);
  // Past the limit the Vitals cluster opens no section of its own. It becomes a row in the Alerts
  // table with a blank first cell, and its member becomes a row of name and value. The colspan of
  // 4 plus the first cell fills the five columns.
  EXPECT_EQ(tables[0].Body,
            "<tr class=\"even\"><td class=\"first-cell\">&nbsp;</td><td colspan=\"4\">Vitals"
            "</td></tr><tr class=\"odd\"><td class=\"first-cell\">Deep &lt;note&gt;</td>"
            "<td colspan=\"4\">text</td></tr>");
  EXPECT_EQ(FIndex, 4);
}

TEST(VMRPartialDate, FormatsByTheLengthOfTheText) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // After trimming, 4 digits stay a year, 6 give month and year, and 8 give day, month and year.
  // Other lengths give an empty text, among them a date with a time (12 digits) and a 7-digit
  // slip, as does a non-digit in "20x9".
  const Case cases[] = {
      {"2019", "2019"},
      {"201903", "Mar-19"},
      {"20190307", "07-Mar-19"},
      {"201903071015", ""},
      {"", ""},
      {"   ", ""},
      {"20x9", ""},
      {"2019030", ""},
      {" 2019 ", "2019"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatPartialHL7Date(c.text), c.expected);
  }
}

}  // namespace
}  // namespace halyard
