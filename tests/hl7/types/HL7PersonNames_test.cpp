// Person names and staff: every part at its place, the family name through its child whatever
// the start position, the XCN check-digit and identifier-type rules, the name-type repair, and
// the CN's fallbacks, computed type code and shared empty parts.
#include <gtest/gtest.h>

#include "hl7/HL7DataTypeCases.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7PersonNames.h"
#include "hl7/THL7DRGen.h"
#include "hl7/THL7FNGen.h"

namespace halyard {
namespace {

TEST(HL7PersonNamesTest, EveryPartSitsAtItsPlace) {
  WalkDataTypeCases({
      HL7_PART(THL7FN, Surname, 1),
      HL7_PART(THL7FN, OwnSurnamePrefix, 2),
      HL7_PART(THL7FN, OwnSurname, 3),
      HL7_PART(THL7FN, SurnamePrefixFromPartner, 4),
      HL7_PART(THL7FN, SurnameFromPartner, 5),
      HL7_PART(THL7DR, RangeStartDate, 1),
      HL7_PART(THL7DR, RangeEndDate, 2),
      HL7_FIXED(THL7XPN, FamilyName, 1, 1),
      HL7_PART(THL7XPN, GivenName, 2),
      HL7_PART(THL7XPN, MiddleName, 3),
      HL7_PART(THL7XPN, Suffix, 4),
      HL7_PART(THL7XPN, Prefix, 5),
      HL7_PART(THL7XPN, Degree, 6),
      HL7_PART(THL7XPN, NameTypeCode, 7),
      HL7_PART(THL7XPN, NameRepresentationCode, 8),
      HL7_PART(THL7XPN, NameAssemblyOrder, 11),
      HL7_PART(THL7XCN, IDNumber, 1),
      HL7_FIXED(THL7XCN, FamilyName, 2, 1),
      HL7_PART(THL7XCN, GivenName, 3),
      HL7_PART(THL7XCN, MiddleName, 4),
      HL7_PART(THL7XCN, Suffix, 5),
      HL7_PART(THL7XCN, Prefix, 6),
      HL7_PART(THL7XCN, Degree, 7),
      HL7_PART(THL7XCN, SourceTable, 8),
      HL7_PART(THL7XCN, NameTypeCode, 10),
      HL7_PART(THL7XCN, IdentifierCheckDigit, 11),
      HL7_PART(THL7XCN, CheckDigit, 11),
      HL7_PART(THL7XCN, CheckDigitSchemeCode, 12),
      HL7_PART(THL7XCN, IdentifierTypeCode, 13),
      HL7_PART(THL7XCN, NameRepresentationCode, 15),
      HL7_FIXED(THL7XCN, EffectiveDate, 17, 1),
      HL7_FIXED(THL7XCN, ExpirationDate, 17, 2),
      HL7_PART(THL7XCN, NameAssemblyOrder, 18),
      HL7_AT(THL7CN, IDNumber, 1, 1),
      HL7_AT(THL7CN, FamilyName, 1, 2),
      HL7_AT(THL7CN, Surname, 1, 2),
      HL7_AT(THL7CN, GivenName, 1, 3),
      HL7_AT(THL7CN, MiddleName, 1, 4),
      HL7_AT(THL7CN, Suffix, 1, 5),
      HL7_AT(THL7CN, Prefix, 1, 6),
      HL7_AT(THL7CN, Degree, 1, 7),
      HL7_AT(THL7CN, SourceTable, 1, 8),
      HL7_AT(THL7CN, NameSpaceID, 1, 9),
  });
}

TEST(HL7PersonNamesTest, ChildrenKeepTheirComponents) {
  TDataTypeFixture f("|Smith&van&Smit^John^^^^^^^CTX&Context^20200101&20301231|" +
                     std::string("P1^Jones&&Jo^Ann^^^^^^AUTH&1.2&ISO^^^^^FAC^^C16^20210101&20220101"));
  auto xpn = f.Make<THL7XPN>(2);
  auto xcn = f.Make<THL7XCN>(3);
  struct Case {
    const char* Name;
    std::function<std::string()> Read;
    const char* Expected;
  };
  for (const Case& c : std::vector<Case>{
           {"XPN family name", [&] { return xpn->GetFamilyName(); }, "Smith"},
           {"XPN own surname prefix", [&] { return xpn->GetFamilyNameEx()->GetOwnSurnamePrefix(); }, "van"},
           {"XPN name context", [&] { return xpn->GetNameContext()->GetText(); }, "Context"},
           {"XPN validity end", [&] { return xpn->GetNameValidityRange()->GetRangeEndDate(); }, "20301231"},
           {"XCN own surname", [&] { return xcn->GetFamilyNameEx()->GetOwnSurname(); }, "Jo"},
           {"XCN authority type", [&] { return xcn->GetAssigningAuthority()->GetUniversalIDType(); }, "ISO"},
           {"XCN facility", [&] { return xcn->GetAssigningFacility()->GetNameSpaceID(); }, "FAC"},
           {"XCN name context", [&] { return xcn->GetNameContext()->GetIdentifier(); }, "C16"},
           {"XCN range start", [&] { return xcn->GetNameValidityRange()->GetRangeStartDate(); }, "20210101"},
           {"XCN as CX, expiration", [&] {
              return Supports<IHL7CX>(TRef<IHL7XCN>(xcn.get()))->GetExpirationDate();
            }, "20220101"},
           {"XCN as XPN, given name", [&] {
              return Supports<IHL7XPN>(TRef<IHL7XCN>(xcn.get()))->GetGivenName();
            }, "Ann"},
       }) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Read(), c.Expected);
  }
  // A name nested at start position 4 moves its plain parts only.
  auto nested = f.Make<THL7XPN>(2, 4);
  EXPECT_EQ(nested->GetFamilyName(), "Smith");
  EXPECT_EQ(nested->GetGivenName(), "");
  // Copies into the children: a family name, a context and a validity range.
  auto fn = MakeRef<TDefaultFN>();
  fn->SetSurname("Brown");
  xpn->SetFamilyNameEx(TRef<IHL7FN>(fn));
  xpn->SetNameContext(nullptr);
  auto range = MakeRef<TDefaultDR>();
  range->SetRangeStartDate("1999");
  xpn->SetNameValidityRange(TRef<IHL7DR>(range));
  xpn->SetNameValidityRange(nullptr);  // a nil range changes nothing
  EXPECT_EQ(f.Read(2, 0), "Brown");
  EXPECT_EQ(f.Read(2, 9), "");
  EXPECT_EQ(xpn->GetNameValidityRange()->GetRangeStartDate(), "1999");
  EXPECT_EQ(xpn->GetNameValidityRange()->GetRangeEndDate(), "");
}

