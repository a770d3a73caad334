// Identifier rules, the validator per identifier type with its messages, HD and date-of-birth
// checks and the filled-value tests. Texts are checked for length before any pattern runs, and
// patterns must match the whole text, so a long or many-line value is refused at once.
#include "hl7/types/HL7Validators.h"

#include <cstdio>

#include "collections/HDValue.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "hl7/types/HL7DateTime.h"
#include "util/UDateTimeUtils.h"
#include "util/ebCRC.h"
#include "util/ebError.h"
#include "util/ebRegEx.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kIdentifierIsInvalid = "Identifier is Invalid";
constexpr const char* kQuandrelInvalid =
    "Quandrel Identifier is Invalid\r\nRequired format is \"AANNNNnnnnA\" where NNNN should be the "
    "postcode and AANNNNnnnn is checksumed against the last character";
constexpr const char* kMedicareInvalid =
    "Medicare Number is Invalid.\rRequired format is a 10 or 11 character string consisting "
    "entirely of numbers.\rSpaces and dashes, however, are ignored.\rFirst number must be between "
    "2 and 6 (Inclusive) and there is a checksum algorthim.";
constexpr const char* kDVAInvalid = "DVA Identifier is invalid.";
constexpr const char* kIHIInvalid =
    "National Unique Individual Identifiers are Individual HealthIHIs in Australia and start with "
    "800360. \r\nThis identifier has a checking scheme to ensure it is input correctly - please "
    "check your entry.";
constexpr const char* kHPIIInvalid =
    "National Provider Identifiers are the HPI-I (Healthcare Provider Individuals) in Australia "
    "and start with 800361. \r\nThis identifier has a checking scheme to ensure it is input "
    "correctly - please check your entry.";
constexpr const char* kHPIOInvalid =
    "National Organisation Identifiers are the HPI-O (Healthcare Provider Organisations "
    "Identifier) in Australia and start with 800362. \r\nThis identifier has a checking scheme to "
    "ensure it is input correctly - please check your entry.";
constexpr const char* kHPIIAtHPIOInvalid =
    "In Australia National Provider@Organisation Identifiers take the form \"HPI-I@HPI-O\", this "
    "is an identifier for an individual healthcare provider at an organisation. \r\nThis "
    "identifier has a checking scheme to ensure it is input correctly - please check your entry.";
constexpr const char* kNZCPNInvalid =
    "In New Zealand HPI Identifier for Common Person Number has a checking scheme to ensure it is "
    "input correctly - please check your entry.";
constexpr const char* kNZOrganisationInvalid =
    "In New Zealand HPI Identifier for Organisation are of the form \"GXXNNN-C\" and have a "
    "checking scheme to ensure it is input correctly - please check your entry.";
constexpr const char* kNZFacilityInvalid =
    "In New Zealand HPI Identifier for Facility are of the form \"FXXNNN-C\" and have a checking "
    "scheme to ensure it is input correctly - please check your entry.";
constexpr const char* kNZRoutingInvalid =
    "In New Zealand the Individual routing identifiers take the form "
    "\"HPI-CPN@HPIFacilityOrOrganisation\", this is an identifier for an individual healthcare "
    "provider at an organisation. \r\nThis identifier has a checking scheme to ensure it is input "
    "correctly - please check your entry.";
constexpr const char* kAHPRAInvalid =
    "AHPRA registration number is invalid, expected length is 13 chars with a format of "
    "AAANNNNNNNNNN.";

constexpr const char* kDateOfBirthRequired = "Date of birth must be specified";
constexpr const char* kDateOfBirthInFuture = "Date of birth is in the future";

constexpr const char* kHPIOUniversalIDMismatch =
    "Namespace ID and Universal ID fields mismatch. When HPIO is specified in Namespace ID, the "
    "Universal ID must be of the form 1.2.36.1.2001.1003.0.800362XXXXXXXXXX";
constexpr const char* kHPIOTypeMustBeISO =
    "When HPIO is specified in Namespace ID, the Universal ID Type must be 'ISO'";
constexpr const char* kNotValidOID = "Universal ID is not valid OID";
constexpr const char* kNotHPIOOID =
    "Universal ID contains prefix '%s' but last dot part is not a valid HPIO OID";
constexpr const char* kNotValidGUID = "Universal ID is not a valid GUID";
constexpr const char* kNotValidDNS = "Universal ID is not a valid DNS name";
constexpr const char* kHPIONeedsISOType =
    "ISO Universal ID Type must be specified for a HPIO namespace ID, and the Universal ID must be "
    "of the form 1.2.36.1.2001.1003.0.800362XXXXXXXXXX";

