// The patient catalogue over a message held by a fake editing model: the derived reads of forms
// and letters (display and titled texts, typed identifiers and phones) with the PID they leave
// behind, the Medicare, DVA and combined-mobile writers, the paths that ignore writes, the past
// history and the list-filter path.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "hl7/HL7Asserts.h"
#include "hl7/metadata/HL7MetadataFixture.h"
#include "hl7/metadata/HL7PIDMessageObjects_MD.h"
#include "hl7/metadata/HL7ProductKind.h"
#include "hl7/types/HL7DateTime.h"
#include "support/TestHelpers.h"
#include "util/ebString.h"
#include "util/ebTable.h"

namespace halyard {
namespace {

using PidDT = THL7DataType;

// Valid Medicare numbers (check digit at the ninth place) and one whose check digit is wrong.
constexpr const char* kMedicareA = "2123456701";
constexpr const char* kMedicareB = "3951333161";
constexpr const char* kMedicareBad = "2123456791";

// "PID|..." with the given fields at their numbers.
std::string PidLine(const std::map<int, std::string>& fields) {
  std::string line = "PID";
  const int last = fields.empty() ? 1 : fields.rbegin()->first;
  for (int n = 1; n <= last; ++n) {
    line += "|";
    auto found = fields.find(n);
    if (found != fields.end()) line += found->second;
  }
  return line;
}

// A model whose EHR gives a past-history table with one row.
class TPastHistoryModel : public TFakeMetadataModel {
 public:
  using TFakeMetadataModel::TFakeMetadataModel;
  TRef<IInterface> EHRPastHistory() override {
    TRef<ITextTable> table = MakeRef<TebTextTable>();
    table->AddRow();
    return table;
  }
};

class PIDMetadata : public THL7MetadataFixture {
 protected:
  void TearDown() override {
    SetApplicationServerProductAnswer(nullptr);
    THL7MetadataFixture::TearDown();
  }
  void Load(const std::string& pid) { LoadMessage(pid + "\r"); }
  TRef<IInterface> Get(THL7DataTypes set, const std::string& name) {
    return GetValue(THL7SegmentType::sPID, set, name);
  }
  std::string Read(const std::string& name) { return CarriedText(Get({PidDT::dtHL7All}, name)); }
  void Put(const std::string& name, const TRef<IInterface>& value) {
    PutValue(THL7SegmentType::sPID, {PidDT::dtHL7All}, name, value);
  }
  std::string Pid() { return SegmentLine("PID"); }
};

// (fixture PID, key) -> text read and the PID after the read.
TEST_F(PIDMetadata, DerivedReadsAndThePIDTheyLeave) {
  const std::string name = "SMITH^JOHN^PAUL^^MR^^L";
  const std::string address = "1 Main St^Unit 2^Brisbane^QLD^4000^^C";
  struct Case {
    std::map<int, std::string> fields;
    const char* key;
    std::string value;
    std::map<int, std::string> after;  // empty: unchanged
  } cases[] = {
      // Typed reads add the kind's marker repetition once.
      {{{1, "1"}}, "Phone_Home", "", {{1, "1"}, {13, "^PRN^PH"}}},
      {{{13, "^PRN^PH^^^07^33334444"}}, "Phone_Home", "33334444", {}},
      {{{13, "^PRN^PH^^^07^33334444"}}, "Phone_Home_AreaCode", "07", {}},
      {{{13, "^PRN^PH^^^07^33334444~^PRN^CP^^^04^12345678"}},
       "Phone_Mobile_Combined",
       "0412345678",
       {}},
      {{{13, "^PRN^PH^^^07^33334444"}}, "Titled_Home_Phone", "Home Phone : 33334444", {}},
      {{{13, "^NET^Internet^a@b.c"}}, "Titled_Email", "Email : a@b.c", {}},
      {{{14, "^WPN^PH^^^07^55556666"}}, "Titled_Work_Phone", "Work Phone : 55556666", {}},
      // Medicare: only a valid number under AUSHIC counts, and the reads add nothing.
      {{{3, std::string(kMedicareBad) + "^^^AUSHIC^MC"}}, "Medicare_Number", "", {}},
      {{{3, std::string(kMedicareBad) + "^^^AUSHIC^MC"}}, "Titled_Medicare_No", "", {}},
      {{{3, std::string(kMedicareBad) + "^^^AUSHIC^MC~" + kMedicareA + "^^^AUSHIC^MC"}},
       "Titled_Medicare_No",
       std::string("Medicare : ") + kMedicareA,
       {}},
      // DVA: the card's own number without adding; the titled key wants the plain kind.
      {{{1, "1"}}, "Veterans_DVA_Number", "", {}},
      {{{3, "QX123^^^AUSDVA^DVG"}}, "Veterans_DVA_Number", "QX123", {}},
      {{{3, "QX123^^^AUSDVA^DVG"}}, "Titled_DVA_No", "", {{3, "QX123^^^AUSDVA^DVG~^^^AUSDVA^DV"}}},
      {{{3, "N123^^^AUSDVA^DV"}}, "Titled_DVA_No", "DVA : N123", {}},
      {{{3, "P1^^^AUSLINK^PEN"}}, "Titled_Social_Security_No", "Pension : P1", {}},
      // Health fund: universal ID of the authority, then the number in parentheses.
      {{{3, "55^^^HCF&1.2.3&ISO^MB"}}, "Titled_Private_Health_Fund", "1.2.3 (55)", {}},
      {{{3, "55^^^HCF^MB"}}, "Titled_Private_Health_Fund", " (55)", {}},
      {{{3, "55^^^HCF^MB"}}, "Private_Health_Fund_Number", "55", {}},
      {{{3, "8003608166690503^^^AUSHIC^NI"}}, "AU_IHI", "8003608166690503", {}},
      // Addresses: the current one; types M and B give the first, nothing added.
      {{{11, "PO Box 1^^Town^VIC^3000^^M~2 Rd^^City^NSW^2000^^B"}},
       "Home_Address.City",
       "Town",
       {}},
      {{{1, "1"}}, "Home_Address.City", "", {{1, "1"}, {11, "^^^^^^C"}}},
      {{{11, address}}, "Display_Address", "1 Main St Brisbane QLD 4000", {}},
      {{{11, address}}, "Display_Address_Line1", "1 Main St\r\n", {}},
      {{{11, "^^^^^^C"}}, "Display_Address_Line1", "", {}},
      {{{11, address}}, "Display_Address_Line2", "Brisbane QLD 4000\r\n", {}},
      {{{11, "^^^^^^C"}}, "Display_Address_Line2", "\r\n", {}},
      {{{11, "^^^^3000^^C"}}, "Display_Address_Line2", "3000\r\n", {}},
      {{{5, name}, {11, address}},
       "Display_Address_Label",
       "Mr John Paul Smith\r\nUnit 2\r\n1 Main St\r\nBrisbane QLD 4000\r\n",
       {}},
      // Names.
      {{{5, name}}, "Display_Patientname", "Mr John Paul Smith", {}},
      {{{5, name}}, "Patients_Legal_Name.DisplayOnly", "Mr John Paul Smith", {}},
      {{{5, name}}, "Patients_Legal_Name.GivenName", "JOHN", {}},
      {{{9, "JONES^JACK^^^^^A"}}, "Primary_Alias.GivenName", "JACK", {}},
      // Dates and sex words; titled keys drop the heading for an empty value.
      {{{7, "19700215"}}, "Display_DOB", "15/2/1970", {}},
      {{{7, "19700215"}}, "Titled_DOB", "Date Of Birth : 15/2/1970", {}},
      {{{7, "19700215"}}, "Date_Of_Birth", "19700215", {}},
      {{{8, "m"}}, "Titled_Gender", "Gender : Male", {}},
      {{{8, "U"}}, "Titled_Gender", "", {}},
      {{{8, "F"}}, "He_or_She", "she", {}},
      {{{8, "girl"}}, "He_or_She", "she", {}},
      {{{8, "BOY"}}, "He_or_She", "he", {}},
      {{{8, "U"}}, "He_or_She", "", {}},
      {{{1, "1"}}, "He_or_She", "", {}},
      {{{28, "AU^Australian"}}, "Titled_Nationality", "Nationality : Australian", {}},
      {{{15, "EN^English"}}, "Titled_Primary_Language", "Primary Language : English", {}},
      {{{1, "1"}}, "Titled_Nationality", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " of " + PidLine(c.fields));
    Load(PidLine(c.fields));
    EXPECT_EQ(Read(c.key), c.value);
    const std::string after = c.after.empty() ? PidLine(c.fields) : PidLine(c.after);
    EXPECT_EQ(Pid(), after);
    // A second read finds what the first added.
    EXPECT_EQ(Read(c.key), c.value);
    EXPECT_EQ(Pid(), after);
  }
}

TEST_F(PIDMetadata, InvalidDatesOfBirthRaiseOnTheDisplayKeys) {
  Load(PidLine({{7, "19701315"}}));
  for (const char* key : {"Display_DOB", "Titled_DOB"}) {
    SCOPED_TRACE(key);
    ExpectRaises<EHL7DateTimeConversion>([&] { Get({PidDT::dtDisplay}, key); },
                                         "The date is invalid");
  }
}

// (fixture PID, key, written text) -> PID after the write.
TEST_F(PIDMetadata, SpecialWriters) {
  const std::string a = std::string(kMedicareA) + "^^^AUSHIC^MC";
  const std::string b = std::string(kMedicareB) + "^^^AUSHIC^MC";
  const std::string bad = std::string(kMedicareBad) + "^^^AUSHIC^MC";
  struct Case {
    std::map<int, std::string> fields;
    const char* key;
    const char* text;
    std::map<int, std::string> after;
  } cases[] = {
      // An invalid (or empty) Medicare number removes every valid one, keeps the invalid ones,
      // stores nothing and empties the SSN.
      {{{3, a + "~X1^^^OTHER^MR~" + bad + "~" + b}, {19, "123"}},
       "Medicare_Number",
       "12345",
       {{3, "X1^^^OTHER^MR~" + bad}}},
      {{{3, a}, {19, "123"}}, "Medicare_Number", "", {}},
      // A valid one goes to the first Medicare repetition, whose check digit, facility and
      // dates are emptied; further ones stay.
      {{{3, std::string(kMedicareA) + "^7^M10^AUSHIC^MC^FAC^20200101^20250101~" + b}, {19, "123"}},
       "Medicare_Number",
       kMedicareB,
       {{3, b + "~" + b}}},
      {{{1, "1"}}, "Medicare_Number", kMedicareA, {{1, "1"}, {3, a}}},
      // An AUSHIC "MC" identifier whose number is not valid holds the Medicare slot of the list.
      {{{3, "X1^^^OTHER^MR~" + bad}}, "Medicare_Number", kMedicareA, {{3, "X1^^^OTHER^MR~" + a}}},
      // DVA: a gold card is rewritten; without a card a white one is added.
      {{{3, "G1^^^AUSDVA^DVG"}}, "Veterans_DVA_Number", "G2", {{3, "G2^^^AUSDVA^DVG"}}},
      {{{1, "1"}}, "Veterans_DVA_Number", "W1", {{1, "1"}, {3, "W1^^^AUSDVA^DVW"}}},
      {{{1, "1"}}, "Veterans_DVA_Number", "", {{1, "1"}, {3, "^^^AUSDVA^DVW"}}},
      // Mobile: ten digits split 2 + 8, other counts go whole into the number.
      {{{1, "1"}},
       "Phone_Mobile_Combined",
       "04 1234-5678",
       {{1, "1"}, {13, "^PRN^CP^^^04^12345678"}}},
      {{{1, "1"}},
       "Phone_Mobile_Combined",
       "+61 412 345 678",
       {{1, "1"}, {13, "^PRN^CP^^^^61412345678"}}},
      {{{13, "^PRN^CP^^^04^12345678"}}, "Phone_Mobile_Combined", "none", {{13, "^PRN^CP"}}},
      // Typed and plain texts.
      {{{1, "1"}}, "Phone_Work", "(07) 5555-6666", {{1, "1"}, {14, "^WPN^PH^^^^0755556666"}}},
      {{{1, "1"}}, "Email_Address", "a@b.c", {{1, "1"}, {13, "^NET^Internet^a@b.c"}}},
      {{{5, "SMITH^JOHN"}}, "Patients_Legal_Name.FamilyName", "JONES", {{5, "JONES^JOHN"}}},
      {{{1, "1"}}, "Home_Address.City", "Town", {{1, "1"}, {11, "^^Town^^^^C"}}},
      {{{1, "1"}}, "Sex", "F", {{1, "1"}, {8, "F"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.text + " in " + PidLine(c.fields));
    Load(PidLine(c.fields));
    Put(c.key, MetadataText(c.text));
    EXPECT_EQ(Pid(), PidLine(c.after));
  }
}

TEST_F(PIDMetadata, CombinedMobileReadsBackItsDigits) {
  Load(PidLine({{1, "1"}}));
  for (const char* text : {"04 1234 5678", "+61 412-345-678"}) {
    SCOPED_TRACE(text);
    Put("Phone_Mobile_Combined", MetadataText(text));
    EXPECT_EQ(Read("Phone_Mobile_Combined"), DigitsOnly(text));
  }
  Put("Phone_Mobile_Combined", MetadataText("no digits"));
  EXPECT_EQ(Read("Phone_Mobile_Combined"), "");
}

TEST_F(PIDMetadata, PathsWithoutAWriterIgnoreWrites) {
  const std::string pid = PidLine({{3, "55^^^HCF^MB"},
                                   {5, "SMITH^JOHN^^^^^L"},
                                   {7, "19700215"},
                                   {8, "M"},
                                   {11, "1 Main St^^Town^VIC^3000^^C"},
                                   {13, "^PRN^PH^^^07^33334444"},
                                   {26, "AU"}});
  Load(pid);
  for (const char* key :
       {"Patients_Legal_Name.DisplayOnly", "Citizenship_List", "Display_DOB", "Display_Address",
        "Titled_Gender", "Titled_Home_Phone", "He_or_She", "Past_History",
        "Internal_ID_List|dtHL7CX:[*]|UserDefinedID", "Titled_Private_Health_Fund", "Medicare_IRN",
        "Medicare_ExpirationDate"}) {
    SCOPED_TRACE(key);
    Put(key, MetadataText("changed"));
    EXPECT_EQ(Pid(), pid);
  }
  // Found by the look-up, but without a value.
  EXPECT_EQ(Get({PidDT::dtHL7NM}, "Medicare_IRN"), nullptr);
  EXPECT_EQ(Get({PidDT::dtHL7DT}, "Medicare_ExpirationDate"), nullptr);
}

TEST_F(PIDMetadata, LookUpOfDisplayAndTextKeys) {
  Load(PidLine({{3, "55^^^HCF&1.2&ISO^MB"}, {7, "19700215"}}));
  ExpectAssertion([&] { Get({PidDT::dtHL7ST}, "Display_DOB"); },
                  "Invalid datatype for Field: Display_DOB");
  EXPECT_EQ(CarriedText(Get({PidDT::dtDisplay}, "Display_DOB")), "15/2/1970");
  EXPECT_EQ(CarriedText(Get({PidDT::dtHL7CE}, "Titled_Private_Health_Fund")), "1.2 (55)");
  ExpectAssertion([&] { Get({PidDT::dtHL7ST}, "Internal_ID_List"); },
                  "Invalid datatype for Field: Internal_ID_List");
}

TEST_F(PIDMetadata, ListFilterPathGivesTheIdentifierList) {
  Load(PidLine({{3, "A1^^^X^MR~B2^^^Y^MR"}}));
  TPIDMetaData* pid = static_cast<TPIDMetaData*>(Set->ForKind(THL7SegmentType::sPID));
  EXPECT_EQ(pid->ListFilter()->GetSegmentType(), "PID");
  EXPECT_EQ(pid->ListFilter()->AsMarker(), "Internal_ID_List|dtHL7CX:[*]|UserDefinedID");
  TRef<IHL7CXList> ids = Supports<IHL7CXList>(
      Get({PidDT::dtHL7ListFilter}, "Internal_ID_List|dtHL7CX:[*]|UserDefinedID"));
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->GetCount(), 2);
  ids->Delete(0);
  EXPECT_EQ(Pid(), PidLine({{3, "B2^^^Y^MR"}}));
  TStringList filtered;
  pid->FilteredMetadata({PidDT::dtHL7ListFilter}, filtered);
  ASSERT_EQ(filtered.Count(), 1);
  EXPECT_EQ(filtered[0], "Internal_ID_List|dtHL7CX:[*]|UserDefinedID");
  EXPECT_EQ(pid->Metadata().Count(), 123);
}

TEST_F(PIDMetadata, PastHistoryComesFromTheEHROnlyOnTheApplicationServer) {
  Use(MakeRef<TPastHistoryModel>(Header + "PID|1\r"));
  auto rows = [&] {
    TRef<ITextTable> table = Supports<ITextTable>(Get({PidDT::dtTextTable}, "Past_History"));
    return table ? table->RowCount() : -1;
  };
  EXPECT_EQ(rows(), 0);
  SetApplicationServerProductAnswer([] { return true; });
  EXPECT_EQ(rows(), 1);
  // A model without an EHR table gives the empty one there too.
  Load("PID|1");
  EXPECT_EQ(rows(), 0);
}

TEST_F(PIDMetadata, CompositeAndListWritesOfPatientFields) {
  Load(PidLine({{5, "OLD^NAME~ALIAS^A"}, {11, "M St^^M Town^^^^M~C St^^C Town^^^^C"}}));
  Put("Patients_Legal_Name", MakeRef<TDefaultXPN>());
  TRef<IHL7XAD> address = Supports<IHL7XAD>(Get({PidDT::dtHL7XAD}, "Home_Address"));
  ASSERT_TRUE(address);
  EXPECT_EQ(address->GetCity(), "C Town");
  address->SetCity("New Town");
  EXPECT_EQ(Pid(), PidLine({{5, "~ALIAS^A"}, {11, "M St^^M Town^^^^M~C St^^New Town^^^^C"}}));

  // A list read from the very field written keeps its items.
  Put("Patient_Address_List", Get({PidDT::dtXADList}, "Patient_Address_List"));
  EXPECT_EQ(Pid(), PidLine({{5, "~ALIAS^A"}, {11, "M St^^M Town^^^^M~C St^^New Town^^^^C"}}));

  // A typed text read with the wrong value: the repetition is looked up (and added) first.
  Load(PidLine({{1, "1"}}));
  ExpectRaises<EInvalidCast>([&] { Put("Phone_Home", MakeRef<TDefaultHD>()); },
                             "Interface not supported");
  EXPECT_EQ(Pid(), PidLine({{1, "1"}, {13, "^PRN^PH"}}));
  // The special writers take the value first.
  ExpectRaises<EInvalidCast>([&] { Put("Phone_Mobile_Combined", MakeRef<TDefaultHD>()); },
                             "Interface not supported");
  ExpectRaises<EInvalidCast>([&] { Put("Medicare_Number", nullptr); }, "Interface not supported");
  EXPECT_EQ(Pid(), PidLine({{1, "1"}, {13, "^PRN^PH"}}));
}

}  // namespace
}  // namespace halyard
