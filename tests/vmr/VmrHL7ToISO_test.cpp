// HL7 v2 coded elements, GUIDs and dates into ISO 21090 values.
#include <gtest/gtest.h>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7ContrnsLists.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "collections/HDValue.h"
#include "iso21090/iso_21090_datatypesImpl.h"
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
  // An alternate code becomes the translation. When it stands alone, as ALT1 does, it also serves
  // as the main code, but without a system there. An empty alternate system still gets an OID,
  // that of the empty name, while an unknown name such as MYLAB is kept as the system name without
  // an OID.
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
    // The display name object is there even for a wholly empty element; its value is then an empty
    // string, not null.
    ASSERT_TRUE(cd->GetdisplayName());
    EXPECT_EQ(Text(cd->GetdisplayName()->Getvalue()), c.display);
    auto translations = cd->Gettranslation();
    if (std::string(c.translation) == "<none>") {
      // No alternate code means a null set, not an empty one.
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
  // The alternate identifier carries the ordinal's number, and only whole numbers count: "-2"
  // gives -2, but "2.5", "abc" and an empty text give 0.
  for (auto [alt, value] : {std::pair{"3", 3.0}, {"2.5", 0.0}, {"abc", 0.0}, {"", 0.0}, {"-2", -2.0}}) {
    auto co = HL7_CE_To_ISO_CO(CE("C", "", "LN", alt));
    EXPECT_DOUBLE_EQ(co->Getvalue()->GetasExtended(), value) << alt;
    EXPECT_EQ(Text(co->Getcode()->Getcode()), "C");
  }
  // Compared by pointer: the converter must hand out the same instance that BooleanValue returns,
  // not an equal copy.
  EXPECT_EQ(HL7_CE_To_ISO_BL(CE("31874001", "", "SCT")).get(), TBL::BooleanValue(true).get());
  EXPECT_EQ(HL7_CE_To_ISO_BL(CE("64100000", "", "SNOMED-CT")).get(), TBL::BooleanValue(false).get());
  // The code alone does not decide: the one that means true in SNOMED CT is unknown under LOINC.
  EXPECT_EQ(HL7_CE_To_ISO_BL(CE("31874001", "", "LN")).get(), TBL::BooleanValue(rtti_unknown).get());
  // An empty code makes no CD at all, even with a system given.
  EXPECT_FALSE(MakeCD("", "2.16.840.1.113883.12.1"));
  EXPECT_EQ(Text(MakeCD("F", "2.16.840.1.113883.12.1")->GetcodeSystem()), "2.16.840.1.113883.12.1");
}

// The GUID is read as one 128-bit number and written in decimal under 2.25. The GUID ending in 1
// thus gives 2.25.1, and the one made up of F digits gives 2 to the power 128, less 1.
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
  // Braces, missing hyphens and a digit beyond F are each refused; GUIDToOID raises on them
  // instead of returning an empty text.
  for (const char* bad : {"{F81D4FAE-7DEC-11D0-A765-00A0C91E6BF6}", "F81D4FAE7DEC11D0A76500A0C91E6BF6",
                          "F81D4FAE-7DEC-11D0-A765-00A0C91E6BG6", ""}) {
    EXPECT_FALSE(IsGUID(bad)) << bad;
    EXPECT_THROW(GUIDToOID(bad), EAssertionFailed) << bad;
  }
  // Another root fails the assertion, while a bad number under the right root is a conversion
  // error: the next value is 2 to the power 128, one more than a GUID can hold.
  EXPECT_THROW(OIDToGUID("1.2.3"), EAssertionFailed);
  EXPECT_THROW(OIDToGUID("2.25.340282366920938463463374607431768211456"), EConvertError);
  EXPECT_THROW(OIDToGUID("2.25.12x"), EConvertError);
  EXPECT_TRUE(IsUUIDOID("2.25.1"));
  // The dot belongs to the root, so 2.251 is a different arc, not 2.25 followed by 1.
  EXPECT_FALSE(IsUUIDOID("2.251"));
}

TEST(HL7ToISODates, TimestampsAndRanges) {
  struct Case {
    const char* text;
    // Bad text never raises: it becomes a timestamp flagged INV. Empty text and HL7's explicit
    // null, two quote characters, both become NI.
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
      // The text keeps its precision: "2023" stays a year and is not padded to a full date.
      EXPECT_EQ(Text(ts->Getvalue()), c.text);
    }
  }
  auto dr = MakeRef<TDefaultDR>();
  // The blanks around the date must be gone from the low bound.
  dr->SetRangeStartDate(" 20230101 ");
  auto ivl = HL7_DR_To_ISO_IVL_TS(TRef<IHL7DR>(dr.get()));
  ASSERT_TRUE(ivl->GetlowTyped());
  EXPECT_EQ(Text(ivl->GetlowTyped()->Getvalue()), "20230101");
  EXPECT_TRUE(ivl->GetlowClosed()->GetasBoolean());
  EXPECT_FALSE(ivl->Gethigh());
  // An open end leaves the closed flag null as well, not false.
  EXPECT_FALSE(ivl->GethighClosed());
}