constexpr const char* kMedicareNamespace = "AUSHIC";
constexpr const char* kMedicareTypeCode = "MC";
constexpr std::string_view kPlaceholderPostcode = "9999";

// Longest texts the patterns can match; anything longer is refused before a pattern runs.
constexpr std::size_t kMaxDVALength = 9;
constexpr std::size_t kMaxGUIDLength = 38;
constexpr std::size_t kMaxDNSNameLength = 253;
constexpr std::size_t kMaxOIDLength = 1024;
constexpr std::size_t kMaxXCNIDLength = 179;

constexpr std::string_view kNZAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::string_view kProviderCheckChars = "YXWTLKJHFBA";

// A digit or a letter other than I and O, upper case only.
bool IsDigitOrNZLetter(char c) {
  return IsAsciiDigit(c) || kNZAlphabet.find(c) != std::string_view::npos;
}

bool IsNZLetter(char c) {
  return kNZAlphabet.find(c) != std::string_view::npos;
}

// 0-9 worth 0-9, A-H 10-17, J-N 18-22, P-R 23-25, T-Y 26-31; -1 for I, O, S, Z and the rest.
int PracticeLocationValue(char c) {
  static constexpr std::string_view kValues = "0123456789ABCDEFGHJKLMNPQRTUVWXY";
  const std::size_t at = kValues.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string PadLeftZeros8(std::string_view text) {
  return PadLeft(text, 8, '0');
}

bool HasPrefix(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// ---- Australian card and provider numbers, the Quandrel identifier
// --------------------------------

bool IsValidMedicareNumber(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (IsAsciiLetter(c)) return false;
    if (IsAsciiDigit(c)) {
      if (digits.size() == 11) return false;
      digits += c;
    }
  }
  if (digits.size() != 10 && digits.size() != 11) return false;
  if (digits[0] < '2' || digits[0] > '6') return false;
  static constexpr int kWeights[8] = {1, 3, 7, 9, 1, 3, 7, 9};
  int sum = 0;
  for (int i = 0; i < 8; ++i) sum += (digits[i] - '0') * kWeights[i];
  return sum % 10 == digits[8] - '0';
}

bool IsValidProviderNumber(std::string_view text) {
  if (text.size() < 5 || text.size() > 8) return false;
  const std::string number = UpperCase(PadLeftZeros8(text));
  static constexpr int kWeights[6] = {3, 5, 8, 4, 2, 1};
  int sum = 0;
  for (int i = 0; i < 6; ++i) {
    if (!IsAsciiDigit(number[i])) return false;
    sum += (number[i] - '0') * kWeights[i];
  }
  const int location = PracticeLocationValue(number[6]);
  if (location < 0) return false;
  if (std::string_view("ABFHJKLTWXY").find(number[7]) == std::string_view::npos) return false;
  sum += 6 * location;
  return kProviderCheckChars[sum % 11] == number[7];
}

namespace {

// The 11-character form (upper-cased when `upper`), or "" when the length does not fit.
std::string ExpandQuandrel(std::string_view text, bool allowShort) {
  if (text.size() == 11) return std::string(text);
  if (!allowShort || text.size() < 8 || text.size() > 10) return "";
  const std::size_t missing = 11 - text.size();
  return std::string(text.substr(0, 6)) + std::string(missing, '0') + std::string(text.substr(6));
}

}  // namespace

bool IsValidQuandrelID(std::string_view text, bool allowShort) {
  const std::string id = UpperCase(ExpandQuandrel(text, allowShort));
  if (id.size() != 11) return false;
  if (!IsAsciiUpper(id[0]) || !IsAsciiUpper(id[1])) return false;
  for (int i = 2; i < 6; ++i)
    if (!IsAsciiDigit(id[i])) return false;
  for (int i = 6; i < 11; ++i)
    if (!IsAsciiDigit(id[i]) && !(IsAsciiUpper(id[i]) && id[i] != 'I' && id[i] != 'O'))
      return false;
  const std::uint16_t check = CRC16OfString(std::string_view(id).substr(0, 10), 0);
  return id[10] == CheckDigitChar(check & 31);
}

std::string ExpandQuandrelID(std::string_view text) {
  HALYARD_ASSERT(IsValidQuandrelID(text, true), "Quandrel ID required");
  return ExpandQuandrel(text, true);
}

bool ClassifyProviderIdentifier(std::string_view text, std::uint8_t& kind) {
  kind = 0;
  if (IsValidProviderNumber(text) && PadLeftZeros8(text) != kPlaceholderProviderNumber) {
    kind = 1;
    return true;
  }
  if (IsValidQuandrelID(text, false)) {
    if (text.substr(2, 4) == kPlaceholderPostcode) {
      kind = 3;
      return false;
    }
    kind = 2;
    return true;
  }
  if (IsValidHPIIAtHPIO(text)) {
    kind = 4;
    return true;
  }
  if (IsValidNZCPNAtFacility(text)) {
    kind = 7;
    return true;
  }
  return false;
}

bool IsValidProviderIdentifier(std::string_view text) {
  std::uint8_t kind = 0;
  return ClassifyProviderIdentifier(text, kind);
}

bool IsProviderIdentifier(std::string_view text) {
  std::uint8_t kind = 0;
  return ClassifyProviderIdentifier(text, kind) &&
         (kind == 1 || kind == 2 || kind == 4 || kind == 7);
}

bool IsProviderNumberOrQuandrelID(std::string_view text) {
  return (IsValidProviderNumber(text) && PadLeftZeros8(text) != kPlaceholderProviderNumber) ||
         IsValidQuandrelID(text, false);
}

bool IsValidDVANumber(std::string_view text) {
  static const TRegEx kDVA(
      R"(\A[NVQWST](?:[ A-Z][0-9]{1,6}|[A-Z]{2}[0-9]{1,5}|[A-Z]{3}[0-9]{1,4})[A-Z ]?\z)",
      roCaseless);
  return text.size() <= kMaxDVALength && kDVA.IsMatch(text);
}

bool IsValidAHPRANumber(std::string_view text) {
  if (text.size() != 13) return false;
  for (int i = 0; i < 3; ++i)
    if (!IsAsciiLetter(text[i])) return false;
  for (int i = 3; i < 13; ++i)
    if (!IsAsciiDigit(text[i])) return false;
  return true;
}

// ---- New Zealand HPI identifiers
// -----------------------------------------------------------------

int NZAlphabetIndex(char c) {
  const std::size_t at = kNZAlphabet.find(c);
  HALYARD_ASSERT(at != std::string_view::npos, "Assertion failure");
  return static_cast<int>(at) + 1;
}

bool IsValidNZHPIOrgOrFacility(std::string_view text) {
  if (text.size() != 8) return false;
  if (text[0] != 'F' && text[0] != 'G') return false;
  if (!IsDigitOrNZLetter(text[1]) || !IsDigitOrNZLetter(text[2])) return false;
  for (int i = 3; i < 6; ++i)
    if (!IsAsciiDigit(text[i])) return false;
  if (text[6] != '-') return false;
  auto value = [](char c) { return IsAsciiDigit(c) ? c - '0' : NZAlphabetIndex(c); };
  const int sum = 7 * NZAlphabetIndex(text[0]) + 6 * value(text[1]) + 5 * value(text[2]) +
                  4 * (text[3] - '0') + 3 * (text[4] - '0') + 2 * (text[5] - '0');
  const int remainder = sum % 11;
  return remainder != 0 && text[7] == kNZAlphabet[remainder - 1];
}

bool IsValidNZHPIOrganisation(std::string_view text) {
  return !text.empty() && text[0] == 'G' && IsValidNZHPIOrgOrFacility(text);
}

bool IsValidNZHPIFacility(std::string_view text) {
  return !text.empty() && text[0] == 'F' && IsValidNZHPIOrgOrFacility(text);
}

bool IsValidNZHPICPN(std::string_view text) {
  if (text.size() != 6) return false;
  if (!IsAsciiDigit(text[0]) || text[0] == '0') return false;
  for (int i = 2; i < 6; ++i)
    if (!IsNZLetter(text[i])) return false;
  const int sum = 6 * (text[0] - '0') + 5 * NZAlphabetIndex(text[2]) +
                  4 * NZAlphabetIndex(text[3]) + 3 * NZAlphabetIndex(text[4]) +
                  2 * NZAlphabetIndex(text[5]);
  const int remainder = sum % 11;
  if (remainder == 0) return false;
  const int check = (11 - remainder) % 10;
  return text[1] == static_cast<char>('0' + check);
}

bool IsValidNZCPNAtFacility(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos) return false;
  return IsValidNZHPICPN(text.substr(0, at)) && IsValidNZHPIOrgOrFacility(text.substr(at + 1));
}

