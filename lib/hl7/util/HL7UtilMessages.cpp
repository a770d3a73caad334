// Small questions about values asked by message code.
#include "hl7/util/HL7UtilMessages.h"

#include <algorithm>
#include <array>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7UtilValues.h"
#include "platform/ModuleVersion.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Telecom entries

TXTNType GetXTNType(const TRef<IHL7XTN>& xtn) {
  HALYARD_ASSERT(xtn, "XTN not assigned in \"GetXTNType\"");
  // Both arguments are plain strings, so swapping them would compile and mostly give xtOther; the
  // use code goes first.
  return XTNTypeFromCodes(xtn->GetTelecommunicationUseCode(),
                          xtn->GetTelecommunicationEquipmentType());
}

// Works on bare strings, so it also serves callers that hold no XTN object. "PRN" with "CP" gives
// xtHomeMobile, while "PRN" with "cp" finds no row and gives xtOther.
TXTNType XTNTypeFromCodes(const std::string& useCode, const std::string& equipmentType) {
  struct TKind {
    const char* UseCode;
    const char* EquipmentType;  // null: any
    TXTNType Kind;
  };
  static constexpr TKind kKinds[] = {
      {"NET", "X.400", TXTNType::xtX400},
      {"PRN", "PH", TXTNType::xtHomePhone},     {"PRN", "FX", TXTNType::xtHomeFax},
      {"PRN", "CP", TXTNType::xtHomeMobile},    {"WPN", "PH", TXTNType::xtWorkPhone},
      {"WPN", "FX", TXTNType::xtWorkFax},       {"WPN", "CP", TXTNType::xtWorkMobile},
      {"ORN", "PH", TXTNType::xtOtherPhone},    {"VHN", "PH", TXTNType::xtVacationPhone},
      {"EMR", "PH", TXTNType::xtEmergencyPhone}, {"BPN", nullptr, TXTNType::xtBeeper},
  };
  // Stands apart from the table because the table compares exactly, while this equipment type may
  // come in any case: "NET" with "INTERNET" is e-mail. "NET" with "X.400" goes on to the table,
  // and "net" with "Internet" ends as xtOther.
  if (useCode == "NET" && CompareText(equipmentType, "Internet") == 0) return TXTNType::xtEMail;
  // The null test has to come before the comparison, since a std::string must not be compared with
  // a null pointer. The "BPN" row relies on it and matches with any equipment type, an empty one
  // included.
  for (const TKind& kind : kKinds)
    if (useCode == kind.UseCode && (kind.EquipmentType == nullptr || equipmentType == kind.EquipmentType))
      return kind.Kind;
  return TXTNType::xtOther;
}

// ---------------------------------------------------------------------------------------------
// Observation codes

namespace {

// A null code answers false, because && stops before the first getter. The five display tests
// below inherit this and may be asked about an unassigned code.
bool IsCode(const TRef<IHL7CE>& ce, const char* identifier, const char* codingSystem) {
  return ce && CompareText(ce->GetIdentifier(), identifier) == 0 &&
         CompareText(ce->GetNameOfCodingSystem(), codingSystem) == 0;
}

}  // namespace

// The coding system and the code are read once each for the three tests (the display system,
// IsPITCode, the full report's code).
bool IsDisplayObservationCode(const TRef<IHL7CE>& observationID, const TRef<IHL7HD>& facility) {
  const std::string system = observationID->GetNameOfCodingSystem();
  // The identifier plays no part here. The match on the display system is exact, so "auspdi" does
  // not pass at this point and gets through only with the identifier "PIT" in the test further
  // down.
  if (system == kDisplayCodingSystem || SameText(system, "PIT")) return true;
  const std::string identifier = observationID->GetIdentifier();
  if (SameText(identifier, "PIT") && SameText(system, kDisplayCodingSystem)) return true;
  if (CompareText(identifier, kFullReportCode) != 0 || CompareText(system, kLOINCCodingSystem) != 0)
    return false;
  // A null facility means the caller sets no limit, and the || keeps it from being dereferenced. A
  // given facility must match kFullReportFacility in exact case, unlike the code and system tested
  // above.
  return !facility || facility->GetNameSpaceID() == kFullReportFacility;
}

