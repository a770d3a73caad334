// The printed medication list: its headings, the cells each pharmacy order group gives, the empty
// cell's entity, data escaped, and the fixed style sheet.
#include "prescribing/UMedicationListPrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "config/ConfigTextRoutines.h"
#include "core/DateUtils.h"
#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IOBXGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/Medications.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/UPrescriptionDose.h"
#include "prescribing/RegisterPrescribing.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// Tests fill this by position, so the order of the fields is part of each brace list: {"Aspirin",
// "100", "mg", "mane", "Oral", "Pain", "20260301", "", ...} has its start date seventh and its end
// date eighth. A field added in the middle would shift the values after it without a compile
// error, since they are strings too.
struct TListMedication {
  // Amount is RXO-2, the dose's number (the pack's strength, RXO-18, is never the dose).
  std::string Name, Amount, UnitsText, Repeats, Route, Indication, Start, End;
  std::vector<std::pair<std::string, std::string>> Observations;  // OBX-3 text, value
};

// The display date and time formats are read from the settings store.
class MedicationListPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    RegisterPrescribing();
    TTestServices services;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.GlobalStorage = MakeRef<TFakeStorage>();
    StartTestFramework(services);
    Patient = Supports<IPID>(
        THL7ComboBase::SegmentFromString("PID", "PID|||123||Smith^John^^^^^L||19700215|M"));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to print
    // with a null patient.
    ASSERT_TRUE(Patient);
  }

  // Appends one order group to List and fills its segments from m. It has to run before Page(),
  // which prints what List holds at that moment; the rows come out in the order of the calls.
  void Add(const TListMedication& m) {
    const TRef<IQDMedication> group = Supports<IQDMedication>(List->Add());
    const TRef<IRXO> rxo = group->GetRXO();
    rxo->GetRequested_Give_Code()->SetText(m.Name);
    rxo->SetRequested_Give_Amount_Minimum(m.Amount);
    // Empty units and an empty indication are left unwritten, whereas the amount, repeat pattern,
    // dates and route are set even when their text is "". Both ways must end as an empty cell on
    // the page.
    if (!m.UnitsText.empty()) rxo->GetRequested_Give_Units()->SetText(m.UnitsText);
    const TRef<IHL7TQ> timing = group->GetORC()->getQuantity();
    timing->GetInterval()->SetRepeatPattern(m.Repeats);
    timing->SetStartDate(m.Start);
    timing->SetEndDate(m.End);
    group->GetRXR()->getRoute()->SetText(m.Route);
    if (!m.Indication.empty()) {
      rxo->GetIndication(0)->SetIdentifier("I1");
      rxo->GetIndication(0)->SetText(m.Indication);
    }
    for (std::size_t i = 0; i < m.Observations.size(); ++i) {
      // GetRXO_OBX takes no index, so the group's current position is set first; that is what
      // gives each observation an OBX of its own.
      group->SetRXO_OBXIndex(static_cast<std::int32_t>(i));
      const TRef<IOBX> obx = group->GetRXO_OBX();
      obx->SetValue_Type("FT");
      obx->GetObservation_Identifier()->SetText(m.Observations[i].first);
      Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0))
          ->SetSimpleTypeValue(m.Observations[i].second);
    }
  }

  // The third argument stands in for the clock. With the day fixed at 31 December 2026 the
  // "Printed on" line can be compared exactly.
  std::string Page() {
    return TMedicationListPrinter::New(List, Patient, [] { return EncodeDate(2026, 12, 31); })
        ->Execute("Current Medications");
  }

  // The td texts of every body row.
  static std::vector<std::vector<std::string>> Rows(const std::string& page) {
    std::vector<std::vector<std::string>> rows;
    // Both patterns expect bare tags and match lazily, so each match ends at the nearest closing
    // tag. In this regex grammar a dot does not match a line break, so a row or cell whose markup
    // runs over several lines would not be found.
    const std::regex row("<tr>(.*?)</tr>");
    const std::regex cell("<td>(.*?)</td>");
    // The search starts at the body so that the row of headings is not counted. A page with no
    // body gives the same empty result as a body with no rows.
    const std::size_t bodyAt = page.find("<tbody");
    if (bodyAt == std::string::npos) return rows;
    const std::string body = page.substr(bodyAt);
    for (auto r = std::sregex_iterator(body.begin(), body.end(), row); r != std::sregex_iterator();
         ++r) {
      std::vector<std::string> cells;
      // The row's text needs a named variable: the inner iterator keeps positions inside this
      // string, and a temporary would be gone before the loop reads from it.
      const std::string text = (*r)[1];
      for (auto c = std::sregex_iterator(text.begin(), text.end(), cell);
           c != std::sregex_iterator(); ++c)
        cells.push_back((*c)[1]);
      rows.push_back(cells);
    }
    return rows;
  }

  void TearDown() override { StopTestFramework(); }

  TRef<IQDMedications> List = MakeRef<TebMedications>();
  TRef<IPID> Patient;
};

