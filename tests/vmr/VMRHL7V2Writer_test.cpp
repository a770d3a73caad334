// The record writer: PID, the root OBX, the section tree with its sub-IDs and set IDs, the rows
// that saving once dropped (notes, average daily alcohol intake, pain), and what the program's
// results view shows of a written record.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/RegisterHTML.h"
#include "html/style/UHTMLDisplayParams.h"
#include "html/vmr/UHL7V2VMRRenderer.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "vmr/VMRHL7V2Writer.h"
#include "vmr_hl7_fixture.h"
#include "vmr_record_support.h"

namespace halyard::HL7_v2_VMR_V1 {
namespace {

using namespace test;

// The fields of one written segment, from 0 (the name).
std::vector<std::string> WriterFields(const std::string& line) {
  // Splits one line at the bars and keeps empty fields, so an index equals the HL7 field number:
  // "OBX|1|RP" gives OBX, 1, RP. That does not hold for MSH, whose first field is the separator
  // itself.
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    // For the last field bar is npos and the computed length is huge; substr cuts it at the end of
    // the line. A trailing bar therefore yields one more empty field.
    fields.push_back(line.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return fields;
}

// Returns the segments of one name in the order of the message, each already split into fields.
std::vector<std::vector<std::string>> WrittenSegments(const std::string& er7, const std::string& name) {
  std::vector<std::vector<std::string>> segments;
  std::size_t start = 0;
  while (start < er7.size()) {
    // Either line end is accepted. With a CR LF pair an empty line appears between two segments,
    // and the name test below drops it.
    std::size_t end = er7.find_first_of("\r\n", start);
    if (end == std::string::npos) end = er7.size();
    const std::string line = er7.substr(start, end - start);
    // The bar belongs to the comparison so that just the whole segment name matches, not a longer
    // one that begins alike.
    if (line.rfind(name + "|", 0) == 0) segments.push_back(WriterFields(line));
    start = end + 1;
  }
  return segments;
}

// A segment may end before the field asked for. That reads as empty, so an expected "" covers both
// a blank field and one left off the end of the line.
std::string WriterField(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}

// Tests build a record, write it to a message text and look at the text alone. Tree shows the
// structure of the whole message, Row picks a single OBX out of it.
class VMRWriter : public VmrHL7Test {
 protected:
  void SetUp() override {
    VmrHL7Test::SetUp();
    RegisterXML();
  }
  // Sets the record, converts it, then fetches the text; the order matters because the text is the
  // result of the conversion. A new writer for each call keeps the segments of one message out of
  // the next.
  std::string Write(const TRef<ISinglePatient>& record) {
    TVMRV2_VMRToHL7v2 writer;
    writer.SetSinglePatient(record);
    writer.ConvertVMRToHL7V2();
    return writer.HL7BatchFile();
  }
  // "sub-ID type identifier" of each OBX, one a line.
  static std::string Tree(const std::string& er7) {
    // Values are left out on purpose of the comparison: a tree can match while values, units or
    // dates differ. RowValues covers those for chosen rows.
    std::string tree;
    for (const auto& obx : WrittenSegments(er7, "OBX"))
      tree += WriterField(obx, 4) + " " + WriterField(obx, 2) + " " + WriterField(obx, 3) + "\n";
    return tree;
  }
  // The OBX of that sub-ID: set ID, type, identifier, value, units, date; empty when none.
  static std::vector<std::string> Row(const std::string& er7, const std::string& subID) {
    // The sub-ID must match in full, so "1.1" does not find "1.10". The first match is returned.
    for (const auto& obx : WrittenSegments(er7, "OBX"))
      if (WriterField(obx, 4) == subID) return obx;
    // Reading fields of this empty result gives "", which looks like blank fields; check for an
    // empty row before comparing.
    return {};
  }
};

// Sections without data write no header: the root row is the single OBX. The root still has set ID
// 1 and sub-ID 1, below which the sections of a fuller record are numbered.
TEST_F(VMRWriter, APatientAloneGivesThePIDAndTheRootOnly) {
  auto record = MakeRef<TSinglePatient>();
  record->Setpatient(JaneCitizen());
  const std::string er7 = Write(TRef<ISinglePatient>(record.get()));
  const auto obx = WrittenSegments(er7, "OBX");
  // Checked with ASSERT since obx[0] is read next; the message text is printed when the count is
  // wrong.
  ASSERT_EQ(obx.size(), 1u) << er7;
  EXPECT_EQ(WriterField(obx[0], 1), "1");
  EXPECT_EQ(WriterField(obx[0], 2), "RP");
  EXPECT_EQ(WriterField(obx[0], 3), "60572-5^^LN");
  EXPECT_EQ(WriterField(obx[0], 4), "1");
  // The root's value names the archetype, the same ID that the reading direction is given as its
  // archetype ID.
  EXPECT_EQ(WriterField(obx[0], 5), "HL7V2-VMR.v1^HL7V2 VMR&99A-9AAC5A649D18B6F2&L^TEXT^Octet-stream");
  const auto pid = WrittenSegments(er7, "PID");
  ASSERT_EQ(pid.size(), 1u);
  EXPECT_EQ(WriterField(pid[0], 1), "1");
  EXPECT_EQ(WriterField(pid[0], 3), "8003608166690503^^^&1.2.36.1.2001.1003.0&ISO");
  // Compares just the beginning, so further name components may follow without failing the test.
  EXPECT_EQ(WriterField(pid[0], 5).rfind("Citizen^Jane", 0), 0u) << WriterField(pid[0], 5);
  EXPECT_EQ(WriterField(pid[0], 7), "19700215");
  EXPECT_EQ(WriterField(pid[0], 8), "F");
  // The frame of the message is complete even though the record holds no clinical data: one MSH
  // and one OBR.
  EXPECT_EQ(WrittenSegments(er7, "MSH").size(), 1u);
  EXPECT_EQ(WrittenSegments(er7, "OBR").size(), 1u);
}

TEST_F(VMRWriter, TheRichRecordAsATreeWithSetIDsOverTheWholeMessage) {
  const std::string er7 = Write(TRef<ISinglePatient>(RichRecord().get()));
  // The header row is identical for all groups; which section it opens is said in its value, for
  // example "34046-3^History of Presenting Complaint^LN" at 1.1.
  const std::string cluster = " CE 70949-3^^LN^CLUSTER^^EN 13606\n";
  // The whole tree is compared as one string, so an added, missing or reordered row fails the
  // test. Sections follow in numeric order, with 1.10 after 1.9.
  EXPECT_EQ(Tree(er7),
            "1 RP 60572-5^^LN\n"
            "1.1" + cluster +
            "1.1.1 CE 10154-3^Chief Complaint^LN^33962009^^SCT\n"
            "1.1.2 DT 11368-8^Date of Onset^LN^298059007^^SCT\n"
            "1.1.3 FT 8251-1^Notes^LN\n"
            "1.2" + cluster +
            "1.2.1.1.1 CE 11349-8^Past Illness^LN\n"
            "1.2.1.1.2 CE 408731000^Temporal Context^SCT\n"
            "1.2.1.1.3 DR 11368-8^Illness Dates^LN\n"
            "1.2.1.1.4 FT 8251-1^Notes on Illness^LN\n"
            "1.2.1.2.1 CE 11349-8^Past Illness^LN\n"
            "1.2.1.2.3 DR 11368-8^Illness Dates^LN\n"
            "1.2.1.2.4 FT 8251-1^Notes on Illness^LN\n"
            "1.3" + cluster +
            "1.3.1.1.1 CE 29300-1^Procedure Performed^LN\n"
            "1.3.1.1.2 FT 8251-1^Notes on Procedure^LN\n"
            "1.3.1.2.1 CE 29300-1^Procedure Performed^LN\n"
            "1.3.1.2.2 FT 8251-1^Notes on Procedure^LN\n"
            "1.4" + cluster +
            "1.4.1 ST X0045^Patients Family Tree ID^LN^422549004^^SCT\n"
            "1.4.2 ST X0043^Natural Father ID^LN^396278008^^SCT\n"
            "1.4.3 ST X0044^Natural Mother ID^LN^396278008^^SCT\n"
            "1.4.4" + cluster +
            "1.4.4.1.1.1 ST X0031^Relative Name^LN\n"
            "1.4.4.1.1.2 CE 44767-2^Relationship^LN^125677006^^SCT\n"
            "1.4.4.1.1.3 ST X0032^Relative ID^LN\n"
            "1.4.4.1.1.6 NM 39016-1^deceasedEstimatedAge^LN^420259009^^SCT\n"
            "1.4.4.1.1.8.1" + cluster +
            "1.4.4.1.1.8.1.1 CE X0036^Clinical Observation^LN\n"
            "1.4.4.1.1.8.1.2 CE X0040^Negation Indicator^LN\n"
            "1.4.4.1.1.8.1.3 CE 54112-8^Cause of Death^LN^184305005^^SCT\n"
            "1.4.4.1.1.8.1.4 NM 54115-1^DataEstimatedAge^LN\n"
            "1.4.4.1.1.8.1.5.1 ST X0037^Genetic Loci^LN\n"
            "1.4.4.1.1.8.1.5.2 ST X0037^Genetic Loci^LN\n"
            "1.4.4.1.1.8.2" + cluster +
            "1.4.4.1.1.8.2.1 CE X0036^Clinical Observation^LN\n"
            "1.4.4.1.1.8.2.2 CE X0040^Negation Indicator^LN\n"
            "1.4.4.1.1.8.2.3 CE 54112-8^Cause of Death^LN^184305005^^SCT\n"
            "1.4.4.1.1.8.2.4 NM 54115-1^DataEstimatedAge^LN\n"
            "1.4.4.1.2.1 ST X0031^Relative Name^LN\n"
            "1.4.4.1.2.2 CE 44767-2^Relationship^LN^125677006^^SCT\n"
            "1.4.4.1.2.3 ST X0032^Relative ID^LN\n"
            "1.4.4.1.2.4 ST X0043^Natural Father ID^LN^396278008^^SCT\n"
            "1.4.4.1.2.5 ST X0044^Natural Mother ID^LN^396278008^^SCT\n"
            "1.4.4.1.2.6 NM 39016-1^deceasedEstimatedAge^LN^420259009^^SCT\n"
            "1.4.4.1.2.8.1" + cluster +
            "1.4.4.1.2.8.1.1 CE X0036^Clinical Observation^LN\n"
            "1.4.4.1.2.8.1.2 CE X0040^Negation Indicator^LN\n"
            "1.4.4.1.2.8.1.3 CE 54112-8^Cause of Death^LN^184305005^^SCT\n"
            "1.4.4.1.2.8.1.4 NM 54115-1^DataEstimatedAge^LN\n"
            "1.4.5" + cluster +
            "1.4.5.1.1.1 CE 51967-8^Genetic Disease Assessed^LN\n"
            "1.4.5.1.1.2" + cluster +
            "1.4.5.1.1.2.1 CE X0184^Genetic Algorithm Used^LN\n"
            "1.4.5.1.1.2.2 NM X0186^Sensitivity^LN\n"
            "1.4.5.1.1.3.1 NM X0187^Probability of Disease^LN\n"
            "1.5" + cluster +
            "1.5.1 NM 11996-6^Gravida^LN^161732006^^SCT\n"
            "1.5.2 NM 11977-6^Parity^LN^364325004^^SCT\n"
            "1.5.3 NM 248989003^Miscarriages^SCT\n"
            "1.5.4 NM 252114001^Terminations^SCT\n"
            "1.6" + cluster +
            "1.6.1 FT 10166-7^Social Situation^LN^160476009^^SCT\n"
            "1.7" + cluster +
            "1.7.1" + cluster +
            "1.7.1.1 CE 63638-1^Tobacco use and exposure^LN^229819007^^SCT\n"
            "1.7.1.2 NM 63858-5^Tobacco smoking consumption^LN^266918002^^SCT\n"
            "1.7.1.3 NM 401201003^Lifetime Intake^SCT\n"
            "1.7.1.4 DT 160625004^Date Ceased^SCT\n"
            "1.7.2" + cluster +
            "1.7.2.1 CE 160573003^Alcohol Intake^SCT\n"
            "1.7.2.2 DT 228329000^Last Drank Alcohol^SCT\n"
            "1.7.2.3" + cluster +
            "1.7.2.3.1 NM 63597-9^Number of days alcohol consumed^LN\n"
            "1.7.2.3.2 NM 63598-7^Standard drinks per day on a drinking day in last 30 days^LN\n"
            "1.7.2.4 NM 74013-4^Average Daily Alcohol Intake^LN^443315005^^SCT\n"
            "1.7.2.5 NM 62549-1^Maximum Daily Standard Drinks^LN^442547005^^SCT\n"
            "1.7.2.6 NM 228330005^Years Alcohol Consumed^SCT\n"
            "1.7.2.7 CE 62551-7^Alcohol abuse or dependence (eg DSM IV)^LN\n"
            "1.7.3" + cluster +
            "1.7.3.1.1 CE 228366006^Drug misuse details^SCT\n"
            "1.7.3.1.2 CE 228366006^Drug misuse details^SCT\n"
            "1.8" + cluster +
            "1.8.1 CE 61686008^Currently Exercising^SCT\n"
            "1.8.2 CE 55410-5^Exercise Type^LN^391105003^^SCT\n"
            "1.8.3 NM 55411-3^Time Spent Exercising^LN^228450008^^SCT\n"
            "1.9" + cluster +
            "1.9.1.1" + cluster +
            "1.9.1.1.1 NM 8480-6^Systolic Pressure^LN^271649006^^SCT\n"
            "1.9.1.1.2 NM 8462-4^Diastolic Pressure^LN^271650006^^SCT\n"
            "1.9.1.1.3 CE 8361-8^Patient Position^LN^424724000^^SCT\n"
            "1.9.1.2" + cluster +
            "1.9.1.2.1 NM 8480-6^Systolic Pressure^LN^271649006^^SCT\n"
            "1.9.1.2.2 NM 8462-4^Diastolic Pressure^LN^271650006^^SCT\n"
            "1.9.1.2.3 CE 8361-8^Patient Position^LN^424724000^^SCT\n"
            "1.9.2.1 NM 8893-0^Pulse rate^LN^78564009^^SCT\n"
            "1.9.3.1 NM 62297-7^Weight^LN^27113001^^SCT\n"
            "1.9.3.2 NM 62297-7^Weight^LN^27113001^^SCT\n"
            "1.9.3.3 NM 62297-7^Weight^LN^27113001^^SCT\n"
            "1.9.4.1 NM 39156-5^Body Mass Index^LN^60621009^^SCT\n"
            "1.9.5.1 NM 2710-2^Oxygen Saturation^LN^103228002^^SCT\n"
            "1.9.6.1 NM 8301-4^Height^LN^50373000^^SCT\n"
            "1.9.7.1 NM 11289-6^Temperature^LN^386725007^^SCT\n"
            "1.9.8.1 NM 9279-1^Respiratory rate^LN^86290005^^SCT\n"
            "1.9.9.1 NM 72514-3^Pain^LN^22253000^^SCT\n"
            "1.9.9.2 CE 72514-3^Pain^LN^22253000^^SCT\n"
            "1.10" + cluster +
            "1.10.1.1.1 CE X0060^Alert Type^LN\n"
            "1.10.1.1.2 CE X0061^Active^LN\n"
            "1.10.1.1.3 CE X0062^Specific Alert^LN\n"
            "1.10.1.1.4 CE X0064^Reported by^LN\n"
            "1.10.1.1.5 DT X0063^Recorded date^LN\n"
            "1.10.1.2.1 CE X0060^Alert Type^LN\n"
            "1.10.1.2.2 CE X0061^Active^LN\n"
            "1.10.1.2.3 CE X0062^Specific Alert^LN\n"
            "1.10.1.2.5 DT X0063^Recorded date^LN\n");
  // Set IDs run over the whole message, section headers included.
  const auto obx = WrittenSegments(er7, "OBX");
  // The index counts from 0 and set IDs from 1, so the root is 1 and the header of the first
  // section 2.
  for (std::size_t i = 0; i < obx.size(); ++i) EXPECT_EQ(WriterField(obx[i], 1), std::to_string(i + 1));
}

// Truth values are written as SNOMED CT codes, True as 31874001 and False as 64100000. A period is
// one DR value with start and end as components, 2010^2012. Dates of vitals and procedures have no
// row of their own but go into OBX-14, with a time of day for the blood pressure and as a day for
// the weight. Pain is either a score with a unit or a code without one.
TEST_F(VMRWriter, RowValues) {
  const std::string er7 = Write(TRef<ISinglePatient>(RichRecord().get()));
  struct Case {
    const char* subID;
    const char* value;  // OBX-5
    const char* units;  // OBX-6
    const char* date;   // OBX-14
  } cases[] = {
      {"1.1", "34046-3^History of Presenting Complaint^LN", "", ""},
      {"1.1.1", "29857009^Chest pain^SCT", "", ""},
      {"1.1.2", "20240210", "", ""},
      {"1.1.3", "Chest pain on exertion", "", ""},
      {"1.2.1.1.3", "2010^2012", "", ""},
      {"1.2.1.1.4", "Diet controlled", "", ""},
      {"1.3.1.1.1", "80146002^Appendicectomy^SCT", "", "20150404"},
      {"1.3.1.2.2", "No complications", "", ""},
      {"1.4.1", "FT-1", "", ""},
      {"1.4.4.1.1.8.1.2", "64100000^False^SCT", "", ""},
      {"1.4.4.1.1.8.1.3", "31874001^True^SCT", "", ""},
      {"1.4.4.1.1.8.1.5.2", "BRCA2", "", ""},
      {"1.4.5.1.1.3.1", "0.3", "%", ""},
      {"1.5.1", "3", "", ""},
      {"1.7.2.3.1", "12", "", ""},
      {"1.7.2.4", "2", "{drinks}/d", ""},
      {"1.9.1.2.1", "135", "mm[Hg]", "20240302090000"},
      {"1.9.1.2.3", "33586001^Sitting^SCT", "", "20240302090000"},
      {"1.9.3.2", "69.5", "kg", "20240201"},
      {"1.9.9.1", "3", "{score}", "20240301"},
      {"1.9.9.2", "76948002^Severe pain^SCT", "", "20240302"},
      {"1.10.1.2.2", "64100000^False^SCT", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subID);
    const auto row = Row(er7, c.subID);
    // Many rows expect empty units and dates, which a missing row would also produce. The ASSERT
    // stops the test there.
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(WriterField(row, 5), c.value);
    EXPECT_EQ(WriterField(row, 6), c.units);
    EXPECT_EQ(WriterField(row, 14), c.date);
  }
}

// A quantity that carries a translation is written with the unit from that translation, code and
// system name as sent: OBX-6 becomes KG^^ISO+ and not the value's own "kg". The middle component
// is empty because no display name is set.
TEST_F(VMRWriter, AReceivedQuantityKeepsItsUnitAsSent) {
  auto record = MakeRef<TSinglePatient>();
  // The value's own unit differs in case from the translated one, which makes visible which of the
  // two reached OBX-6.
  auto weight = Qty("70", "kg");
  auto pqr = MakeRef<TPQR>();
  pqr->Setcode(S("KG"));
  pqr->SetcodeSystemName(S("ISO+"));
  auto translations = MakeRef<TSequence_PQR_>();
  translations->Add(TRef<IOCLAny>(pqr.get()));
  weight->Settranslation(TRef<ISequence_PQR_>(translations.get()));
  // Weight is the third group in CreateValued and the third in the sub-ID, 1.9.3.1. The vitals
  // keep their number 9 although the record has no other section and no patient.
  record->Setvitals(TRef<IVitals>(
      TVitals::CreateValued({}, {}, Vitals({Vital(TRef<IOCLAny>(weight.get()), "20240101")}), {}, {}, {}, {}, {}, {})
          .get()));
  const std::string er7 = Write(TRef<ISinglePatient>(record.get()));
  EXPECT_EQ(WriterField(Row(er7, "1.9.3.1"), 6), "KG^^ISO+");
}

// Vitals accept fewer value kinds than the general observation conversion, which writes text as ST
// or FT. Here a text raises, and the message names the class and the visiting method.
TEST_F(VMRWriter, AVitalsValueOtherThanCodeOrQuantityRaises) {
  // Builds a record whose single weight has the given value. Nothing is caught here, so the
  // exception from the writer reaches the try block of the caller.
  const auto writeWeight = [&](const TRef<IOCLAny>& value) {
    auto record = MakeRef<TSinglePatient>();
    record->Setvitals(TRef<IVitals>(
        TVitals::CreateValued({}, {}, Vitals({Vital(value, "20240101")}), {}, {}, {}, {}, {}, {}).get()));
    Write(TRef<ISinglePatient>(record.get()));
  };
  try {
    // FAIL is reached when no exception came; without it the test would pass on a silent
    // conversion.
    writeWeight(TRef<IOCLAny>(Str("heavy").get()));
    FAIL();
  } catch (const EQDException& e) {
    EXPECT_STREQ(e.what(),
                 "unsupported Observation.value class ST in TVMRV2ToHL7Visitor.Visit(Observation: IObservation)");
  }
  try {
    // An empty reference stands for an observation without a value. It raises a different message
    // from the unsupported class.
    writeWeight({});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Observation.value is nil");
  }
}

// Takes the record through its XML text and back, then writes both forms. Just the trees are
// compared, that is sub-IDs, types and identifiers, so a value changed on the way would not show
// here.
TEST_F(VMRWriter, ARecordReadFromItsXMLWritesTheSameMessageTree) {
  auto record = RichRecord();
  TVMRV2_VMRToHL7v2 writer;
  writer.LoadXML(record->asXML(""));
  // Loading must have produced a record before the conversion uses it.
  ASSERT_TRUE(writer.SinglePatient());
  writer.ConvertVMRToHL7V2();
  EXPECT_EQ(Tree(writer.HL7BatchFile()), Tree(Write(TRef<ISinglePatient>(record.get()))));
}

// An element that the model class does not know makes the reading fail with an exception instead
// of being skipped. The check covers the fixed beginning of the message, and the rest is printed
// on failure.
TEST_F(VMRWriter, ModelDataErrorsAreReported) {
  try {
    TVMRV2_VMRToHL7v2::ReadModelData("<SinglePatient><nosuchpart/></SinglePatient>", TSinglePatient::RegisteredClass());
    FAIL();
  } catch (const EQDException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Errors in data: ", 0), 0u) << e.what();
  }
}

// ---------------------------------------------------------------------------------------------
// The results view

class VMRWriterRendering : public VMRWriter {
 protected:
  void SetUp() override {
    // The base set-up already registers the HL7 and XML parts; this adds the HTML part that the
    // renderer tests need.
    VMRWriter::SetUp();
    RegisterHTML();
  }
};

// Feeds the written text back through the message handler and renders it, so the test depends on
// writer, parser and renderer agreeing on sub-IDs and codes.
TEST_F(VMRWriterRendering, TheResultsViewShowsTheWrittenSectionsAndNotes) {
  const std::string er7 = Write(TRef<ISinglePatient>(RichRecord().get()));
  TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
  access->ProcessMessage(er7);
  // The first result group of the message; it must offer its OBX rows as a sequence, which is what
  // the renderer takes.
  TRef<IOBXSequence> list = Supports<IOBXSequence>(access->ORX(0, 0, 0));
  ASSERT_TRUE(list);
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  TXMLNode parent("tbody");
  // Passed to the renderer, which moves it on as it uses up rows. It must start at 0 to render
  // from the root.
  std::int32_t index = 0;
  TRef<IRenderArchetypeData> renderer = MakeRef<THL7V2VMRRenderer>();
  renderer->RenderHTML(&parent, list, params, index);
  // Equal to the count means that the renderer went through the list to its end. Stopping at a row
  // it does not take would leave the index short.
  EXPECT_EQ(index, list->GetOBXCount());
  // Just the content of the cell found is searched, so text rendered elsewhere would not satisfy
  // the checks.
  const std::string html = parent.FindNode("td")->innerHTML();
  // Some texts exist in no single row: "120/80" is put together from the separate systolic and
  // diastolic rows, and "2 {drinks}/d" from OBX-5 and OBX-6 of the alcohol row.
  for (const char* shown :
       {"History of Presenting Complaint", "Chest pain on exertion", "History of Past Illness", "Diet controlled",
        "Childhood", "Procedures", "Laparoscopic", "No complications", "Relatives", "Mary Citizen",
        "Breast cancer", "BRCA2", "Genetic Risks", "BRCAPRO", "Pregnancy History", "Social History",
        "Lives with partner", "Ex-smoker", "Average Daily Alcohol Intake", "2 {drinks}/d", "Cannabis dependence",
        "Walking", "Vitals", "120/80", "Pain", "Alerts", "Penicillin allergy"}) {
    SCOPED_TRACE(shown);
    EXPECT_NE(html.find(shown), std::string::npos) << html;
  }
}

}  // namespace
}  // namespace halyard::HL7_v2_VMR_V1
