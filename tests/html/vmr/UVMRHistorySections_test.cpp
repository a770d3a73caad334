/*
 * Renders past illnesses, procedures, family history and pregnancy history from built OBX lists
 * and compares the resulting tables. Most of the cases turn on when a row is closed: a section
 * gathers values from successive OBXs and writes them once a later entry, or the end of the group,
 * shows that the row is complete. Others fix what happens when entries come in an unusual order or
 * when a nested cluster interrupts the section. Each case renders its own list and then compares
 * titles, bodies and table order together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/VMRTestSupport.h"

namespace halyard {
namespace {

// Fits the tables of three columns here, Procedures and Vitals. Genetic Risks has four columns and
// spells out its own row.
constexpr const char* kNoData3 =
    "<tr class=\"even\"><td class=\"NoDataRecorded\" colspan=\"3\">Absent or not recorded.</td>"
    "</tr>";

// One list of observations with the tables it should give, in the order in which they are written.
// An entry of tables pairs the section title with the markup inside the tbody.
struct TVMRHistoryCase {
  const char* name;
  std::string observations;
  std::vector<TVMRTable> tables;
};

// An illness row is closed by its notes, by the next Past Illness or by the end of the section.
// Dates may therefore come before the illness they belong to: 2019 followed by Gout gives Gout
// with "Start Date: 2019". Notes that arrive while no illness is known clear what was gathered, so
// in the case with the text "Lost" both that note and the date 2019 are gone and Gout stands
// alone.
TEST_F(VMRRendererTest, PastIllnessAndProcedures) {
  // Illness Dates is a range of start^end, and each part is formatted by its own length:
  // "2019^202003" gives "2019 till Mar-20". With one part empty the cell names the other, as in
  // "End Date: 04-Mar-20", and with no range at all it is a non-breaking space.
  const std::string illness = VMRRoot() + VMRCluster("1.1", "History of Past Illness");
  // A procedure has no date entry of its own; the date is carried by the Procedure Performed OBX,
  // as the last argument of VMRElement. A missing date gives a non-breaking space, but
  // 201005121030 gives an empty cell, because a date with a time has no partial format. Notes
  // without a procedure give no row, only the no-data text.
  const std::string procedures = VMRRoot() + VMRCluster("1.1", "Procedures");
  // Row classes alternate from "even", so a dropped or extra row also shows up as a wrong class
  // further down. The nested Procedures cluster at 1.1.2 lies inside the illness group by its
  // sub-ID, yet it closes that section and gets a table of its own.
  const TVMRHistoryCase cases[] = {
      {"illness dates from a year to a month",
       illness + VMRElement("CE", "1.1.1", "Past Illness", "^Asthma") +
           VMRElement("DR", "1.1.2", "Illness Dates", "2019^202003"),
       {{"History of Past Illness",
         "<tr class=\"even\"><td class=\"first-cell\">Asthma</td><td>&nbsp;</td>"
         "<td>2019 till Mar-20</td></tr>"}}},
      {"end date only, then neither date",
       illness + VMRElement("CE", "1.1.1", "Past Illness", "^Asthma") +
           VMRElement("DR", "1.1.2", "Illness Dates", "^20200304") +
           VMRElement("FT", "1.1.3", "Notes on Illness", "Mild") +
           VMRElement("CE", "1.1.4", "Past Illness", "^Gout"),
       {{"History of Past Illness",
         "<tr class=\"even\"><td class=\"first-cell\">Asthma</td><td>Mild</td>"
         "<td>End Date: 04-Mar-20</td></tr>"
         "<tr class=\"odd\"><td class=\"first-cell\">Gout</td><td>&nbsp;</td><td>&nbsp;</td>"
         "</tr>"}}},
      {"start date only",
       illness + VMRElement("CE", "1.1.1", "Past Illness", "^Asthma") +
           VMRElement("DR", "1.1.2", "Illness Dates", "2019"),
       {{"History of Past Illness",
         "<tr class=\"even\"><td class=\"first-cell\">Asthma</td><td>&nbsp;</td>"
         "<td>Start Date: 2019</td></tr>"}}},
      {"dates before the first illness are its dates",
       illness + VMRElement("DR", "1.1.1", "Illness Dates", "2019") +
           VMRElement("CE", "1.1.2", "Past Illness", "^Gout"),
       {{"History of Past Illness",
         "<tr class=\"even\"><td class=\"first-cell\">Gout</td><td>&nbsp;</td>"
         "<td>Start Date: 2019</td></tr>"}}},
      {"two illnesses without notes give two rows",
       illness + VMRElement("CE", "1.1.1", "Past Illness", "^Asthma") +
           VMRElement("CE", "1.1.2", "Past Illness", "^Gout"),
       {{"History of Past Illness",
         "<tr class=\"even\"><td class=\"first-cell\">Asthma</td><td>&nbsp;</td>"
         "<td>&nbsp;</td></tr><tr class=\"odd\"><td class=\"first-cell\">Gout</td>"
         "<td>&nbsp;</td><td>&nbsp;</td></tr>"}}},
      {"notes before any illness discard what was gathered",
       illness + VMRElement("DR", "1.1.1", "Illness Dates", "2019") +
           VMRElement("FT", "1.1.2", "Notes on Illness", "Lost") +
           VMRElement("CE", "1.1.3", "Past Illness", "^Gout"),
       {{"History of Past Illness",
         "<tr class=\"even\"><td class=\"first-cell\">Gout</td><td>&nbsp;</td><td>&nbsp;</td>"
         "</tr>"}}},
      {"a nested cluster ends the section and is examined next",
       illness + VMRElement("CE", "1.1.1", "Past Illness", "^Gout") +
           VMRCluster("1.1.2", "Procedures"),
       {{"History of Past Illness",
         "<tr class=\"even\"><td class=\"first-cell\">Gout</td><td>&nbsp;</td><td>&nbsp;</td>"
         "</tr>"},
        {"Procedures", kNoData3}}},
      {"procedure dates: a day, a day with a time, none",
       procedures +
           VMRElement("CE", "1.1.1", "Procedure Performed", "^Appendectomy", "", "20100512") +
           VMRElement("FT", "1.1.2", "Notes on Procedure", "Keyhole") +
           VMRElement("CE", "1.1.3", "Procedure Performed", "^Biopsy", "", "201005121030") +
           VMRElement("CE", "1.1.4", "Procedure Performed", "^Cast"),
       {{"Procedures",
         "<tr class=\"even\"><td class=\"first-cell\">Appendectomy</td><td>Keyhole</td>"
         "<td>12-May-10</td></tr>"
         "<tr class=\"odd\"><td class=\"first-cell\">Biopsy</td><td>&nbsp;</td><td /></tr>"
         "<tr class=\"even\"><td class=\"first-cell\">Cast</td><td>&nbsp;</td><td>&nbsp;</td>"
         "</tr>"}}},
      {"procedures without a procedure performed",
       procedures + VMRElement("FT", "1.1.1", "Notes on Procedure", "None"),
       {{"Procedures", kNoData3}}},
  };
  for (const TVMRHistoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Render(c.observations);
    // A case fails when a title, a body or the number of tables differs, which is how a heading
    // that should give no table is noticed.
    EXPECT_EQ(Tables(), c.tables);
  }
}

// Family History is only a frame: it writes no table, and the Relatives and Genetic Risks clusters
// inside it do. Pregnancy History, in contrast, is a single row of four numbers for the whole
// group.
TEST_F(VMRRendererTest, FamilyAndPregnancyHistory) {
  // Entries in this group that are not one of the two known clusters are passed over, but a
  // different cluster ends it. After Vitals at 1.1.1 the Relatives cluster at 1.1.2 is no longer
  // reached as family history, so only the Vitals table appears.
  const std::string family = VMRRoot() + VMRCluster("1.1", "Family History");
  // A second Gravida clears the numbers before it: 2, 1, 1 followed by Gravida 3 and Terminations
  // 0 gives 3, blank, blank, 0. The unrelated cluster in between does not end the group. With no
  // numbers at all the row is still written, with four blanks and no no-data text.
  const std::string pregnancy = VMRRoot() + VMRCluster("1.1", "Pregnancy History");
  // Name and relationship repeat on each row of the same relative, because each Clinical Genomic
  // Choice cluster gives a row. Ann has two such clusters, so these cells appear twice.
  const std::string relativeCells = "<td class=\"first-cell\">Ann</td><td>Mother</td>";
  const TVMRHistoryCase cases[] = {
      {"relatives then genetic risks, no table of its own",
       family + VMRElement("ST", "1.1.1", "Other", "x") + VMRCluster("1.1.2", "Relatives") +
           VMRElement("ST", "1.1.2.1", "Relative Name", "Ann") +
           VMRElement("CE", "1.1.2.2", "Relationship", "^Mother") +
           VMRCluster("1.1.2.3", "Clinical Genomic Choice") +
           VMRElement("CE", "1.1.2.3.1", "Clinical Observation", "^Diabetes") +
           VMRElement("CE", "1.1.2.3.2", "Negation Indicator", "^No") +
           VMRElement("ST", "1.1.2.3.3", "Genetic Loci", "HLA-DQ") +
           VMRElement("ST", "1.1.2.3.4", "Genetic Loci", "INS") +
           VMRCluster("1.1.2.4", "Clinical Genomic Choice") +
           VMRElement("CE", "1.1.2.4.1", "Clinical Observation", "^Stroke") +
           VMRElement("CE", "1.1.2.4.2", "Cause of Death", "^Stroke") +
           VMRElement("ST", "1.1.2.4.3", "Data Estimated Age", "81") +
           VMRCluster("1.1.3", "Genetic Risks") +
           VMRElement("CE", "1.1.3.1", "Genetic Disease Assessed", "^Breast cancer") +
           VMRElement("CE", "1.1.3.2", "Genetic Algorithm Used", "^BOADICEA") +
           VMRCluster("1.1.3.3", "Input Parameters") +
           VMRElement("NM", "1.1.3.3.1", "Sensitivity", "0.9") +
           VMRElement("NM", "1.1.3.3.2", "Probability of Disease", "12", "%") +
           VMRElement("CE", "1.1.3.4", "Genetic Disease Assessed", "^Ovarian cancer") +
           VMRElement("NM", "1.1.3.5", "Probability of Disease", "3", " "),
       {{"Relatives",
         "<tr class=\"even\">" + relativeCells +
             "<td>Diabetes</td><td>No</td><td>&nbsp;</td><td>&nbsp;</td><td>HLA-DQ, INS</td>"
             "</tr><tr class=\"odd\">" +
             relativeCells +
             "<td>Stroke</td><td>&nbsp;</td><td>Stroke</td><td>81</td><td>&nbsp;</td></tr>"},
        {"Genetic Risks",
         "<tr class=\"even\"><td class=\"first-cell\">Breast cancer</td><td>BOADICEA</td>"
         "<td>0.9</td><td>12 %</td></tr>"
         "<tr class=\"odd\"><td class=\"first-cell\">Ovarian cancer</td><td>&nbsp;</td>"
         "<td>&nbsp;</td><td>3</td></tr>"}}},
      {"genetic risks inside the relatives' group end it",
       family + VMRCluster("1.1.1", "Relatives") +
           VMRElement("ST", "1.1.1.1", "Relative Name", "Bob") +
           VMRCluster("1.1.1.2", "Genetic Risks"),
       {{"Relatives",
         "<tr class=\"even\"><td class=\"first-cell\">Bob</td><td>&nbsp;</td><td>&nbsp;</td>"
         "<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>"},
        {"Genetic Risks",
         "<tr class=\"even\"><td class=\"NoDataRecorded\" colspan=\"4\">Absent or not recorded."
         "</td></tr>"}}},
      {"another cluster ends the family history",
       family + VMRCluster("1.1.1", "Vitals") + VMRCluster("1.1.2", "Relatives"),
       {{"Vitals", kNoData3}}},
      {"pregnancy: a second gravida starts over; the last OBX ends the group",
       pregnancy + VMRElement("NM", "1.1.1", "Gravida", "2") +
           VMRElement("NM", "1.1.2", "Parity", "1") +
           VMRElement("NM", "1.1.3", "Miscarriages", "1") + VMRCluster("1.1.4", "Other") +
           VMRElement("NM", "1.1.5", "Gravida", "3") +
           VMRElement("NM", "1.1.6", "Terminations", "0"),
       {{"Pregnancy History",
         "<tr class=\"even\"><td class=\"first-cell\">3</td><td>&nbsp;</td><td>&nbsp;</td>"
         "<td>0</td></tr>"}}},
      {"pregnancy heading alone",
       pregnancy,
       {{"Pregnancy History",
         "<tr class=\"even\"><td class=\"first-cell\">&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>"
         "<td>&nbsp;</td></tr>"}}},
  };
  // The cases share one fixture, so each Render has to replace the output of the one before it.
  for (const TVMRHistoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Render(c.observations);
    EXPECT_EQ(Tables(), c.tables);
  }
}

}  // namespace
}  // namespace halyard
