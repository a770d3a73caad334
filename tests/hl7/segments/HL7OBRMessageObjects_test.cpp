// The observation request segment: appends after the last repeat, one moving child per
// repeating field, the "AUSHICPR" location type, the PKI flag, the OBR-20 entries in both forms,
// and the copies.
#include <gtest/gtest.h>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/segments/HL7OBRMessageObjects.h"
#include "hl7/segments/HL7ORCMessageObjects.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The segment is fetched from the message again, so the text shows what the message holds and not
// just what the caller's own reference reports.
std::string OBRSegmentText(const TRef<THL7_Message>& message, std::int32_t index = 1) {
  return LibrarySegment<IHL7Segment>(message, "OBR", index)->GetSegmentString();
}

// "OBR|..." with the given fields at their numbers and every other field empty.
std::string OBRWith(std::initializer_list<std::pair<int, const char*>> fields) {
  // The numbers must be given in rising order, because their difference is the count of bars to
  // insert: {1, "1"}, {10, "x"} adds one bar and "1", then nine bars and "x".
  std::string text = "OBR";
  int last = 0;
  for (const auto& [number, value] : fields) {
    text += std::string(number - last, '|') + value;
    last = number;
  }
  return text;
}

// Each call makes a new object, so the doctors passed to successive appends share nothing.
TRef<IHL7XCN> Doctor(const std::string& id, const std::string& family) {
  auto xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(id);
  xcn->SetFamilyName(family);
  return xcn;
}

// With a count of 0 the first append must fill the first repeat and leave no empty one before it;
// the second append then goes behind "~".
TEST(HL7OBRTest, AppendsWriteTheRepeatAfterTheLast) {
  auto message = ParsedMessage("MSH|^~\\&|A\rOBR|1\r");
  auto obr = LibrarySegment<IOBR>(message, "OBR", 1);
  ASSERT_TRUE(obr);
  EXPECT_EQ(obr->Collector_Identifier_Count(), 0);
  obr->AddCollector_Identifier(Doctor("111", "FIRST"));
  obr->AddCollector_Identifier(Doctor("222", "SECOND"));
  EXPECT_EQ(obr->Collector_Identifier_Count(), 2);
  // The appended quantity/timing lands after the last repeat too.
  auto other = ParsedMessage("MSH|^~\\&|A\r" + OBRWith({{1, "1"}, {27, "^^^^^S"}}) + "\r");
  TRef<IHL7TQ> tq = LibrarySegment<IOBR>(other, "OBR", 1)->GetQuantityTiming(0);
  // The same quantity/timing object, which belongs to another message, is appended twice. Each
  // append writes its value, "^^^^^S" with only component 6 filled, as a repeat of its own.
  obr->AddQuantityTiming(tq);
  obr->AddQuantityTiming(tq);
  EXPECT_EQ(obr->QuantityTiming_Count(), 2);
  EXPECT_EQ(OBRSegmentText(message),
            OBRWith({{1, "1"}, {10, "111^FIRST~222^SECOND"}, {27, "^^^^^S~^^^^^S"}}));
}

// Asking for another repeat moves the object that was handed out before. After the second call the
// first reference reads "SECOND" too, so a caller has to take what it needs from one repeat before
// asking for the next.
TEST(HL7OBRTest, RepeatsOfAFieldShareOneMovingChild) {
  auto message = ParsedMessage("MSH|^~\\&|A\rOBR|1|||||||||111^FIRST~222^SECOND\r");
  auto obr = LibrarySegment<IOBR>(message, "OBR", 1);
  TRef<IHL7XCN> first = obr->GetCollector_Identifier(0);
  EXPECT_EQ(first->GetFamilyName(), "FIRST");
  TRef<IHL7XCN> second = obr->GetCollector_Identifier(1);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first->GetFamilyName(), "SECOND");
  EXPECT_EQ(obr->GetSet_ID(), "1") << "the segment itself is back at repeat 1";
}

