// Identifier rules: Medicare card and provider numbers, the system's own 11-character provider
// identifier, DVA, AHPRA and New Zealand HPI identifiers, a validator per identifier type that
// returns the message to show, HD values, dates of birth, and tests of whether a value is filled.
// Validators never raise for outside text and never show their messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/types/NehtaIdentifiers.h"

namespace halyard {

class TebErrorList;

// ---- Australian card and provider numbers, the Quandrel identifier
// --------------------------------

// The provider number that stands for no provider (a sender, staff member or provider whose
// identifier is missing or unusable).
inline constexpr const char* kPlaceholderProviderNumber = "0000000Y";
// The identifier type code of a provider identifier.
inline constexpr const char* kProviderIdentifierTypeCode = "UPIN";

// 10 or 11 digits once every other character is left out (no letters), first digit 2 to 6, the
// weighted check digit in position 9.
bool IsValidMedicareNumber(std::string_view text);
// 5 to 8 characters, padded with leading zeros: six digits, a practice-location character and a
// check character (either case).
bool IsValidProviderNumber(std::string_view text);
// Two letters, a four-digit postcode, four serial characters and a check character; with
// `allowShort` the serial part may leave out up to three leading zeros.
bool IsValidQuandrelID(std::string_view text, bool allowShort);
// The 11-character form of an identifier that passes IsValidQuandrelID(text, true); any other
// text fails an assertion "Quandrel ID required".
std::string ExpandQuandrelID(std::string_view text);
// Kind 1 Medicare provider number, 2 Quandrel identifier, 3 Quandrel identifier with the
// placeholder postcode "9999" (refused), 4 HPI-I@HPI-O, 7 New Zealand CPN@facility; 0 none.
bool ClassifyProviderIdentifier(std::string_view text, std::uint8_t& kind);
bool IsValidProviderIdentifier(std::string_view text);
bool IsProviderIdentifier(std::string_view text);
bool IsProviderNumberOrQuandrelID(std::string_view text);
bool IsValidDVANumber(std::string_view text);
// Three letters (either case) and ten digits.
bool IsValidAHPRANumber(std::string_view text);

// ---- New Zealand HPI identifiers
// -----------------------------------------------------------------

// 1 to 24 for a letter of "ABCDEFGHJKLMNPQRSTUVWXYZ"; another character fails an assertion.
int NZAlphabetIndex(char c);
// "FXXNNN-C" or "GXXNNN-C" with its check letter.
bool IsValidNZHPIOrgOrFacility(std::string_view text);
bool IsValidNZHPIOrganisation(std::string_view text);
bool IsValidNZHPIFacility(std::string_view text);
// A digit, a check digit and four letters.
bool IsValidNZHPICPN(std::string_view text);
// "<CPN>@<organisation or facility>", split at the first "@".
bool IsValidNZCPNAtFacility(std::string_view text);

// ---- Identifier types, dates of birth, HD and CX values
// ------------------------------------------

// Checks `text` by the rule of `cxType`; on failure `message` is the text to show.
bool ValidateCXTypeIdentifier(TCXType cxType, std::string_view text, std::string& message);
// `dateOfBirth` is an HL7 date. Adds a critical error for an empty date (unless `allowEmpty`), a
// date after today or a calendar age (TryAgeInYears) of 126 or more, a warning for 100 to 125.
// `errors` may be null. `now` is the time the age is taken at (Now() in the first form).
bool ValidateDateOfBirth(const std::string& dateOfBirth, TebErrorList* errors, bool allowEmpty);
bool ValidateDateOfBirth(const std::string& dateOfBirth, TebErrorList* errors, bool allowEmpty,
                         TDateTime now);
// 32 hexadecimal digits, grouped 8-4-4-4-12 by hyphens or not at all, braces optional.
bool IsValidGUIDText(std::string_view text);
// An ISO object identifier: first arc 0 to 2, then arcs without leading zeros.
bool IsValidOID(std::string_view text);
// Two or more labels of letters, digits, "_" and "-" separated by dots.
bool IsValidDNSName(std::string_view text);
// Namespace ID, universal ID and universal ID type of an HD; `message` says what is wrong (it may
// stay empty on failure). A null HD is not valid.
bool ValidateHD(const TRef<IHL7HD>& hd, std::string& message);
bool IsValidHD(const TRef<IHL7HD>& hd);
// An ID is present, and a CX of type "MC" under "AUSHIC" holds a valid Medicare number.
bool IsValidCX(const TRef<IHL7CX>& cx);

// ---- Filled values
// -------------------------------------------------------------------------------

bool IsCEAssigned(const TRef<IHL7CE>& ce);
// Present, with identifier and text both blank once trimmed (the coding system is not looked at);
// false for a null element.
bool IsCEBlank(const TRef<IHL7CE>& ce);
bool IsXPNAssigned(const TRef<IHL7XPN>& xpn);
bool IsXADAssigned(const TRef<IHL7XAD>& xad);
bool IsXTNAssigned(const TRef<IHL7XTN>& xtn);
bool XCNHasContent(const TRef<IHL7XCN>& xcn);
// An ID number of 1 to 179 characters and a family name.
bool IsValidXCN(const TRef<IHL7XCN>& xcn);
bool IsEIAssigned(const TRef<IHL7EI>& ei);
bool HDHasNamespaceID(const TRef<IHL7HD>& hd);

}  // namespace halyard
