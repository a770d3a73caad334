// ISO 21090 values into HL7 v2 data types.
#include "vmr/VmrISOToHL7.h"

#include "core/ebLogIntf.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "iso21090/isoCollections.h"
#include "vmr/VmrCodeMaps.h"
#include "vmr/VmrHL7ToISO.h"

namespace halyard {

namespace {

// Must equal the root that HL7_CX_To_ISO_II writes; with a different value the encoded text would
// be returned as a plain ID number instead of being parsed.
constexpr const char* kHL7v2CXRoot = "2.16.840.1.113883.2.3.3.10.16.1.1.2";

// The coding-system name of an OID the map knows, else the ISO value's own name.
std::string SystemName(const TRef<IOCLString>& oid, const TRef<IOCLString>& name) {
  // The map goes first so that a known OID gives the HL7 name whatever the value calls it. With
  // neither a mapped nor an own name the answer is empty, and the OID itself is not passed on.
  std::string mapped = CodeSystemOIDToCodingSystemName(oid->GetasString());
  if (mapped.empty() && name) mapped = name->GetasString();
  return mapped;
}

bool QualifiedBy(const TRef<ISet_EntityNamePartQualifier_>& set, const char* qualifier) {
  // A missing set answers false, as does one without the qualifier. Callers that treat "no set"
  // differently, as the TITLE prefix rule does, have to test for it themselves.
  if (!set) return false;
  for (std::int32_t i = 0; i < set->GetCount(); ++i) {
    auto item = set->GetItemsTyped(i);
    if (item && item->GetasString() == qualifier) return true;
  }
  return false;
}

}  // namespace

// Copies what the CD has and leaves the other components of the new CE at their defaults. Text,
// display name and original text sit one level deeper in the ISO value, so both the holder and its
// content are tested before use.
TRef<IHL7CE> ISO_CD_To_HL7_CE(const TRef<ICD>& cd) {
  auto ce = MakeRef<TDefaultCE>();
  if (auto code = cd->Getcode()) ce->SetIdentifier(code->GetasString());
  if (auto display = cd->GetdisplayName(); display && display->Getvalue()) ce->SetText(display->Getvalue()->GetasString());
  if (auto original = cd->GetoriginalText(); original && original->Getdata())
    ce->SetOriginalText(original->Getdata()->GetasString());
  if (auto system = cd->GetcodeSystem()) {
    ce->SetNameOfCodingSystem(SystemName(system, cd->GetcodeSystemName()));
  } else if (auto name = cd->GetcodeSystemName()) {
    // Reached without a code system OID: the name is then used unmapped, which returns a local
    // system name as it came.
    ce->SetNameOfCodingSystem(name->GetasString());
  }
  if (auto version = cd->GetcodeSystemVersion()) ce->SetCodingSystemVersionID(version->GetasString());
  auto translations = cd->Gettranslation();
  if (translations && translations->GetCount() > 0) {
    if (auto alt = translations->GetItemsTyped(0)) {
      if (auto code = alt->Getcode()) ce->SetAlternateIdentifier(code->GetasString());
      if (auto display = alt->GetdisplayName(); display && display->Getvalue())
        ce->SetAlternateText(display->Getvalue()->GetasString());
      if (auto version = alt->GetcodeSystemVersion()) ce->SetAlternateCodingSystemVersionID(version->GetasString());
      if (auto system = alt->GetcodeSystem()) ce->SetNameOfAlternateCodingSystem(SystemName(system, alt->GetcodeSystemName()));
    }
  }
  return TRef<IHL7CE>(ce.get());
}

// The ordinal's value has no part in the result; only its code is converted. After
// HL7_CE_To_ISO_CO the score still comes back as the alternate identifier, through the CD's
// translation.
TRef<IHL7CE> ISO_CO_To_HL7_CE(const TRef<ICO>& co) { return ISO_CD_To_HL7_CE(co->Getcode()); }

std::string ISO_CD_To_HL7_ID(const TRef<ICD>& cd) { return ISO_CD_To_HL7_CE(cd)->GetIdentifier(); }

TRef<IHL7CE> ISO_BL_To_HL7_CE(const TRef<IBL>& bl) {
  // Undefined: a null flavour, no value, or the value unknown (the shared unknown BL).
  auto value = bl && !bl->unDefined() ? bl->Getvalue() : TRef<IOCLBoolean>();
  TRef<TDefaultCE> ce;
  // The three tests run from the outside in, so GetasBoolean is asked only of a value that is
  // really true or false.
  if (!value || value->unDefined() || value->GetasExtendedBoolean() == rtti_unknown)
    ce = MakeRef<TDefaultCE>("64957009", "Undefined", "SCT", "", "", "");
  else if (value->GetasBoolean())
    ce = MakeRef<TDefaultCE>("31874001", "True", "SCT", "", "", "");
  else
    ce = MakeRef<TDefaultCE>("64100000", "False", "SCT", "", "", "");
  return TRef<IHL7CE>(ce.get());
}

TRef<IHL7CX> ISO_II_To_HL7_CX(const TRef<III>& ii) {
  const auto root = ii->Getroot();
  const auto extension = ii->Getextension();
  const auto plain = [](const std::string& id) {
    auto cx = MakeRef<TSpecificCX>(TCXType::cxNone);
    cx->SetIDNumber(id);
    return cx;
  };
  // Without a root there is no authority to name, so an extension alone becomes a CX with just the
  // ID number. The null answer is left for an II with neither, and callers must expect it.
  if (!root) {
    if (extension) return TRef<IHL7CX>(plain(extension->GetasString()).get());
    QDLogger().SendMsg("ISO_II_To_HL7_CX : Root and extension of II are unvalued!");
    return {};
  }
  const std::string rootText = root->GetasString();
  // The encoded form is recognised before anything else is done with the root. Its extension is a
  // whole CX text and is parsed back with all components, where the plain path would put the
  // carets into the ID number.
  if (rootText == kHL7v2CXRoot && extension) return TCXToText().TextToCX(extension->GetasString());
  // With a root alone, the root itself is the identifier and no authority is filled in.
  if (!extension) return TRef<IHL7CX>(plain(rootText).get());
  auto cx = plain(extension->GetasString());
  auto authority = cx->GetAssigningAuthority();
  if (IsUUIDOID(rootText)) {
    // Reverses GUIDToOID: 2.25.31 becomes a GUID ending in 1F, in upper case whatever the sender
    // wrote. A number beyond 128 bits raises EConvertError from here.
    authority->SetUniversalID(OIDToGUID(rootText));
    authority->SetUniversalIDType("GUID");
  } else {
    authority->SetUniversalID(rootText);
    authority->SetUniversalIDType("ISO");
  }
  return TRef<IHL7CX>(cx.get());
}

std::string ISONameUseToHL7NameType(const std::string& use) {
  if (use == "P") return "A";
  if (use == "OR") return "L";
  if (use == "C") return "";
  if (use == "ASGN") return "S";
  if (use == "I") return "T";
  throw EQDException("Unhandled ISO Name part type code: %s", {use});
}

void ISO_EN_To_HL7_XPN(const TRef<IEN>& en, const TRef<IHL7XPN>& xpn) {
  // An HL7 name has one type code, so the first use counts and further ones are ignored. This runs
  // before the parts are looked at, so a name without parts still gets its type.
  if (auto uses = en->Getuse(); uses && uses->GetCount() > 0)
    xpn->SetNameTypeCode(ISONameUseToHL7NameType(uses->GetItemsTyped(0)->GetasString()));
  auto parts = en->Getpart();
  if (!parts) return;
  // An organisation name is held to the exact shape that HL7_XPN_To_ISO_EN produces, and returning
  // here keeps it out of the person rules below.
  if (auto flavor = en->GetflavorId(); flavor && flavor->GetasString() == "EN.ON") {
    HALYARD_ASSERT(parts->GetCount() == 1, "An organisation name has exactly one part");
    auto part = parts->GetItemsTyped(0);
    HALYARD_ASSERT(part, "Name part missing");
    HALYARD_ASSERT(!part->Get_type_(), "An organisation name part has no type");
    HALYARD_ASSERT(!part->Getqualifier() || part->Getqualifier()->GetCount() == 0,
                   "An organisation name part has no qualifiers");
    xpn->SetFamilyName(part->Getvalue() ? part->Getvalue()->GetasString() : std::string());
    return;
  }
  int givenCount = 0;
  for (std::int32_t i = 0; i < parts->GetCount(); ++i) {
    auto part = parts->GetItemsTyped(i);
    HALYARD_ASSERT(part, "Name part missing");
    const std::string value = part->Getvalue() ? part->Getvalue()->GetasString() : std::string();
    auto qualifiers = part->Getqualifier();
    if (qualifiers)
      QDLogger().SendFmtMsg("Qualifier %s, Size: %d", {qualifiers->GetasString(), qualifiers->GetCount()});
    // An untyped part is taken as the family name in a person name too. If several parts map to
    // the family name, the last one wins.
    if (!part->Get_type_()) {
      xpn->SetFamilyName(value);
      continue;
    }
    const std::string type = part->Get_type_()->GetasString();
    // The order of the TITLE branches matters: PFX is tested first, with or without AC, then SFX
    // without AC is the suffix, and SFX with AC the degree. A TITLE without a qualifier set counts
    // as prefix; one whose set has neither PFX nor SFX ends in the exception below.
    if (type == "TITLE" && (!qualifiers || QualifiedBy(qualifiers, "PFX"))) {
      xpn->SetPrefix(value);
    } else if (type == "TITLE" && QualifiedBy(qualifiers, "SFX") && !QualifiedBy(qualifiers, "AC")) {
      xpn->SetSuffix(value);
    } else if (type == "TITLE" && QualifiedBy(qualifiers, "SFX")) {
      xpn->SetDegree(value);
    } else if (type == "GIV") {
      // HL7 has one given and one middle component, so every further GIV is joined to the middle
      // name with a space: Ann, Bea, Cay, Dee give the given name Ann and the middle name "Bea Cay
      // Dee".
      if (givenCount == 0)
        xpn->SetGivenName(value);
      else if (givenCount == 1)
        xpn->SetMiddleName(value);
      else
        xpn->SetMiddleName(xpn->GetMiddleName() + " " + value);
      ++givenCount;
    } else if (type == "FAM") {
      xpn->SetFamilyName(value);
    } else if (type != "DEL") {
      throw EQDException("Invalid Name part _type_: %s", {type});
    }
  }
}

TRef<IHL7XPN> ISO_EN_To_HL7_XPN(const TRef<IEN>& en) {
  TRef<IHL7XPN> xpn(MakeRef<TDefaultXPN>().get());
  ISO_EN_To_HL7_XPN(en, xpn);
  return xpn;
}

std::string ISOUseToHL7AddressType(const std::string& use) {
  if (use == "TMP") return "C";
  if (use == "PST") return "M";
  if (use == "WP") return "O";
  if (use == "H") return "H";
  throw EQDException("Unsupported HL7 address type : %s", {use});
}

TRef<IHL7XAD> ISO_AD_To_HL7_XAD(const TRef<IAD>& ad) {
  auto xad = MakeRef<TDefaultXAD>();
  if (auto uses = ad->Getuse(); uses && uses->GetCount() > 0)
    xad->SetAddressType(ISOUseToHL7AddressType(uses->GetItemsTyped(0)->GetasString()));
  if (auto parts = ad->Getpart()) {
    // Each part sets one component, so of two parts with the same type the later one stays. A part
    // without a type has the empty text as type and raises, like an unknown one.
    for (std::int32_t i = 0; i < parts->GetCount(); ++i) {
      auto part = parts->GetItemsTyped(i);
      HALYARD_ASSERT(part, "Address part missing");
      const std::string type = part->Get_type_() ? part->Get_type_()->GetasString() : std::string();
      const std::string value = part->Getvalue() ? part->Getvalue()->GetasString() : std::string();
      if (type == "ADL") xad->SetOtherDesignation(value);
      else if (type == "SAL") xad->SetStreetAddress(value);
      else if (type == "CTY") xad->SetCity(value);
      else if (type == "STA") xad->SetState(value);
      else if (type == "CPA") xad->SetCounty(value);
      else if (type == "ZIP") xad->SetPostCode(value);
      else if (type == "CNT") xad->SetCountry(value);
      else if (type == "CEN") xad->SetCensusTract(value);
      else throw EQDException("Unhandled AD part type: %s", {type});
    }
  }
  return TRef<IHL7XAD>(xad.get());
}

std::string ISO_TS_To_HL7_TS(const TRef<ITS>& ts) { return ts->GetasString(); }

// A text shorter than eight characters is returned whole: 202304 stays 202304, and 20230415103000
// becomes 20230415.
std::string ISO_TS_To_HL7_DT(const TRef<ITS>& ts) { return ISO_TS_To_HL7_TS(ts).substr(0, 8); }

TRef<IHL7DR> ISO_IVL_TS_To_HL7_DR(const TRef<IIVL_TS>& ivl) {
  auto dr = MakeRef<TDefaultDR>();
  // A missing interval gives an empty DR, not null. A missing bound leaves its component empty;
  // the closed flags are not looked at, since a DR cannot express them.
  if (ivl) {
    if (auto low = ivl->GetlowTyped()) dr->SetRangeStartDate(ISO_TS_To_HL7_TS(low));
    if (auto high = ivl->GethighTyped()) dr->SetRangeEndDate(ISO_TS_To_HL7_TS(high));
  }
  return TRef<IHL7DR>(dr.get());
}

std::string ISO_REAL_To_HL7_NM(const TRef<IREAL>& real) {
  auto value = real->Getvalue();
  return value ? value->GetasString() : std::string();
}

}  // namespace halyard