bool IsRTFDisplayCode(const TRef<IHL7CE>& ce) { return IsCode(ce, "RTF", kDisplayCodingSystem); }
bool IsHTMLDisplayCode(const TRef<IHL7CE>& ce) { return IsCode(ce, "HTML", kDisplayCodingSystem); }
bool IsPDFDisplayCode(const TRef<IHL7CE>& ce) { return IsCode(ce, "PDF", kDisplayCodingSystem); }
bool IsTextDisplayCode(const TRef<IHL7CE>& ce) { return IsCode(ce, "TXT", kDisplayCodingSystem); }
// Shares the identifier "PDF" with IsPDFDisplayCode and differs in the coding system alone, so one
// code cannot satisfy both through the same parts. Callers that accept either kind must ask both.
bool IsNZPDFDisplayCode(const TRef<IHL7CE>& ce) {
  return IsCode(ce, "PDF", kNZDisplayCodingSystem);
}

// Fills both halves of the element with pairs that IsArchetypeIdentifier accepts, so the element
// is still recognised if only one half survives. Earlier codes and coding systems in it are
// overwritten.
void PopulateArchetypeHeaderCodes(const TRef<IHL7CE>& ce) {
  HALYARD_ASSERT(ce, "CE not assigned in \"PopulateArchetypeHeaderCodes\"");
  ce->SetIdentifier(kArchetypeEntryHeaderCode);
  ce->SetNameOfCodingSystem(kLOINCCodingSystem);
  ce->SetAlternateIdentifier(kArchetypeEntryAltCode);
  ce->SetNameOfAlternateCodingSystem(kArchetypeEntryAltCodingSystem);
}

// Text and code are chosen by the same value and so cannot disagree. There is no assertion here as
// in PopulateArchetypeHeaderCodes; `ce` must be assigned.
void SetSNOMEDBooleanCE(const TRef<IHL7CE>& ce, bool value) {
  ce->SetNameOfCodingSystem(kSNOMEDCodingSystem);
  ce->SetText(value ? kSNOMEDTrueText : kSNOMEDFalseText);
  ce->SetIdentifier(value ? kSNOMEDTrueCode : kSNOMEDFalseCode);
}