// The HL7 text forms need the HL7 library registered in a running framework.
class HL7ToISOIdentifiers : public THL7RegistrarTest {
 protected:
  // The base class has to come first, as RegisterHL7 needs the framework running.
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

std::string RootExt(const TRef<TII>& ii) {
  return Text(ii->Getroot()) + "|" + Text(ii->Getextension()) + "|" + Text(ii->GetidentifierName());
}

TEST_F(HL7ToISOIdentifiers, CXAndHD) {
  // Number and authority become extension and root only if nothing gets lost. With the type MR, or
  // with just a namespace such as LOCAL, the whole CX text goes into the extension under the
  // HL7v2CX root.
  struct Case {
    const char* cx;
    const char* ii;  // root|extension|identifierName
  } cases[] = {
      {"12345^^^&1.2.3&ISO", "1.2.3|12345|<none>"},
      {"12345^^^&1.2.3&ISO^MR", "2.16.840.1.113883.2.3.3.10.16.1.1.2|12345^^^&1.2.3&ISO^MR|HL7v2CX"},
      {"12345^^^&00000000-0000-0000-0000-000000000001&GUID", "2.25.1|12345|<none>"},
      {"12345^^^&00000000-0000-0000-0000-00000000000a&GUID", "2.25.10|12345|<none>"},
      {"12345^^^LOCAL", "2.16.840.1.113883.2.3.3.10.16.1.1.2|12345^^^LOCAL|HL7v2CX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cx);
    EXPECT_EQ(RootExt(HL7_CX_To_ISO_II(TCXToText().TextToCX(c.cx))), c.ii);
  }
  // A universal ID declared as a GUID but malformed raises; it does not fall back to the text
  // form.
  EXPECT_THROW(HL7_CX_To_ISO_II(TCXToText().TextToCX("1^^^&not-a-guid&GUID")), EAssertionFailed);

  // An HD that maps to an OID is all root: no extension, and the namespace as its name. The
  // AUSNATA number 2011 is appended to that scheme's root, but 20A1 is no number, so the HD's text
  // is kept under the HL7v2HD root.
  struct HDCase {
    const char* ns;
    const char* id;
    const char* type;
    const char* ii;
  } hds[] = {
      {"LAB", "2011", "AUSNATA", "2.16.840.1.113883.2.3.3.10.16.8.2011|<none>|LAB"},
      {"LAB", "20A1", "AUSNATA", "2.16.840.1.113883.2.3.3.10.16.1.1.1|LAB^20A1^AUSNATA|HL7v2HD"},
      {"N", "1.2.36", "ISO", "1.2.36|<none>|N"},
      {"N", "f81d4fae-7dec-11d0-a765-00a0c91e6bf6", "UUID", "2.25.329800735698586629295641978511506172918|<none>|N"},
      {"LOCAL", "", "", "2.16.840.1.113883.2.3.3.10.16.1.1.1|LOCAL|HL7v2HD"},
  };
  TRef<IHL7HDList> seen = NewHDList();
  for (const auto& c : hds) {
    SCOPED_TRACE(c.id);
    auto hd = MakeRef<TDefaultHD>(c.ns, c.id, c.type);
    EXPECT_EQ(RootExt(HL7_HD_To_ISO_II(TRef<IHL7HD>(hd.get()), seen)), c.ii);
    // Converted a second time on purpose, to show that the list does not take the same HD again.
    HL7_HD_To_ISO_II(TRef<IHL7HD>(hd.get()), seen);
  }
  EXPECT_EQ(seen->GetCount(), 5);  // each HD once
}

TEST_F(HL7ToISOIdentifiers, Providers) {
  auto xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber("0123456A");
  xcn->GetAssigningAuthority()->SetNameSpaceID("AUSHICPR");
  auto list = MakeRef<TDefaultXCNList>();
  EXPECT_EQ(RootExt(HL7_XCN_To_ISO_II(TRef<IHL7XCN>(xcn.get()), TRef<IHL7XCNList>(list.get()))),
            "2.16.840.1.113883.2.3.3.10.16.2.1|0123456A|AUSHICPR");
  HL7_XCN_To_ISO_II(TRef<IHL7XCN>(xcn.get()), TRef<IHL7XCNList>(list.get()));
  EXPECT_EQ(list->GetCount(), 1);

  // The same XCN is changed step by step from here on, so each expectation rests on the setters
  // before it.
  xcn->GetAssigningAuthority()->SetNameSpaceID("");
  xcn->GetAssigningAuthority()->SetUniversalID("1.2.3");
  xcn->GetAssigningAuthority()->SetUniversalIDType("ISO");
  EXPECT_EQ(RootExt(HL7_XCN_To_ISO_II(TRef<IHL7XCN>(xcn.get()))), "1.2.3|0123456A|<none>");
  // The type code alone moves the result from root 1.2.3 to the HL7v2XCN root; unlike a CX, the
  // extension stays the bare ID number.
  xcn->SetIdentifierTypeCode("PRN");
  EXPECT_EQ(RootExt(HL7_XCN_To_ISO_II(TRef<IHL7XCN>(xcn.get()))),
            "2.16.840.1.113883.2.3.3.10.16.1.1.3|0123456A|HL7v2XCN");
}

// "TYPE[Q1,Q2]=value" per part, joined by "; ".
std::string Parts(const TRef<TEN>& en) {
  std::string out;
  auto parts = en->Getpart();
  for (std::int32_t i = 0; i < parts->GetCount(); ++i) {
    auto p = parts->GetItemsTyped(i);
    std::string q;
    // The qualifier set may be null, and then no brackets are written.
    if (auto set = p->Getqualifier())
      for (std::int32_t k = 0; k < set->GetCount(); ++k) q += (k ? "," : "") + set->GetItemsTyped(k)->GetasString();
    // A part without a type starts with the equals sign, as in "=Acme Pathology".
    out += (i ? "; " : "") + (p->Get_type_() ? p->Get_type_()->GetasString() : "") +
           (q.empty() ? "" : "[" + q + "]") + "=" + Text(p->Getvalue());
  }
  return out;
}

TEST(HL7ToISONames, PersonAndOrganisationNames) {
  // A family name on its own is taken for an organisation, with flavor EN.ON and one untyped part;
  // a degree beside it, as with PhD, makes it a person. A prefix comes first and suffix and degree
  // last, and "dr." is marked academic where "Mrs" is not.
  struct Case {
    const char* family;
    const char* given;
    const char* middle;
    const char* prefix;
    const char* suffix;
    const char* degree;
    const char* parts;
    const char* flavor;
  } cases[] = {
      {"Acme Pathology", "", "", "", "", "", "=Acme Pathology", "EN.ON"},
      {"Smith", "John", "", "", "", "", "GIV=John; GIV=; FAM=Smith", "<none>"},
      {"Smith", "John", "", "dr.", "", "", "TITLE[AC,PFX]=dr.; GIV=John; GIV=; FAM=Smith", "<none>"},
      {"Smith", "Jane", "", "Mrs", "", "", "TITLE[PFX]=Mrs; GIV=Jane; GIV=; FAM=Smith", "<none>"},
      {"", "Jane", "Ann", "", "Jr", "MD", "GIV=Jane; TITLE[SFX]=Jr; TITLE[AC,SFX]=MD", "<none>"},
      {"Smith", "", "", "", "", "PhD", "FAM=Smith; TITLE[AC,SFX]=PhD", "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parts);
    auto xpn = MakeRef<TDefaultXPN>();
    xpn->SetFamilyName(c.family);
    xpn->SetGivenName(c.given);
    xpn->SetMiddleName(c.middle);
    xpn->SetPrefix(c.prefix);
    xpn->SetSuffix(c.suffix);
    xpn->SetDegree(c.degree);
    auto en = HL7_XPN_To_ISO_EN(TRef<IHL7XPN>(xpn.get()));
    EXPECT_EQ(Parts(en), c.parts);
    EXPECT_EQ(Text(en->GetflavorId()), c.flavor);
  }
  // An empty name type is treated like L.
  for (auto [code, use] : {std::pair{"A", "P"}, {"L", "OR"}, {"", "OR"}, {"S", "ASGN"}, {"T", "I"}})
    EXPECT_EQ(HL7NameTypeToISOUse(code), use);
  try {
    HL7NameTypeToISOUse("Q");
    // Reached only if nothing was thrown, so an unknown code that passes silently fails the test.
    FAIL();
  } catch (const EQDException& e) {
    EXPECT_STREQ(e.what(), "Unhandled HL7 Name type code: \"Q\"");
  }
}

TEST(HL7ToISOAddresses, PartsInOrderAndUses) {
  auto xad = MakeRef<TDefaultXAD>();
  xad->SetStreetAddress("1 Main St");
  xad->SetCity("Springfield");
  xad->SetPostCode("4000");
  xad->SetOtherGeographicDesignation("Near the river");
  xad->SetAddressType("L");
  auto ad = HL7_XAD_To_ISO_AD(TRef<IHL7XAD>(xad.get()));
  auto parts = ad->Getpart();
  std::string got;
  for (std::int32_t i = 0; i < parts->GetCount(); ++i)
    got += parts->GetItemsTyped(i)->Get_type_()->GetasString() + "=" + Text(parts->GetItemsTyped(i)->Getvalue()) + ";";
  // Fields that were not set leave no part behind, not even an empty one.
  EXPECT_EQ(got, "SAL=1 Main St;CTY=Springfield;ZIP=4000;AL=Near the river;");
  ASSERT_TRUE(ad->Getuse());
  EXPECT_EQ(ad->Getuse()->GetItemsTyped(0)->GetasString(), "BAD");
  // Only the type changes, so the exception must come from it.
  xad->SetAddressType("X");
  try {
    HL7_XAD_To_ISO_AD(TRef<IHL7XAD>(xad.get()));
    FAIL();
  } catch (const EQDException& e) {
    EXPECT_STREQ(e.what(), "Unsupported HL7 address type : X");
  }
}

}  // namespace
}  // namespace halyard
