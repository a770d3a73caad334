// Value routines on HL7 data types.
#include "hl7/util/HL7UtilValues.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/types/HL7Validators.h"
#include "util/ebRegEx.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Both patterns are matched against the whole text.
const TRegEx& NumericRangePattern() {
  // Built once, on the first call, and kept for the program's life, so the returned reference
  // stays valid. The eight capture groups are the low number with its three parts, then the high
  // number with its three.
  static const TRegEx pattern(
      R"(\A(([-+]?[0-9]*)([.][0-9]*)?(E[-+]?[0-9]+)?)\s*-\s*(([-+]?[0-9]*)([.][0-9]*)?(E[-+]?[0-9]+)?)\z)");
  return pattern;
}

const TRegEx& ComparatorValuePattern() {
  // The groups are the whole comparator, its "<" or ">", the optional "=", then the number and its
  // three parts. The number takes a leading "-" but no "+".
  static const TRegEx pattern(R"(\A(([<>])([=]?))\s*(([-]?[0-9]*)([.][0-9]*)?(E[-+]?[0-9]+)?)\z)");
  return pattern;
}

// On a match, `groups` gets exactly `groupCount` entries, so callers can use fixed indexes even
// where the matcher hands back fewer. Entry 0 is the first capture group, not the whole match.
bool MatchGroups(const TRegEx& pattern, const std::string& text, std::size_t groupCount,
                 std::vector<std::string>& groups) {
  if (!pattern.Match(text, groups)) return false;
  groups.resize(groupCount);
  return true;
}

std::string CommaText(std::initializer_list<std::string> components) {
  std::string result;
  for (const std::string& component : components)
    if (!component.empty()) result += component + ", ";
  // Each kept component brought its own ", ", so the last two characters go: "42", "" and "MR"
  // build "42, MR, " and return "42, MR".
  if (!result.empty()) result.resize(result.size() - 2);
  return result;
}

// An HD without content gives "" rather than "()", so CommaText drops it like any other empty
// component.
std::string BracketedHD(const TRef<IHL7HD>& hd) {
  const std::string text = HDToCommaText(hd);
  return text.empty() ? std::string() : "(" + text + ")";
}

// The other designation of the first address of the kind in the list, trimmed. The list is
// searched, never asked for its item of the kind, which would append one to the cached record.
std::string OtherDesignationOf(const TRef<IHL7XADList>& addresses, TXADType kind) {
  const std::int32_t count = addresses->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    TRef<IHL7XAD> address = addresses->GetItem(index);
    // The first compatible address settles the answer: if its designation is blank, "" is returned
    // and later addresses of the same kind are not tried.
    if (address && TSpecificXAD::IsCompatibleXAD(address, kind))
      return Trim(address->GetOtherDesignation());
  }
  return {};
}

