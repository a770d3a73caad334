// Comparison and matching of HL7 values, and the hashed form of coding-system names.
#include "hl7/util/HL7UtilCompare.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "hl7/HL7Asserts.h"
#include "hl7/HL7Fakes.h"
#include "hl7/types/HL7Contrns.h"
#include "support/TestHelpers.h"

namespace halyard {

namespace {

TRef<IHL7XCN> XCN(const std::string& id, const std::string& family, const std::string& given,
                  const std::string& middle = "") {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber(id);
  xcn->SetFamilyName(family);
  xcn->SetGivenName(given);
  xcn->SetMiddleName(middle);
  return xcn;
}

TRef<IHL7CE> CE(const std::string& id, const std::string& system, const std::string& altId = "",
                const std::string& altSystem = "", const std::string& text = "") {
  return MakeRef<TDefaultCE>(id, text, system, altId, "", altSystem);
}

TRef<IHL7HD> HDOf(const std::string& nameSpaceID, const std::string& universalID = "",
                const std::string& type = "") {
  return MakeRef<TDefaultHD>(nameSpaceID, universalID, type);
}

TRef<IHL7HDList> HDs(std::initializer_list<TRef<IHL7HD>> items) {
  TRef<IHL7HDList> list = NewHDList();
  for (const auto& item : items) list->Add(item);
  return list;
}

TRef<IHL7CX> CX(const std::string& id, const std::string& type, const TRef<IHL7HD>& authority,
                const TRef<IHL7HD>& facility) {
  return NewCX(id, type, authority, facility);
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

}  // namespace

TEST(HL7UtilCompare, XCNOrderIsCaseBlindAndFallsBackToTheIDNumber) {
  struct Case {
    TRef<IHL7XCN> a, b;
    int expected;
  };
  const Case cases[] = {
      {XCN("123456a", "smith", "JOHN"), XCN("123456A", "SMITH", "john"), 0},
      {XCN("1", "Smith", "John"), XCN("2", "smith", "john"), -1},
      {XCN("9", "Adams", "Zoe"), XCN("1", "Brown", "Al"), -1},
      {XCN("1", "Smith", "John", "Paul"), XCN("1", "Smith", "John", "Adam"), 1},
      {XCN("1", "Émile", "A"), XCN("1", "émile", "A"), 0},  // locale order folds beyond ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a->GetFamilyName() + "/" + c.b->GetFamilyName());
    EXPECT_EQ(Sign(CompareXCN(c.a, c.b, false)), c.expected);
    EXPECT_EQ(Sign(CompareXCN(c.a, c.b, true)), -c.expected);
  }
  ExpectAssertion([] { CompareXCN(nullptr, XCN("", "", ""), false); }, "Assertion failure");
}

TEST(HL7UtilCompare, OtherOrderings) {
  EXPECT_EQ(CompareHD(HDOf("Lab", "1.2", "iso"), HDOf("LAB", "1.2", "ISO"), false), 0);
  EXPECT_LT(CompareHD(HDOf("A"), HDOf("B"), false), 0);
  EXPECT_GT(CompareHD(HDOf("A"), HDOf("B"), true), 0);
  TRef<IHL7EI> ei1 = MakeRef<TDefaultEI>("2", "NS", "", "");
  TRef<IHL7EI> ei2 = MakeRef<TDefaultEI>("1", "NS", "", "");
  EXPECT_GT(CompareEI(ei1, ei2, false), 0);
  EXPECT_LT(CompareCE(CE("2", "LN", "", "", "Glucose"), CE("1", "LN", "", "", "HbA1c"), false), 0);
  EXPECT_EQ(CompareCX(MakeRef<TFakeCX>(), CX("1", "MR", HDOf("A"), HDOf("B")), true), 0);
  EXPECT_EQ(CompareXTN(MakeRef<TDefaultXTN>(), MakeRef<TDefaultXTN>(), false), 0);
  ExpectAssertion([] { CompareXTN(MakeRef<TDefaultXTN>(), nullptr, false); },
                  "Assertion failure");
  TRef<IHL7XAD> home = MakeRef<TDefaultXAD>(), business = MakeRef<TDefaultXAD>();
  home->SetAddressType("H");
  business->SetAddressType("B");
  EXPECT_GT(CompareXAD(home, business, false), 0);
}

TEST(HL7UtilCompare, SameXCNQuickAndFull) {
  TRef<IHL7XCN> a = XCN("123", "Smith", "John", "Paul");
  TRef<IHL7XCN> b = XCN("123", "SMITH", "john", "Peter");
  EXPECT_TRUE(SameXCN(a, b, false));
  EXPECT_FALSE(SameXCN(a, b, true));
  b->SetMiddleName("PAUL");
  EXPECT_TRUE(SameXCN(a, b, true));
  a->SetAssigningAuthority(HDOf("AUSHICPR"));
  b->SetAssigningAuthority(HDOf("AUSHIC"));
  EXPECT_TRUE(SameXCN(a, b, false));
  EXPECT_FALSE(SameXCN(a, b, true));
  b->SetAssigningAuthority(HDOf("AUSHICPR"));
  b->GetNameContext()->SetIdentifier("x");
  EXPECT_FALSE(SameXCN(a, b, true));  // the name context compares exactly

  TRef<TFakeXCNList> list = MakeRef<TFakeXCNList>();
  list->GetItem(0)->SetIDNumber("999");
  EXPECT_FALSE(XCNInList(a, list));
  EXPECT_FALSE(XCNListHasID("123", list));
  list->GetItem(1)->SetIDNumber("123");
  list->GetItem(1)->SetFamilyName("smith");
  list->GetItem(1)->SetGivenName("JOHN");
  EXPECT_TRUE(XCNInList(a, list));
  EXPECT_TRUE(XCNListHasID("123", list));
}

TEST(HL7UtilCompare, CodeMatching) {
  // Not exact: a code of one found among the codes of the other, systems ASCII case-blind.
  EXPECT_TRUE(SameCE(CE("123", "LN"), CE("", "", "123", "ln"), false));
  EXPECT_FALSE(SameCE(CE("123", "LN"), CE("", "", "123", "ln"), true));
  EXPECT_TRUE(SameCE(CE("", "", "X1", "L"), CE("x1", "l"), false));
  EXPECT_FALSE(SameCE(CE("123", "LN"), CE("123", "SCT"), false));
  EXPECT_TRUE(SameCE(CE("1", "A", "", "", "one"), CE("1", "A", "", "", "one"), true));

  // Codes under the hashed name of their coding system.
  TRef<IHL7CE> entry = CE("ENTRY", TextToHashCode("EN 13606"));
  EXPECT_TRUE(CEHasCode(entry, "entry", "EN 13606", true));
  EXPECT_FALSE(CEHasCode(entry, "ENTRY", "EN 13606", false));
  // The alternate code, under either name of the system; a code matching in one part and the
  // system in the other is no match.
  EXPECT_TRUE(CEHasCode(CE("X", "L", "entry", "en 13606"), "ENTRY", "EN 13606", false));
  EXPECT_TRUE(
      CEHasCode(CE("X", "L", "ENTRY", TextToHashCode("EN 13606")), "ENTRY", "EN 13606", true));
  EXPECT_FALSE(CEHasCode(CE("ENTRY", "L", "X", "EN 13606"), "ENTRY", "EN 13606", true));
  EXPECT_TRUE(CodeMatchesCE("ENTRY", "EN 13606", entry, true));
  EXPECT_TRUE(SameCE(CE("ENTRY", "EN 13606"), entry, false));

  struct Case {
    TRef<IHL7CE> ce1, ce2;
    bool match;
  };
  const Case cases[] = {
      {CE("", ""), CE("", ""), true},
      {CE("1", "A"), CE("1", "A"), true},
      {CE("1", "A"), CE("1", "a"), false},
      {CE("1", "A"), CE("9", "B", "1", "A"), true},
      {CE("1", "A"), CE("9", "B", "2", "A"), false},
      {CE("5", "C", "1", "A"), CE("1", "A"), true},
      {CE("5", "C", "1", "A"), CE("9", "B"), false},
      {CE("5", "C"), CE("9", "B"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DumpTexts(*c.ce1) + " / " + DumpTexts(*c.ce2));
    EXPECT_EQ(CECodesMatch(c.ce1, c.ce2), c.match);
  }
}

TEST(HL7UtilCompare, SnomedCodes) {
  EXPECT_TRUE(IsSNOMEDTrueCE(CE("31874001", "SCT")));
  EXPECT_FALSE(IsSNOMEDTrueCE(CE("31874001", "SNOMED-CT")));
  EXPECT_FALSE(IsSNOMEDTrueCE(CE("31874001", "sct")));
  EXPECT_TRUE(CEHasSNOMEDCode(CE("31874001", "SNOMED-CT"), "31874001"));
  EXPECT_TRUE(CEHasSNOMEDCode(CE("", "", "31874001", "snomed_ct"), "31874001"));
  EXPECT_FALSE(CEHasSNOMEDCode(CE("31874001", "LN"), "31874001"));
}

TEST(HL7UtilCompare, CELists) {
  TRef<TFakeCEList> list = MakeRef<TFakeCEList>();
  EXPECT_EQ(IndexOfCE(CE("", ""), list), -1);
  AssignCE(CE("1", "A"), list->GetItem(0), THL7Version::hl7v_unknown);
  AssignCE(CE("2", "B", "7", "Z"), list->GetItem(1), THL7Version::hl7v_unknown);
  AssignCE(CE("2", "B"), list->GetItem(2), THL7Version::hl7v_unknown);
  EXPECT_EQ(IndexOfCE(CE("2", "B"), list), 1);
  EXPECT_TRUE(CEInList(CE("7", "Z"), list));
  EXPECT_FALSE(CEInList(CE("7", "z"), list));
  EXPECT_TRUE(CEListHasSameCE(CE("7", "z"), list));
}

TEST(HL7UtilCompare, HDsAndHDLists) {
  EXPECT_TRUE(IsHDAssigned(HDOf("", "1.2"), THL7Version::hl7v2_4));
  EXPECT_FALSE(IsHDAssigned(HDOf("", "1.2"), THL7Version::hl7v2_2));
  EXPECT_TRUE(IsHDAssigned(HDOf("", "", "ISO"), THL7Version::hl7v_unknown));
  EXPECT_TRUE(IsHDAssigned(HDOf("NS"), THL7Version::hl7v2_1));

  TRef<IHL7HDList> list = HDs({HDOf("A"), HDOf("B"), HDOf("A")});
  std::int32_t index = 42;
  EXPECT_TRUE(IndexOfHD(HDOf("A"), list, index));
  EXPECT_EQ(index, 0);
  index = 42;
  EXPECT_FALSE(IndexOfHD(HDOf("a"), list, index));
  EXPECT_EQ(index, 42);
  EXPECT_TRUE(HDInList(HDOf("B"), list));

  EXPECT_TRUE(SameHDList(HDs({}), HDs({})));
  EXPECT_TRUE(SameHDList(HDs({HDOf("A"), HDOf("B")}), HDs({HDOf("A"), HDOf("B")})));
  EXPECT_FALSE(SameHDList(HDs({HDOf("A"), HDOf("B")}), HDs({HDOf("B"), HDOf("A")})));
  EXPECT_FALSE(SameHDList(HDs({HDOf("A")}), HDs({HDOf("A"), HDOf("A")})));

  EXPECT_TRUE(HDMatchesZDL(HDOf("P"), HDOf("P"), HDs({}), HDs({})));
  EXPECT_TRUE(HDMatchesZDL(HDOf("OLD"), HDOf("P"), HDs({HDOf("OLD")}), HDs({})));
  EXPECT_TRUE(HDMatchesZDL(HDOf("ALT"), HDOf("P"), HDs({}), HDs({HDOf("ALT")})));
  EXPECT_FALSE(HDMatchesZDL(HDOf("p"), HDOf("P"), HDs({HDOf("OLD")}), HDs({HDOf("ALT")})));
}

TEST(HL7UtilCompare, Identifiers) {
  TRef<IHL7CX> a = CX("42", "MR", HDOf("HOSP"), HDOf("WARD"));
  TRef<IHL7CX> b = CX("42", "MR", HDOf("HOSP"), HDOf("WARD"));
  b->SetEffectiveDate("20200101");
  EXPECT_TRUE(SameCX(a, b));
  b->SetIDNumber("43");
  EXPECT_FALSE(SameCX(a, b));
  EXPECT_TRUE(SameCXQualifiers(a, b));
  b->SetAssigningFacility(HDOf("WARD", "1"));
  EXPECT_FALSE(SameCXQualifiers(a, b));

  EXPECT_FALSE(CXHasQualifiers(CX("42", "", HDOf(""), HDOf(""))));
  EXPECT_FALSE(CXHasQualifiers(MakeRef<TFakeCX>()));
  EXPECT_TRUE(CXHasQualifiers(CX("42", "", HDOf("", "", "ISO"), HDOf(""))));
  EXPECT_TRUE(CXHasQualifiers(CX("42", "MR", HDOf(""), HDOf(""))));

  // The item's facility is matched against the identifier's authority.
  TRef<TFakeCXList> list = MakeRef<TFakeCXList>();
  AssignCX(CX("42", "MR", HDOf("OTHER"), HDOf("HOSP")), list->GetItem(0));
  EXPECT_TRUE(CXListHasIdentifier(list, CX("42", "MR", HDOf("HOSP"), HDOf("X"))));
  EXPECT_FALSE(CXListHasIdentifier(list, CX("42", "MR", HDOf("OTHER"), HDOf("HOSP"))));
  EXPECT_FALSE(CXListHasIdentifier(list, CX("42", "mr", HDOf("HOSP"), HDOf("X"))));
}

TEST(HL7UtilCompare, AssignedNames) {
  EXPECT_FALSE(IsXCNAssigned(XCN("", "", "", "Middle")));
  EXPECT_TRUE(IsXCNAssigned(XCN("1", "", "")));
  TRef<IHL7XPN> xpn = MakeRef<TDefaultXPN>();
  EXPECT_FALSE(HasFamilyOrGivenName(xpn));
  xpn->SetGivenName("Ann");
  EXPECT_TRUE(HasFamilyOrGivenName(xpn));
  EXPECT_FALSE(HasFamilyOrGivenName(XCN("1", "", "")));
}

TEST(HL7UtilCompare, TextToHashCode) {
  struct Case {
    std::string text;
    std::string hash;
  };
  const Case cases[] = {
      {"", ""},
      {"abc", "99A-0000000000636267"},
      // One whole word, no tail: (8 << 1) ^ 0x3837363534333231.
      {"12345678", "99A-3837363534333221"},
      // Two whole words: ((16 << 1) ^ w1) << 1 ^ w2.
      {"12345678abcdefgh",
       "99A-" + [] {
         std::uint64_t hash = 16;
         hash = (hash << 1) ^ 0x3837363534333231ULL;
         hash = (hash << 1) ^ 0x6867666564636261ULL;
         char digits[17];
         std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(hash));
         return std::string(digits);
       }()},
      // The top bit is shifted out; bytes above 0x7F are unsigned.
      {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", "99A-FFFFFFFFFFFFFFDB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToHashCode(c.text), c.hash);
  }
}

}  // namespace halyard
