/*
 * Checks the free-standing HL7 value objects: what a setter does with the component object it is
 * given, what a null argument leaves behind and which getters read through to a nested component.
 * FillTexts writes texts built from a prefix and the component's path, such as
 * x.AssigningAuthority.NameSpaceID, and DumpTexts lists a value's texts as name=value|, so a whole
 * value can be compared in one assertion. The copying tests share one pattern: hand an object
 * over, change one side, then read the other.
 */
#include "hl7/types/HL7Contrns.h"

#include <gtest/gtest.h>

#include <regex>

#include "hl7/HL7ProbesGen.h"

namespace halyard {
namespace {

// In the dump, an equals sign followed by anything but | or ( means that a component has text, so
// the pattern must find nothing in a new value.
TEST(TDefaultXCN, NewValueIsEmptyWithPresentCompositeComponents) {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  // Every text component, nested ones included, reads empty.
  EXPECT_FALSE(std::regex_search(DumpTexts(*xcn), std::regex("=[^|(]"))) << DumpTexts(*xcn);
  ASSERT_TRUE(xcn->GetAssigningAuthority());
  ASSERT_TRUE(xcn->GetAssigningFacility());
  // Two calls must hand out one object, or a write made through the getter would be lost.
  EXPECT_EQ(xcn->GetAssigningAuthority().get(), xcn->GetAssigningAuthority().get());
  EXPECT_EQ(xcn->GetAssigningAuthority()->GetNameSpaceID(), "");
  // An untouched value is the baseline: the dump must change once texts are filled in, or the
  // emptiness check above would prove nothing.
  TRef<IHL7XCN> empty = MakeRef<TDefaultXCN>();
  FillTexts(*xcn, "x");
  EXPECT_NE(DumpTexts(*xcn), DumpTexts(*empty));
}

// The XCN setter takes over the texts, so it still reads "Section 100" after the source changes.
// The XPN setter keeps the reference it is given and sees "changed". A caller that goes on using
// the context must know which of the two it called.
TEST(TDefaultXCN, CopiesCompositeComponentsWhereXPNAdoptsThem) {
  TRef<IHL7CE> context = MakeRef<TDefaultCE>("S100", "Section 100", "L", "", "", "");
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  TRef<IHL7XPN> xpn = MakeRef<TDefaultXPN>();
  xcn->SetNameContext(context);
  xpn->SetNameContext(context);
  context->SetText("changed");
  EXPECT_EQ(xcn->GetNameContext()->GetText(), "Section 100");
  EXPECT_EQ(xpn->GetNameContext()->GetText(), "changed");
  EXPECT_NE(xcn->GetNameContext().get(), context.get());

  // Null follows the same split: XCN empties the component it owns, while XPN then holds null, so
  // its getter's result needs a check before use.
  xcn->SetNameContext(nullptr);
  EXPECT_EQ(xcn->GetNameContext()->GetIdentifier(), "");
  xpn->SetNameContext(nullptr);
  EXPECT_FALSE(xpn->GetNameContext());
}

TEST(TDefaultXCN, NullValidityRangeLeavesTheDatesAndNullAuthorityEmptiesIt) {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  xcn->GetNameValidityRange()->SetRangeStartDate("20200101");
  // Null is ignored for the validity range, unlike the null authority below, which clears the
  // texts.
  xcn->SetNameValidityRange(nullptr);
  EXPECT_EQ(xcn->GetNameValidityRange()->GetRangeStartDate(), "20200101");

  TRef<IHL7HD> authority = MakeRef<TDefaultHD>("AUSHIC", "1.2.36", "ISO");
  xcn->SetAssigningAuthority(authority);
  EXPECT_EQ(xcn->GetAssigningAuthority()->GetUniversalIDType(), "ISO");
  EXPECT_NE(xcn->GetAssigningAuthority().get(), authority.get());
  xcn->GetAssigningAuthority()->SetNameSpaceID("through the getter");
  EXPECT_EQ(xcn->GetAssigningAuthority()->GetNameSpaceID(), "through the getter");
  xcn->SetAssigningAuthority(nullptr);
  EXPECT_EQ(xcn->GetAssigningAuthority()->GetNameSpaceID() +
                xcn->GetAssigningAuthority()->GetUniversalID(),
            "");
}

// The surname is held once, in the nested value, so either route must see the other's write. The
// own surname is set first to show that SetFamilyName changes one part and does not replace the
// nested value.
TEST(DefaultNames, FamilyNameIsTheSurnameOfFamilyNameEx) {
  TRef<IHL7XXN> names[] = {TRef<IHL7XXN>(MakeRef<TDefaultXCN>()),
                           TRef<IHL7XXN>(MakeRef<TDefaultXPN>())};
  for (auto& name : names) {
    name->GetFamilyNameEx()->SetOwnSurname("own");
    name->SetFamilyName("Smith");
    EXPECT_EQ(name->GetFamilyNameEx()->GetSurname(), "Smith");
    EXPECT_EQ(name->GetFamilyNameEx()->GetOwnSurname(), "own");
    name->GetFamilyNameEx()->SetSurname("Jones");
    EXPECT_EQ(name->GetFamilyName(), "Jones");
  }
}

TEST(TDefaultXAD, StreetAddressIsThePartOfStreetAddressEx) {
  TRef<IHL7XAD> xad = MakeRef<TDefaultXAD>();
  xad->SetStreetAddress("1 Main St");
  EXPECT_EQ(xad->GetStreetAddressEx()->GetStreetAddress(), "1 Main St");
  TRef<IHL7SAD> sad = MakeRef<TDefaultSAD>();
  sad->SetStreetName("Main St");
  // The whole component is replaced: the new one has just a street name, so "1 Main St" must be
  // gone.
  xad->SetStreetAddressEx(sad);
  EXPECT_EQ(xad->GetStreetAddress(), "");
  EXPECT_EQ(xad->GetStreetAddressEx()->GetStreetName(), "Main St");
  EXPECT_NE(xad->GetStreetAddressEx().get(), sad.get());
}

TEST(DefaultValues, StoreTextsUnchangedAndAnswerTheirInterfaces) {
  TRef<TDefaultCE> ce =
      MakeRef<TDefaultCE>("S100", "Section 100 Highly Specialised Drugs", "L", "", "", "");
  EXPECT_EQ(ce->GetCodingSystemVersionID() + ce->GetAlternateCodingSystemVersionID() +
                ce->GetOriginalText(),
            "");
  ce->SetText("  mixed Case  ");
  EXPECT_EQ(ce->GetText(), "  mixed Case  ");

  TRef<TDefaultCWE> cwe = MakeRef<TDefaultCWE>("a", "b", "c", "", "", "");
  EXPECT_TRUE(Supports<IHL7CE>(cwe));
  EXPECT_EQ(Supports<IHL7CWE>(cwe)->GetText(), "b");

  TRef<TDefaultEI> ei = MakeRef<TDefaultEI>("entity", "NS", "1.2.36", "ISO");
  EXPECT_EQ(Supports<IHL7HD>(ei)->GetNameSpaceID(), "NS");
  EXPECT_EQ(Supports<IHL7EI>(ei)->GetEntityIdentifier(), "entity");
  // The references handed out by Supports were temporary; a count of 1 shows that they have been
  // released.
  EXPECT_EQ(ei->Refcount(), 1);
}

TEST(CloneValues, AreDeepCopies) {
  TRef<IHL7XCN> xcn = MakeRef<TDefaultXCN>();
  FillTexts(*xcn, "x");
  TRef<IHL7XCN> clone = TDefaultXCN::CloneXCN(xcn);
  xcn->GetAssigningAuthority()->SetNameSpaceID("changed");
  xcn->GetFamilyNameEx()->SetSurname("changed");
  EXPECT_EQ(clone->GetAssigningAuthority()->GetNameSpaceID(), "x.AssigningAuthority.NameSpaceID");
  EXPECT_EQ(clone->GetFamilyName(), "x.FamilyNameEx.Surname");
  EXPECT_EQ(clone->GetNameRepresentationCode(), "");  // not carried by the XCN copy

  TRef<IHL7HD> hd = MakeRef<TDefaultHD>("NS", "1.2.36", "ISO");
  TRef<IHL7HD> hdClone = CloneHD(hd);
  hd->SetUniversalID("changed");
  EXPECT_EQ(hdClone->GetUniversalID(), "1.2.36");
  // A null source gives an empty value, so the result can be used without a check.
  EXPECT_EQ(CloneHD(nullptr)->GetNameSpaceID(), "");
}

// One object serves all callers of NullHD, so its setters have to discard what they are given; a
// stored text would show up for the next caller.
TEST(NullValues, ReadEmptyAfterWritesAndAreShared) {
  TRef<IHL7CE> ce = NullCE();
  FillTexts(*ce, "written");
  EXPECT_EQ(DumpTexts(*ce),
            "Identifier=|Text=|NameOfCodingSystem=|AlternateIdentifier=|AlternateText=|"
            "NameOfAlternateCodingSystem=|CodingSystemVersionID=|"
            "AlternateCodingSystemVersionID=|OriginalText=|");
  EXPECT_EQ(NullHD().get(), NullHD().get());
  NullHD()->SetNameSpaceID("x");
  EXPECT_EQ(NullHD()->GetNameSpaceID(), "");
  NullDR()->SetRangeEndDate("2020");
  EXPECT_EQ(NullDR()->GetRangeEndDate(), "");
}

}  // namespace
}  // namespace halyard
