// ISO 21090 values into HL7 v2 data types, and round trips from HL7 v2 and back.
#include <gtest/gtest.h>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLBoolean.h"
#include "vmr/VmrHL7ToISO.h"
#include "vmr/VmrISOToHL7.h"

namespace halyard {
namespace {

TRef<IOCLString> S(const std::string& text) { return OCLNewString(text); }

// A null argument leaves its property unset, which lets the cases tell an absent code system from
// one that is present. The returned reference is taken on the same object before the local one
// ends, so the object outlives this function.
TRef<ICD> CD(const char* code, const char* system, const char* systemName = nullptr) {
  auto cd = MakeRef<TCD>();
  if (code) cd->Setcode(S(code));
  if (system) cd->SetcodeSystem(S(system));
  if (systemName) cd->SetcodeSystemName(S(systemName));
  return TRef<ICD>(cd.get());
}

// Joins the six components with carets and trims nothing, so empty trailing components stay
// visible: a code "2+" under HL70078 reads "2+^^HL70078^^^". Values are not escaped.
std::string CEText(const TRef<IHL7CE>& ce) {
  return ce->GetIdentifier() + "^" + ce->GetText() + "^" + ce->GetNameOfCodingSystem() + "^" +
         ce->GetAlternateIdentifier() + "^" + ce->GetAlternateText() + "^" + ce->GetNameOfAlternateCodingSystem();
}

TEST(ISOToHL7Coded, CodedValuesToCE) {
  // Changes the coded value it is given and returns that same object, with the translations in
  // list order. The order matters: with B and then C, the expected element carries B as its
  // alternate and C does not appear.
  auto withTranslations = [](TRef<ICD> cd, std::initializer_list<TRef<ICD>> translations) {
    auto sequence = MakeRef<TSequence_CD_>();
    for (const auto& t : translations) sequence->Add(TRef<IOCLAny>(t.get()));
    cd->Settranslation(TRef<ISequence_CD_>(sequence.get()));
    return cd;
  };
  struct Case {
    TRef<ICD> cd;
    const char* ce;
  } cases[] = {
      {CD("2+", "2.16.840.1.113883.12.78"), "2+^^HL70078^^^"},
      {CD("A", "1.2.3.4", "X"), "A^^X^^^"},
      {CD("A", nullptr, "X"), "A^^X^^^"},
      {withTranslations(CD("A", "2.16.840.1.113883.6.1"),
                        {CD("B", "2.16.840.1.113883.6.96"), CD("C", "2.16.840.1.113883.6.88")}),
       "A^^LN^B^^SCT"},
      // A translation's name counts only beside a code system.
      {withTranslations(CD("A", nullptr), {CD("B", nullptr, "X")}), "A^^^B^^"},
      {withTranslations(CD("A", nullptr), {CD("B", "1.2.3.4", "X")}), "A^^^B^^X"},
      {withTranslations(CD("A", nullptr), {CD("B", "1.2.3.4")}), "A^^^B^^"},
  };
  for (const auto& c : cases) EXPECT_EQ(CEText(ISO_CD_To_HL7_CE(c.cd)), c.ce);
  // The ID conversion needs only the code, so a value without any code system is still accepted.
  EXPECT_EQ(ISO_CD_To_HL7_ID(CD("2+", nullptr)), "2+");

  // An unknown Boolean is a third value with its own code, not an empty element.
  EXPECT_EQ(CEText(ISO_BL_To_HL7_CE(TBL::BooleanValue(rtti_unknown))), "64957009^Undefined^SCT^^^");
  EXPECT_EQ(CEText(ISO_BL_To_HL7_CE(TBL::BooleanValue(true))), "31874001^True^SCT^^^");
  EXPECT_EQ(CEText(ISO_BL_To_HL7_CE(TBL::BooleanValue(false))), "64100000^False^SCT^^^");
}

TEST(ISOToHL7Coded, CodedElementsComeBack) {
  // Known names come back as the map's first name of their OID (LOINC as LN); unknown ones as sent;
  // an alternate without a coding system comes back under no name (its local OID has none).
  struct Case {
    // The element as it arrives from HL7; the text beside it is what must remain after the
    // conversion to ISO and back.
    TRef<IHL7CE> ce;
    const char* back;
  } cases[] = {
      {TRef<IHL7CE>(MakeRef<TDefaultCE>("2345-7", "Glucose", "LOINC", "G1", "Gluc", "HL70136").get()),
       "2345-7^Glucose^LN^G1^Gluc^HL70136"},
      {TRef<IHL7CE>(MakeRef<TDefaultCE>("X", "Local", "MYLAB", "", "", "").get()), "X^Local^MYLAB^^^"},
      {TRef<IHL7CE>(MakeRef<TDefaultCE>("A", "a", "SCT", "L1", "l", "").get()), "A^a^SCT^L1^l^"},
  };
  // Both directions run in one expression, so a failing row can come from either converter. The
  // first row goes in under LOINC and comes out under LN, while its alternate, HL70136, keeps its
  // name.
  for (const auto& c : cases)
    EXPECT_EQ(CEText(ISO_CD_To_HL7_CE(TRef<ICD>(HL7_CE_To_ISO_CD(c.ce).get()))), c.back);
}

class ISOToHL7Identifiers : public THL7RegistrarTest {
 protected:
  // This override hides the base fixture's set-up, so it has to call it explicitly. RegisterHL7
  // comes second because it must act on the state that the base set-up leaves behind.
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

// Either argument may be null and is then left unset, which gives the cases a root alone, an
// extension alone and neither.
TRef<III> II(const char* root, const char* extension) {
  auto ii = MakeRef<TII>();
  if (root) ii->Setroot(S(root));
  if (extension) ii->Setextension(S(extension));
  return TRef<III>(ii.get());
}

TEST_F(ISOToHL7Identifiers, IdentifiersToCX) {
  // A root under 2.25 carries a UUID as one decimal number, so 2.25.1 becomes the GUID ending in
  // 1; 1.2.3 stays an ISO authority. A root or an extension on its own becomes the bare
  // identifier. In the last row the extension is itself an encoded CX and comes out as the whole
  // field, not as its first component.
  struct Case {
    TRef<III> ii;
    const char* cx;
  } cases[] = {
      {II("2.25.1", "7"), "7^^^&00000000-0000-0000-0000-000000000001&GUID"},
      {II("1.2.3", "7"), "7^^^&1.2.3&ISO"},
      {II("1.2.3", nullptr), "1.2.3"},
      {II(nullptr, "7"), "7"},
      {II("2.16.840.1.113883.2.3.3.10.16.1.1.2", "12345^^^&1.2.3&ISO^MR"), "12345^^^&1.2.3&ISO^MR"},
  };
  for (const auto& c : cases) {
    auto cx = ISO_II_To_HL7_CX(c.ii);
    // Stops the test on an empty result, before the next line turns it into text.
    ASSERT_TRUE(cx) << c.cx;
    EXPECT_EQ(TCXToText().CXToText(cx), c.cx);
  }
  // With neither root nor extension the answer is an empty reference, not a CX with empty fields.
  EXPECT_FALSE(ISO_II_To_HL7_CX(II(nullptr, nullptr)));

  // Round trips: the ISO authority and the encoded CX come back as sent.
  for (const char* text : {"12345^^^&1.2.3&ISO", "12345^^^&1.2.3&ISO^MR", "12345^^^LOCAL"}) {
    // Text is parsed to a CX, converted to an II, converted back and written out again, so one
    // comparison covers all four steps.
    auto back = ISO_II_To_HL7_CX(TRef<III>(HL7_CX_To_ISO_II(TCXToText().TextToCX(text)).get()));
    EXPECT_EQ(TCXToText().CXToText(back), text);
  }
  // A lower-case GUID authority comes back in upper case.
  auto back = ISO_II_To_HL7_CX(TRef<III>(
      HL7_CX_To_ISO_II(TCXToText().TextToCX("9^^^&f81d4fae-7dec-11d0-a765-00a0c91e6bf6&GUID")).get()));
  EXPECT_EQ(TCXToText().CXToText(back), "9^^^&F81D4FAE-7DEC-11D0-A765-00A0C91E6BF6&GUID");
}

// Each part is a type, its qualifiers and its value. An empty type string leaves the type unset,
// as the organisation names need, and an empty qualifier list leaves the property unset instead of
// storing an empty set. The type pointer itself must not be null, because its first character is
// read.
TRef<IEN> EN(std::initializer_list<std::tuple<const char*, std::initializer_list<const char*>, const char*>> parts,
             const char* use = nullptr, const char* flavor = nullptr) {
  auto en = MakeRef<TEN>();
  auto sequence = MakeRef<TSequence_ENXP_>();
  for (const auto& [type, qualifiers, value] : parts) {
    auto part = MakeRef<TENXP>();
    if (*type) part->Set_type_(S(type));
    if (qualifiers.size() != 0) {
      auto set = MakeRef<TSet_EntityNamePartQualifier_>();
      for (const char* q : qualifiers) set->Add(TRef<IOCLAny>(S(q).get()));
      part->Setqualifier(TRef<ISet_EntityNamePartQualifier_>(set.get()));
    }
    part->Setvalue(S(value));
    sequence->Add(TRef<IOCLAny>(part.get()));
  }
  en->Setpart(TRef<ISequence_ENXP_>(sequence.get()));
  if (use) {
    auto uses = MakeRef<TSet_EntityNameUse_>();
    uses->Add(TRef<IOCLAny>(S(use).get()));
    en->Setuse(TRef<ISet_EntityNameUse_>(uses.get()));
  }
  if (flavor) en->SetflavorId(S(flavor));
  return TRef<IEN>(en.get());
}

// Writes seven components in the order family, given, middle, suffix, prefix, degree and name
// type. Anything else an XPN holds is not compared.
std::string XPNText(const TRef<IHL7XPN>& x) {
  return x->GetFamilyName() + "^" + x->GetGivenName() + "^" + x->GetMiddleName() + "^" + x->GetSuffix() + "^" +
         x->GetPrefix() + "^" + x->GetDegree() + "^" + x->GetNameTypeCode();
}

TEST(ISOToHL7Names, NamesToXPN) {
  struct Case {
    TRef<IEN> en;
    const char* xpn;
  } cases[] = {
      {EN({{"GIV", {}, "John"}, {"GIV", {}, "Paul"}, {"GIV", {}, "George"}, {"FAM", {}, "Smith"}}),
       "Smith^John^Paul George^^^^"},
      {EN({{"TITLE", {}, "Mr"}, {"FAM", {}, "Smith"}, {"TITLE", {"SFX"}, "Jr"}, {"TITLE", {"AC", "SFX"}, "MD"},
           {"DEL", {}, ","}},
          "I"),
       "Smith^^^Jr^Mr^MD^T"},
      {EN({{"FAM", {}, "Smith"}}, "C"), "Smith^^^^^^"},
      {EN({{"", {}, "Acme Pathology"}}, nullptr, "EN.ON"), "Acme Pathology^^^^^^"},
  };
  for (const auto& c : cases) EXPECT_EQ(XPNText(ISO_EN_To_HL7_XPN(c.en)), c.xpn);

  // An unmapped use is refused with EQDException. The EN.ON flavour accepts a single part without
  // a type, so two parts, or one typed FAM, fail an assertion instead.
  EXPECT_THROW(ISO_EN_To_HL7_XPN(EN({{"FAM", {}, "Smith"}}, "SRCH")), EQDException);
  EXPECT_THROW(ISO_EN_To_HL7_XPN(EN({{"", {}, "A"}, {"", {}, "B"}}, nullptr, "EN.ON")), EAssertionFailed);
  EXPECT_THROW(ISO_EN_To_HL7_XPN(EN({{"FAM", {}, "A"}}, nullptr, "EN.ON")), EAssertionFailed);
  // Caught by hand because the message is checked too. AC without SFX is not a valid title,
  // although the pair of them is.
  try {
    ISO_EN_To_HL7_XPN(EN({{"TITLE", {"AC"}, "x"}}));
    FAIL();
  } catch (const EQDException& e) {
    EXPECT_STREQ(e.what(), "Invalid Name part _type_: TITLE");
  }

  // Round trip: the middle name and titles come back; an empty middle name stays empty.
  auto xpn = MakeRef<TDefaultXPN>();
  xpn->SetFamilyName("Smith");
  xpn->SetGivenName("John");
  xpn->SetPrefix("Dr");
  xpn->SetDegree("MBBS");
  xpn->SetNameTypeCode("L");
  auto back = ISO_EN_To_HL7_XPN(TRef<IEN>(HL7_XPN_To_ISO_EN(TRef<IHL7XPN>(xpn.get())).get()));
  EXPECT_EQ(XPNText(back), "Smith^John^^^Dr^MBBS^L");
  // An organisation name (family name alone) comes back as the family name.
  auto org = MakeRef<TDefaultXPN>();
  org->SetFamilyName("Acme");
  EXPECT_EQ(XPNText(ISO_EN_To_HL7_XPN(TRef<IEN>(HL7_XPN_To_ISO_EN(TRef<IHL7XPN>(org.get())).get()))),
            "Acme^^^^^^");
}

// The HL7 text of an address needs the HL7 library registered too.
class ISOToHL7Addresses : public ISOToHL7Identifiers {};

TEST_F(ISOToHL7Addresses, AddressesToXAD) {
  auto xad = MakeRef<TDefaultXAD>();
  xad->SetStreetAddress("1 Main St");
  xad->SetOtherDesignation("Unit 2");
  xad->SetCity("Springfield");
  xad->SetState("QLD");
  xad->SetCounty("North");
  xad->SetPostCode("4000");
  xad->SetCountry("AU");
  xad->SetCensusTract("T1");
  xad->SetAddressType("H");
  // Comparing the encoded texts checks all the fields set above at once, including the ones easily
  // lost, such as the census tract and the county.
  auto back = ISO_AD_To_HL7_XAD(TRef<IAD>(HL7_XAD_To_ISO_AD(TRef<IHL7XAD>(xad.get())).get()));
  EXPECT_EQ(XADToText(back), XADToText(TRef<IHL7XAD>(xad.get())));

  // Documented differences: the other geographic designation (AL) and the use BAD have no way back.
  xad->SetOtherGeographicDesignation("Near the river");
  try {
    ISO_AD_To_HL7_XAD(TRef<IAD>(HL7_XAD_To_ISO_AD(TRef<IHL7XAD>(xad.get())).get()));
    FAIL();
  } catch (const EQDException& e) {
    EXPECT_STREQ(e.what(), "Unhandled AD part type: AL");
  }
  // The designation is cleared first; left in place, its AL part could raise before the address
  // type is reached.
  xad->SetOtherGeographicDesignation("");
  xad->SetAddressType("L");
  try {
    ISO_AD_To_HL7_XAD(TRef<IAD>(HL7_XAD_To_ISO_AD(TRef<IHL7XAD>(xad.get())).get()));
    FAIL();
  } catch (const EQDException& e) {
    EXPECT_STREQ(e.what(), "Unsupported HL7 address type : BAD");
  }
  // The round trips above use only the types H and L, so the other uses are checked directly on
  // the mapping function.
  for (auto [use, type] : {std::pair{"TMP", "C"}, {"PST", "M"}, {"WP", "O"}, {"H", "H"}})
    EXPECT_EQ(ISOUseToHL7AddressType(use), type);
}

TEST(ISOToHL7Dates, TimestampsDatesAndReals) {
  struct Case {
    const char* ts;
    const char* dt;
  } cases[] = {
      {"2023", "2023"}, {"202305", "202305"}, {"20230517", "20230517"},
      {"202305171230", "20230517"}, {"20230517123045", "20230517"},
  };
  // The timestamp keeps the precision it was sent with, while the date is cut to at most eight
  // digits: 202305171230 gives 20230517, and 2023 stays 2023.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ts);
    auto ts = TRef<ITS>(HL7_TS_To_ISO_TS(c.ts).get());
    EXPECT_EQ(ISO_TS_To_HL7_TS(ts), c.ts);
    EXPECT_EQ(ISO_TS_To_HL7_DT(ts), c.dt);
  }
  // Only the low bound is set, so the end date must come back as empty text.
  auto ivl = MakeRef<TIVL_TS>();
  ivl->Setlow(TRef<IQTY>(TTS::CreateValued(std::string("20230101")).get()));
  auto dr = ISO_IVL_TS_To_HL7_DR(TRef<IIVL_TS>(ivl.get()));
  EXPECT_EQ(dr->GetRangeStartDate(), "20230101");
  EXPECT_EQ(dr->GetRangeEndDate(), "");
  // An empty interval still yields a range object, which callers can read without a check.
  EXPECT_EQ(ISO_IVL_TS_To_HL7_DR({})->GetRangeStartDate(), "");

  auto real = MakeRef<TREAL>();
  // A real without a value becomes empty text, not "0".
  EXPECT_EQ(ISO_REAL_To_HL7_NM(TRef<IREAL>(real.get())), "");
  real->Setvalue(OCLNewReal(5.4, 1));
  EXPECT_EQ(ISO_REAL_To_HL7_NM(TRef<IREAL>(real.get())), "5.4");
}

}  // namespace
}  // namespace halyard