TEST_F(MedicationListPrinterTest, AnEmptyListGivesTheHeadingsAndTheHeaderRowOnly) {
  const std::string page = Page();
  EXPECT_NE(page.find("<title>Current Medications</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>Current Medications</h1>"), std::string::npos);
  const TDateTime printed = EncodeDate(2026, 12, 31);
  // The expected date and time go through the display formatters because their formats come from
  // settings; a literal here would tie the test to one format.
  EXPECT_NE(page.find("<p>Printed on " + FormatDisplayDate(printed) + " at " +
                      FormatDisplayTime(printed) + "</p>"),
            std::string::npos);
  // PID-5 holds Smith^John, family name first, and the heading turns it round to given name first.
  EXPECT_NE(page.find("<h3>Patient Name: John Smith</h3>"), std::string::npos) << page;
  EXPECT_NE(page.find("<h3>Patient DOB: " + HL7TSToDateText("19700215") + "</h3>"),
            std::string::npos);
  EXPECT_NE(page.find("<th>Medication</th><th>Unit Dose</th><th>Frequency</th><th>Route</th>"
                      "<th>Indication</th><th>Start Date</th><th>End Date</th><th>Notes</th>"),
            std::string::npos)
      << page;
  EXPECT_TRUE(Rows(page).empty());
}

TEST_F(MedicationListPrinterTest, EachGroupGivesOneRowOfItsCells) {
  Add({"Aspirin", "100", "mg", "mane", "Oral", "Pain", "20260301", "", {{"Reason", "with food"}}});
  // The observation's text is matched without regard to case: "REASON" fills the notes cell here
  // just as "Reason" does for Aspirin.
  Add({"Saline", "", "ml", "", "", "", "", "", {{"REASON", "first"}, {"reason", "second"}}});
  Add({"Custom", "", "", "BD", "", "", "", "20261201", {{"Dose", "x"}}});
  Add({"A & B <plus>", "", "", "", "", "", "", "", {{"Reason", "5 < 6 & 7"}}});
  const std::vector<std::vector<std::string>> rows = Rows(Page());
  const std::string nb = "&nbsp;";
  const std::vector<std::vector<std::string>> expected = {
      {"Aspirin", "100 mg", "mane", "Oral", "Pain", HL7TSToDateText("20260301"), nb, "with food"},
      // Units without an amount; a second reason is ignored.
      {"Saline", "ml", nb, nb, nb, nb, nb, "first"},
      // Neither amount nor units; an OBX other than the reason gives no notes.
      {"Custom", nb, "BD", nb, nb, nb, HL7TSToDateText("20261201"), nb},
      {"A &amp; B &lt;plus&gt;", nb, nb, nb, nb, nb, nb, "5 &lt; 6 &amp; 7"},
  };
  EXPECT_EQ(rows, expected);
}

