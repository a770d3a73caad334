// HL7 v2 coded elements, GUIDs and dates into ISO 21090 values.
#include <gtest/gtest.h>

#include "hl7/types/HL7Contrns.h"
#include "iso21090/isoText.h"
#include "vmr/VmrCodeMaps.h"
#include "vmr/VmrHL7ToISO.h"

namespace halyard {
namespace {

std::string Text(const TRef<IOCLString>& s) { return s ? s->GetasString() : "<none>"; }

TRef<IHL7CE> CE(std::string id, std::string text, std::string system, std::string altId = "",
                std::string altText = "", std::string altSystem = "") {
  return TRef<IHL7CE>(
      MakeRef<TDefaultCE>(id, text, system, altId, altText, altSystem).get());
}

TEST(HL7ToISOCoded, CodedElementsToCD) {
  struct Case {
    TRef<IHL7CE> ce;
    const char* code;
    const char* system;
    const char* systemName;
    const char* display;
    const char* translation;  // "<none>": no translation; else code|system|systemName
  } cases[] = {
      {CE("2345-7", "Glucose", "LN"), "2345-7", "2.16.840.1.113883.6.1", "LOINC", "Glucose", "<none>"},
      {CE("", "", "", "ALT1", "", "LN"), "ALT1", "<none>", "<none>", "", "ALT1|2.16.840.1.113883.6.1|LOINC"},
      {CE("A", "a", "SCT", "L1", "local", ""), "A", "2.16.840.1.113883.6.96", "SNOMED-CT", "a",
       "L1|2.16.840.1.113883.2.3.3.10.16.2|<none>"},
      {CE("M", "", "HL70078"), "M", "2.16.840.1.113883.12.78", "HL70078", "", "<none>"},
      {CE("X", "", "MYLAB"), "X", "<none>", "MYLAB", "", "<none>"},
      {CE("", "", ""), "<none>", "<none>", "<none>", "", "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + "/" + c.system);
    auto cd = HL7_CE_To_ISO_CD(c.ce);
    EXPECT_EQ(Text(cd->Getcode()), c.code);
    EXPECT_EQ(Text(cd->GetcodeSystem()), c.system);
    EXPECT_EQ(Text(cd->GetcodeSystemName()), c.systemName);
    ASSERT_TRUE(cd->GetdisplayName());
    EXPECT_EQ(Text(cd->GetdisplayName()->Getvalue()), c.display);
    auto translations = cd->Gettranslation();
    if (std::string(c.translation) == "<none>") {
      EXPECT_FALSE(translations);
      continue;
    }
    ASSERT_TRUE(translations);
    ASSERT_EQ(translations->GetCount(), 1);
    auto t = translations->GetItemsTyped(0);
    EXPECT_EQ(Text(t->Getcode()) + "|" + Text(t->GetcodeSystem()) + "|" + Text(t->GetcodeSystemName()),
              c.translation);
  }
}

TEST(HL7ToISOCoded, OrdinalsAndBooleans) {
  for (auto [alt, value] : {std::pair{"3", 3.0}, {"2.5", 0.0}, {"abc", 0.0}, {"", 0.0}, {"-2", -2.0}}) {
    auto co = HL7_CE_To_ISO_CO(CE("C", "", "LN", alt));
    EXPECT_DOUBLE_EQ(co->Getvalue()->GetasExtended(), value) << alt;
    EXPECT_EQ(Text(co->Getcode()->Getcode()), "C");
  }
  EXPECT_EQ(HL7_CE_To_ISO_BL(CE("31874001", "", "SCT")).get(), TBL::BooleanValue(true).get());
  EXPECT_EQ(HL7_CE_To_ISO_BL(CE("64100000", "", "SNOMED-CT")).get(), TBL::BooleanValue(false).get());
  EXPECT_EQ(HL7_CE_To_ISO_BL(CE("31874001", "", "LN")).get(), TBL::BooleanValue(rtti_unknown).get());
  EXPECT_FALSE(MakeCD("", "2.16.840.1.113883.12.1"));
  EXPECT_EQ(Text(MakeCD("F", "2.16.840.1.113883.12.1")->GetcodeSystem()), "2.16.840.1.113883.12.1");
}

TEST(HL7ToISOGuids, GuidsAndUUIDOids) {
  struct Case {
    const char* guid;
    const char* oid;
  } cases[] = {
      {"00000000-0000-0000-0000-000000000001", "2.25.1"},
      {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "2.25.340282366920938463463374607431768211455"},
      {"F81D4FAE-7DEC-11D0-A765-00A0C91E6BF6", "2.25.329800735698586629295641978511506172918"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(IsGUID(c.guid));
    EXPECT_EQ(GUIDToOID(c.guid), c.oid);
    EXPECT_EQ(OIDToGUID(c.oid), c.guid);
  }
  // Peers send lower case: the same root, written back in upper case.
  EXPECT_EQ(GUIDToOID("f81d4fae-7dec-11d0-a765-00a0c91e6bf6"), cases[2].oid);
  for (const char* bad : {"{F81D4FAE-7DEC-11D0-A765-00A0C91E6BF6}", "F81D4FAE7DEC11D0A76500A0C91E6BF6",
                          "F81D4FAE-7DEC-11D0-A765-00A0C91E6BG6", ""}) {
    EXPECT_FALSE(IsGUID(bad)) << bad;
    EXPECT_THROW(GUIDToOID(bad), EAssertionFailed) << bad;
  }
  EXPECT_THROW(OIDToGUID("1.2.3"), EAssertionFailed);
  EXPECT_THROW(OIDToGUID("2.25.340282366920938463463374607431768211456"), EConvertError);
  EXPECT_THROW(OIDToGUID("2.25.12x"), EConvertError);
  EXPECT_TRUE(IsUUIDOID("2.25.1"));
  EXPECT_FALSE(IsUUIDOID("2.251"));
}

TEST(HL7ToISODates, TimestampsAndRanges) {
  struct Case {
    const char* text;
    const char* nullFlavor;  // empty: a value
  } cases[] = {
      {"", "NI"}, {"\"\"", "NI"}, {"2023-13-45", "INV"}, {"20231345", "INV"}, {"abc", "INV"},
      {"2023", ""}, {"202305", ""}, {"20230517", ""}, {"202305171230", ""}, {"20230517123045", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto ts = HL7_TS_To_ISO_TS(c.text);
    auto flavor = ts->GetnullFlavor();
    if (*c.nullFlavor) {
      ASSERT_TRUE(flavor);
      EXPECT_EQ(flavor->GetasString(), c.nullFlavor);
    } else {
      EXPECT_FALSE(flavor);
      EXPECT_EQ(Text(ts->Getvalue()), c.text);
    }
  }
  auto dr = MakeRef<TDefaultDR>();
  dr->SetRangeStartDate(" 20230101 ");
  auto ivl = HL7_DR_To_ISO_IVL_TS(TRef<IHL7DR>(dr.get()));
  ASSERT_TRUE(ivl->GetlowTyped());
  EXPECT_EQ(Text(ivl->GetlowTyped()->Getvalue()), "20230101");
  EXPECT_TRUE(ivl->GetlowClosed()->GetasBoolean());
  EXPECT_FALSE(ivl->Gethigh());
  EXPECT_FALSE(ivl->GethighClosed());
}

}  // namespace
}  // namespace halyard
