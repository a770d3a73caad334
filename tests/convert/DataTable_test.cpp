// The tables of a letter as data tables: their titles and cells, and the observations and
// medication orders they write into an editing model.
#include "convert/DataTable.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "FakeOBXTarget.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "convert/RTF2QD.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/IORCGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/IRXRGen.h"
#include "hl7/RegisterHL7.h"
#include "support/FakeStorage.h"
#include "support/OrderedDoses.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard::rtf2hl7 {
namespace {

// A cell's text in RTF: every character past ASCII as a Unicode control word (without a
// fallback character, which the letter reader takes as text unless told to skip it).
std::string RTFText(std::string_view text) {
  // Decodes one code point at a time; Utf8DecodeNext moves the position on itself, which is why
  // the loop has no step. Codes past ASCII are written as signed 16-bit decimals, as RTF takes
  // them: U+00BD gives 189, U+FFFD gives -3. The blank after the number ends the control word and
  // is not text. Backslashes and braces are copied as they are, so the text must not hold any.
  std::string rtf;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t code = Utf8DecodeNext(text, at);
    if (code < 0x80)
      rtf += static_cast<char>(code);
    else
      rtf += "\\u" +
             std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(code))) + " ";
  }
  return rtf;
}

// One RTF table row of the given cells.
std::string TableRow(const std::vector<std::string>& cells) {
  // Three cell edges are declared however many cells are passed, so a row of one or two cells has
  // fewer cells than edges. Several tests rely on such short rows.
  std::string row = "\\trowd\\cellx2000\\cellx4000\\cellx6000\\intbl ";
  for (const std::string& cell : cells) row += cell + "\\cell ";
  return row + "\\row ";
}

// A letter of a heading paragraph and a table with a heading row and `rows`.
std::string TitledTable(const std::string& title, const std::vector<std::string>& heading,
                        const std::vector<std::vector<std::string>>& rows) {
  // The colon belongs to the letter's heading, not to the title: the converter drops it.
  std::string rtf = "{\\rtf1 {\\b " + title + ":}\\par " + TableRow(heading);
  for (const auto& row : rows) rtf += TableRow(row);
  // Resetting the paragraph ends the table, so the closing text does not become part of its last
  // row.
  return rtf + "\\pard\\par After\\par}";
}

class DataTables : public ::testing::Test {
 protected:
  void SetUp() override { RegisterHL7(); }

  // The tables written as the editing model imports a letter: each identified table's header
  // with its index as LOINC index and sub-ID base, then its rows, one running set ID.
  void WriteTables(const std::string& rtf, const TDataTableSettings& settings) {
    // The settings are passed in, so these tests do not depend on any stored configuration.
    TRTF2QD converter({}, 85, settings);
    converter.Convert(rtf);
    // The set ID is handed on by reference and moved forward by the writers, so the segments of
    // several tables are numbered without a gap.
    std::int32_t obxID = 1;
    for (int i = 0; i < converter.TableCount(); ++i) {
      TRef<IDataTable> table = converter.GetTable(i);
      // A skipped table still counts towards the index, so the first identified table can have
      // index 1, which then shows in its sub-IDs.
      if (!table->GetIdentified()) continue;
      table->WriteHeaderToModel(FModel, i, obxID, IntToStr(i));
      // Row 0 is the heading row and goes through the same call; what becomes of it is up to the
      // table.
      for (int row = 0; row < table->GetRowCount(); ++row) {
        table->WriteToModel(FModel, row, obxID, IntToStr(i));
      }
    }
    FNextOBXID = obxID;
  }

  // Declared first, so it is built before the model and destroyed after it.
  TScopedLogFramework FFramework;
  TRef<TFakeOBXTarget> FModel = MakeRef<TFakeOBXTarget>();
  std::int32_t FNextOBXID = 0;
};

