// Clean-ups of person and provider names and provider identifiers before they are written into
// outgoing messages or stored: name parts stripped of digits and punctuation and set in case,
// free-form name prefixes mapped to a fixed list of titles, a default name type, provider numbers
// normalised and the identifier type and assigning authority set to match the identifier.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IHL7XCN;
class IHL7XPN;
class TStringList;

inline constexpr const char* kHL7FixersSection = "HL7FIXERS";
inline constexpr const char* kXPNDontStripCharsKey = "XPN_FIX_NAME_DONT_STRIP_CHARS";
inline constexpr const char* kXCNDontStripCharsKey = "XCN_FIX_NAME_DONT_STRIP_CHARS";

// The characters removed from name parts until the settings say otherwise: digits and ASCII
// punctuation except blank, apostrophe and hyphen (40 characters, the slash twice).
inline constexpr const char* kDefaultNameStripChars =
    "1234567890!@#$%^&*()_+={}[]:;\"\\/<>,./?~`";

// Appends the 13 entries of the prefix list in order, the first one empty.
void AddNamePrefixes(TStringList& prefixes);
// The canonical title of a free-form prefix ("Dr." and "Doctor" give "Dr", "Assoc. Prof." gives
// "Assoc Prof"): its ASCII letters are looked up among the known spellings without regard to
// case; "" when none matches.
std::string FixNamePrefix(const std::string& prefix);

// Cleans a person name in place. `xpn` must be assigned; `defaultNameType` must not be empty
// unless the name has neither family nor given name (then nothing changes).
void FixXPN(const TRef<IHL7XPN>& xpn, const std::string& defaultNameType);
// Cleans a provider in place: its ID number normalised, identifier type, check digit and
// assigning authority set for the kind of identifier, name parts stripped (and upper-cased when
// `upperCase`); with `completeFromCache` a recognised identifier without names is completed
// from the provider cache when one is installed. `xcn` must be assigned and `defaultNameType`
// must not be empty.
void FixXCN(const TRef<IHL7XCN>& xcn, const std::string& defaultNameType, bool completeFromCache,
            bool useDefaultID, bool upperCase);

// A Medicare provider number trimmed, upper-cased and, when valid, padded with "0" to eight
// characters; an empty number, the placeholder "0000000Y" (or a short form of it) and
// "99999999" give the placeholder when `useDefault`, else "". `valid` says whether the number
// was a valid provider number and is false for those.
std::string FixProviderNumber(const std::string& identifier, bool& valid, bool useDefault);
// A provider identifier in its full form: the 11-character form of the program's own identifier
// (short forms accepted), a valid provider number through FixProviderNumber, anything else
// unchanged.
std::string FixProviderID(const std::string& identifier);

// The characters currently removed from person names and from provider names.
std::string XPNStripChars();
std::string XCNStripChars();
// Recomputes both sets from the settings; the start-up procedure "HL7FIXERS" calls it.
void ReadHL7FixersSettings();
// Registers the start-up procedure "HL7FIXERS" (priority 100); RegisterHL7() calls it. Safe to
// call more than once.
void RegisterHL7Fixers();

}  // namespace halyard