// ---- Identifier types, dates of birth, HD and CX values
// ------------------------------------------

bool ValidateCXTypeIdentifier(TCXType cxType, std::string_view text, std::string& message) {
  message.clear();
  bool valid = false;
  switch (cxType) {
    case TCXType::cxQuandrel:
      valid = IsValidQuandrelID(text, false);
      if (!valid) message = kQuandrelInvalid;
      break;
    case TCXType::cxMedicare:
      valid = IsValidMedicareNumber(text);
      if (!valid) message = kMedicareInvalid;
      break;
    case TCXType::cxProviderNumber:
      valid = IsValidProviderNumber(text);
      break;
    case TCXType::cxDVA:
    case TCXType::cxDVAGold:
    case TCXType::cxDVAOrange:
    case TCXType::cxDVAWhite:
      valid = IsValidDVANumber(text);
      if (!valid) message = kDVAInvalid;
      break;
    case TCXType::cxAUNationalUniqueIndividualIdentifier:
      valid = IsValidIHI(text);
      if (!valid) message = kIHIInvalid;
      break;
    case TCXType::cxAUNationalProviderIdentifier:
      valid = IsValidHPII(text);
      if (!valid) message = kHPIIInvalid;
      break;
    case TCXType::cxAUNationalOrganisationIdentifier:
      valid = IsValidHPIO(text);
      if (!valid) message = kHPIOInvalid;
      break;
    case TCXType::cxAUNationalProviderOrganisationIdentifier:
      valid = IsValidHPIIAtHPIO(text);
      if (!valid) message = kHPIIAtHPIOInvalid;
      break;
    case TCXType::cxNewZealandHPIForCommonPersonNumber:
      valid = IsValidNZHPICPN(text);
      if (!valid) message = kNZCPNInvalid;
      break;
    case TCXType::cxNewZealandHPIForOrganisation:
      valid = IsValidNZHPIOrganisation(text);
      if (!valid) message = kNZOrganisationInvalid;
      break;
    case TCXType::cxNewZealandHPIForFacility:
      valid = IsValidNZHPIFacility(text);
      if (!valid) message = kNZFacilityInvalid;
      break;
    case TCXType::cxNewZealandHPIForRoutingIndividualAtOrgOrFacility:
      valid = IsValidNZCPNAtFacility(text);
      if (!valid) message = kNZRoutingInvalid;
      break;
    case TCXType::cxAHPRARegistrationNumber:
      valid = IsValidAHPRANumber(text);
      if (!valid) message = kAHPRAInvalid;
      break;
    default:
      valid = !Trim(text).empty();
      break;
  }
  if (!valid && message.empty()) message = kIdentifierIsInvalid;
  return valid;
}

