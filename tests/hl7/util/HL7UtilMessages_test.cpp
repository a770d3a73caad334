// The small questions about values: telecom kinds, display and archetype codes, SNOMED CT
// booleans, coded elements completed from HL7 tables, dash suffixes, MSH-18 character sets,
// version markers and yes texts.
#include "hl7/util/HL7UtilMessages.h"

#include <gtest/gtest.h>

#include "hl7/HL7RegistrarFake.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilValues.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

TEST(HL7UtilMessagesTest, TelecomKindFromUseCodeAndEquipmentType) {
  struct Case {
    const char* useCode;
    const char* equipment;
    TXTNType kind;
  };
  // Use codes match by exact case, so "prn" is other. "Internet" matches in any case but "X.400"
  // does not. PRN without an equipment type is other, not a home phone, while BPN is a beeper
  // whatever the equipment.
  const Case cases[] = {
      {"NET", "Internet", TXTNType::xtEMail},  {"NET", "internet", TXTNType::xtEMail},
      {"NET", "X.400", TXTNType::xtX400},      {"NET", "x.400", TXTNType::xtOther},
      {"PRN", "PH", TXTNType::xtHomePhone},    {"PRN", "FX", TXTNType::xtHomeFax},
      {"PRN", "CP", TXTNType::xtHomeMobile},   {"PRN", "", TXTNType::xtOther},
      {"prn", "PH", TXTNType::xtOther},        {"WPN", "PH", TXTNType::xtWorkPhone},
      {"WPN", "FX", TXTNType::xtWorkFax},      {"WPN", "CP", TXTNType::xtWorkMobile},
      {"ORN", "PH", TXTNType::xtOtherPhone},   {"VHN", "PH", TXTNType::xtVacationPhone},
      {"EMR", "PH", TXTNType::xtEmergencyPhone}, {"BPN", "", TXTNType::xtBeeper},
      {"BPN", "anything", TXTNType::xtBeeper}, {"", "", TXTNType::xtOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.useCode) + "/" + c.equipment);
    EXPECT_EQ(XTNTypeFromCodes(c.useCode, c.equipment), c.kind);
  }
  auto xtn = MakeRef<TDefaultXTN>();
  xtn->SetTelecommunicationUseCode("WPN");
  xtn->SetTelecommunicationEquipmentType("FX");
  EXPECT_EQ(GetXTNType(xtn), TXTNType::xtWorkFax);
  // A null value raises an assertion and is not reported as xtOther.
  ExpectRaisesPrefix<EAssertionFailed>([] { GetXTNType(nullptr); }, "XTN not assigned");
}

TEST(HL7UtilMessagesTest, DisplayObservationCodes) {
  struct Case {
    const char* identifier;
    const char* codingSystem;
    const char* facility;  // null: none given
    bool display;
  };
  // The coding system AUSPDI in capitals makes any identifier a display code; in small letters the
  // identifier must be a known one, so "x" fails and "pit" passes. PIT as the coding system is
  // enough in any case. REPORT under LN passes with no facility or with one particular facility
  // name, matched by exact case.
  const Case cases[] = {
      {"PDF", "AUSPDI", "ANY LAB", true},
      {"anything", "AUSPDI", nullptr, true},
      {"x", "auspdi", nullptr, false},
      {"PIT", "AUSPDI", nullptr, true},
      {"pit", "auspdi", nullptr, true},
      {"123", "PIT", "ANY LAB", true},
      {"123", "pit", nullptr, true},
      {"REPORT", "LN", nullptr, true},
      {"report", "ln", nullptr, true},
      {"REPORT", "LN", "HEALTHSCOPE PATHOLOGY", true},
      {"REPORT", "LN", "healthscope pathology", false},
      {"REPORT", "LN", "OTHER LAB", false},
      {"11502-2", "LN", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.identifier) + "/" + c.codingSystem);
    // Stays null when the row has no facility, which is not the same as a facility that does not
    // match.
    TRef<IHL7HD> facility;
    if (c.facility) facility = MakeRef<TDefaultHD>(c.facility, "", "");
    EXPECT_EQ(IsDisplayObservationCode(NewCE(c.identifier, "", c.codingSystem), facility),
              c.display);
  }
  // These checks ignore case in both the identifier and the coding system.
  EXPECT_TRUE(IsRTFDisplayCode(NewCE("rtf", "", "auspdi")));
  EXPECT_TRUE(IsHTMLDisplayCode(NewCE("HTML", "", "AUSPDI")));
  EXPECT_TRUE(IsTextDisplayCode(NewCE("TXT", "", "AUSPDI")));
  EXPECT_TRUE(IsPDFDisplayCode(NewCE("PDF", "", "AUSPDI")));
  // The same identifier under the other coding system belongs to IsNZPDFDisplayCode alone.
  EXPECT_FALSE(IsPDFDisplayCode(NewCE("PDF", "", "99NZATF")));
  EXPECT_TRUE(IsNZPDFDisplayCode(NewCE("pdf", "", "99nzatf")));
  EXPECT_FALSE(IsRTFDisplayCode(NewCE("HTML", "", "AUSPDI")));
}

