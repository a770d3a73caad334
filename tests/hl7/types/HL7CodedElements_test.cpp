// Coded elements: every part at its place as a field and as one component of a composite, the
// formatted texts sharing parts 2 and 5, the magnitude at part 20, the three coded views alike,
// and the rewritable rule for empty writes.
#include <gtest/gtest.h>

#include "hl7/HL7DataTypeCases.h"
#include "hl7/THL7CEGen.h"
#include "hl7/THL7CE_EGen.h"
#include "hl7/THL7CWEGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesAssign.h"

namespace halyard {
namespace {

TEST(HL7CodedElementsTest, EveryPartSitsAtItsPlace) {
  WalkDataTypeCases({
      HL7_PART(THL7CE, Identifier, 1),
      HL7_PART(THL7CE, Text, 2),
      HL7_PART(THL7CE, NameOfCodingSystem, 3),
      HL7_PART(THL7CE, AlternateIdentifier, 4),
      HL7_PART(THL7CE, AlternateText, 5),
      HL7_PART(THL7CE, NameOfAlternateCodingSystem, 6),
      HL7_PART(THL7CE, CodingSystemVersionID, 7),
      HL7_PART(THL7CE, AlternateCodingSystemVersionID, 8),
      HL7_PART(THL7CE, OriginalText, 9),
      HL7_PART(THL7CE, FormattedText, 2),
      HL7_PART(THL7CE, AlternateFormattedText, 5),
      HL7_PART(THL7CWE, Identifier, 1),
      HL7_PART(THL7CWE, OriginalText, 9),
      HL7_PART(THL7CE_E, Identifier, 1),
      HL7_PART(THL7CE_E, Magnitude, 20),
  });
}

TEST(HL7CodedElementsTest, StartPositionChoosesComponentOrSubComponent) {
  TDataTypeFixture f("||a^b^c^d1&d2&d3");
  struct Case {
    std::int32_t Field;
    std::int32_t Start;
    const char* Text;
  };
  for (const Case& c : {Case{3, 0, "b"}, Case{3, 4, "d2"}, Case{3, 2, ""}, Case{4, 0, ""}}) {
    SCOPED_TRACE(std::to_string(c.Field) + "/" + std::to_string(c.Start));
    EXPECT_EQ(f.Make<THL7CE>(c.Field, c.Start)->GetText(), c.Text);
  }
  // Changing the start position after creation moves every later read.
  auto ce = f.Make<THL7CE>(3);
  ce->SetStartPosition(4);
  EXPECT_EQ(ce->GetIdentifier(), "d1");
  EXPECT_EQ(ce->StartPosition(), 4);
}

TEST(HL7CodedElementsTest, FormattedTextsShareTheirPartsWithTheTexts) {
  TDataTypeFixture f;
  auto ce = f.Make<THL7CE>(2);
  TRef<IHL7CF> cf = Supports<IHL7CF>(TRef<IHL7CE>(ce.get()));
  ASSERT_TRUE(cf);
  cf->SetFormattedText("formatted");
  EXPECT_EQ(ce->GetText(), "formatted");
  ce->SetAlternateText("alternate");
  EXPECT_EQ(cf->GetAlternateFormattedText(), "alternate");
}

TEST(HL7CodedElementsTest, MagnitudeIsPartTwentyNotTen) {
  TDataTypeFixture f("|" + std::string(9, '^') + "ten" + std::string(10, '^') + "twenty");
  EXPECT_EQ(f.Make<THL7CE_E>(2)->GetMagnitude(), "twenty");
  TDataTypeFixture nested("|^^^" + std::string(9, '&') + "ten" + std::string(10, '&') + "twenty");
  auto e = nested.Make<THL7CE_E>(2, 4);
  EXPECT_EQ(e->GetMagnitude(), "twenty");
  TRef<IHL7CE_E> view = Supports<IHL7CE_E>(TRef<IHL7CE>(e.get()));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->GetMagnitude(), "twenty");
}

TEST(HL7CodedElementsTest, TheThreeCodedViewsBehaveAlike) {
  TDataTypeFixture f("|I^T^S");
  auto ce = f.Make<THL7CE>(2);
  TRef<IHL7CE> asCE(ce.get());
  TRef<IHL7CNE> asCNE = Supports<IHL7CNE>(asCE);
  TRef<IHL7CWE> asCWE = Supports<IHL7CWE>(asCE);
  ASSERT_TRUE(asCNE);
  ASSERT_TRUE(asCWE);
  for (IHL7CE* view : {static_cast<IHL7CE*>(asCE.get()), static_cast<IHL7CE*>(asCNE.get()),
                       static_cast<IHL7CE*>(asCWE.get())}) {
    EXPECT_EQ(view->GetIdentifier(), "I");
    EXPECT_EQ(view->GetNameOfCodingSystem(), "S");
  }
  asCWE->SetText("changed");
  EXPECT_EQ(asCNE->GetText(), "changed");
  // The CWE class answers the same views.
  auto cwe = f.Make<THL7CWE>(2);
  EXPECT_TRUE(Supports<IHL7CNE>(TRef<IHL7CE>(cwe.get())));
  EXPECT_TRUE(Supports<IHL7CF>(TRef<IHL7CE>(cwe.get())));
}

TEST(HL7CodedElementsTest, AnEmptyWriteKeepsTheOldValueUnlessRewritable) {
  TDataTypeFixture f("|I^T");
  auto ce = f.Make<THL7CE>(2);
  f.Message->SetRewritable(false);
  ce->SetText("");
  EXPECT_EQ(ce->GetText(), "T");
  f.Message->SetRewritable(true);
  ce->SetText("");
  EXPECT_EQ(ce->GetText(), "");
  EXPECT_EQ(ce->GetIdentifier(), "I");
}

TEST(HL7CodedElementsTest, CopyingIntoACodedElementWritesAllNineParts) {
  TDataTypeFixture f("|old^old^old^old^old^old^old^old^old|new1^new2^^^^^^^new9");
  auto dest = f.Make<THL7CE>(2);
  auto source = f.Make<THL7CE>(3);
  AssignCE(TRef<IHL7CE>(source.get()), TRef<IHL7CE>(dest.get()), THL7Version::hl7v_unknown);
  EXPECT_EQ(f.Fields(), "|new1^new2^^^^^^^new9|new1^new2^^^^^^^new9");
  AssignCE(nullptr, TRef<IHL7CE>(dest.get()), THL7Version::hl7v_unknown);
  EXPECT_EQ(dest->GetIdentifier(), "");
  EXPECT_EQ(dest->GetOriginalText(), "");
}

}  // namespace
}  // namespace halyard