TEST_F(DataTables, TitledByTheTextBeforeThemOrByTheirPlace) {
  TRTF2QD converter({}, 85);
  // The first table has no text before it and is named by its place. The second takes the last
  // paragraph that is not empty, past the blank one, and its two rows in succession make one
  // table. The third shows that a title needs neither bold type nor a colon.
  converter.Convert("{\\rtf1 " + TableRow({"a", "b"}) + "\\pard {\\b Past History:}\\par\\par " +
                    TableRow({"c"}) + TableRow({"d"}) + "\\pard x\\par " + TableRow({"e"}) +
                    "}");
  ASSERT_EQ(converter.TableCount(), 3);
  TStringList titles;
  // TableList replaces what the list holds, so this entry must be gone.
  titles.Add("stale");
  converter.TableList(titles);
  EXPECT_EQ(titles.Text(), "Table 1\r\nPast History\r\nx\r\n");
  // Names match by exact case. An unknown name or an index outside the list gives a null table and
  // does not raise.
  EXPECT_EQ(converter.GetTablebyName("Past History"), converter.GetTable(1));
  EXPECT_FALSE(converter.GetTablebyName("PAST HISTORY"));
  EXPECT_FALSE(converter.GetTable(3));
  EXPECT_FALSE(converter.GetTable(-1));
}

TEST_F(DataTables, TakeTrimmedCellsWithoutTheEmptyLastRowAndCell) {
  TRTF2QD converter({}, 85);
  converter.Convert("{\\rtf1 " + TableRow({" {\\b Date} ", "Condition\\par more"}) +
                    TableRow({"12 March 2001"}) + "}");
  TRef<IDataTable> table = converter.GetTable(0);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->GetRowCount(), 2);
  EXPECT_EQ(table->GetColumnCount(), 2);
  EXPECT_EQ(table->Cell(0, 0), "Date");
  // A paragraph break inside a cell vanishes without a blank in its place, so the two words run
  // together.
  EXPECT_EQ(table->Cell(0, 1), "Conditionmore");
  EXPECT_EQ(table->Cell(1, 0), "12 March 2001");
  // A missing cell reads as empty, even at column 5 of a table with two, since rows may be short.
  // A row past the last is an error instead and raises.
  EXPECT_EQ(table->Cell(1, 1), "");
  EXPECT_EQ(table->Cell(1, 5), "");
  ExpectRaisesPrefix<EAssertionFailed>([&] { table->Cell(2, 0); }, "Row index out of range");
}

TEST_F(DataTables, OtherTablesAreNotWritten) {
  // The title is neither that of a past history nor of medications, so the table stays
  // unidentified, nothing is written and the set ID keeps its start value of 1.
  WriteTables(TitledTable("Results", {"Test", "Value"}, {{"Hb", "140"}}), {});
  EXPECT_EQ(FModel->OBXText(), "");
  EXPECT_EQ(FNextOBXID, 1);

  // The 85 passed here is the length of the text line checked at the end: 11 and a blank for the
  // first column, 5 and a blank for the second, which is as wide as its heading "Value", then 66
  // and a blank for the empty last one: 12 + 6 + 67 = 85.
  TRTF2QD converter({}, 85);
  converter.Convert(TitledTable("Results", {"Test", "Value"}, {{"Haemoglobin", "140"}}));
  TRef<IDataTable> table = converter.GetTable(0);
  EXPECT_EQ(table->GetTitle(), "Results");
  EXPECT_EQ(table->CodingScheme(), "L");
  EXPECT_EQ(table->GetIdentifier(1), "Haemoglobin");
  // Each column at its natural width and a blank; the empty last column fills the line.
  EXPECT_EQ(table->GetasString(1), "Haemoglobin 140" + std::string(2 + 1 + 66 + 1, ' '));
}