// The stored marker "AUSHICPR" in component 9 is reported as an empty location type but remains in
// the segment text.
TEST(HL7OBRTest, PatientLocationTypeHidesAndKeepsTheMarker) {
  auto message = ParsedMessage(
      "MSH|^~\\&|A\rOBR|1|||||||||||||||||||||||||||||||123&SMITH^^^^^^^^AUSHICPR\r");
  auto obr = LibrarySegment<IOBR>(message, "OBR", 1);
  TRef<IHL7CM_OBR32_33_34_35> interpreter = obr->GetPrincipal_Result_Interpreter();
  EXPECT_EQ(interpreter->GetName()->GetIDNumber(), "123");
  EXPECT_EQ(interpreter->GetName()->GetFamilyName(), "SMITH");
  EXPECT_EQ(interpreter->GetPatientLocationType(), "");
  // Writing the marker over the stored one leaves the text as it was, and the getter goes on
  // hiding it.
  interpreter->SetPatientLocationType("AUSHICPR");
  EXPECT_EQ(OBRSegmentText(message),
            "OBR|1|||||||||||||||||||||||||||||||123&SMITH^^^^^^^^AUSHICPR");
  // The comparison with the marker is exact in case: the lower-case form is stored and returned
  // like any other location type.
  interpreter->SetPatientLocationType("aushicpr");
  EXPECT_EQ(interpreter->GetPatientLocationType(), "aushicpr");
  EXPECT_EQ(OBRSegmentText(message),
            "OBR|1|||||||||||||||||||||||||||||||123&SMITH^^^^^^^^aushicpr");
  // The assistant interpreters repeat through their own child, with the same rule.
  obr->GetAssistant_Result_Interpreter(1)->SetPatientLocationType("AUSHICPR");
  EXPECT_EQ(obr->Assistant_Result_Interpreter_Count(), 0);
}

