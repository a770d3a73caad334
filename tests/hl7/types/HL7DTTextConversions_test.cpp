// One value and its HL7 text, both ways: nil and empty texts, ignored repeats and prefixes,
// escapes, the values the routines hand back and round trips for every type.
#include "hl7/types/HL7DTTextConversions.h"

#include <gtest/gtest.h>

#include <functional>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/IZZ4Gen.h"
#include "hl7/RegisterHL7.h"

namespace halyard {
namespace {

class HL7DTTextConversionsTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

// Writing null gives "" for the types listed, but reading "" is not uniform: XCN, XAD, EI, CE and
// CX give null, which a caller must check for, while HD and RP give an object with empty texts.
// Text that starts with | has an empty first field and counts as no value for CE.
TEST_F(HL7DTTextConversionsTest, NilValuesAndEmptyTexts) {
  EXPECT_EQ(XCNToText(nullptr), "");
  EXPECT_EQ(XADToText(nullptr), "");
  EXPECT_EQ(CEToText(nullptr), "");
  EXPECT_EQ(CXToText(nullptr), "");
  EXPECT_EQ(HDToText(nullptr), "");
  EXPECT_EQ(SNToText(nullptr), "");
  EXPECT_EQ(RPToText(nullptr), "");

  EXPECT_FALSE(TextToXCN(""));
  EXPECT_FALSE(TextToXAD(""));
  EXPECT_FALSE(TextToEI(""));
  EXPECT_FALSE(TextToCE(""));
  EXPECT_FALSE(TextToCX(""));

  TRef<IHL7HD> hd = TextToHD("");
  ASSERT_TRUE(hd);
  EXPECT_EQ(hd->GetNameSpaceID() + hd->GetUniversalID() + hd->GetUniversalIDType(), "");
  TRef<IHL7RP> rp = TextToRP("");
  ASSERT_TRUE(rp);
  EXPECT_EQ(rp->GetPointer() + rp->GetTypeOfData() + rp->GetSubType(), "");

  // A value whose components are all empty gives an empty text.
  EXPECT_EQ(CEToText(MakeRef<TDefaultCE>()), "");
  // Text that gives no item: only further fields of the carrier.
  EXPECT_FALSE(TextToCE("|second field"));
}

// Reading stops at the first ~ and the first |, so a second repeat or field is dropped without an
// error.
TEST_F(HL7DTTextConversionsTest, TextToCEReadsTheFirstRepeatIntoAFreeStandingValue) {
  struct Case {
    const char* text;
    const char* identifier;
    const char* description;
    const char* codingSystem;
  };
  const Case cases[] = {
      {"E11^Diabetes^I10~R51^Headache^I10", "E11", "Diabetes", "I10"},
      {"ZZ4|E11^Diabetes^I10", "E11", "Diabetes", "I10"},
      {"^A\\S\\B", "", "A^B", ""},
      {"E11^Diabetes^I10|ignored field", "E11", "Diabetes", "I10"},
      {"no separators", "no separators", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TRef<IHL7CE> ce = TextToCE(c.text);
    ASSERT_TRUE(ce);
    // The result must be a TDefaultCE, a value that holds its own texts, and not an item of a
    // decoder.
    EXPECT_NE(dynamic_cast<TDefaultCE*>(ce.get()), nullptr);
    EXPECT_EQ(ce->GetIdentifier(), c.identifier);
    EXPECT_EQ(ce->GetText(), c.description);
    EXPECT_EQ(ce->GetNameOfCodingSystem(), c.codingSystem);
  }
  EXPECT_EQ(CEToText(MakeRef<TDefaultCE>("", "A^B", "", "", "", "")), "^A\\S\\B");
  EXPECT_EQ(CEToText(MakeRef<TDefaultCE>("", "Line 1\nLine 2", "", "", "", "")),
            "^Line 1\\.br\\Line 2");
}

// The check digit 7 and its scheme M10 are dropped on reading. Their places stay as empty
// components on writing, which keeps AUSHIC in fourth position, so a CX with a check digit does
// not come back as the same text.
TEST_F(HL7DTTextConversionsTest, TextToCXKeepsEverythingButTheCheckDigit) {
  TRef<IHL7CX> cx = TextToCX("2123456701^7^M10^AUSHIC^MC^FAC^20200101^20301231");
  ASSERT_TRUE(cx);
  EXPECT_NE(dynamic_cast<TSpecificCX*>(cx.get()), nullptr);
  EXPECT_EQ(cx->GetIDNumber(), "2123456701");
  EXPECT_EQ(cx->GetCheckDigit(), "");
  EXPECT_EQ(cx->GetCheckDigitSchemeCode(), "");
  EXPECT_EQ(cx->GetAssigningAuthority()->GetNameSpaceID(), "AUSHIC");
  EXPECT_EQ(cx->GetIdentifierTypeCode(), "MC");
  EXPECT_EQ(cx->GetAssigningFacility()->GetNameSpaceID(), "FAC");
  EXPECT_EQ(cx->GetEffectiveDate(), "20200101");
  EXPECT_EQ(cx->GetExpirationDate(), "20301231");
  EXPECT_EQ(CXToText(cx), "2123456701^^^AUSHIC^MC^FAC^20200101^20301231");
}

TEST_F(HL7DTTextConversionsTest, LiveItemsStayReadableAfterTheirConverterIsGone) {
  TRef<IHL7XCN> xcn = TextToXCN("123^Smith^John^^^Dr");
  ASSERT_TRUE(xcn);
  EXPECT_EQ(xcn->GetFamilyName(), "Smith");
  EXPECT_EQ(xcn->GetPrefix(), "Dr");

  TXCNToText converter;
  // Two results of one converter are independent objects, unlike two items of one decoder: the
  // second read must not move the first, and renaming the first must not reach the second.
  TRef<IHL7XCN> first = converter.TextToXCN("1^One");
  TRef<IHL7XCN> second = converter.TextToXCN("2^Two");
  EXPECT_EQ(first->GetFamilyName(), "One");
  first->SetFamilyName("Changed");
  EXPECT_EQ(second->GetFamilyName(), "Two");
  EXPECT_EQ(converter.XCNToText(second), "2^Two");

  // A converter reused for text after a value keeps no trace of the value.
  THDToText hds;
  EXPECT_EQ(hds.HDToText(MakeRef<TDefaultHD>("LAB", "1.2.3", "ISO")), "LAB^1.2.3^ISO");
  // "X" has no universal ID; anything left from the value written before would read 1.2.3 here.
  EXPECT_EQ(hds.TextToHD("X")->GetUniversalID(), "");
}

TEST_F(HL7DTTextConversionsTest, EveryTypeSurvivesARoundTrip) {
  struct Case {
    const char* type;
    const char* text;
    std::function<std::string(const std::string&)> roundTrip;
  };
  const Case cases[] = {
      {"XCN", "123^Smith^John^^^Dr^^^HOMEAA&1.2.36.1&ISO^L",
       [](const std::string& t) { return XCNToText(TextToXCN(t)); }},
      {"XAD", "1 Main St^Unit 2^Town^QLD^4000^AU^H",
       [](const std::string& t) { return XADToText(TextToXAD(t)); }},
      {"CE", "E11^Diabetes \\T\\ more^I10^D1^Alt^LN",
       [](const std::string& t) { return CEToText(TextToCE(t)); }},
      {"HD", "LAB^1.2.3^ISO", [](const std::string& t) { return HDToText(TextToHD(t)); }},
      {"CX", "42^^^AUSHICPR^UPIN^FAC", [](const std::string& t) { return CXToText(TextToCX(t)); }},
      {"RP", "img1^APP^IM^JPEG", [](const std::string& t) { return RPToText(TextToRP(t)); }},
      {"EI", "ORD1^LAB^1.2.3^ISO",
       [](const std::string& t) { return TEIToText().EIToText(TextToEI(t)); }},
      {"SN", "<^5^-^7",
       [](const std::string& t) {
         // The converter is a local, so it still exists while SNToText reads the value it made.
         TSNToText converter;
         return SNToText(converter.TextToSN(t));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.roundTrip(c.text), c.text);
  }
}

TEST_F(HL7DTTextConversionsTest, SegmentHolderGivesASegmentThatOutlivesItsContainer) {
  // The test never sees the container behind the segment, so the reference returned here has to
  // keep alive whatever the segment needs. The write through getCE(0) must then show in the
  // segment's own text.
  TRef<IInterface> prd = THL7ComboBase::SegmentHolder("ZZ4");
  ASSERT_TRUE(Supports<IZZ4>(prd));
  Supports<IZZ4>(prd)->getCE(0)->SetIdentifier("E11");
  EXPECT_EQ(Supports<IHL7Segment>(prd)->GetSegmentString(), "ZZ4|E11");
  // Given a segment, the holder makes a copy of its own.
  TRef<IInterface> copy = THL7ComboBase::SegmentHolder("ZZ4", prd);
  // The copy is a separate object that already holds E11.
  EXPECT_NE(copy.get(), prd.get());
  EXPECT_EQ(Supports<IHL7Segment>(copy)->GetSegmentString(), "ZZ4|E11");

  THL7ComboBase container;
  TRef<IInterface> first = container.AddSegment("ZZ7");
  EXPECT_EQ(Supports<IHL7Segment>(first)->GetSegmentIndex(), 0);
  // first is still held while the container is cleared. The next segment must start a fresh
  // message, so the count is 1 and not 2.
  container.Clear();
  EXPECT_EQ(container.AddSegment("ZZ7") != nullptr, true);
  EXPECT_EQ(container.HL7Message().SegmentCount(), 1);
}

}  // namespace
}  // namespace halyard