bool ValidateDateOfBirth(const std::string& dateOfBirth, TebErrorList* errors, bool allowEmpty) {
  return ValidateDateOfBirth(dateOfBirth, errors, allowEmpty, Now());
}

bool ValidateDateOfBirth(const std::string& dateOfBirth, TebErrorList* errors, bool allowEmpty,
                         TDateTime now) {
  auto report = [errors](const std::string& text, TErrorType errorType) {
    if (errors) errors->Add(text, errorType);
  };
  if (dateOfBirth.empty()) {
    if (allowEmpty) return true;
    report(kDateOfBirthRequired, etCritical);
    return false;
  }
  const TDateTime birth = HL7DTToDateTime(dateOfBirth);
  int years = 0;
  if (!TryAgeInYears(birth, now, years)) {
    report(kDateOfBirthInFuture, etCritical);
    return false;
  }
  if (years < 100) return true;
  const std::string message = "Date of birth (" + DateTimeToStr(birth) + ") was over " +
                              std::to_string(years) + " years ago.";
  if (years >= 126) {
    report(message, etCritical);
    return false;
  }
  report(message, etWarning);
  return true;
}

bool IsValidGUIDText(std::string_view text) {
  static const TRegEx kGUID(
      R"(\A(?:\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})"
      R"(|\{[0-9A-F]{32}\})"
      R"(|[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})"
      R"(|[0-9A-F]{32})\z)",
      roCaseless);
  return text.size() <= kMaxGUIDLength && kGUID.IsMatch(text);
}

bool IsValidOID(std::string_view text) {
  static const TRegEx kOID(R"(\A[0-2](?:\.0|\.[1-9][0-9]*)+\z)");
  return text.size() <= kMaxOIDLength && kOID.IsMatch(text);
}

bool IsValidDNSName(std::string_view text) {
  static const TRegEx kDNSName(R"(\A[_a-zA-Z0-9\-]+(?:\.[_a-zA-Z0-9\-]+)+\z)");
  return text.size() <= kMaxDNSNameLength && kDNSName.IsMatch(text);
}