TEST(HL7PersonNamesTest, CheckDigitAndIdentifierTypeRules) {
  struct Case {
    const char* Fields;
    bool Rewritable;
    const char* Written;
    const char* CheckDigit;
    const char* TypeCode;
  };
  for (const Case& c : {
           Case{"|ID^^^^^^^^^^old", true, "upin", "", "upin"},
           Case{"|ID^^^^^^^^^^old", false, "UPIN", "old", "UPIN"},
           Case{"|ID^^^^^^^^^^old", true, "7", "7", "7"},  // falls back to the check digit
           Case{"|ID^^^^^^^^^^old^^MD", true, "7", "7", "MD"},
           Case{"|ID^^^^^^^^^^UPIN", true, nullptr, "UPIN", "UPIN"},
           Case{"|ID", true, nullptr, "", ""},
       }) {
    SCOPED_TRACE(std::string(c.Fields) + " <- " + (c.Written ? c.Written : "(nothing)"));
    TDataTypeFixture f(c.Fields);
    f.Message->SetRewritable(c.Rewritable);
    auto xcn = f.Make<THL7XCN>(2);
    if (c.Written) xcn->SetIdentifierCheckDigit(c.Written);
    EXPECT_EQ(xcn->GetIdentifierCheckDigit(), c.CheckDigit);
    EXPECT_EQ(xcn->GetIdentifierTypeCode(), c.TypeCode);
  }
}

TEST(HL7PersonNamesTest, FixNameTypeCodeBugMovesTheCodeBackOnePart) {
  TDataTypeFixture f("|Smith^John^^^^^^L");
  f.Message->SetRewritable(false);
  auto xpn = f.Make<THL7XPN>(2);
  EXPECT_EQ(xpn->FixNameTypeCodeBug(), "L");
  EXPECT_EQ(f.Fields(), "|Smith^John^^^^^L");
  EXPECT_TRUE(f.Message->GetRewritable());
  // Nothing to move: nothing written, empty returned.
  TDataTypeFixture clean("|Smith^John^^^^^X");
  clean.Message->SetRewritable(false);
  auto ok = clean.Make<THL7XPN>(2);
  EXPECT_EQ(ok->FixNameTypeCodeBug(), "");
  EXPECT_EQ(clean.Fields(), "|Smith^John^^^^^X");
  EXPECT_FALSE(clean.Message->GetRewritable());
}