bool HasSTXOrETX(const std::string& text) {
  // Searching bytes is enough for UTF-8 text, since bytes below 0x80 never occur inside a
  // multi-byte character.
  return text.find_first_of(std::string_view("\x02\x03", 2)) != std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// Coded elements

bool IsCodedDataType(const std::string& dataTypeName) {
  return dataTypeName == "CE" || dataTypeName == "CWE" || dataTypeName == "CNE" ||
         dataTypeName == "CF";
}

TRef<IHL7CE> NewDefaultCE() { return MakeRef<TDefaultCE>(); }

// All three parameters are strings, so a wrong order compiles unnoticed: identifier, text, then
// coding system. The remaining constructor arguments are passed empty.
TRef<IHL7CE> NewCE(const std::string& identifier, const std::string& text,
                   const std::string& codingSystem) {
  return MakeRef<TDefaultCE>(identifier, text, codingSystem, "", "", "");
}

// ---------------------------------------------------------------------------------------------
// Texts

bool HasDashNumberSuffix(const std::string& text) {
  const std::size_t firstDash = text.find('-');
  // A dash in first place is refused so that a negative number such as "-12" does not count as a
  // text with a suffix.
  if (firstDash == std::string::npos || firstDash == 0 || firstDash + 1 == text.size())
    return false;
  int number = 0;
  // Only the part after the last dash is tested, so it holds no dash itself. For "A-B-7" that part
  // is "7"; for "A-7-B" it is "B", which fails. The number itself is not used.
  return TryStrToInt(std::string_view(text).substr(text.rfind('-') + 1), number);
}

namespace {

// Windows-1252's characters at 0x80 to 0x9F.
constexpr std::array<char32_t, 27> kWindows1252Extra = {
    0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6,
    0x02DC, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E,
    0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122};

// Each set contains the whole of the one before it, so moving to a later one never forbids a
// character that was allowed.
enum class TAllowedSet { Ascii, Latin1, Windows1252, Unicode };

// An unknown or empty name falls back to Ascii, the narrowest set, so text is restricted too much
// rather than too little. "UNICODE UTF-8" passes by its prefix; "unicode" and "8859/15" end as
// Ascii.
TAllowedSet AllowedSetOf(const std::string& characterSet) {
  if (characterSet.rfind("UNICODE", 0) == 0) return TAllowedSet::Unicode;
  if (CompareText(characterSet, "Windows-1252") == 0) return TAllowedSet::Windows1252;
  if (characterSet == "8859/1") return TAllowedSet::Latin1;
  return TAllowedSet::Ascii;
}

bool IsAllowed(char32_t c, TAllowedSet set) {
  // The base common to all sets. CR is in it because it ends HL7 segments; LF and tab are not, and
  // no set below adds them.
  if (c == U'\r' || (c >= 0x20 && c <= 0x7E)) return true;
  switch (set) {
    case TAllowedSet::Ascii:
      return false;
    case TAllowedSet::Latin1:
      return c >= 0xA0 && c <= 0xFF;
    case TAllowedSet::Windows1252:
      // Text is decoded before it gets here, so the extra characters are compared by their Unicode
      // numbers and not by their Windows-1252 bytes. A character U+0085 is refused although the
      // byte 0x85 exists in that code page.
      return (c >= 0xA0 && c <= 0xFF) ||
             std::find(kWindows1252Extra.begin(), kWindows1252Extra.end(), c) !=
                 kWindows1252Extra.end();
    case TAllowedSet::Unicode:
      // There is no upper bound, so U+FFFD passes: ill-formed UTF-8 counts as outside the other
      // three sets but not this one.
      return c >= 0xA0;
  }
  return false;
}

}  // namespace

bool HasCharsOutsideCharacterSet(const std::string& text, const std::string& characterSet) {
  const TAllowedSet set = AllowedSetOf(characterSet);
  // The loop has no step of its own; Utf8DecodeNext moves pos past the character it reads.
  for (std::size_t pos = 0; pos < text.size();)
    if (!IsAllowed(Utf8DecodeNext(text, pos), set)) return true;
  return false;
}

std::string StripCharsOutsideCharacterSet(const std::string& text,
                                          const std::string& characterSet) {
  const TAllowedSet set = AllowedSetOf(characterSet);
  std::string result;
  result.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = Utf8DecodeNext(text, pos);
    // Characters are encoded anew, not copied as bytes. Under a Unicode set an ill-formed sequence
    // thus comes out as a proper U+FFFD, and the result can differ from the text even though
    // HasCharsOutsideCharacterSet answered false.
    if (IsAllowed(c, set)) Utf8Append(result, c);
  }
  return result;
}

TCorrishVersionCheck CheckCorrishVersion(const std::string& text, std::uint16_t major,
                                         std::uint16_t minor, std::uint16_t release,
                                         std::uint16_t build) {
  TCorrishVersionCheck check;
  const std::string_view prefix = kCorrishPrefix;
  // A text shorter than the prefix simply compares unequal. The prefix must match in exact case,
  // and the result then keeps its defaults; as Comparison is 0 there too, callers must look at
  // IsCorrish before taking 0 to mean equal versions.
  if (text.compare(0, prefix.size(), prefix) != 0) return check;
  check.IsCorrish = true;
  check.Comparison = TModuleVersion::CreateFromDisplayString(text.substr(prefix.size()))
                         .CompareVersion(major, minor, release, build);
  return check;
}

bool IsYes(const std::string& text) {
  if (text.empty()) return false;
  // The first letter alone decides, so "Yesterday" is a yes as well. Texts with another first
  // letter pass only as exactly "1"; "10" and "true" do not.
  if (text[0] == 'Y' || text[0] == 'y') return true;
  return CompareText(text, "yes") == 0 || CompareText(text, "y") == 0 || text == "1";
}

}  // namespace halyard
