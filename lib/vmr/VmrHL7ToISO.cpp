// HL7 v2 coded elements, GUIDs and dates into ISO 21090 values.
#include "vmr/VmrHL7ToISO.h"

#include <cstdint>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilCompare.h"
#include "iso21090/isoCollections.h"
#include "iso21090/isoText.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLBoolean.h"
#include "vmr/VmrCodeMaps.h"

namespace halyard {

namespace {

using TUInt128 = unsigned __int128;

TRef<IOCLString> Str(const std::string& text) { return OCLNewString(text); }

TRef<IST> MakeST(const std::string& text) {
  auto st = MakeRef<TST>();
  st->SetvalueText(text);
  return TRef<IST>(st.get());
}

TRef<IED> MakeED(const std::string& data) {
  auto ed = MakeRef<TED>();
  ed->Setdata(Str(data));
  return TRef<IED>(ed.get());
}

// Answers -1 for a character that is no hexadecimal digit. IsGUID uses that to refuse a text, and
// GUIDToOID uses it to step over the hyphens.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Takes the digits from the right by the remainder of ten and puts each one in front of those
// already found, so 31 gives "1" and then "31". Zero needs its own answer because the loop would
// leave the text empty.
std::string ToDecimal(TUInt128 value) {
  if (value == 0) return "0";
  std::string digits;
  while (value != 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  }
  return digits;
}

// Whole decimal text into 128 bits; EConvertError for anything else or an overflow.
TUInt128 FromDecimal(const std::string& text) {
  const TUInt128 max = ~TUInt128(0);
  if (text.empty()) throw EConvertError("'' is not a valid 128-bit number");
  TUInt128 value = 0;
  for (char c : text) {
    // The limit is tested before the multiplication because unsigned arithmetic would wrap
    // silently: value * 10 + digit stays within max exactly when value is at most (max - digit) /
    // 10. The character tests stand first, so the subtraction works on a digit from 0 to 9.
    if (c < '0' || c > '9' || value > (max - (c - '0')) / 10)
      throw EConvertError("'" + text + "' is not a valid 128-bit number");
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// A whole number of the alternate identifier; 0 for anything else (2.5 and abc too).
double WholeNumberOr0(const std::string& text) {
  // Eighteen characters hold at most eighteen digits, which fit a long long, so the loop below
  // needs no overflow test. A longer text gives 0, even when it is only leading zeros that make it
  // long.
  if (text.empty() || text.size() > 18) return 0;
  std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // A sign alone is no number. For "-12" the loop starts at index 1, builds 12, and the return
  // negates it.
  if (i == text.size()) return 0;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
  }
  return static_cast<double>(text[0] == '-' ? -value : value);
}

// A missing HD and one whose three components are blank after trimming count alike, so a facility
// sent as bare separators does not push a CX or XCN into the encoded form.
bool HDIsEmpty(const TRef<IHL7HD>& hd) {
  return !hd || (Trim(hd->GetNameSpaceID()).empty() && Trim(hd->GetUniversalID()).empty() &&
                 Trim(hd->GetUniversalIDType()).empty());
}

// These first three roots mark an II whose extension carries HL7 content rather than an identifier
// under the sender's own authority. ISO_II_To_HL7_CX compares against the CX root to parse such a
// text back, so that value and its copy in lib/vmr/VmrISOToHL7.cpp must stay equal.
constexpr const char* kHL7v2HDRoot = "2.16.840.1.113883.2.3.3.10.16.1.1.1";
constexpr const char* kHL7v2CXRoot = "2.16.840.1.113883.2.3.3.10.16.1.1.2";
constexpr const char* kHL7v2XCNRoot = "2.16.840.1.113883.2.3.3.10.16.1.1.3";
constexpr const char* kAUSHICPRRoot = "2.16.840.1.113883.2.3.3.10.16.2.1";
// Ends with a dot because HL7_HD_To_ISO_II appends the universal ID as the last arc: 2134 gives a
// root ending in "16.8.2134".
constexpr const char* kAUSNATARoot = "2.16.840.1.113883.2.3.3.10.16.8.";

// The root of a GUID or ISO authority, or false for any other kind.
bool AuthorityRoot(const TRef<IHL7HD>& authority, std::string& root) {
  if (!authority) return false;
  const std::string type = authority->GetUniversalIDType();
  // The type is compared exactly, so "guid" in lower case answers false and leaves root untouched.
  // A GUID becomes an OID under 2.25 and has to pass the assertion in GUIDToOID; an ISO universal
  // ID is taken as it stands.
  if (type == "GUID") {
    root = GUIDToOID(authority->GetUniversalID());
    return true;
  }
  if (type == "ISO") {
    root = authority->GetUniversalID();
    return true;
  }
  return false;
}

// The identifier name is looked up from the root, so it names the encoding and not the authority
// the sender gave.
void SetEncoded(const TRef<TII>& ii, const std::string& text, const char* root) {
  ii->Setextension(Str(text));
  ii->Setroot(Str(root));
  ii->SetidentifierName(Str(CodeSystemOIDToCodingSystemName(root)));
}

// A new ENXP; no qualifier set without qualifiers.
TRef<IENXP> MakeENXP(const char* type, std::initializer_list<const char*> qualifiers,
                     const std::string& value) {
  auto part = MakeRef<TENXP>();
  // An empty type leaves the part untyped. ISO_EN_To_HL7_XPN asserts exactly that for the single
  // part of an organisation name.
  if (*type) part->Set_type_(Str(type));
  if (qualifiers.size() != 0) {
    auto set = MakeRef<TSet_EntityNamePartQualifier_>();
    for (const char* q : qualifiers) set->Add(TRef<IOCLAny>(Str(q).get()));
    part->Setqualifier(TRef<ISet_EntityNamePartQualifier_>(set.get()));
  }
  part->Setvalue(Str(value));
  return TRef<IENXP>(part.get());
}

// Folds only A to Z, independent of the locale, and compares the whole text: "DR" and "Dr." match,
// "Dr Med" does not.
bool IsDoctorPrefix(const std::string& prefix) {
  std::string lower;
  for (char c : prefix) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == "dr" || lower == "dr.";
}

}  // namespace

TRef<TCD> HL7_CE_To_ISO_CD(const TRef<IHL7CE>& ce) {
  auto cd = MakeRef<TCD>();
  const std::string identifier = ce->GetIdentifier();
  const std::string altIdentifier = ce->GetAlternateIdentifier();
  const std::string originalText = ce->GetOriginalText();
  // The alternate identifier stands in when there is no identifier, and it still becomes the
  // translation further down. A CE with only the alternate L55 therefore has the code L55 both in
  // the CD and in its translation.
  if (!identifier.empty())
    cd->SetcodeText(identifier);
  else if (!altIdentifier.empty())
    cd->SetcodeText(altIdentifier);
  cd->SetdisplayName(MakeST(ce->GetText()));
  if (!originalText.empty()) cd->SetoriginalText(MakeED(originalText));
  const std::string system = ce->GetNameOfCodingSystem();
  if (!system.empty()) {
    const std::string oid = CodingSystemNameToOID(system, true);
    // An OID is set only when the map knows the name, but the system name is set either way, so a
    // local system is still recognisable by its text.
    if (!oid.empty()) cd->SetcodeSystemText(oid);
    cd->SetcodeSystemNameText(CodingSystemNameToDisplay(system));
  }
  if (!ce->GetCodingSystemVersionID().empty()) cd->SetcodeSystemVersionText(ce->GetCodingSystemVersionID());
  // The alternate identifier decides whether there is a translation at all: an alternate text or
  // system without it is not carried over. The original text is repeated in the translation
  // because both codes stand for the same source text.
  if (!altIdentifier.empty()) {
    auto alt = MakeRef<TCD>();
    alt->SetcodeText(altIdentifier);
    if (!ce->GetAlternateText().empty()) alt->SetdisplayName(MakeST(ce->GetAlternateText()));
    if (!originalText.empty()) alt->SetoriginalText(MakeED(originalText));
    const std::string altSystem = ce->GetNameOfAlternateCodingSystem();
    // Asked also for the empty name: the map's row without a name gives the local entries' OID.
    const std::string altOID = CodingSystemNameToOID(altSystem, true);
    if (!altOID.empty()) alt->SetcodeSystemText(altOID);
    if (!altSystem.empty()) alt->SetcodeSystemNameText(CodingSystemNameToDisplay(altSystem));
    if (!ce->GetAlternateCodingSystemVersionID().empty())
      alt->SetcodeSystemVersionText(ce->GetAlternateCodingSystemVersionID());
    auto translations = MakeRef<TSequence_CD_>();
    translations->Add(TRef<IOCLAny>(alt.get()));
    cd->Settranslation(TRef<ISequence_CD_>(translations.get()));
  }
  return cd;
}

// The alternate identifier serves twice here: it is the translation's code inside the CD and the
// ordinal's value. "3" gives the value 3, while a missing one or "2.5" gives 0, so 0 does not
// prove that a score was sent.
TRef<TCO> HL7_CE_To_ISO_CO(const TRef<IHL7CE>& ce) {
  auto co = MakeRef<TCO>();
  co->Setcode(TRef<ICD>(HL7_CE_To_ISO_CD(ce).get()));
  co->Setvalue(OCLNewReal(WholeNumberOr0(ce->GetAlternateIdentifier())));
  return co;
}

TRef<IBL> HL7_CE_To_ISO_BL(const TRef<IHL7CE>& ce) {
  const std::string system = ce->GetNameOfCodingSystem();
  // The coding system is checked before the code, since the same digits from another system would
  // mean something else. A CE without one of these two system names is unknown even with a
  // matching identifier.
  if (system == "SCT" || system == "SNOMED-CT") {
    if (ce->GetIdentifier() == "31874001") return TBL::BooleanValue(true);
    if (ce->GetIdentifier() == "64100000") return TBL::BooleanValue(false);
  }
  return TBL::BooleanValue(rtti_unknown);
}

TRef<TCD> MakeCD(const std::string& code, const std::string& codeSystem) {
  if (code.empty()) return {};
  auto cd = MakeRef<TCD>();
  cd->SetcodeText(code);
  cd->SetcodeSystemText(codeSystem);
  return cd;
}

bool IsGUID(const std::string& text) {
  static constexpr const char* kShape = "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX";
  // Only the first 36 characters are examined, so text after a complete GUID is accepted, while a
  // leading brace fails at index 0. The length test keeps the loop inside the text.
  if (text.size() < 36) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    if (kShape[i] == '-' ? text[i] != '-' : HexDigit(text[i]) < 0) return false;
  }
  return true;
}

bool IsUUIDOID(const std::string& oid) { return OIDHasRoot(oid, "2.25"); }

std::string GUIDToOID(const std::string& guid) {
  HALYARD_ASSERT(IsGUID(guid), "GUID expected");
  TUInt128 value = 0;
  for (std::size_t i = 0; i < 36; ++i) {
    const int digit = HexDigit(guid[i]);
    // Each hexadecimal digit shifts the value by four bits, and 32 of them fill the 128 bits
    // exactly. A GUID of zeros ending in 1F gives 1, then 1 * 16 + 15 = 31, hence "2.25.31".
    if (digit >= 0) value = (value << 4) | static_cast<unsigned>(digit);
  }
  return "2.25." + ToDecimal(value);
}

std::string OIDToGUID(const std::string& oid) {
  HALYARD_ASSERT(IsUUIDOID(oid), "OID is not of OIDRoot");
  TUInt128 value = FromDecimal(OIDWithoutRoot(oid, "2.25"));
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex(32, '0');
  // Fills the text from the right, four bits at a time, and small numbers keep the leading zeros
  // from the initial fill. For 2.25.31 the last place gets F, the one before it 1, and the other
  // thirty stay 0.
  for (int i = 31; i >= 0; --i, value >>= 4) hex[i] = kHex[static_cast<int>(value & 15)];
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
         "-" + hex.substr(20);
}

TRef<TTS> HL7_TS_To_ISO_TS(const std::string& text) {
  if (text.empty() || text == "\"\"") return TTS::CreateNullFlavor("NI");
  // The HL7 reader decides what is a date; the ISO type alone would read 2023-13-45 as a year.
  if (!IsValidHL7TS(text)) return TTS::CreateNullFlavor("INV");
  try {
    return TTS::CreateValued(text);
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
    return TTS::CreateNullFlavor("INV");
  }
}

// An absent side stays unset and gets no closed flag, so the interval is open-ended there. A side
// that is present but no date still becomes a bound, one with the null flavour from
// HL7_TS_To_ISO_TS. Both bounds are inclusive.
TRef<TIVL_TS> HL7_DR_To_ISO_IVL_TS(const TRef<IHL7DR>& dr) {
  auto ivl = MakeRef<TIVL_TS>();
  const std::string low = Trim(dr->GetRangeStartDate());
  const std::string high = Trim(dr->GetRangeEndDate());
  if (!low.empty()) {
    ivl->Setlow(TRef<IQTY>(HL7_TS_To_ISO_TS(low).get()));
    ivl->SetlowClosed(TOCLBoolean::BooleanValue(true));
  }
  if (!high.empty()) {
    ivl->Sethigh(TRef<IQTY>(HL7_TS_To_ISO_TS(high).get()));
    ivl->SethighClosed(TOCLBoolean::BooleanValue(true));
  }
  return ivl;
}


TRef<TII> HL7_CX_To_ISO_II(const TRef<IHL7CX>& cx) {
  auto ii = MakeRef<TII>();
  // An II has room for a root and an extension only. A check digit, its scheme, a type code or a
  // facility would be lost in the short form, so any of them selects the encoded form.
  // 12345^^^&1.2.3&ISO gives root 1.2.3 and extension 12345; with ^MR added the whole text goes
  // under the CX root.
  const bool simple = Trim(cx->GetCheckDigit()).empty() &&
                      Trim(cx->GetCheckDigitSchemeCode()).empty() &&
                      Trim(cx->GetIdentifierTypeCode()).empty() && HDIsEmpty(cx->GetAssigningFacility());
  std::string root;
  if (simple && AuthorityRoot(cx->GetAssigningAuthority(), root)) {
    ii->Setroot(Str(root));
    ii->Setextension(Str(cx->GetIDNumber()));
  } else {
    SetEncoded(ii, TCXToText().CXToText(cx), kHL7v2CXRoot);
  }
  return ii;
}

TRef<TII> HL7_HD_To_ISO_II(const TRef<IHL7HD>& hd, const TRef<IHL7HDList>& seen) {
  auto ii = MakeRef<TII>();
  // The HD is recorded before any conversion, so it is in the list even when the GUID assertion
  // fails below.
  if (seen && !HDInList(hd, seen)) seen->Add(hd);
  const std::string type = hd->GetUniversalIDType();
  const std::string id = hd->GetUniversalID();
  // The AUSNATA ID becomes an arc of an OID, which can hold digits only; anything else, the empty
  // ID too, falls through to the encoded form.
  const bool digitsOnly = !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
  // Accepts more kinds than AuthorityRoot, which knows neither UUID nor AUSNATA. In this branch
  // the II has a root and the namespace as its name but no extension, because the HD names an
  // authority and not something it issued.
  if (type == "GUID" || type == "UUID" || type == "ISO" || (type == "AUSNATA" && digitsOnly)) {
    ii->Setroot(Str(type == "ISO" ? id : type == "AUSNATA" ? kAUSNATARoot + id : GUIDToOID(id)));
    ii->SetidentifierName(Str(hd->GetNameSpaceID()));
  } else {
    SetEncoded(ii, THDToText().HDToText(hd), kHL7v2HDRoot);
  }
  return ii;
}

TRef<TII> HL7_EI_To_ISO_II(const TRef<IHL7EI>& ei, const TRef<IHL7HDList>& seen) {
  // The EI is itself passed as an HD, so its authority components follow the same rules as any
  // other HD and it is the EI that lands in the seen list. Only root and name are taken from that
  // result; the extension is the entity identifier.
  auto of = HL7_HD_To_ISO_II(TRef<IHL7HD>(ei.get()), seen);
  auto ii = MakeRef<TII>();
  ii->Setextension(Str(ei->GetEntityIdentifier()));
  ii->Setroot(of->Getroot());
  ii->SetidentifierName(of->GetidentifierName());
  return ii;
}

TRef<TII> HL7_XCN_To_ISO_II(const TRef<IHL7XCN>& xcn, const TRef<IHL7XCNList>& seen) {
  auto ii = MakeRef<TII>();
  const TRef<IHL7HD> authority = xcn->GetAssigningAuthority();
  std::string root;
  // This test comes first so that an AUSHICPR number keeps its own root even when check digit,
  // type code or facility are filled, which would otherwise select the next branch.
  if (authority && authority->GetNameSpaceID() == "AUSHICPR" && !xcn->GetIDNumber().empty()) {
    SetEncoded(ii, xcn->GetIDNumber(), kAUSHICPRRoot);
  } else if (!(Trim(xcn->GetIdentifierCheckDigit()).empty() &&
               Trim(xcn->GetCheckDigitSchemeCode()).empty() &&
               Trim(xcn->GetIdentifierTypeCode()).empty() && Trim(xcn->GetSourceTable()).empty() &&
               Trim(xcn->GetNameTypeCode()).empty() && HDIsEmpty(xcn->GetAssigningFacility()))) {
    SetEncoded(ii, xcn->GetIDNumber(), kHL7v2XCNRoot);
  } else if (AuthorityRoot(authority, root)) {
    ii->Setroot(Str(root));
    ii->Setextension(Str(xcn->GetIDNumber()));
  } else {
    SetEncoded(ii, XCNToText(xcn), kHL7v2XCNRoot);
  }
  if (seen && !XCNInList(xcn, seen)) AssignXCN(xcn, seen->GetItem(seen->GetCount()), THL7Version::hl7v2_3_1);
  return ii;
}

std::string HL7NameTypeToISOUse(const std::string& code) {
  if (code == "A") return "P";
  // The empty code is accepted here, but HL7_XPN_To_ISO_EN does not ask for it: a name without a
  // type code gets no use at all.
  if (code == "L" || code.empty()) return "OR";
  if (code == "S") return "ASGN";
  if (code == "T") return "I";
  throw EQDException("Unhandled HL7 Name type code: \"%s\"", {code});
}

std::string HL7AddressTypeToISOUse(const std::string& type) {
  if (type == "C") return "TMP";
  if (type == "M") return "PST";
  if (type == "O") return "WP";
  if (type == "H") return "H";
  if (type == "L") return "BAD";
  throw EQDException("Unsupported HL7 address type : %s", {type});
}

TRef<TEN> HL7_XPN_To_ISO_EN(const TRef<IHL7XPN>& xpn) {
  auto en = MakeRef<TEN>();
  auto parts = MakeRef<TSequence_ENXP_>();
  en->Setpart(TRef<ISequence_ENXP_>(parts.get()));
  const auto add = [&](const TRef<IENXP>& part) { parts->Add(TRef<IOCLAny>(part.get())); };
  if (!xpn->GetNameTypeCode().empty()) {
    auto uses = MakeRef<TSet_EntityNameUse_>();
    uses->Add(TRef<IOCLAny>(Str(HL7NameTypeToISOUse(xpn->GetNameTypeCode())).get()));
    en->Setuse(TRef<ISet_EntityNameUse_>(uses.get()));
  }
  const std::string family = xpn->GetFamilyName();
  const std::string given = xpn->GetGivenName();
  const std::string prefix = xpn->GetPrefix();
  const std::string suffix = xpn->GetSuffix();
  const std::string degree = xpn->GetDegree();
  // Tested before any person part is made, because the organisation form must end up with exactly
  // one untyped part. The prefix, suffix, given name and degree all have to be empty for it.
  if (prefix.empty() && suffix.empty() && given.empty() && degree.empty() && !family.empty()) {
    en->SetflavorId(Str("EN.ON"));
    add(MakeENXP("", {}, family));
    return en;
  }
  if (IsDoctorPrefix(prefix))
    add(MakeENXP("TITLE", {"AC", "PFX"}, prefix));
  else if (!prefix.empty())
    add(MakeENXP("TITLE", {"PFX"}, prefix));
  if (!given.empty() && !family.empty()) {
    add(MakeENXP("GIV", {}, given));
    // Added even when the middle name is empty. ISO_EN_To_HL7_XPN tells given from middle name by
    // the order of the GIV parts, so the given name has to come first.
    add(MakeENXP("GIV", {}, xpn->GetMiddleName()));
    add(MakeENXP("FAM", {}, family));
  } else if (!family.empty()) {
    add(MakeENXP("FAM", {}, family));
  } else if (!given.empty()) {
    add(MakeENXP("GIV", {}, given));
  }
  if (!suffix.empty()) add(MakeENXP("TITLE", {"SFX"}, suffix));
  // AC is what separates a degree from a suffix on the way back. Dr John Q Smith Jr MD gives TITLE
  // (AC, PFX), GIV, GIV, FAM, TITLE (SFX), TITLE (AC, SFX), in this order.
  if (!degree.empty()) add(MakeENXP("TITLE", {"AC", "SFX"}, degree));
  return en;
}

TRef<TAD> HL7_XAD_To_ISO_AD(const TRef<IHL7XAD>& xad) {
  auto ad = MakeRef<TAD>();
  auto parts = MakeRef<TSequence_ADXP_>();
  ad->Setpart(TRef<ISequence_ADXP_>(parts.get()));
  if (!xad->GetAddressType().empty()) {
    auto uses = MakeRef<TSet_PostalAddressUse_>();
    uses->Add(TRef<IOCLAny>(TPostalAddressUse::CreateValued(HL7AddressTypeToISOUse(xad->GetAddressType())).get()));
    ad->Setuse(TRef<ISet_PostalAddressUse_>(uses.get()));
  }
  // The order of this table is the order of the parts in the AD. Empty components are skipped
  // below, so an address with just a city and a post code has two parts, CTY and ZIP.
  const std::pair<std::string, const char*> components[] = {
      {xad->GetOtherDesignation(), "ADL"}, {xad->GetStreetAddress(), "SAL"},
      {xad->GetCity(), "CTY"},             {xad->GetState(), "STA"},
      {xad->GetCounty(), "CPA"},           {xad->GetPostCode(), "ZIP"},
      {xad->GetCountry(), "CNT"},          {xad->GetOtherGeographicDesignation(), "AL"},
      {xad->GetCensusTract(), "CEN"},
  };
  for (const auto& [value, type] : components) {
    if (value.empty()) continue;
    auto part = MakeRef<TADXP>();
    part->Set_type_(TRef<IAddressPartType>(TAddressPartType::CreateValued(type).get()));
    part->Setvalue(Str(value));
    parts->Add(TRef<IOCLAny>(part.get()));
  }
  return ad;
}

}  // namespace halyard
