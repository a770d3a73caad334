/*
 * Renders vital signs from built OBX lists and compares the tables. Blood pressure and single
 * readings become rows as they are met, while height, weight and BMI are held back, grouped by
 * date and written after the section's other rows. The cases cover that grouping, the dates shown,
 * the ways a section can end and the escaping of measurement text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/VMRTestSupport.h"

namespace halyard {
namespace {

// Builds one expected row of label, value and date. Only the value may be empty, giving "<td />";
// a missing date has to be passed as "&nbsp;". The texts go in unescaped, so callers write
// entities themselves.
std::string VitalsRow(const char* rowClass, const std::string& label, const std::string& value,
                      const std::string& date) {
  return std::string("<tr class=\"") + rowClass + "\"><td class=\"first-cell\">" + label + "</td>" +
         (value.empty() ? "<td />" : "<td>" + value + "</td>") + "<td>" + date + "</td></tr>";
}

// A blood-pressure cluster is one row. Its date is that of the last pressure that has one, so
// 09:30 and 10:15 give 10:15:00 am. One pressure alone is labelled, as in "Diastolic: 85", and an
// empty cluster still gives a row. The cluster name is matched without regard to case, but the
// label is always written "Blood Pressure".
TEST_F(VMRRendererTest, VitalSigns) {
  // Units follow the number directly, as in "37.2C", unlike the genetic risks, where a space comes
  // between.
  const std::string vitals = VMRRoot() + VMRCluster("1.1", "Vitals");
  struct Case {
    const char* name;
    std::string observations;
    std::vector<TVMRTable> tables;
  };
  // Held measurements are joined by equal date, one of each kind per row. With heights 169 and 171
  // on the same date the later one joins the weight and BMI, and 169 is left for a row of its own.
  // Rows follow the first entry still unused, so a weight of 1 February precedes an earlier-dated
  // height. Weight 70 is met before the blood pressure but written after it, and is kept even
  // though the OBX at 2 ends the section; that OBX's own weight of 99 is not shown.
  const Case cases[] = {
      {"blood pressure dated by the last pressure with a date",
       vitals + VMRCluster("1.1.1", "Blood Pressure") +
           VMRElement("NM", "1.1.1.1", "Systolic Pressure", "120", "mmHg", "202601050930") +
           VMRElement("NM", "1.1.1.2", "Diastolic Pressure", "80", "mmHg", "202601051015") +
           VMRElement("CE", "1.1.1.3", "Patient Position", "^Sitting") +
           VMRElement("NM", "1.1.2", "Temperature", "37.2", "C", "202601051100"),
       {{"Vitals",
         VitalsRow("even", "Blood Pressure", "120/80 (Sitting)", "05-Jan-26 10:15:00 am") +
             VitalsRow("odd", "Temperature", "37.2C", "05-Jan-26 11:00:00 am")}}},
      {"diastolic only; an empty blood-pressure cluster",
       vitals + VMRCluster("1.1.1", "Blood Pressure") +
           VMRElement("NM", "1.1.1.1", "Diastolic Pressure", "85", "", "  ") +
           VMRCluster("1.1.2", "blood pressure"),
       {{"Vitals", VitalsRow("even", "Blood Pressure", "Diastolic: 85", "&nbsp;") +
                       VitalsRow("odd", "Blood Pressure", "", "&nbsp;")}}},
      {"an OBX outside after a reading ends the section; measurements still written",
       vitals + VMRElement("NM", "1.1.1", "Weight", "70", "kg", "20260105") +
           VMRCluster("1.1.2", "Blood Pressure") +
           VMRElement("NM", "1.1.2.1", "Systolic Pressure", "130") +
           VMRElement("NM", "2", "Weight", "99", "kg", "20260105") + VMRCluster("1.2", "Alerts"),
       {{"Vitals", VitalsRow("even", "Blood Pressure", "Systolic: 130", "&nbsp;") +
                       VitalsRow("odd", "Height/Weight", "Weight: 70kg&nbsp;&nbsp;", "05-Jan-26")},
        {"Alerts",
         "<tr class=\"even\"><td class=\"NoDataRecorded\" colspan=\"5\">Absent or not "
         "recorded.</td></tr>"}}},
      {"height, weight and BMI of one date give one row",
       vitals + VMRElement("NM", "1.1.1", "Height", "170", "cm", "20260105") +
           VMRElement("NM", "1.1.2", "weight", "70", "kg", "20260105") +
           VMRElement("NM", "1.1.3", "BMI", "24.2", "", "20260105"),
       {{"Vitals",
         VitalsRow("even", "Height/Weight",
                   "Height: 170cm&nbsp;&nbsp;Weight: 70kg&nbsp;&nbsp;BMI: 24.2", "05-Jan-26")}}},
      {"two dates give two rows in the order of the first entries left",
       vitals + VMRElement("NM", "1.1.1", "Weight", "71", "kg", "20260201") +
           VMRElement("NM", "1.1.2", "Height", "170", "cm", "20260105") +
           VMRElement("NM", "1.1.3", "Weight", "70", "kg", "20260105"),
       {{"Vitals",
         VitalsRow("even", "Height/Weight", "Weight: 71kg&nbsp;&nbsp;", "01-Feb-26") +
             VitalsRow("odd", "Height/Weight", "Height: 170cm&nbsp;&nbsp;Weight: 70kg&nbsp;&nbsp;",
                       "05-Jan-26")}}},
      {"a second height of one date leaves the first for a row of its own",
       vitals + VMRElement("NM", "1.1.1", "Height", "169", "cm", "20260105") +
           VMRElement("NM", "1.1.2", "Weight", "70", "kg", "20260105") +
           VMRElement("NM", "1.1.3", "BMI", "24.2", "", "20260105") +
           VMRElement("NM", "1.1.4", "Height", "171", "cm", "20260105"),
       {{"Vitals",
         VitalsRow("even", "Height/Weight",
                   "Height: 171cm&nbsp;&nbsp;Weight: 70kg&nbsp;&nbsp;BMI: 24.2", "05-Jan-26") +
             VitalsRow("odd", "Height/Weight", "Height: 169cm&nbsp;&nbsp;", "05-Jan-26")}}},
      {"a nested cluster ends the section and is examined next",
       vitals + VMRElement("NM", "1.1.1", "Pulse", "72", "/min") + VMRCluster("1.1.2", "Alerts"),
       {{"Vitals", VitalsRow("even", "Pulse", "72/min", "&nbsp;")},
        {"Alerts",
         "<tr class=\"even\"><td class=\"NoDataRecorded\" colspan=\"5\">Absent or not "
         "recorded.</td></tr>"}}},
      {"heading alone",
       vitals,
       {{"Vitals",
         "<tr class=\"even\"><td class=\"NoDataRecorded\" colspan=\"3\">Absent or not "
         "recorded.</td></tr>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Render(c.observations);
    // The order of the tables matters here, since Alerts has to follow Vitals when it is the
    // cluster that ended the section.
    EXPECT_EQ(Tables(), c.tables);
  }
}

// The joined cell mixes measurement text with "&nbsp;" separators that are markup. The text has to
// be escaped before joining: escaping the finished cell would turn the separators into visible
// "&amp;nbsp;", and not escaping at all would let "<cm>" through as a tag.
TEST_F(VMRRendererTest, MeasurementTextIsEscapedInsideTheJoinedCell) {
  Render(VMRRoot() + VMRCluster("1.1", "Vitals") +
         VMRElement("NM", "1.1.1", "Height", "170", "<cm>", "20260105"));
  // Guards the index on the next line, which would be undefined behaviour if no table was written.
  ASSERT_EQ(Tables().size(), 1u);
  // The two separators after the height stay even though no weight or BMI follows.
  EXPECT_EQ(Tables()[0].Body,
            VitalsRow("even", "Height/Weight", "Height: 170&lt;cm&gt;&nbsp;&nbsp;", "05-Jan-26"));
}

}  // namespace
}  // namespace halyard