bool ValidateHD(const TRef<IHL7HD>& hd, std::string& message) {
  message.clear();
  if (!hd) return false;
  const std::string ns = hd->GetNameSpaceID();
  const std::string uid = hd->GetUniversalID();
  const std::string uidType = hd->GetUniversalIDType();
  if (ns.empty()) return !uid.empty() && !uidType.empty();

  const bool isHPIONamespace = HasPrefix(ns, kHPIOPrefix);
  if (uid.empty() == uidType.empty() && isHPIONamespace) {
    if (uid != kHPIORoot + ns) {
      message = kHPIOUniversalIDMismatch;
      return false;
    }
    if (uidType != "ISO") {
      message = kHPIOTypeMustBeISO;
      return false;
    }
  }
  if (uidType == "ISO") {
    if (!IsValidOID(uid)) {
      message = kNotValidOID;
      return false;
    }
    if (HasPrefix(uid, kHPIORoot) && !IsValidHPIOOID(uid)) {
      char buffer[160];
      std::snprintf(buffer, sizeof buffer, kNotHPIOOID, kHPIORoot);
      message = buffer;
      return false;
    }
    return true;
  }
  if (uidType == "GUID") {
    if (IsValidGUIDText(uid)) return true;
    message = kNotValidGUID;
    return false;
  }
  if (uidType == "DNS") {
    if (IsValidDNSName(uid)) return true;
    message = kNotValidDNS;
    return false;
  }
  if (!uidType.empty()) return !IsValidHPIOOID(uid);
  if (isHPIONamespace) {
    message = kHPIONeedsISOType;
    return false;
  }
  return true;
}

bool IsValidHD(const TRef<IHL7HD>& hd) {
  std::string message;
  return ValidateHD(hd, message);
}

bool IsValidCX(const TRef<IHL7CX>& cx) {
  HALYARD_ASSERT(cx, "IsValidCX needs a CX");
  const std::string id = cx->GetIDNumber();
  if (Trim(RemoveChars(id, "_ ")).empty()) return false;
  TRef<IHL7HD> authority = cx->GetAssigningAuthority();
  if (!authority || authority->GetNameSpaceID() != kMedicareNamespace) return true;
  if (cx->GetIdentifierTypeCode() != kMedicareTypeCode) return true;
  return IsValidMedicareNumber(id);
}

// ---- Filled values
// -------------------------------------------------------------------------------

bool IsCEAssigned(const TRef<IHL7CE>& ce) {
  return ce && (!ce->GetIdentifier().empty() || !ce->GetNameOfCodingSystem().empty() ||
                !ce->GetText().empty());
}

bool IsCEBlank(const TRef<IHL7CE>& ce) {
  return ce && Trim(ce->GetIdentifier()).empty() && Trim(ce->GetText()).empty();
}

bool IsXPNAssigned(const TRef<IHL7XPN>& xpn) {
  HALYARD_ASSERT(xpn, "IsXPNAssigned needs an XPN");
  return !xpn->GetFamilyName().empty() || !xpn->GetGivenName().empty();
}

bool IsXADAssigned(const TRef<IHL7XAD>& xad) {
  return xad && (!xad->GetStreetAddress().empty() || !xad->GetOtherDesignation().empty() ||
                 !xad->GetCity().empty() || !xad->GetState().empty() ||
                 !xad->GetPostCode().empty() || !xad->GetOtherGeographicDesignation().empty() ||
                 !xad->GetCounty().empty() || !xad->GetCensusTract().empty());
}

bool IsXTNAssigned(const TRef<IHL7XTN>& xtn) {
  return xtn && (!xtn->GetFullNumber().empty() || !xtn->GetPhoneNumber().empty() ||
                 !xtn->GetEmailAddress().empty());
}

bool XCNHasContent(const TRef<IHL7XCN>& xcn) {
  HALYARD_ASSERT(xcn, "XCNHasContent needs an XCN");
  return !xcn->GetIDNumber().empty() || !xcn->GetFamilyName().empty() ||
         !xcn->GetGivenName().empty();
}

bool IsValidXCN(const TRef<IHL7XCN>& xcn) {
  HALYARD_ASSERT(xcn, "IsValidXCN needs an XCN");
  const std::string id = xcn->GetIDNumber();
  return !id.empty() && Utf8Length(id) <= kMaxXCNIDLength && !xcn->GetFamilyName().empty();
}

bool IsEIAssigned(const TRef<IHL7EI>& ei) {
  HALYARD_ASSERT(ei, "IsEIAssigned needs an EI");
  return !ei->GetEntityIdentifier().empty();
}

bool HDHasNamespaceID(const TRef<IHL7HD>& hd) {
  return hd && !hd->GetNameSpaceID().empty();
}

}  // namespace halyard