TEST(HL7PersonNamesTest, ACompositeNameReadsTheSameProviderAsAnXCN) {
  TDataTypeFixture f("|2540617F^Smith^John");
  auto xcn = f.Make<THL7XCN>(2);
  auto cn = f.Make<THL7CN>(2);
  EXPECT_EQ(xcn->GetIDNumber(), "2540617F");
  EXPECT_EQ(xcn->GetFamilyName(), "Smith");
  EXPECT_EQ(xcn->GetGivenName(), "John");
  EXPECT_EQ(cn->GetIDNumber(), "2540617F");
  EXPECT_EQ(cn->GetFamilyName(), "Smith");
  EXPECT_EQ(cn->GetGivenName(), "");
  // Through every interface it answers.
  TRef<IHL7CN> asCN(cn.get());
  EXPECT_EQ(Supports<IHL7XCN>(asCN)->GetFamilyName(), "Smith");
  EXPECT_EQ(Supports<IHL7FN>(asCN)->GetSurname(), "Smith");
  EXPECT_EQ(Supports<IHL7XPN>(asCN)->GetFamilyNameEx()->GetSurname(), "Smith");
  EXPECT_EQ(Supports<IHL7CX>(asCN)->GetIDNumber(), "2540617F");
}

TEST(HL7PersonNamesTest, CompositeNameTypeCodeAndDesignator) {
  struct Case {
    const char* Fields;
    const char* TypeCode;
    const char* NameSpace;
  };
  for (const Case& c : {Case{"|2540617F", "UPIN", ""}, Case{"|", "L", ""},
                        Case{"|12345", "L", ""}, Case{"|X&&&&&&&&NS1^^^^^^^^NS9", "L", "NS1"},
                        Case{"|X^^^^^^^^NS9&U9&T9", "L", "NS9"}}) {
    SCOPED_TRACE(c.Fields);
    TDataTypeFixture f(c.Fields);
    auto cn = f.Make<THL7CN>(2);
    cn->SetIdentifierTypeCode("ignored");
    EXPECT_EQ(cn->GetIdentifierTypeCode(), c.TypeCode);
    EXPECT_EQ(cn->GetAssigningAuthority()->GetNameSpaceID(), c.NameSpace);
    EXPECT_EQ(cn->GetAssigningAuthority()->GetUniversalID(), "");
  }
  TDataTypeFixture f("|X^^^^^^^^NS9&U9&T9");
  auto cn = f.Make<THL7CN>(2);
  EXPECT_EQ(cn->FixUniversalID(), "U9");
  EXPECT_EQ(cn->FixUniversalIDType(), "T9");
  auto hd = MakeRef<TDefaultHD>();
  hd->SetNameSpaceID("OWN");
  hd->SetUniversalID("dropped");
  cn->SetAssigningAuthority(TRef<IHL7HD>(hd));
  EXPECT_EQ(f.Read(2, 1, 9), "OWN");
  f.Message->SetRewritable(false);
  cn->SetAssigningAuthority(nullptr);
  EXPECT_EQ(f.Read(2, 1, 9), "");
  EXPECT_TRUE(f.Message->GetRewritable());
  // The family name the same way.
  auto fn = MakeRef<TDefaultFN>();
  fn->SetSurname("Brown");
  fn->SetOwnSurname("dropped");
  cn->SetFamilyNameEx(TRef<IHL7FN>(fn));
  EXPECT_EQ(f.Fields(), "|X&Brown^^^^^^^^NS9&U9&T9");
  f.Message->SetRewritable(false);
  cn->SetFamilyNameEx(nullptr);
  EXPECT_EQ(cn->GetFamilyName(), "");
  EXPECT_TRUE(f.Message->GetRewritable());
}

TEST(HL7PersonNamesTest, ACompositeNameHandsOutTheSharedEmptyParts) {
  TDataTypeFixture f("|X&Y^Z^^^^^^^^^^^^^FAC^^CTX^2020&2021");
  auto first = f.Make<THL7CN>(2);
  auto second = f.Make<THL7CN>(2);
  EXPECT_EQ(first->GetAssigningFacility().get(), second->GetAssigningFacility().get());
  EXPECT_EQ(first->GetNameContext().get(), second->GetNameContext().get());
  EXPECT_EQ(first->GetNameValidityRange().get(), second->GetNameValidityRange().get());
  EXPECT_EQ(first->GetAssigningFacility()->GetNameSpaceID(), "");
  EXPECT_EQ(first->GetNameContext()->GetIdentifier(), "");
  EXPECT_EQ(first->GetNameValidityRange()->GetRangeStartDate(), "");
  // Parts a CN does not carry read empty and drop writes.
  first->SetNameTypeCode("L");
  first->SetCheckDigit("1");
  first->SetOwnSurname("x");
  first->SetSegmentIndex(5);
  EXPECT_EQ(first->GetNameTypeCode(), "");
  EXPECT_EQ(first->GetCheckDigit(), "");
  EXPECT_EQ(f.Fields(), "|X&Y^Z^^^^^^^^^^^^^FAC^^CTX^2020&2021");
  EXPECT_EQ(first->GetSegmentIndex(), 1);
}

}  // namespace
}  // namespace halyard
