// The staff segment STF: the staff member as an XCN chosen by provider identifier, its lower-case
// indexed accessors and coded fields held as text, the copies, and the staff XCN that does not
// carry one record's values into the next after the segment object moves.
#include <gtest/gtest.h>

#include <string>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/HL7TestIdentifiers.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/segments/HL7STFMessageObjects.h"
#include "hl7/types/HL7Validators.h"
#include "support/TestHelpers.h"
#include "util/ebCRC.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// A Quandrel ID: its first ten characters and the check character of their CRC-16.
std::string QuandrelID(const std::string& stem) {
  return stem + CheckDigitChar(CRC16OfString(stem, 0) & 31);
}

TRef<THL7STF> STFOver(const TRef<THL7_Message>& message, std::int32_t index) {
  auto stf = LibrarySegment<IHL7Segment>(message, "STF", index);
  return TRef<THL7STF>(dynamic_cast<THL7STF*>(stf.get()));
}

const std::string kName = "SMITH^JOHN^Q^JR^DR^MD^L";

TEST(HL7STFTest, IdentifiersMakeTheStaffXCN) {
  const std::string first = ProviderNumber("242662", '1');
  const std::string second = ProviderNumber("034973", '1');
  // A Quandrel ID with the placeholder postcode: not a provider identifier, still a valid ID.
  const std::string placeholder = QuandrelID("AB9999A1B2");
  ASSERT_FALSE(IsProviderIdentifier(placeholder));
  const std::string quandrel = QuandrelID("AB2000A1B2");
  // The short form of AB20000012: the serial's leading zeros left out.
  const std::string full = QuandrelID("AB20000012");
  const std::string shortForm = full.substr(0, 6) + full.substr(8);
  ASSERT_TRUE(IsProviderIdentifier(first) && IsProviderIdentifier(second) &&
              IsProviderIdentifier(quandrel));
  ASSERT_TRUE(IsValidQuandrelID(placeholder, false));
  ASSERT_TRUE(IsValidQuandrelID(shortForm, true) && !IsValidQuandrelID(shortForm, false));
  struct Case {
    const char* Name;
    std::string IDs;  // STF-2
    std::string IDNumber, TypeCode, Authority, Effective;
  };
  const Case cases[] = {
      {"AUSHICPR first wins", first + "^^^AUSHICPR^^^20200101~" + second + "^^^OTHER^^^20210101",
       first, "UPIN", "AUSHICPR", "20200101"},
      {"last accepted without AUSHICPR",
       first + "^^^ONE^^^20200101~NOTANID^^^X~" + second + "^^^TWO^^^20210101", second, "UPIN",
       "TWO", "20210101"},
      {"AUSHICPR after another stops the pass",
       first + "^^^ONE~" + second + "^^^AUSHICPR~" + ProviderNumber("242662", '2') + "^^^THREE",
       second, "UPIN", "AUSHICPR", ""},
      {"a Quandrel ID is taken only when no provider identifier is",
       placeholder + "^^^QD^^^20190101", placeholder, "UPIN", "QD", ""},
      {"a provider identifier before a Quandrel ID", placeholder + "^^^QD~" + quandrel + "^^^QQ",
       quandrel, "UPIN", "QQ", ""},
      {"short Quandrel forms are refused", shortForm + "^^^QD", kNoStaffIDNumber, "", "L", ""},
      {"no identifiers", "", kNoStaffIDNumber, "", "L", ""},
      {"blank identifiers", "^^^X~  ^^^Y", kNoStaffIDNumber, "", "L", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto message = MessageWithSegments("STF|K|" + c.IDs + "|" + kName);
    TRef<IHL7XCN> xcn = STFOver(message, 1)->GetAsXCN();
    EXPECT_EQ(xcn->GetIDNumber(), c.IDNumber);
    EXPECT_EQ(xcn->GetIdentifierTypeCode(), c.TypeCode);
    EXPECT_EQ(xcn->GetAssigningAuthority()->GetNameSpaceID(), c.Authority);
    EXPECT_EQ(Supports<IHL7CX>(xcn)->GetEffectiveDate(), c.Effective);
    EXPECT_EQ(xcn->GetFamilyName(), "SMITH");
    EXPECT_EQ(xcn->GetGivenName(), "JOHN");
    EXPECT_EQ(xcn->GetMiddleName(), "Q");
    EXPECT_EQ(xcn->GetSuffix(), "JR");
    EXPECT_EQ(xcn->GetPrefix(), "DR");
    EXPECT_EQ(xcn->GetDegree(), "MD");
    EXPECT_EQ(xcn->GetNameTypeCode(), "L");
  }
}

TEST(HL7STFTest, CompleteXCNSameIDNumberMatchesTheTrimmedIdentifierExactly) {
  const std::string provider = ProviderNumber("242662", '1');
  const std::string placeholder = QuandrelID("AB9999A1B2");
  const std::string ids =
      "local7^^^HOSP~" + provider + "^^^AUSHICPR^^^20200101~" + placeholder + "^^^QD";
  struct Case {
    const char* Name;
    std::string Asked;
    std::string IDNumber, TypeCode, Authority;
  };
  const Case cases[] = {
      {"provider number", provider, provider, "UPIN", "AUSHICPR"},
      {"blanks and controls around", " \t" + provider + " \r\n", provider, "UPIN", "AUSHICPR"},
      {"a Quandrel ID that is no provider identifier", placeholder, placeholder, "VDI", "QD"},
      {"another identifier keeps the type", "local7", "local7", "", "HOSP"},
      {"letter case matters", "LOCAL7", kNoStaffIDNumber, "", "L"},
      {"not listed", "nothing", kNoStaffIDNumber, "", "L"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto message = MessageWithSegments("STF|K|" + ids + "|" + kName);
    TRef<IHL7XCN> xcn = STFOver(message, 1)->CompleteXCNSameIDNumber(c.Asked);
    EXPECT_EQ(xcn->GetIDNumber(), c.IDNumber);
    EXPECT_EQ(xcn->GetIdentifierTypeCode(), c.TypeCode);
    EXPECT_EQ(xcn->GetAssigningAuthority()->GetNameSpaceID(), c.Authority);
    EXPECT_EQ(Supports<IHL7CX>(xcn)->GetEffectiveDate(), "") << "no dates here";
    EXPECT_EQ(xcn->GetFamilyName(), "SMITH");
  }
}

TEST(HL7STFTest, TheStaffXCNIsOneObjectThatKeepsEarlierValuesOfTheSameRecord) {
  const std::string provider = ProviderNumber("242662", '1');
  auto message = MessageWithSegments("STF|K|" + provider + "^^^AUSHICPR^^^20200101|" + kName);
  auto stf = STFOver(message, 1);
  TRef<IHL7XCN> first = stf->GetAsXCN();
  TRef<IHL7XCN> second = stf->CompleteXCNSameIDNumber("nothing");
  EXPECT_TRUE(SameObject(first.get(), second.get()));
  EXPECT_EQ(second->GetIDNumber(), kNoStaffIDNumber);
  EXPECT_EQ(second->GetIdentifierTypeCode(), "UPIN") << "set by the earlier call";
  EXPECT_EQ(Supports<IHL7CX>(second)->GetEffectiveDate(), "20200101");
}

TEST(HL7STFTest, NothingOfOneRecordLeaksIntoTheNextAfterTheObjectMoves) {
  const std::string provider = ProviderNumber("242662", '1');
  auto message = MessageWithSegments("STF|K|" + provider + "^^^AUSHICPR^^^20200101^20301231|" +
                                     kName + "\rSTF|K|local^^^HOSP|JONES^ANN");
  auto stf = STFOver(message, 1);
  TRef<IHL7XCN> xcn = stf->GetAsXCN();
  Supports<IHL7CX>(xcn)->SetCheckDigit("7");
  stf->SetSegmentIndex(2);
  xcn = stf->CompleteXCNSameIDNumber("local");
  EXPECT_EQ(xcn->GetIDNumber(), "local");
  EXPECT_EQ(xcn->GetIdentifierTypeCode(), "");
  EXPECT_EQ(xcn->GetIdentifierCheckDigit(), "");
  EXPECT_EQ(Supports<IHL7CX>(xcn)->GetEffectiveDate(), "");
  EXPECT_EQ(Supports<IHL7CX>(xcn)->GetExpirationDate(), "");
  EXPECT_EQ(xcn->GetMiddleName(), "");
  EXPECT_EQ(xcn->GetFamilyName(), "JONES");
  // Into another message as well.
  xcn = stf->GetAsXCN();
  ASSERT_EQ(xcn->GetIdentifierTypeCode(), "");
  stf->SetNewHL7Message(TRef<IHL7Message>(MessageWithSegments("STF|K||BROWN")));
  stf->SetSegmentIndex(1);
  xcn = stf->GetAsXCN();
  EXPECT_EQ(xcn->GetIDNumber(), kNoStaffIDNumber);
  EXPECT_EQ(xcn->GetAssigningAuthority()->GetUniversalID(), "");
  EXPECT_EQ(xcn->GetGivenName(), "");
}

TEST(HL7STFTest, TheStaffXCNAnswersTheSameValuesThroughItsCXFace) {
  auto message = MessageWithSegments("STF|K||" + kName);
  TRef<IHL7XCN> xcn = STFOver(message, 1)->GetAsXCN();
  TRef<IHL7CX> cx = Supports<IHL7CX>(xcn);
  ASSERT_TRUE(cx);
  cx->SetCheckDigit("4");
  EXPECT_EQ(xcn->GetIdentifierCheckDigit(), "4");
  xcn->SetIdentifierCheckDigit("5");
  EXPECT_EQ(cx->GetCheckDigit(), "5");
  cx->SetIDNumber("X1");
  EXPECT_EQ(xcn->GetIDNumber(), "X1");
  EXPECT_TRUE(SameObject(cx->GetAssigningAuthority().get(), xcn->GetAssigningAuthority().get()));
  xcn->SetFamilyName("NEW");
  EXPECT_EQ(xcn->GetFamilyNameEx()->GetSurname(), "NEW");
  EXPECT_TRUE(Supports<IHL7XPN>(xcn));
  EXPECT_EQ(message->GetHL7SegmentString(1), "STF|K||" + kName) << "the XCN is not the message";
}

TEST(HL7STFTest, TheStaffXCNKeepsItsSegmentAlive) {
  TRef<IHL7XCN> xcn;
  {
    auto message = MessageWithSegments("STF|K||" + kName);
    xcn = STFOver(message, 1)->GetAsXCN();
  }
  EXPECT_EQ(xcn->GetFamilyName(), "SMITH");
}

template <class T>
concept HasActivationList = requires(T& stf) { stf.GetActivation_Date_List(); };
template <class T>
concept DeletesThroughInterface = requires(T& stf) { stf.Delete_Staff_Type(0); };

TEST(HL7STFTest, AccessorsUseLowerCasePrefixesAndCodedFieldsReadAsText) {
  auto message = MessageWithSegments(
      "STF|K|A1~A2|" + kName + "|T1~T2|M|19700101|A|||||20200101^HOSP&Hospital~20210101|||"
      "a@example.org|E^Email^HL70185|M^Married^HL70002|GP||FT^Full time");
  TRef<ISTF> stf = LibrarySegment<ISTF>(message, "STF", 1);
  EXPECT_EQ(stf->getStaff_ID_Code(1)->GetIDNumber(), "A2");
  EXPECT_EQ(stf->Staff_ID_Code_count(), 2);
  EXPECT_EQ(stf->getStaff_Type(1), "T2");
  EXPECT_EQ(stf->GetStaff_Name()->GetFamilyName(), "SMITH");
  EXPECT_EQ(stf->Activation_Date_count(), 2);
  EXPECT_EQ(stf->getActivation_Date(0)->GetInstitution_Name()->GetText(), "Hospital");
  EXPECT_EQ(stf->GetPreferred_Method_of_Contact(), "E");
  EXPECT_EQ(stf->GetMarital_Status(), "M");
  EXPECT_EQ(stf->GetEmployment_Status(), "FT");
  stf->SetMarital_Status("S^x");
  EXPECT_EQ(stf->GetMarital_Status(), "S^x");
  EXPECT_EQ(stf->getStaff_Type(0), "T1") << "a plain read after an indexed one";
  static_assert(!HasActivationList<ISTF> && !HasActivationList<THL7STF>);
  static_assert(!DeletesThroughInterface<ISTF> && DeletesThroughInterface<THL7STF>);
  TRef<ISTFAddresses> addresses = Supports<ISTFAddresses>(stf);
  ASSERT_TRUE(addresses);
  EXPECT_EQ(addresses->GetOffice_Home_Address_List()->GetCount(), 0);
}

TEST(HL7STFTest, RepeatsFollowTheCommonShape) {
  struct Case {
    const char* Name;
    void (*Change)(THL7STF&);
    const char* After;  // the segment afterwards
  };
  const Case cases[] = {
      {"delete the first", [](THL7STF& s) { s.Delete_Staff_Type(0); }, "STF|K||N|T2~T3|M~F"},
      {"swap the first two", [](THL7STF& s) { s.Swap_Staff_Type(0, 1); }, "STF|K||N|T2~T1~T3|M~F"},
      {"set at the count appends", [](THL7STF& s) { s.setStaff_Type(3, "T4"); },
       "STF|K||N|T1~T2~T3~T4|M~F"},
      {"set past the count fills with empty repeats", [](THL7STF& s) { s.setStaff_Type(5, "T6"); },
       "STF|K||N|T1~T2~T3~~~T6|M~F"},
      {"a list item", [](THL7STF& s) { s.GetStaff_Type_List()->SetItem(1, "a^b"); },
       "STF|K||N|T1~a\\S\\b~T3|M~F"},
      {"a CE list adds at the count",
       [](THL7STF& s) {
         auto code = MakeRef<TDefaultCE>("D9", "Nine", "L", "", "", "");
         EXPECT_EQ(s.GetDepartment_List()->Add(code), 0);
         EXPECT_EQ(s.GetDepartment_List()->Add(code), 1);
       },
       "STF|K||N|T1~T2~T3|M~F|||D9^Nine^L~D9^Nine^L"},
      {"an empty text clears the first repeat in a rewritable message",
       [](THL7STF& s) { s.SetSex(""); }, "STF|K||N|T1~T2~T3|~F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto message = MessageWithSegments("STF|K||N|T1~T2~T3|M~F");
    message->SetRewritable(true);
    c.Change(*STFOver(message, 1));
    EXPECT_EQ(message->GetHL7SegmentString(1), c.After);
  }
  auto message = MessageWithSegments("STF|K||N|T1~T2~T3|M~F|||D1");
  message->SetRewritable(false);
  auto stf = STFOver(message, 1);
  EXPECT_EQ(stf->getStaff_Type(2), "T3");
  EXPECT_EQ(stf->GetSex(), "M") << "a plain read after an indexed one reads the first repeat";
  EXPECT_EQ(stf->Department_count(), 1) << "present without separators";
  EXPECT_EQ(stf->Service_count(), 0);
  stf->SetSex("");
  EXPECT_EQ(stf->GetSex(), "M") << "an empty text is not written when not rewritable";
  // Index -1 is repeat number 0, which the message reads as the first repeat; anything lower is
  // a negative repeat number, which the message refuses.
  EXPECT_EQ(stf->getStaff_Type(-1), "T1");
  ExpectRaisesPrefix<EAssertionFailed>([&] { stf->getStaff_Type(-2); },
                                       "Negative value supplied to THL7_Message.SetHL7RepeatNo");
  ExpectRaisesPrefix<EAssertionFailed>([&] { stf->getStaff_ID_Code(-2)->GetIDNumber(); },
                                       "Negative value supplied to THL7_Message.SetHL7RepeatNo");
}

// Fields 1 to 41 and a 42nd that the class does not read.
const std::string kFullSTF =
    "STF|K^Key|P1^^^AUSHICPR~P2|" + kName + "|T1~T2|M|19700101|A|D1^Dept~D2|S1|^PRN^PH^^^02^99990000|"
    "1 TEST ST^^SYDNEY^NSW^2000|20200101^H&Hosp~20210101^H2|20220101|B1|a@x.org~b@x.org|E|M|GP|"
    "J^Job|FT|N|L1^NSW|Y|20251231|20240101|20260101|R1^Race|E1^Eth|N|AU~NZ|20990101|N|"
    "IR^Rel|20200101^20301231|20270101|CC1~CC2|G|IN^Inactive|GR1~GR2|RE^Rel|^TEXT^PDF^A^abc|extra";

TEST(HL7STFTest, HL7AssignCopiesTheSegmentTextWhateverTheCallerAsks) {
  auto from = MessageWithSegments(kFullSTF);
  auto message = MessageWithSegments("STF|old|||||||||||||||||||||||||||||||||||||||||mine");
  TRef<IHL7Assign> dest = LibrarySegment<IHL7Assign>(message, "STF", 1);
  dest->HL7Assign(LibrarySegment<IInterface>(from, "STF", 1), true, THL7Version::hl7v2_2);
  EXPECT_EQ(message->GetHL7SegmentString(1), kFullSTF);
  // The same segment through another object: nothing changes.
  dest->HL7Assign(LibrarySegment<IInterface>(message, "STF", 1), true, THL7Version::hl7v2_2);
  EXPECT_EQ(message->GetHL7SegmentString(1), kFullSTF);
}

TEST(HL7STFTest, HL7AssignRefusesAnotherKindOfSourceAndNull) {
  auto message = MessageWithSegments("STF|K\rPID|1");
  TRef<IHL7Assign> dest = LibrarySegment<IHL7Assign>(message, "STF", 1);
  const TRef<IInterface> sources[] = {LibrarySegment<IInterface>(message, "PID", 2),
                                        TRef<IInterface>()};
  for (const TRef<IInterface>& source : sources) {
    ExpectRaises<Exception>([&] { dest->HL7Assign(source, false, THL7Version::hl7v2_3_1); },
                            "Source should support ISTF");
  }
  EXPECT_EQ(message->GetHL7SegmentString(1), "STF|K");
}

TEST(HL7STFTest, TheFieldPathCopiesListsWholeAndInstitutionDatesRepeatByRepeat) {
  auto from = MessageWithSegments(kFullSTF);
  auto message = MessageWithSegments(
      "STF|x|Q1~Q2~Q3~Q4||||||||||A^1~B^2~C^3|I^1~J^2|||||||||||||||||||||||||||||own42");
  TRef<ISTF> dest = LibrarySegment<ISTF>(message, "STF", 1);
  AssignSTF(LibrarySegment<ISTF>(from, "STF", 1), dest, true, THL7Version::hl7v2_3_1);
  EXPECT_EQ(dest->Staff_ID_Code_count(), 2) << "a list copy leaves the source's repeats";
  EXPECT_EQ(dest->getStaff_ID_Code(0)->GetAssigningAuthority()->GetNameSpaceID(), "AUSHICPR");
  ASSERT_EQ(dest->Activation_Date_count(), 3) << "the destination's third date stays";
  EXPECT_EQ(dest->getActivation_Date(0)->GetDate(), "20200101");
  EXPECT_EQ(dest->getActivation_Date(1)->GetDate(), "20210101");
  EXPECT_EQ(dest->getActivation_Date(2)->GetDate(), "C");
  ASSERT_EQ(dest->Inactivation_Date_STF_count(), 2);
  EXPECT_EQ(dest->getInactivation_Date_STF(0)->GetDate(), "20220101");
  EXPECT_EQ(dest->getInactivation_Date_STF(1)->GetDate(), "J");
  EXPECT_EQ(dest->Citizenship_count(), 2);
  EXPECT_EQ(dest->getCitizenship(1)->GetIdentifier(), "NZ");
  EXPECT_EQ(dest->GetSignature()->GetData(), "abc");
  EXPECT_EQ(dest->GetInstitution_Relationship_Period()->GetRangeEndDate(), "20301231");
  EXPECT_EQ(dest->GetMarital_Status(), "M");
  EXPECT_EQ(message->GetHL7SegmentString(1).substr(message->GetHL7SegmentString(1).rfind('|')),
            "|own42")
      << "the field path copies fields 1 to 41 only";
}

TEST(HL7STFTest, TheFieldPathIntoAnEmptySegmentGivesTheSourceFields) {
  auto from = MessageWithSegments(kFullSTF);
  auto message = MessageWithSegments("STF");
  AssignSTF(LibrarySegment<ISTF>(from, "STF", 1), LibrarySegment<ISTF>(message, "STF", 1), true,
            THL7Version::hl7v2_3_1);
  const std::string expected = kFullSTF.substr(0, kFullSTF.rfind('|'));
  EXPECT_EQ(message->GetHL7SegmentString(1), expected);
}

TEST(HL7STFTest, NullCompositesFollowTheirCopyRoutines) {
  auto message = MessageWithSegments(kFullSTF);
  message->SetRewritable(true);
  TRef<ISTF> stf = LibrarySegment<ISTF>(message, "STF", 1);
  stf->SetPrimary_Key_Value_STF(nullptr);        // CE: emptied
  stf->SetStaff_Name(nullptr);                   // XPN: emptied
  stf->setActivation_Date(0, nullptr);           // CM_STF: left
  stf->SetDrivers_License_Staff(nullptr);        // DLN: left
  stf->SetRace(nullptr);                         // CWE: emptied
  stf->SetInstitution_Relationship_Period(nullptr);  // DR: left
  const std::string text = message->GetHL7SegmentString(1);
  EXPECT_EQ(text.substr(0, 40), "STF||P1^^^AUSHICPR~P2||T1~T2|M|19700101|");
  EXPECT_NE(text.find("|20200101^H&Hosp~20210101^H2|"), std::string::npos) << text;
  EXPECT_NE(text.find("|L1^NSW|"), std::string::npos) << text;
  EXPECT_NE(text.find("|20260101||E1^Eth|"), std::string::npos) << text;
  EXPECT_NE(text.find("|20200101^20301231|"), std::string::npos) << text;
}

}  // namespace
}  // namespace halyard