std::string ProviderLocation(const std::string& idNumber) {
  // Any other ID number ends here, before the provider cache is asked.
  if (!IsProviderNumberOrQuandrelID(idNumber)) return {};
  TRef<ISTFAddresses> provider =
      Supports<ISTFAddresses>(HL7STFCache()->STFFromProviderNo(idNumber, "UPIN", false, true));
  if (!provider) return {};
  TRef<IHL7XADList> addresses = provider->GetOffice_Home_Address_List();
  if (!addresses) return {};
  std::string location = OtherDesignationOf(addresses, TXADType::xadBusiness);
  // Office is tried when there is no business address and also when the business address has a
  // blank designation.
  if (location.empty()) location = OtherDesignationOf(addresses, TXADType::xadOffice);
  return location;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Observation value texts

bool SplitNumericRange(const std::string& text, std::string& low, std::string& high) {
  // The outputs are cleared before `text` is read, so a caller must not pass the same string as
  // input and output.
  low.clear();
  high.clear();
  std::vector<std::string> groups;
  if (!MatchGroups(NumericRangePattern(), text, 8, groups)) return false;
  // For "-5" the pattern first takes the sign into the low number, finds no dash after it and
  // backtracks, leaving low "" and high "5". A lone "-" matches too, with both ends empty.
  low = groups[0];
  high = groups[4];
  return true;
}

bool SplitComparatorValue(const std::string& text, std::string& comparator, bool& orEqual,
                          std::string& value) {
  comparator.clear();
  value.clear();
  orEqual = false;
  std::vector<std::string> groups;
  if (!MatchGroups(ComparatorValuePattern(), text, 7, groups)) return false;
  // "<= 4E-2" gives groups "<=", "<", "=", "4E-2" and so on, hence indexes 1 to 3. The digits are
  // optional, so "<" alone matches with an empty value.
  comparator = groups[1];
  orEqual = groups[2] == "=";
  value = groups[3];
  return true;
}

// ---------------------------------------------------------------------------------------------
// Comma texts

std::string CEToCommaText(const TRef<IHL7CE>& ce) {
  if (!ce) return {};
  return CommaText({ce->GetIdentifier(), ce->GetText(), ce->GetNameOfCodingSystem(),
                    ce->GetAlternateIdentifier(), ce->GetAlternateText(),
                    ce->GetNameOfAlternateCodingSystem()});
}

std::string HDToCommaText(const TRef<IHL7HD>& hd) {
  if (!hd) return {};
  return CommaText({hd->GetNameSpaceID(), hd->GetUniversalID(), hd->GetUniversalIDType()});
}

std::string CXToCommaText(const TRef<IHL7CX>& cx) {
  if (!cx) return {};
  // Both HDs arrive already bracketed, so the commas inside one stay within its parentheses.
  return CommaText({cx->GetIDNumber(), cx->GetCheckDigit(), cx->GetCheckDigitSchemeCode(),
                    BracketedHD(cx->GetAssigningAuthority()), cx->GetIdentifierTypeCode(),
                    BracketedHD(cx->GetAssigningFacility())});
}

std::string FNSurname(const TRef<IHL7FN>& fn) {
  return fn ? fn->GetSurname() : std::string();
}

// ---------------------------------------------------------------------------------------------
// Observation identifiers

std::string ObservationIdentifierKey(const TRef<IHL7CE>& ce) {
  HALYARD_ASSERT(ce, "Assertion failure");
  std::string key;
  // "LN" is compared exactly, case included, unlike the coding systems in IsPITCode. A primary
  // LOINC coding wins even when the alternate is LOINC too.
  if (ce->GetNameOfCodingSystem() == "LN") {
    key = ce->GetIdentifier();
  } else if (ce->GetNameOfAlternateCodingSystem() == "LN") {
    key = ce->GetAlternateIdentifier();
  } else {
    // The order decides the key: codes come before texts, and the first non-empty one ends the
    // loop.
    for (const std::string& candidate : {ce->GetIdentifier(), ce->GetAlternateIdentifier(),
                                         ce->GetText(), ce->GetAlternateText()}) {
      if (!candidate.empty()) {
        key = candidate;
        break;
      }
    }
    if (key.empty()) key = "Unidentified Result";
  }
  return UpperCase(key);
}

bool IsPITCode(const TRef<IHL7CE>& ce) {
  HALYARD_ASSERT(ce, "Assertion failure");
  if (SameText(ce->GetNameOfCodingSystem(), "PIT")) return true;
  return SameText(ce->GetIdentifier(), "PIT") && SameText(ce->GetNameOfCodingSystem(), "AUSPDI");
}

// ---------------------------------------------------------------------------------------------
// Coded elements from the HL7 look-up tables

void CompleteCEFromHL7Table(const TRef<IHL7CE>& ce, std::int32_t tableNumber) {
  if (!ce) return;
  const std::string identifier = ce->GetIdentifier();
  // Trimming serves only these tests; the look-up below gets the identifier as it stands.
  if (Trim(identifier).empty() || !Trim(ce->GetText()).empty() ||
      !Trim(ce->GetNameOfCodingSystem()).empty())
    return;
  // The look-up service names its tables by the bare number; the coding system pads it.
  const std::string tableName = std::to_string(tableNumber);
  std::string codingSystem = tableName;
  // 127 becomes "0127", while a number of four or more digits is left alone. The size test also
  // keeps the unsigned subtraction from wrapping.
  if (codingSystem.size() < 4) codingSystem.insert(0, 4 - codingSystem.size(), '0');
  // Looked up before anything is written, so a look-up that raises leaves the value whole.
  const std::string description = HL7TableLookup()->LookupDescription(tableName, identifier);
  // Once this is set, a second call finds a coding system and changes nothing.
  ce->SetNameOfCodingSystem("HL7" + codingSystem);
  ce->SetText(description);
}

// ---------------------------------------------------------------------------------------------
// Names and display texts

std::string AppendBlank(const std::string& text) {
  // Each piece brings its own separator, so a missing part leaves no double blank when pieces are
  // joined. Callers trim the final one.
  return text.empty() ? std::string() : text + " ";
}

std::string ParenthesisedText(const std::string& text) {
  return Trim(text).empty() ? std::string() : "(" + text + ") ";
}

std::string NameInitial(const std::string& text) {
  // A whole character, never part of a UTF-8 sequence.
  std::string initial = text.substr(0, Utf8Advance(text, 0, 1));
  // Only an ASCII letter changes: "john" gives "J", while "élan" gives "é" as it was.
  if (!initial.empty()) initial[0] = AsciiToUpper(initial[0]);
  return initial;
}

std::string ProperCaseName(const std::string& text) {
  if (text.empty()) return {};
  std::string result = LowerCase(text);
  // Set at the start and again after anything but a-z, so in "o'brien-smith" the "o", "b" and "s"
  // are raised.
  bool capitalNext = true;
  for (char& c : result) {
    if (IsAsciiLower(c)) {
      if (capitalNext) c = AsciiToUpper(c);
      capitalNext = false;
    } else {
      capitalNext = true;
    }
  }
  // These tests run after the loop because they need its capital "M": "MCDONALD" becomes
  // "mcdonald", "Mcdonald", then "McDonald". The size tests leave a bare "Mc" or "Mac" alone.
  if (result.starts_with("Mc") && result.size() > 2) result[2] = AsciiToUpper(result[2]);
  if (result.starts_with("Mac") && result.size() > 3) result[3] = AsciiToUpper(result[3]);
  return result;
}

// `withoutGivenName` overrides `initialOnly` for the name, but `initialOnly` still decides how the
// ID number is cased.
std::string XCNToDisplayText(const TRef<IHL7XCN>& xcn, bool initialOnly, bool withID,
                             bool withLocation, bool properCaseFamily, bool withoutGivenName) {
  if (!xcn) return "Not assigned";
  std::string givenName;
  if (!withoutGivenName)
    givenName = initialOnly ? NameInitial(xcn->GetGivenName()) : ProperCase(xcn->GetGivenName());
  const std::string familyName =
      properCaseFamily ? ProperCase(xcn->GetFamilyName()) : xcn->GetFamilyName();
  const std::string text = AppendBlank(FixNamePrefix(xcn->GetPrefix())) + AppendBlank(givenName) +
                           AppendBlank(familyName);

  const std::string idNumber = xcn->GetIDNumber();
  // The provider cache is consulted only when the location is asked for.
  const std::string location = withLocation ? ProviderLocation(idNumber) : std::string();
  if (withID) {
    const std::string shownID = initialOnly ? idNumber : UpperCase(idNumber);
    // The inner Trim removes the blank after the last part, giving "(123456A)" and not "(123456A
    // )". With neither ID nor location, no parentheses appear.
    return Trim(text + ParenthesisedText(Trim(AppendBlank(shownID) + AppendBlank(location))));
  }
  return Trim(text + ParenthesisedText(Trim(location)));
}

std::string XADToDisplayText(const TRef<IHL7XAD>& xad, bool withOtherDesignation) {
  HALYARD_ASSERT(xad, "Assertion failure");
  // Empty parts add nothing, and the outer Trim removes the blank left by the last part present.
  return Trim((withOtherDesignation ? AppendBlank(xad->GetOtherDesignation()) : std::string()) +
              AppendBlank(xad->GetStreetAddress()) + AppendBlank(xad->GetCity()) +
              AppendBlank(xad->GetState()) + AppendBlank(xad->GetPostCode()));
}

// ---------------------------------------------------------------------------------------------
// Booleans of the system's own

std::string HL7BooleanText(bool value) { return value ? "-1" : "0"; }

bool HL7BooleanValue(const std::string& text) {
  bool value = false;
  // Both conditions are needed: text that cannot be parsed is false whatever `value` then holds.
  // The "-1" from HL7BooleanText reads back as true, being a number other than 0.
  return TryStrToBool(text, value) && value;
}

}  // namespace halyard