TEST(HL7UtilMessagesTest, ArchetypeHeaderAndSNOMEDBooleans) {
  TRef<IHL7CE> header = NewCE("old", "Keep me", "OLD");
  // Changes the element in place: identifier, coding system and their alternates are replaced, and
  // the text is left as it was.
  PopulateArchetypeHeaderCodes(header);
  EXPECT_EQ(header->GetIdentifier(), "60572-5");
  EXPECT_EQ(header->GetNameOfCodingSystem(), "LN");
  EXPECT_EQ(header->GetAlternateIdentifier(), "ENTRY");
  EXPECT_EQ(header->GetNameOfAlternateCodingSystem(), "EN 13606");
  EXPECT_EQ(header->GetText(), "Keep me");
  ExpectRaisesPrefix<EAssertionFailed>([] { PopulateArchetypeHeaderCodes(nullptr); },
                                       "CE not assigned in \"PopulateArchetypeHeaderCodes\"");

  TRef<IHL7CE> value = MakeRef<TDefaultCE>("", "", "", "ALT1", "Alt text", "ALTSYS");
  // The same element is set to false and then to true, so the second call has to replace the codes
  // of the first. The alternate components must come through both.
  SetSNOMEDBooleanCE(value, false);
  EXPECT_FALSE(IsSNOMEDTrueCE(value));
  EXPECT_EQ(value->GetIdentifier(), "64100000");
  EXPECT_EQ(value->GetText(), "False");
  SetSNOMEDBooleanCE(value, true);
  EXPECT_TRUE(IsSNOMEDTrueCE(value));
  EXPECT_EQ(value->GetText(), "True");
  EXPECT_EQ(value->GetNameOfCodingSystem(), "SCT");
  EXPECT_EQ(value->GetAlternateIdentifier(), "ALT1");

  // The literal is split because a hex escape takes in every hex digit after it: "\x02b" would be
  // the single character 0x2B.
  EXPECT_TRUE(HasSTXOrETX(std::string("a\x02") + "b"));
  EXPECT_TRUE(HasSTXOrETX("\x03"));
  // Other control characters do not count.
  EXPECT_FALSE(HasSTXOrETX("plain\x01"));
}

// Completing a coded element looks up its description through the registrar, so these tests need
// the fake, which the plain tests in this group do without.
class HL7UtilMessagesTableTest : public THL7RegistrarTest {};