// The second letter loses its first seven characters, the opening brace with the rtf1 word and its
// blank, so that both tables stand in one RTF group. The capital letters in the title show that a
// table is identified whatever the case, although GetTablebyName minds it.
TEST_F(DataTables, PastHistoryBecomesHistoryObservations) {
  // A generic table first: it writes nothing, but the past history is table 1.
  const std::string rtf =
      "{\\rtf1 Results\\par " + TableRow({"Test", "Value"}) +
      TitledTable("PAST HISTORY", {"Date", "Condition"}, {{"12 March 2001", "Asthma"}})
          .substr(7);
  struct Case {
    const char* name;
    bool allowEditing;
    std::string obx;
  };
  // The settings alone decide between plain text observations and the coded archetype form. In
  // both, the sub-ID begins with 1, the index of the table, and "12 March 2001" ends up as
  // 20010312 in the last field of the row's segment.
  const Case cases[] = {
      {"editing off", false,
       "OBX|1|ST|8251-1^^LN|1|PAST HISTORY\r"
       "OBX|2|ST|11348-0^^LN|1|Condition||||||F\r"
       "OBX|3|ST|11348-0^^LN|1|Asthma||||||F|||20010312\r"},
      {"editing on", true,
       "OBX|1|RP|60572-5^^LN^ENTRY^^EN 13606|1|CEN-LegacyHistory.v1^Legacy History&"
       "CEN-LegacyHistory.v1&L^TX^Octet-stream||||||F\r"
       "OBX|2|CE|15431-0^^LN^CLUSTER^^EN 13606|1.1|^Patient History^^at0005^^"
       "CEN-LegacyHistory.v1||||||F\r"
       "OBX|3|CE|11348-0^^LN^at0004^^CEN-LegacyHistory.v1|1.1.1.1.1.1|^Asthma||||||F|||"
       "20010312\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Segments pile up in a model, so a case needs one of its own.
    FModel = MakeRef<TFakeOBXTarget>();
    TDataTableSettings settings;
    settings.AllowPastHistoryEditing = c.allowEditing;
    WriteTables(rtf, settings);
    EXPECT_EQ(FModel->OBXText(), c.obx);
    // The header, the heading row and one data row take the IDs 1 to 3, in either form.
    EXPECT_EQ(FNextOBXID, 4);
  }
}

TEST_F(DataTables, PastHistoryDateThatDoesNotExistRaises) {
  // The date is neither moved on to March nor passed on as text: the conversion raises, and the
  // exception leaves through WriteTables.
  EXPECT_THROW(
      WriteTables(TitledTable("Past History", {"Date", "Condition"}, {{"31 February 2001", "X"}}),
                  {}),
      EConvertError);
}

TEST_F(DataTables, MedicationsBecomeObservationsWithTheirDirections) {
  // Without CaptureAsREF the medications are text: dose and directions share one value, with the
  // HL7 escapes H and N switching highlighting on and off around the label. The heading row is
  // written in the same way, and the title is recognised in small letters.
  WriteTables(TitledTable("current medications", {"Drug", "Dose", "Directions"},
                          {{"Amoxicillin 500mg capsule", "500-1000 mg", "tds"}}),
              {});
  EXPECT_EQ(FModel->OBXText(),
            "OBX|1|ST|15431-0^^LN|0|current medications\r"
            "OBX|2|ST|Drug^Drug^MD|0|Dose\\H\\ Sig:\\N\\Directions||||||F\r"
            "OBX|3|ST|Amoxicillin 500mg capsule^Amoxicillin 500mg capsule^MD|0|"
            "500-1000 mg\\H\\ Sig:\\N\\tds||||||F\r");
  // Text observations leave the model's medication list alone.
  EXPECT_EQ(FModel->GetMedication()->Count(), 0);
}

TEST_F(DataTables, MedicationsCapturedAsReferralBecomeOrders) {
  struct Case {
    const char* drug;
    const char* dose;
    const char* orc;
    const char* rxo;
    const char* rxr;
  };
  // "500-1000 mg" fills RXO-2 with 500, RXO-3 with 1000 and RXO-4 with mg, while the ORC-7
  // quantity takes the lower amount, 500&mg. The route follows from the form named in the drug's
  // text, such as capsule, cream or suppository; where none is recognised its code stays empty.
  // "1/2 tablet" leaves the amounts empty and travels whole as the fifth component of RXO-4, so
  // ORC-7 keeps just the directions.
  const Case cases[] = {
      {"Amoxicillin 500mg capsule", "500-1000 mg", "ORC|RE||||||500&mg^tds",
       "RXO|Amoxicillin 500mg capsule^Amoxicillin 500mg capsule^MD|500|1000|mg^mg^L",
       "RXR|PO^Per Oral^HL70162"},
      {"Paracetamol tablet", "2 tablets", "ORC|RE||||||2&tablets^tds",
       "RXO|Paracetamol tablet^Paracetamol tablet^MD|2||tablets^tablets^L",
       "RXR|PO^Per Oral^HL70162"},
      {"Hydrocortisone cream", "1.5 g", "ORC|RE||||||1.5&g^tds",
       "RXO|Hydrocortisone cream^Hydrocortisone cream^MD|1.5||g^g^L",
       "RXR|AP^Apply Externally^HL70162"},
      {"Chloramphenicol eye drops", "1 drop", "ORC|RE||||||1&drop^tds",
       "RXO|Chloramphenicol eye drops^Chloramphenicol eye drops^MD|1||drop^drop^L",
       "RXR|OP^Opthalmic^HL70162"},
      {"Glycerol suppository", "1", "ORC|RE||||||1^tds",
       "RXO|Glycerol suppository^Glycerol suppository^MD|1||^^L",
       "RXR|PR^Rectal^HL70162"},
      // The sign belongs to the units: the amount is one number, as a prescription reads it.
      {"Salbutamol inhaler", "2 puffs+", "ORC|RE||||||2&puffs+^tds",
       "RXO|Salbutamol inhaler^Salbutamol inhaler^MD|2||puffs+^puffs+^L",
       "RXR|^Not specified"},
      // A dose no number carries goes whole, its digits never run together.
      {"Paracetamol liquid", "10 mg/5 mL", "ORC|RE||||||10&mg/5 mL^tds",
       "RXO|Paracetamol liquid^Paracetamol liquid^MD|10||mg/5 mL^mg/5 mL^L",
       "RXR|^Not specified"},
      {"Aspirin tablet", "1/2 tablet", "ORC|RE||||||^tds",
       "RXO|Aspirin tablet^Aspirin tablet^MD|||^^^^1/2 tablet", "RXR|PO^Per Oral^HL70162"},
  };
  std::vector<std::vector<std::string>> rows;
  for (const Case& c : cases) rows.push_back({c.drug, c.dose, "tds"});
  // A row with a blank drug makes no order, although it has a dose and directions.
  rows.push_back({" ", "5 mg", "daily"});
  // A medication from before: the heading row empties the list.
  TRef<IMOMedications> medications = FModel->GetMedication();
  medications->Add();
  TDataTableSettings settings;
  settings.CaptureAsREF = true;
  WriteTables(TitledTable("Current Medications", {"Drug", "Dose", "Directions"}, rows), settings);
  // Captured as orders, the table leaves no observation, not even for its title.
  EXPECT_EQ(FModel->OBXText(), "");
  // The count also proves that the earlier medication and the row without a drug are gone. It is
  // asserted because the loop uses the position to find the expected case.
  ASSERT_EQ(medications->Count(), static_cast<std::int32_t>(std::size(cases)));
  for (std::int32_t i = 0; i < medications->Count(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.drug);
    TRef<IMOMedication> medication = medications->GetItem(i);
    EXPECT_EQ(Supports<IHL7Segment>(medication->GetORC())->GetSegmentString(), c.orc);
    EXPECT_EQ(Supports<IHL7Segment>(medication->GetRXO())->GetSegmentString(), c.rxo);
    EXPECT_EQ(Supports<IHL7Segment>(medication->GetRXR())->GetSegmentString(), c.rxr);
  }
}

TEST(MedicationDose, SplitsAmountUnitsAndRanges) {
  struct Case {
    const char* dose;
    const char* amount;
    const char* upper;
    const char* units;
  };
  // A text without any number is not refused: it goes whole into the units, with no amount. Blanks
  // around the hyphen of a range and between amount and units are optional.
  const Case cases[] = {
      {"2 tablets", "2", "", "tablets"},
      {"500-1000 mg", "500", "1000", "mg"},
      {"0.5 - 1 mL", "0.5", "1", "mL"},
      {"10mg", "10", "", "mg"},
      {"as directed", "", "", "as directed"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dose);
    const TMedicationDose dose = SplitMedicationDose(c.dose);
    EXPECT_EQ(dose.Amount, c.amount);
    EXPECT_EQ(dose.UpperAmount, c.upper);
    EXPECT_EQ(dose.Units, c.units);
    // A non-empty upper amount in the case stands for a range.
    EXPECT_EQ(dose.Range, *c.upper != 0);
    EXPECT_FALSE(dose.Refused);
  }
  // Refused are a fraction, a decimal comma, a blank between digits, a range with units on both
  // sides and a leading sign. Reading just the first number of these would give a wrong dose, for
  // example 1 for "1/2 tablet".
  for (const char* refused : {"1/2 tablet", "0,5 mg", "1 000 mg", "500 mg - 1 g", "-5 mg"}) {
    SCOPED_TRACE(refused);
    const TMedicationDose dose = SplitMedicationDose(refused);
    EXPECT_TRUE(dose.Refused);
    // The joined text is empty only if all three parts are, so no half-read amount is left behind.
    EXPECT_EQ(dose.Amount + dose.UpperAmount + dose.Units, "");
  }
}

// Every shape of dose a letter's table holds is the order of the shared table's rows, and its
// ORC-7 quantity takes the same amount.
TEST_F(DataTables, EveryDoseOfTheTableIsWrittenAsItsRowsOrder) {
  // The pointers are used after the loop, so OrderedDoses must hand out a container that lives on.
  std::vector<const TOrderedDose*> doses;
  std::vector<std::vector<std::string>> rows;
  for (const TOrderedDose& dose : OrderedDoses()) {
    if (dose.Writer != TDoseWriter::Table) continue;
    // Doses and rows are added in step, after the filter on the writer, so medication i belongs to
    // dose i.
    doses.push_back(&dose);
    rows.push_back({"Drug one", RTFText(dose.Typed), "tds"});
  }
  TDataTableSettings settings;
  settings.CaptureAsREF = true;
  WriteTables(TitledTable("Current Medications", {"Drug", "Dose", "Directions"}, rows), settings);
  TRef<IMOMedications> medications = FModel->GetMedication();
  ASSERT_EQ(medications->Count(), static_cast<std::int32_t>(doses.size()));
  for (std::size_t i = 0; i < doses.size(); ++i) {
    const TOrderedDose& dose = *doses[i];
    SCOPED_TRACE(dose.Name);
    TRef<IMOMedication> medication = medications->GetItem(static_cast<std::int32_t>(i));
    const std::string rxo = Supports<IHL7Segment>(medication->GetRXO())->GetSegmentString();
    // The drug is a made-up one, so the dose fields are compared and not the whole segment.
    EXPECT_EQ(DoseFieldsOf(rxo), DoseFieldsOf(dose.RXO));
    // Part 0 is the segment name, so the part numbers equal the field numbers: 2 is the amount and
    // 4 the units, of which the first component counts.
    const std::string amount = SplitPart(dose.RXO, 2);
    const std::string units = SplitPart(SplitPart(dose.RXO, 4), 0, '^');
    const std::string orc = Supports<IHL7Segment>(medication->GetORC())->GetSegmentString();
    // Without units the ampersand goes too: an amount of 1 gives "1^tds", and a dose with no
    // amount gives "^tds".
    EXPECT_EQ(SplitPart(orc, 7), (units.empty() ? amount : amount + "&" + units) + "^tds");
  }
}

TEST(DataTableSettings, ReadFromTheEditingConfiguration) {
  RegisterConfig();
  RegisterHL7();
  TRef<TFakeStorage> storage = MakeRef<TFakeStorage>();
  // These headers differ from the titles used in the other tests, so a table found by them proves
  // that the stored settings were read.
  storage->WriteString("COMSERVER", "PAST HISTORY HEADER", "History");
  storage->WriteString("COMSERVER", "MEDICATION HEADER", "Drugs");
  storage->WriteBool("COMSERVER", "CAPTURE_AS_REF", true);
  storage->WriteBool("EHR", "ALLOW_EHR_EDIT", true);
  TTestServices services;
  services.GlobalStorage = storage;
  StartTestFramework(services);
  // Drops any configuration held from before, so that the converter takes its settings from the
  // storage filled above.
  ReleaseFrameworkConfig();
  {
    // Built without arguments, the converter takes its settings from the configuration. The block
    // ends its life before the configuration is released and the framework stopped.
    TRTF2QD converter;
    // The third table bears the title that the other tests recognise; with another header
    // configured it must stay unidentified.
    converter.Convert("{\\rtf1 History\\par " + TableRow({"Date", "Condition"}) +
                      "\\pard Drugs\\par " + TableRow({"Drug", "Dose", "Directions"}) +
                      "\\pard Past History\\par " + TableRow({"a"}) + "}");
    TRef<TFakeOBXTarget> model = MakeRef<TFakeOBXTarget>();
    std::int32_t obxID = 1;
    converter.GetTablebyName("History")->WriteHeaderToModel(model, 0, obxID, "0");
    converter.GetTablebyName("Drugs")->WriteHeaderToModel(model, 1, obxID, "1");
    // A header takes one set ID per table, so two of them move it from 1 to 3.
    EXPECT_EQ(obxID, 3);
    // The types RP and CE show that ALLOW_EHR_EDIT was read: with editing off, both headers are
    // written as ST.
    EXPECT_EQ(model->GetOBX(0)->GetValue_Type(), "RP");
    EXPECT_EQ(model->GetOBX(1)->GetValue_Type(), "CE");
    EXPECT_EQ(converter.GetTablebyName("Drugs")->CodingScheme(), "MD");
    EXPECT_FALSE(converter.GetTablebyName("Past History")->GetIdentified());
  }
  ReleaseFrameworkConfig();
  StopTestFramework();
}

}  // namespace
}  // namespace halyard::rtf2hl7
