// HL7 v2 coded elements, GUIDs and dates into ISO 21090 values.
#include "vmr/VmrHL7ToISO.h"

#include <cstdint>

#include "hl7/types/HL7DateTime.h"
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
  st->Setvalue(Str(text));
  return TRef<IST>(st.get());
}

TRef<IED> MakeED(const std::string& data) {
  auto ed = MakeRef<TED>();
  ed->Setdata(Str(data));
  return TRef<IED>(ed.get());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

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
    if (c < '0' || c > '9' || value > (max - (c - '0')) / 10)
      throw EConvertError("'" + text + "' is not a valid 128-bit number");
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// A whole number of the alternate identifier; 0 for anything else (2.5 and abc too).
double WholeNumberOr0(const std::string& text) {
  if (text.empty() || text.size() > 18) return 0;
  std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return 0;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
  }
  return static_cast<double>(text[0] == '-' ? -value : value);
}

}  // namespace

TRef<TCD> HL7_CE_To_ISO_CD(const TRef<IHL7CE>& ce) {
  auto cd = MakeRef<TCD>();
  const std::string identifier = ce->GetIdentifier();
  const std::string altIdentifier = ce->GetAlternateIdentifier();
  const std::string originalText = ce->GetOriginalText();
  if (!identifier.empty())
    cd->Setcode(Str(identifier));
  else if (!altIdentifier.empty())
    cd->Setcode(Str(altIdentifier));
  cd->SetdisplayName(MakeST(ce->GetText()));
  if (!originalText.empty()) cd->SetoriginalText(MakeED(originalText));
  const std::string system = ce->GetNameOfCodingSystem();
  if (!system.empty()) {
    const std::string oid = CodingSystemNameToOID(system, true);
    if (!oid.empty()) cd->SetcodeSystem(Str(oid));
    cd->SetcodeSystemName(Str(CodingSystemNameToDisplay(system)));
  }
  if (!ce->GetCodingSystemVersionID().empty()) cd->SetcodeSystemVersion(Str(ce->GetCodingSystemVersionID()));
  if (!altIdentifier.empty()) {
    auto alt = MakeRef<TCD>();
    alt->Setcode(Str(altIdentifier));
    if (!ce->GetAlternateText().empty()) alt->SetdisplayName(MakeST(ce->GetAlternateText()));
    if (!originalText.empty()) alt->SetoriginalText(MakeED(originalText));
    const std::string altSystem = ce->GetNameOfAlternateCodingSystem();
    // Asked also for the empty name: the map's row without a name gives the local entries' OID.
    const std::string altOID = CodingSystemNameToOID(altSystem, true);
    if (!altOID.empty()) alt->SetcodeSystem(Str(altOID));
    if (!altSystem.empty()) alt->SetcodeSystemName(Str(CodingSystemNameToDisplay(altSystem)));
    if (!ce->GetAlternateCodingSystemVersionID().empty())
      alt->SetcodeSystemVersion(Str(ce->GetAlternateCodingSystemVersionID()));
    auto translations = MakeRef<TSequence_CD_>();
    translations->Add(TRef<IOCLAny>(alt.get()));
    cd->Settranslation(TRef<ISequence_CD_>(translations.get()));
  }
  return cd;
}

TRef<TCO> HL7_CE_To_ISO_CO(const TRef<IHL7CE>& ce) {
  auto co = MakeRef<TCO>();
  co->Setcode(TRef<ICD>(HL7_CE_To_ISO_CD(ce).get()));
  co->Setvalue(OCLNewReal(WholeNumberOr0(ce->GetAlternateIdentifier())));
  return co;
}

TRef<IBL> HL7_CE_To_ISO_BL(const TRef<IHL7CE>& ce) {
  const std::string system = ce->GetNameOfCodingSystem();
  if (system == "SCT" || system == "SNOMED-CT") {
    if (ce->GetIdentifier() == "31874001") return TBL::BooleanValue(true);
    if (ce->GetIdentifier() == "64100000") return TBL::BooleanValue(false);
  }
  return TBL::BooleanValue(rtti_unknown);
}

TRef<TCD> MakeCD(const std::string& code, const std::string& codeSystem) {
  if (code.empty()) return {};
  auto cd = MakeRef<TCD>();
  cd->Setcode(Str(code));
  cd->SetcodeSystem(Str(codeSystem));
  return cd;
}

bool IsGUID(const std::string& text) {
  static constexpr const char* kShape = "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX";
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
    if (digit >= 0) value = (value << 4) | static_cast<unsigned>(digit);
  }
  return "2.25." + ToDecimal(value);
}

std::string OIDToGUID(const std::string& oid) {
  HALYARD_ASSERT(IsUUIDOID(oid), "OID is not of OIDRoot");
  TUInt128 value = FromDecimal(OIDWithoutRoot(oid, "2.25"));
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex(32, '0');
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
  } catch (const std::exception&) {
    return TTS::CreateNullFlavor("INV");
  }
}

TRef<TIVL_TS> HL7_DR_To_ISO_IVL_TS(const TRef<IHL7DR>& dr) {
  auto ivl = MakeRef<TIVL_TS>();
  const auto trimmed = [](const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
  };
  const std::string low = trimmed(dr->GetRangeStartDate());
  const std::string high = trimmed(dr->GetRangeEndDate());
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

}  // namespace halyard
