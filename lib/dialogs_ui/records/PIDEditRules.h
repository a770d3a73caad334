// The patient editors' rules that need no window: the surname checks, a future date of birth
// moved back a century, the same-patient test of the open-editor list, the duplicate-address
// lines and the list the duplicate warning shows.
#pragma once

#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class IHL7EditingConfig;
class IPID;
class IListMatcher;
class TRzErrorHandler;

inline constexpr const char* kSurnameIllegalCharacters =
    "Surnames can't contain numbers or other illegal characters";
inline constexpr const char* kSurnameBadStart = "Surnames can't begin with an ' or -";
inline constexpr const char* kSurnameBadEnd = "Surnames can't end with an ' or -";
inline constexpr const char* kMustSupplyDOB = "You must supply a DOB";
inline constexpr const char* kSupplyDOBIfRelevant = "Supply a DOB if relevant";
inline constexpr const char* kPossibleDuplicatesHeader =
    "<BODY bgcolor=\"#3b8ace\"><FONT face=\"Tahoma\" size=\"9\" color=\"clWhite\"><B>&nbsp;"
    "Possible duplicates</B></FONT></BODY>";

// The character rules a surname breaks, in the order they are reported (blank is the caller's
// own message): letters, blanks, apostrophes and hyphens only; no apostrophe or hyphen first;
// none last when it has more than one character.
std::vector<std::string> SurnameCharacterErrors(const std::string& surname);

// The surname checks as errors: `blankMessage` for a blank surname, else the character rules.
void AddSurnameErrors(TRzErrorHandler& handler, const std::string& surname,
                      const char* blankMessage);
// A date of birth that was typed: its own checks (`ValidateDateOfBirth`) into the handler;
// true when they passed.
bool AddDateOfBirthEntries(TRzErrorHandler& handler, const std::string& hl7Date);
// No date of birth: an error when the configuration requires one (or there is none), else a
// warning.
void AddMissingDateOfBirthEntry(TRzErrorHandler& handler, const TRef<IHL7EditingConfig>& config);

// An HL7 date ("yyyymmdd…") after `todayYYYYMMDD` moved back 1200 months (a 29 February that
// lands in a common year becomes the 28th); any other text as it is.
std::string MoveFutureDateBackACentury(const std::string& hl7Date,
                                       const std::string& todayYYYYMMDD);
// Today as "yyyymmdd".
std::string TodayYYYYMMDD();

// The same patient for the open-editor list: SameEditorPatient (first names, dates of birth and
// the internal identifiers' numbers entry by entry, and no identifier telling them apart).
bool SamePatient(const TRef<IPID>& left, const TRef<IPID>& right);

// An address as one comparable line: street, other designation, city, state, postcode and
// country that are not blank, joined with ",".
std::string DuplicateAddressLine(const TRef<IHL7XAD>& xad);
// The duplicate list's lines: per group of similar addresses a header, then the addresses,
// every second one shaded.
std::vector<std::string> DuplicateAddressHTMLLines(IListMatcher& matcher);

// What a telecom entry of a use code and equipment type is called ("Private mobile number"
// for "PRN" with "CP"); "Unknown" for any other pair.
std::string ContactKindText(const std::string& useCode, const std::string& equipmentType);

}  // namespace halyard