TEST_F(HL7UtilMessagesTableTest, CompleteCEFromHL7TableFillsOnlyBareIdentifiers) {
  // The key is the table number, a slash and the code. This is the one entry the test adds.
  Registrar->FTables["7/E"] = "Emergency";
  struct Case {
    TRef<IHL7CE> ce;
    std::int32_t table;
    const char* text;
    const char* codingSystem;
  };
  // An element is completed only if it has an identifier and both its text and coding system are
  // blank; a single space counts as blank. The identifier is looked up untrimmed, so " E " is not
  // found. The table number is padded to four digits after "HL7": 7 gives HL70007, 128 gives
  // HL70128, and 12345 is kept whole.
  const Case cases[] = {
      {NewCE("E", "", ""), 7, "Emergency", "HL70007"},
      {NewCE(" E ", " ", ""), 7, " E ", "HL70007"},  // unknown in the table: the identifier
      {NewCE("X", "", ""), 128, "X", "HL70128"},
      {NewCE("E", "", "LOCAL"), 7, "", "LOCAL"},
      {NewCE("E", "Given", ""), 7, "Given", ""},
      {NewCE("", "", ""), 7, "", ""},
      {NewCE("E", "", ""), 12345, "E", "HL712345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ce->GetIdentifier() + "/" + std::to_string(c.table));
    // The row is const, but its reference leads to a shared element that the call changes.
    CompleteCEFromHL7Table(c.ce, c.table);
    EXPECT_EQ(c.ce->GetText(), c.text);
    EXPECT_EQ(c.ce->GetNameOfCodingSystem(), c.codingSystem);
  }
  // Null is passed over without raising, unlike in PopulateArchetypeHeaderCodes.
  CompleteCEFromHL7Table(nullptr, 7);
}

TEST(HL7UtilMessagesTest, DashNumberSuffix) {
  struct Case {
    const char* text;
    bool expected;
  };
  // What follows the last dash decides, and something must stand before it. "A-B-7" passes and
  // "A-7-B" does not; "A--3" passes because "A-" is left in front, while "-12" has nothing there.
  const Case cases[] = {
      {"A-12", true}, {"-12", false}, {"A-", false}, {"A-B-7", true}, {"A-7-B", false},
      {"AB", false},  {"", false},    {"A--3", true}, {"A-x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HasDashNumberSuffix(c.text), c.expected);
  }
}

TEST(HL7UtilMessagesTest, CharactersOutsideEachCharacterSet) {
  const std::string lineFeed = "a\nb";
  const std::string eAcute = "caf\xC3\xA9";
  // The digit is a separate literal so that the escape \xAC does not take it in.
  const std::string euro = "\xE2\x82\xAC" "5";
  struct Case {
    const std::string* text;
    const char* set;
    bool outside;
  };
  // A line feed is outside every set listed. With a blank set or ASCII, so is the accented letter.
  // The euro sign exists in Windows-1252 but not in 8859/1. Case is ignored for windows-1252 but
  // not for UNICODE UTF-8, whose small-letter form does not admit the euro sign.
  const Case cases[] = {
      {&lineFeed, "", true},          {&lineFeed, "8859/1", true},
      {&lineFeed, "UNICODE UTF-8", true}, {&lineFeed, "Windows-1252", true},
      {&eAcute, "", true},            {&eAcute, "8859/1", false},
      {&eAcute, "ASCII", true},       {&eAcute, "UNICODE UTF-8", false},
      {&euro, "windows-1252", false}, {&euro, "8859/1", true},
      {&euro, "UNICODE", false},      {&euro, "unicode utf-8", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.text + " in " + c.set);
    EXPECT_EQ(HasCharsOutsideCharacterSet(*c.text, c.set), c.outside);
  }
  // The carriage return ends HL7 segments and is allowed, unlike the line feed; the tilde is the
  // last printable ASCII character.
  EXPECT_FALSE(HasCharsOutsideCharacterSet("line\rnext ~", ""));
  for (const char* set : {"", "8859/1", "Windows-1252", "UNICODE UTF-8"}) {
    SCOPED_TRACE(set);
    EXPECT_EQ(StripCharsOutsideCharacterSet("a\tb", set), "ab");
  }
  // Whole characters are removed, not single bytes: the three bytes of the euro sign go, and the
  // two of the accented letter stay.
  EXPECT_EQ(StripCharsOutsideCharacterSet(euro + eAcute, "8859/1"), "5caf\xC3\xA9");
  EXPECT_EQ(StripCharsOutsideCharacterSet(euro + eAcute, ""), "5caf");
}

TEST(HL7UtilMessagesTest, CorrishVersionAndYesTexts) {
  struct Case {
    const char* text;
    bool corrish;
    int comparison;
  };
  // Comparison is the sign of the text's version against 3.1.8 build 0. 3.1 is lower, 4 is higher,
  // and build 1 is above build 0. Without the exact prefix it is 0 as well, so 0 means equal only
  // when IsCorrish is true.
  const Case cases[] = {
      {"CORRISH:3.1.8", true, 0},  {"CORRISH:3.1.8 (Build 1)", true, 1},
      {"CORRISH:3.1", true, -1},   {"CORRISH:4", true, 1},
      {"corrish:3.1.8", false, 0}, {"3.1.8", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TCorrishVersionCheck check = CheckCorrishVersion(c.text, 3, 1, 8, 0);
    EXPECT_EQ(check.IsCorrish, c.corrish);
    EXPECT_EQ(check.Comparison, c.comparison);
  }

  // A first letter y in either case is enough, whatever follows; otherwise the text must be
  // exactly "1".
  for (const char* yes : {"y", "YES", "Yes", "1", "Yellow", "yikes"}) {
    SCOPED_TRACE(yes);
    EXPECT_TRUE(IsYes(yes));
  }
  // Leading blanks are not trimmed, so " yes" fails, and "11" is not taken for "1".
  for (const char* no : {"no", "", "0", "true", " yes", "11"}) {
    SCOPED_TRACE(no);
    EXPECT_FALSE(IsYes(no));
  }
}

TEST(HL7UtilMessagesTest, CodedDataTypesAndNewCodedElements) {
  // The type names match by exact case, so "ce" is not a coded type.
  for (const char* type : {"CE", "CWE", "CNE", "CF"}) EXPECT_TRUE(IsCodedDataType(type));
  for (const char* type : {"ce", "ST", "", "CX"}) EXPECT_FALSE(IsCodedDataType(type));
  TRef<IHL7CE> empty = NewDefaultCE();
  EXPECT_EQ(empty->GetIdentifier() + empty->GetText() + empty->GetNameOfCodingSystem(), "");
  TRef<IHL7CE> ce = NewCE("E11", "Diabetes", "I10");
  EXPECT_EQ(ce->GetIdentifier() + "|" + ce->GetText() + "|" + ce->GetNameOfCodingSystem(),
            "E11|Diabetes|I10");
  // Each call makes a new element, so changing one does not show in another.
  EXPECT_NE(NewDefaultCE().get(), empty.get());
}

}  // namespace
}  // namespace halyard