// Runs each way of writing a dose through the printer while the same order also carries a 500 mg
// strength, so a printer that read the strength would show "500 mg" in the second cell.
TEST_F(MedicationListPrinterTest, TheUnitDoseIsTheDoseTypedNeverThePacksStrength) {
  // Each order is of a 500 mg pack (RXO-18 and RXO-19), as the medication entry frame writes it.
  struct Case {
    const char* Name;
    std::function<void(IRXO&)> WriteDose;
    const char* Printed;
  };
  // Makes a writer from a typed dose. The inner lambda copies the pointer and not the text, which
  // works because the doses passed are string literals.
  const auto typed = [](const char* dose) { return [dose](IRXO& rxo) { WriteDoseToRXO(dose, rxo); }; };
  // The typed cases show what survives the trip through the RXO: "1,000 IU" loses its comma and
  // prints as "1000 IU", while "as directed" and "1/2 tablet" print exactly as typed.
  const Case cases[] = {
      {"tablets", typed("2 tablets"), "2 tablets"},
      {"millilitres", typed("10 mL"), "10 mL"},
      {"units", typed("1000 IU"), "1000 IU"},
      {"a thousands comma", typed("1,000 IU"), "1000 IU"},
      {"a text dose", typed("as directed"), "as directed"},
      {"a dose the message cannot carry as a number", typed("1/2 tablet"), "1/2 tablet"},
      {"another writer's RXO-2 and RXO-4 text",
       [](IRXO& rxo) {
         // The units have both an identifier and a text, and the text wins: the cell is "2
         // tablets", not "2 TAB".
         rxo.SetRequested_Give_Amount_Minimum("2");
         rxo.GetRequested_Give_Units()->SetIdentifier("TAB");
         rxo.GetRequested_Give_Units()->SetText("tablets");
       },
       "2 tablets"},
      {"units with an identifier only",
       [](IRXO& rxo) {
         // With no units text the identifier takes its place, giving "10 mL".
         rxo.SetRequested_Give_Amount_Minimum("10");
         rxo.GetRequested_Give_Units()->SetIdentifier("mL");
       },
       "10 mL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new list for each case keeps earlier orders off the page; otherwise the check for exactly
    // one row would fail from the second case on.
    List = MakeRef<TebMedications>();
    const TRef<IQDMedication> group = Supports<IQDMedication>(List->Add());
    const TRef<IRXO> rxo = group->GetRXO();
    rxo->GetRequested_Give_Code()->SetText("Paracetamol 500 mg tablet");
    rxo->SetRequested_Give_Strength("500");
    rxo->GetRequested_Give_Strength_Units()->SetIdentifier("mg");
    c.WriteDose(*rxo);
    const std::vector<std::vector<std::string>> rows = Rows(Page());
    // These two checks guard the indexing below. Being fatal, a failure also ends the loop, so
    // later cases are not tried.
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_GE(rows[0].size(), 2u);
    EXPECT_EQ(rows[0][1], c.Printed);
  }
}

TEST_F(MedicationListPrinterTest, APatientIsRequired) {
  try {
    // The error is raised by New itself; Execute is never reached.
    TMedicationListPrinter::New(List, nullptr);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "PID not set.");
  }
}

TEST(MedicationListStyle, RulesAreCRLFLinesWithTabbedDeclarationsAndABlankLineBetween) {
  const std::string css = MedicationListStyleSheet();
  const std::string first =
      "* {\r\n\tmargin: 0;\r\n\tbox-sizing: border-box;\r\n}\r\n\r\nbody {\r\n\tfont-size: "
      "14px;\r\n";
  EXPECT_EQ(css.substr(0, first.size()), first);
  const std::string last = "\r\n\r\nth {\r\n\tborder-bottom: 2px solid #DDD;\r\n}\r\n";
  // The sizes are unsigned, so without this check a sheet shorter than the expected ending would
  // wrap the subtraction below and make substr throw.
  ASSERT_GT(css.size(), last.size());
  EXPECT_EQ(css.substr(css.size() - last.size()), last);
}

}  // namespace
}  // namespace halyard
