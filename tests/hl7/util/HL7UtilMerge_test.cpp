// Merge-field texts: components in their fixed order as comma texts with their quoting, empty
// components kept, lists without their empty entries, and comma texts turned into lines.
#include "hl7/util/HL7UtilMerge.h"

#include <gtest/gtest.h>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/HL7ValuesGen.h"
#include "hl7/RegisterHL7.h"

namespace halyard {
namespace {

class HL7UtilMergeTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    // This override replaces the base set-up, so the base version must be called by hand, ahead of
    // RegisterHL7.
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

// These classes add nothing to the generated fields, so a value holds just what the test sets.
class TXON : public TXONFieldsGen {};
class TJCC : public TJCCFieldsGen {};
class TEMD : public TEMDFieldsGen {};
class TCQ : public TCQFieldsGen {};
class TSCD : public TSCDFieldsGen {};
class TVID : public TVIDFieldsGen {};

TEST_F(HL7UtilMergeTest, CompositeValuesKeepTheirComponentPositions) {
  auto xon = MakeRef<TXON>();
  xon->SetOrganisationName("Acme Clinic");
  // Eight components give seven commas, and the empty ones keep their commas so that a reader can
  // go by position. The name is quoted because of its space.
  EXPECT_EQ(XONToCommaText(xon), "\"Acme Clinic\",,,,,,,");
  xon->SetIDNumber("42");
  xon->SetAssigningAuthority(MakeRef<TDefaultHD>("AUTH", "1.2", "ISO"));
  // The authority is sixth. Its own parts are joined by commas, so the whole is quoted as one
  // item.
  EXPECT_EQ(XONToCommaText(xon), "\"Acme Clinic\",,42,,,\"AUTH, 1.2, ISO\",,");

  auto dr = MakeRef<TDefaultDR>();
  // With neither date set the text is empty, not a lone comma; one date is enough to bring the
  // comma back.
  EXPECT_EQ(DRToCommaText(dr), "");
  dr->SetRangeStartDate("20240101");
  EXPECT_EQ(DRToCommaText(dr), "20240101,");
  dr->SetRangeEndDate("20241231");
  EXPECT_EQ(DRToCommaText(dr), "20240101,20241231");

  auto cq = MakeRef<TCQ>();
  cq->SetQuantity("5");
  cq->SetUnits(MakeRef<TDefaultCE>("mg", "milligram", "ISO+", "", "", ""));
  // The units are spread out as six items of their own after the quantity, unlike the coded
  // elements of the VID below, which are one quoted item each.
  EXPECT_EQ(CQToCommaText(cq), "5,mg,milligram,ISO+,,,");

  auto scd = MakeRef<TSCD>();
  scd->SetHost("host.example");
  scd->SetPort("443");
  scd->SetDisplayName("Main \"server\"");
  // Quotes inside an item are doubled.
  EXPECT_EQ(SCDToCommaText(scd), "host.example,,443,,,\"Main \"\"server\"\"\"");

  auto vid = MakeRef<TVID>();
  vid->SetVersionID("2.3.1");
  vid->SetInternationalization_Code(MakeRef<TDefaultCE>("AUS", "Australia", "", "", "", ""));
  // An assigned but blank element gives an empty item.
  vid->SetInternational_VersionID(MakeRef<TDefaultCE>());
  EXPECT_EQ(VIDToCommaText(vid), "2.3.1,\"AUS, Australia\",");
}

TEST_F(HL7UtilMergeTest, PlainSeparatorTexts) {
  auto jcc = MakeRef<TJCC>();
  EXPECT_EQ(JCCToText(jcc), "");
  jcc->SetJobClass("X");
  // The colon stays without a job code, so X still reads as the class.
  EXPECT_EQ(JCCToText(jcc), ":X");
  jcc->SetJobCode("NURSE");
  EXPECT_EQ(JCCToText(jcc), "NURSE:X");

  auto emd = MakeRef<TEMD>();
  emd->SetEmail_Address("a b@example.org");
  emd->SetAsAttachment("Y");
  // Plain joining: the space brings no quotes.
  EXPECT_EQ(EMDToText(emd), "a b@example.org,Y");
}

TEST_F(HL7UtilMergeTest, ListsLeaveOutEmptyEntries) {
  auto names = MakeRef<TXPNDecoder>();
  names->SetasText("Smith^John~~Brown^Anne");
  // The given name comes first, and the empty repetition between the two tildes leaves no item.
  EXPECT_EQ(XPNListToCommaText(names), "\"John Smith\",\"Anne Brown\"");

  auto hds = MakeRef<THDDecoder>("LAB~~^1.2.3");
  EXPECT_EQ(HDListToCommaText(hds), "LAB,1.2.3");

  auto ces = MakeRef<TCEDecoder>("E11^Diabetes~~R51");
  EXPECT_EQ(CEListToCommaText(ces), "\"E11, Diabetes\",R51");

  auto empty = MakeRef<TCEDecoder>();
  EXPECT_EQ(CEListToCommaText(empty), "");
}

TEST_F(HL7UtilMergeTest, CommaTextToLinesGivesOneLinePerItem) {
  struct Case {
    const char* commaText;
    const char* lines;
  };
  // The comma inside quotes does not split its item, the quotes themselves go, and no line break
  // follows the last line.
  const Case cases[] = {
      {"a,\"b c\",d", "a\r\nb c\r\nd"},
      {"single", "single"},
      {"", ""},
      {"\"x, y\",z", "x, y\r\nz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commaText);
    EXPECT_EQ(CommaTextToLines(c.commaText), c.lines);
  }
}

}  // namespace
}  // namespace halyard