TEST(HL7OBRTest, PKIProcessedReadsLenientlyAndStoresMinusOneOrZero) {
  struct Case {
    const char* Stored;
    bool Expected;
  };
  // Numbers other than 0 count as true, as "2" and "-1" show, and the words true and false are
  // read in any of the cases listed. Text that is neither, such as "yes" or "x1", reads as false,
  // and so does an empty field.
  const Case cases[] = {{"", false},     {"-1", true},   {"1", true},     {"TRUE", true},
                        {"true", true},  {"False", false}, {"0", false},  {"yes", false},
                        {"2", true},     {"x1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored);
    // These 49 bars and the one added in the next line make 50, which puts the value in OBR-50.
    std::string fields(49, '|');
    auto message = ParsedMessage("MSH|^~\\&|A\rOBR" + fields + "|" + c.Stored + "\r");
    EXPECT_EQ(LibrarySegment<IOBR>(message, "OBR", 1)->GetPKIProcessed(), c.Expected);
  }
  auto message = ParsedMessage("MSH|^~\\&|A\rOBR|1\r");
  auto obr = LibrarySegment<IOBR>(message, "OBR", 1);
  obr->SetPKIProcessed(true);
  EXPECT_EQ(OBRSegmentText(message), "OBR|1" + std::string(49, '|') + "-1");
  // False is written as "0" and does not clear the field, so a stored false can be told from a
  // field never set.
  obr->SetPKIProcessed(false);
  EXPECT_EQ(OBRSegmentText(message), "OBR|1" + std::string(49, '|') + "0");
}

TEST(HL7OBRTest, FillerFieldOneIsACommaListOfEntries) {
  auto message = ParsedMessage("MSH|^~\\&|A\rOBR|1\r");
  auto obr = LibrarySegment<IOBR>(message, "OBR", 1);
  // The text is normalised on writing: blanks around the entries go, and the empty entry after the
  // last comma is dropped. It is stored in OBR-20, after 19 more bars behind the set number.
  obr->SetFiller_Field_1("LN=12345, TYPE=Urine ,");
  EXPECT_EQ(obr->GetFiller_Field_1(), "LN=12345,TYPE=Urine");
  EXPECT_EQ(OBRSegmentText(message), "OBR|1" + std::string(19, '|') + "LN=12345,TYPE=Urine");
  TStringList values = obr->GetHL7QLDData()->GetValues();
  ASSERT_EQ(values.Count(), 2);
  EXPECT_EQ(values.Values("LN"), "12345");
  // Removing an entry listed twice removes both.
  obr->SetFiller_Field_1("LN=1,TYPE=Urine,ln=2");
  // An empty value asks for removal, and names match without regard to case, so both "LN=1" and
  // "ln=2" go.
  obr->GetHL7QLDData()->AddEntry("LN", "");
  EXPECT_EQ(obr->GetFiller_Field_1(), "TYPE=Urine");
}

// Going through the entries is not a pure read here: "LN&12345^TYPE&Urine" is replaced in the
// segment by the comma list, so the message text changes although no setter was called.
TEST(HL7OBRTest, EntriesInComponentFormAreRewrittenInTheCompliantForm) {
  auto message = ParsedMessage("MSH|^~\\&|A\rOBR|1" + std::string(19, '|') +
                               "LN&12345^TYPE&Urine\r");
  message->SetRewritable(false);
  auto obr = LibrarySegment<IOBR>(message, "OBR", 1);
  TStringList values = obr->GetHL7QLDData()->GetValues();
  ASSERT_EQ(values.Count(), 2);
  EXPECT_EQ(values[0], "LN=12345");
  EXPECT_EQ(values[1], "TYPE=Urine");
  EXPECT_EQ(OBRSegmentText(message), "OBR|1" + std::string(19, '|') + "LN=12345,TYPE=Urine");
  // The flag was switched off before the entries were read; the rewriting has turned it on again.
  EXPECT_TRUE(message->GetRewritable());
}

TEST(HL7OBRTest, EntriesInComponentFormWhenNotCompliant) {
  auto message = ParsedMessage("MSH|^~\\&|A\rOBR|1\r");
  // The class is requested instead of the interface because the test works on the entry object
  // returned by QLDData().
  auto obr = LibrarySegment<THL7OBR>(message, "OBR", 1);
  ASSERT_TRUE(obr);
  THL7OBR20QLD& qld = obr->QLDData();
  // In this mode each entry becomes a component and its name and value become sub-components, as
  // in "LN&12345".
  qld.SetStandardsCompliant(false);
  qld.AddEntry("LN", "12345");
  EXPECT_EQ(OBRSegmentText(message), "OBR|1" + std::string(19, '|') + "LN&12345");
  qld.AddEntry("TYPE", "Urine");
  // A name that differs only in case replaces the entry at its old place and brings its own
  // spelling, so "ln&777" still stands before TYPE.
  qld.AddEntry("ln", "777");
  EXPECT_EQ(OBRSegmentText(message), "OBR|1" + std::string(19, '|') + "ln&777^TYPE&Urine");
  // Removing an entry shortens the field, so the removed entry is not read back.
  qld.AddEntry("LN", "");
  EXPECT_EQ(OBRSegmentText(message), "OBR|1" + std::string(19, '|') + "TYPE&Urine");
  EXPECT_EQ(obr->GetFiller_Field_1(), "TYPE=Urine");
  // Text without "=" is kept as a name.
  obr->SetFiller_Field_1("plain text");
  EXPECT_EQ(obr->GetFiller_Field_1(), "plain text=");
  // Switching back rewrites the field as one list.
  qld.SetStandardsCompliant(true);
  EXPECT_EQ(OBRSegmentText(message), "OBR|1" + std::string(19, '|') + "plain text=");
}

TEST(HL7OBRTest, CompositeFieldsAndTheirPlaces) {
  auto message = ParsedMessage(
      "MSH|^~\\&|A\r" +
      OBRWith({{1, "1"}, {2, "PL1^LAB^1.2^ISO"}, {3, "FI1"}, {4, "GLU^Glucose^LN"},
               {6, "20240101"}, {15, "BLD&Blood&HL70070^^free"}, {23, "5.50&AUD^CHG"},
               {26, "OBX3^1^4.2"}, {29, "PPL&LAB^PFI"}}) +
      "\r");
  auto obr = LibrarySegment<IOBR>(message, "OBR", 1);
  EXPECT_EQ(obr->GetPlacer_Order_No()->GetNameSpaceID(), "LAB");
  EXPECT_EQ(obr->GetUniversal_Service_ID()->GetText(), "Glucose");
  EXPECT_EQ(obr->GetRequested_Date(), "20240101");
  EXPECT_EQ(obr->GetSpecimen_Source()->GetSpecimenSourceName()->GetText(), "Blood");
  EXPECT_EQ(obr->GetSpecimen_Source()->GetFreeText(), "free");
  EXPECT_EQ(obr->GetCharge_Practice()->GetDollarAmount()->GetDenomination(), "AUD");
  EXPECT_EQ(obr->GetCharge_Practice()->GetChargeCode()->GetIdentifier(), "CHG");
  EXPECT_EQ(obr->GetParent_Result()->GetObservationIdentifier()->GetIdentifier(), "OBX3");
  EXPECT_EQ(obr->GetParent_Result()->GetObservationResult(), "4.2");
  EXPECT_EQ(obr->GetParent()->GetParentsPlacerOrderNumber()->GetNameSpaceID(), "LAB");
  EXPECT_EQ(obr->GetParent()->GetParentsFillerOrderNumber()->GetEntityIdentifier(), "PFI");
  obr->GetPrincipal_Result_Interpreter()->SetStartDate("202401021030");
  auto facility = MakeRef<TDefaultHD>("N", "U", "T");
  // The facility is component 7, so its three parts are joined with "&". With the date in
  // component 2 and the name left empty this gives "^202401021030^^^^^N&U&T".
  obr->GetPrincipal_Result_Interpreter()->SetFacility(facility);
  EXPECT_NE(OBRSegmentText(message).find("|^202401021030^^^^^N&U&T"), std::string::npos)
      << OBRSegmentText(message);
}

TEST(HL7OBRTest, AssignCopiesTheSegmentOrItsFields) {
  auto message = ParsedMessage("MSH|^~\\&|A\rOBR|1|P1||GLU" + std::string(46, '|') +
                               "-1\rOBR|2\rORC|NW\r");
  auto source = LibrarySegment<IOBR>(message, "OBR", 1);
  auto dest = LibrarySegment<IOBR>(message, "OBR", 2);
  auto& assign = dynamic_cast<IHL7Assign&>(*dest);
  // A null source leaves the target as it is, while a segment of another kind raises, and the
  // target text is checked after each.
  assign.HL7Assign(nullptr, false, THL7Version::hl7v2_4);
  EXPECT_EQ(OBRSegmentText(message, 2), "OBR|2");
  ExpectRaisesClass(
      [&] { assign.HL7Assign(LibrarySegment<IORC>(message, "ORC", 3), true, THL7Version::hl7v2_4); },
      "Exception", "No IOBR interface");
  EXPECT_EQ(OBRSegmentText(message, 2), "OBR|2");
  // The copy by fields has to come first. It does not carry OBR-50, which is visible only while
  // the target has none; the whole-text copy below then brings the "-1" along and makes both
  // segments equal.
  assign.HL7Assign(source, true, THL7Version::hl7v2_4);
  EXPECT_EQ(OBRSegmentText(message, 2), "OBR|1|P1||GLU") << "field by field: OBR-50 stays";
  assign.HL7Assign(source, false, THL7Version::hl7v2_4);
  EXPECT_EQ(OBRSegmentText(message, 2), OBRSegmentText(message, 1));
}

}  // namespace
}  // namespace halyard
