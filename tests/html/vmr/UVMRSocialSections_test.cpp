/*
 * Renders social history, substance use and exercise from built OBX lists and compares the tables.
 * Social history and exercise write rows as entries arrive, whereas the alcohol table is a fixed
 * set of labelled rows filled from values gathered over its whole cluster. Substance Use has no
 * table of its own and only leads to the clusters within it. Two further tests look at the markup
 * itself, for a trailing blank and for the title row, where the table comparison would not show
 * the detail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/VMRTestSupport.h"

namespace halyard {
namespace {

// Holds the input and the expected tables of one case; a table with an empty body is a valid
// expectation and differs from having no table.
struct TVMRSocialCase {
  const char* name;
  std::string observations;
  std::vector<TVMRTable> tables;
};

// Builds one expected row of the two-column alcohol table. An empty value stands for a cell
// without content, written as "<td />", so a cell holding a non-breaking space must be passed as
// "&nbsp;". The value is inserted as it is, so callers pass text that is already escaped.
std::string AlcoholRow(const char* rowClass, const char* label, const std::string& value) {
  return std::string("<tr class=\"") + rowClass + "\"><td class=\"first-cell\">" + label + "</td>" +
         (value.empty() ? "<td />" : "<td>" + value + "</td>") + "</tr>";
}

// The rows of Social History and Exercise History all carry the class "even"; they do not
// alternate as in the alcohol table.
TEST_F(VMRRendererTest, SocialHistorySubstanceUseAndExercise) {
  const std::string social = VMRRoot() + VMRCluster("1.1", "Social History");
  // The clusters below this heading give their tables in the order they occur, which the cases
  // show by placing Alcohol Intake last in one list and first in another.
  const std::string substance = VMRRoot() + VMRCluster("1.1", "Substance Use");
  // Time Spent Exercising closes a row. If Currently Exercising has not been seen by then, the
  // gathered values are cleared: Swimming and 30 min vanish, and the next row is Yes, blank, 20
  // min. A row still open is written when the group ends, whether through a cluster, an OBX
  // outside it or the end of the list. Without Currently Exercising there is no row, only the
  // no-data text.
  const std::string exercise = VMRRoot() + VMRCluster("1.1", "Exercise History");
  // Has no colspan because the tables using it, Social History and Other substance Use, have a
  // single column.
  const std::string socialNoData =
      "<tr class=\"even\"><td class=\"NoDataRecorded\">Absent or not recorded.</td></tr>";
  const TVMRSocialCase cases[] = {
      {"two situations, the first of two lines",
       social + VMRElement("FT", "1.1.1", "Social Situation", "Lives alone\\.br\\Carer <daily>") +
           VMRElement("FT", "1.1.2", "Social Situation", "Retired"),
       {{"Social History",
         "<tr class=\"even\"><td class=\"first-cell\">Lives alone<br />Carer &lt;daily&gt;</td>"
         "</tr><tr class=\"even\"><td class=\"first-cell\">Retired</td></tr>"}}},
      {"social history without a situation",
       social + VMRCluster("1.1.1", "Other"),
       {{"Social History", socialNoData}}},
      {"three substance clusters in their order, no table of their own",
       substance + VMRCluster("1.1.1", "Other substance Use") +
           VMRElement("CE", "1.1.1.1", "Drug misuse details", "^Cannabis") +
           VMRCluster("1.1.2", "Smoking History") +
           VMRElement("CE", "1.1.2.1", "Tobacco use and exposure", "^Ex-smoker") +
           VMRElement("NM", "1.1.2.2", "Tobacco smoking consumption", "10") +
           VMRElement("NM", "1.1.2.3", "Lifetime Intake", "12", "pack-years") +
           VMRElement("DT", "1.1.2.4", "Date Ceased", "20150601") +
           VMRCluster("1.1.3", "Alcohol Intake") +
           VMRElement("CE", "1.1.3.1", "Alcohol Intake", "^Moderate") +
           VMRElement("DT", "1.1.3.2", "Last Drank Alcohol", "20260101") +
           VMRCluster("1.1.3.3", "30 day quantity and frequency") +
           VMRElement("NM", "1.1.3.3.1", "Number of days alcohol consumed", "8") +
           VMRElement("NM", "1.1.3.3.2",
                      "Standard drinks per day on a drinking day in last 30 days", "2") +
           VMRElement("NM", "1.1.3.4", "Average Daily Alcohol Intake", "1", "drinks") +
           VMRElement("NM", "1.1.3.5", "Maximum Daily Standard Drinks", "4", "drinks") +
           VMRElement("NM", "1.1.3.6", "Years Alcohol Consumed", "30", "years") +
           VMRElement("CE", "1.1.3.7", "Alcohol abuse or dependence (eg DSM IV)", "^None"),
       {{"Other substance Use", "<tr class=\"even\"><td class=\"first-cell\">Cannabis</td></tr>"},
        {"Smoking History",
         "<tr class=\"even\"><td class=\"first-cell\">Ex-smoker</td><td>10</td>"
         "<td>12 pack-years</td><td>01-Jun-15</td></tr>"},
        {"Alcohol Intake",
         AlcoholRow("even", "Alcohol Intake", "Moderate") +
             AlcoholRow("odd", "Last Drank Alcohol", "01-Jan-26") +
             AlcoholRow("even", "Max Daily Standard Drinks", "4 drinks") +
             AlcoholRow("odd", "Average Daily Alcohol Intake", "1 drinks") +
             AlcoholRow("even", "Years Alcohol Consumed", "30 years") +
             AlcoholRow("odd", "Abuse Or Dependence", "None") +
             AlcoholRow("even", "Number of days alcohol consumed (last 30 days)", "8") +
             AlcoholRow("odd", "Standard drinks per day on a drinking day (last 30 days)", "2")}}},
      {"intake alone, tobacco without use, drug misuse without details",
       substance + VMRCluster("1.1.1", "Alcohol Intake") +
           VMRElement("CE", "1.1.1.1", "Alcohol Intake", "^Nil") +
           VMRCluster("1.1.2", "Smoking History") +
           VMRElement("NM", "1.1.2.1", "Tobacco smoking consumption", "5") +
           VMRCluster("1.1.3", "Other substance Use"),
       {{"Alcohol Intake",
         AlcoholRow("even", "Alcohol Intake", "Nil") +
             AlcoholRow("odd", "Last Drank Alcohol", "&nbsp;") +
             AlcoholRow("even", "Max Daily Standard Drinks", "") +
             AlcoholRow("odd", "Average Daily Alcohol Intake", "") +
             AlcoholRow("even", "Years Alcohol Consumed", "") +
             AlcoholRow("odd", "Abuse Or Dependence", "") +
             AlcoholRow("even", "Number of days alcohol consumed (last 30 days)", "") +
             AlcoholRow("odd", "Standard drinks per day on a drinking day (last 30 days)", "")},
        {"Smoking History", ""},
        {"Other substance Use", socialNoData}}},
      {"exercise ended by an OBX outside the group",
       exercise + VMRElement("CE", "1.1.1", "Currently Exercising", "^Yes") +
           VMRElement("CE", "1.1.2", "Exercise Type", "^Walking") +
           VMRElement("ST", "2", "Other", "x"),
       {{"Exercise History",
         "<tr class=\"even\"><td class=\"first-cell\">Yes</td><td>Walking</td><td>&nbsp;</td>"
         "</tr>"}}},
      {"time spent before currently exercising clears the row",
       exercise + VMRElement("CE", "1.1.1", "Exercise Type", "^Swimming") +
           VMRElement("NM", "1.1.2", "Time Spent Exercising", "30", "min") +
           VMRElement("CE", "1.1.3", "Currently Exercising", "^Yes") +
           VMRElement("NM", "1.1.4", "Time Spent Exercising", "20", "min") +
           VMRElement("CE", "1.1.5", "Currently Exercising", "^No") + VMRCluster("1.1.6", "Other"),
       {{"Exercise History",
         "<tr class=\"even\"><td class=\"first-cell\">Yes</td><td>&nbsp;</td><td>20 min</td>"
         "</tr><tr class=\"even\"><td class=\"first-cell\">No</td><td>&nbsp;</td>"
         "<td>&nbsp;</td></tr>"}}},
      {"exercise without currently exercising",
       exercise + VMRElement("CE", "1.1.1", "Exercise Type", "^Swimming"),
       {{"Exercise History",
         "<tr class=\"even\"><td class=\"NoDataRecorded\" colspan=\"3\">Absent or not "
         "recorded.</td></tr>"}}},
  };
  for (const TVMRSocialCase& c : cases) {
    SCOPED_TRACE(c.name);
    Render(c.observations);
    // Comparing the whole list also proves that Substance Use added no table under its own name.
    EXPECT_EQ(Tables(), c.tables);
  }
}

// The consumption cell is the value, a space and the units, so without units "10 " remains. Tables
// gives "<td>10</td>" for the same kind of entry, which is why this test searches the raw
// innerHTML.
TEST_F(VMRRendererTest, ConsumptionWithoutUnitsKeepsItsBlank) {
  Render(VMRRoot() + VMRCluster("1.1", "Substance Use") + VMRCluster("1.1.1", "Smoking History") +
         VMRElement("CE", "1.1.1.1", "Tobacco use and exposure", "^Smoker") +
         VMRElement("NM", "1.1.1.2", "Tobacco smoking consumption", "10"));
  // The search returns npos when the cell is absent, so the check passes only if the blank is
  // there.
  EXPECT_NE(Container()->innerHTML().find("<td>10 </td>"), std::string::npos);
}

// The heading without an Alcohol Intake entry gives a title, a header and an empty tbody: neither
// the eight rows nor a no-data row is written. The title's colspan of 2 follows the two header
// cells.
TEST_F(VMRRendererTest, AlcoholTitleSpansBothColumns) {
  Render(VMRRoot() + VMRCluster("1.1", "Substance Use") + VMRCluster("1.1.1", "Alcohol Intake"));
  EXPECT_EQ(Markup(),
            "<table class=\"wp-table\" cellspacing=\"-1\" width=\"100%\">"
            "<tr><td colspan=\"2\" class=\"resultsHeaderContainer\">Alcohol Intake</td></tr>"
            "<tr><th class=\"first-cell\">Description</th>"
            "<th style=\"width: 120px\">Value</th></tr><tbody /></table>");
}

}  // namespace
}  // namespace halyard
