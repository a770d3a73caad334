// Value routines on HL7 data types: numeric range and comparator texts of observation values,
// comma texts of CE, CX and HD values, the grouping key of an observation identifier, bare codes
// completed from the HL7 look-up tables, provider and address display texts, and the small text
// pieces those are built from.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "collections/HDValue.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/structures/HL7Fixers.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Observation value texts (matched against the whole text; a match that runs into the
// regular-expression limits counts as none)

// "<low> - <high>", either number possibly empty: "1--2" gives "1" and "-2", "-5" gives "" and
// "5". Low and High are empty when the text does not match.
bool SplitNumericRange(const std::string& text, std::string& low, std::string& high);
// "<", ">", "<=" or ">=" and a number: "<= 4E-2" gives "<", true, "4E-2". "=5" does not match.
bool SplitComparatorValue(const std::string& text, std::string& comparator, bool& orEqual,
                          std::string& value);

// ---------------------------------------------------------------------------------------------
// Comma texts: the non-empty listed components joined by ", "; "" for null

// Identifier, text, coding system, and their alternates.
std::string CEToCommaText(const TRef<IHL7CE>& ce);
// Namespace ID, universal ID, universal ID type.
std::string HDToCommaText(const TRef<IHL7HD>& hd);
// ID number, check digit, its scheme, "(" authority ")", type code, "(" facility ")": "42,
// (HOSP), MR".
std::string CXToCommaText(const TRef<IHL7CX>& cx);

// The surname of an FN; "" for null.
std::string FNSurname(const TRef<IHL7FN>& fn);

// ---------------------------------------------------------------------------------------------
// Observation identifiers

// The key results of one test are grouped under, upper-cased: the LOINC code (primary, then
// alternate), else the first non-empty of identifier, alternate identifier, text, alternate
// text, else "UNIDENTIFIED RESULT".
std::string ObservationIdentifierKey(const TRef<IHL7CE>& ce);
// Coding system "PIT", or identifier "PIT" in coding system "AUSPDI" (ASCII case-insensitive).
bool IsPITCode(const TRef<IHL7CE>& ce);

// ---------------------------------------------------------------------------------------------
// Coded elements from the HL7 look-up tables

// A coded element that carries only its identifier (text and coding system blank once trimmed,
// identifier not) gets the coding system "HL7" + the table number in four digits ("HL70127")
// and as its text the identifier's description in the look-up table named by the number
// ("127"), or the identifier itself when the table has none. Any other value, and null, stay as
// they are. Raises what the look-up service raises (outside the framework's life, or once the
// service is shut down).
void CompleteCEFromHL7Table(const TRef<IHL7CE>& ce, std::int32_t tableNumber);

// ---------------------------------------------------------------------------------------------
// Names and display texts

// `text` and one blank; "" for "".
std::string AppendBlank(const std::string& text);
// "(" text ") " when `text` is not blank; "".
std::string ParenthesisedText(const std::string& text);
// The first byte of `text`, upper-cased (ASCII); "" for "".
std::string NameInitial(const std::string& text);
// Lower-cased, then a letter a-z is capitalised at the start and after any character that is
// not one; a leading "Mc" or "Mac" also capitalises the letter after it ("O'Brien-Smith",
// "MacDonald", "MacK").
std::string ProperCaseName(const std::string& text);

// A provider for people: prefix, given name (or its initial), family name, and in parentheses
// the ID number and the provider's location (the other designation of its business, else
// office, address in the provider cache): "Dr John SMITH (123456A)". "Not assigned" for null.
std::string XCNToDisplayText(const TRef<IHL7XCN>& xcn, bool initialOnly, bool withID,
                             bool withLocation, bool properCaseFamily, bool withoutGivenName);
// Other designation (when asked), street, city, state and postcode on one line. `xad` must be
// assigned.
std::string XADToDisplayText(const TRef<IHL7XAD>& xad, bool withOtherDesignation);

// ---------------------------------------------------------------------------------------------
// Booleans of the system's own kept in standard segments (OBR-50, ORC-50)

// True is stored "-1", false "0".
std::string HL7BooleanText(bool value);
// "True" and "False" in any case, or a number (0 false, any other true); any other text, the
// empty one included, is false.
bool HL7BooleanValue(const std::string& text);

}  // namespace halyard
