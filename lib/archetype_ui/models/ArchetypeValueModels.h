// The value models behind the quantity, duration, text, SNOMED, reference-section, free-text and
// terminology-query panels: what each panel holds, how it turns into one OBX and back, and what
// rules see of it. No widget here; the panels bind their controls to these objects.
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "archetype/ArchetypeConstraints.h"
#include "archetype_ui/values/ArchetypeValueHelpers.h"
#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "ocl/OCLIntf.h"
#include "terminology/ebSMTypes.h"

namespace halyard {

class TDataElement;
class TQuantityData;
class TReferenceSectionData;

// ---------------------------------------------------------------------------------------------
// Numbers as the quantity panel shows them: "." decimals, rounding on the decimal digits.

// 1 for 0 decimals, 0.1, 0.01, and 0.001 for every other count.
double PrecisionStep(int decimalPlaces);
// The digits after the decimal point of a number's text ("0.040" gives 3, "5" gives 0).
int DecimalsOfText(std::string_view text);
// The number rounded to `decimalPlaces` decimals, halves away from zero, worked on the shortest
// decimal text of the number (so 5.25 gives 5.3 and -5.25 gives -5.3); at most 15 significant
// digits are kept. NaN and infinities are given back unchanged.
std::string FormatRoundedNumber(double value, int decimalPlaces);
double RoundHalfAway(double value, int decimalPlaces);
// The shortest text that reads back as the same number ("24.34782"); "NAN" for NaN.
std::string GeneralNumberText(double value);
// A whole plain number in the program's form ("5", "-3.25", "+1", ".5"; blanks around it allowed);
// false for anything else ("1e5", "1,5", "1-5").
bool TextToNumber(std::string_view text, double& value);
// Not empty, not plain numeric text, only blanks, signs, ".", "<", ">" and digits, and at least
// one digit: "<5", "> 10", "1 - 5"; not "5.2", "1-5", "abc" or "".
bool IsStructuredNumeric(std::string_view text);
// "H", "HH", "L", "LL" or "" for a value judged against a reference range text ("3.5-5.0", "<5",
// ">10", "%"); NaN, an unreadable range or one of width 0 give "". The value is judged at full
// precision (a value shown rounded into the range is still flagged); `decimalPlaces` gives the
// step of a one-sided range ("<5").
std::string AbnormalFlagFor(double value, const std::string& referenceRange, int decimalPlaces);

inline constexpr const char* kUCUM = "UCUM";
inline constexpr const char* kQuantityErrorText = "ERROR";
inline constexpr const char* kOriginalValueHint = "Original Value = ";
inline constexpr const char* kNotNumericMessage = " does not appear to be numeric ";
// A number typed with more decimals than the archetype's decimal places (caption, places, text).
inline constexpr const char* kTooManyDecimals = "%s takes at most %s: \"%s\"";
inline constexpr const char* kOriginalValueStatus = "%s original value = %s";
inline constexpr int kOriginalValueStatusCode = 32;

// The state of one quantity panel: the edit's text, the units, the reference range and the
// number at full precision that rules see while the edit shows it rounded.
class TQuantityValueModel {
 public:
  // The decimals shown; -1 (a constraint without a precision, or none read yet) shows values as
  // they came or were typed.
  int DecimalPlaces = -1;
  // Without an element a rule's number is shown in its own text form.
  bool HasElement = true;

  std::string Text;
  std::string ReferenceRange;
  bool ReferenceRangeShown = true;
  std::vector<TRef<IHL7CE>> Units;
  int UnitIndex = -1;
  std::string DefaultUnits;
  double FullPrecision = std::numeric_limits<double>::quiet_NaN();
  std::string OriginalValue;
  std::string Hint;
  // The received value could not be shown as a number ("ERROR" in red bold).
  bool ErrorShown = false;

  // The units of the quantity constraint (default selected) and the element's reference range;
  // with a reference-range rule the rule fills the range.
  void ReadQuantity(const TQuantityData* quantity, const TDataElement* element, bool rangeRule);
  // The user changed the text (or the unit): the full-precision number follows the text.
  void UserChanged();
  void Clear();
  bool HaveData() const { return !TrimmedText().empty(); }
  // Untrimmed text not empty: the write test.
  bool WillWrite() const { return !Text.empty(); }
  // A PQ of the number rules see (null PQ without data; a null value for a structured text
  // whose number does not read).
  TRef<IOCLAny> GetOCLValue() const;
  // The number the GELLO value carries; NaN when there is none.
  double GelloNumber() const;
  // The unit's identifier ("" without one).
  std::string UnitText() const;
  TRef<IHL7CE> SelectedUnit() const;
  // Selects the equal unit (identifier, coding system empty counts as UCUM), adding an unknown one.
  void TakeUnit(const TRef<IHL7CE>& unit);

  // OBX-2, OBX-5 to OBX-8 (OBX-3 and OBX-11 are the panel's). A received row the user has not
  // changed (value, unit and range as received) goes back byte for byte.
  void WriteOBX(const TRef<IOBX>& obx) const;
  void SetFromOBX(const TRef<IOBX>& obx);
  // A rule's value: a PQ, a string, undefined (clears); anything else leaves the panel empty.
  void SetCalculatedValue(const TRef<IOCLAny>& value);
  // The text of the validation error, or "" when the text is a number (with no more decimals
  // than the archetype allows), structured or empty.
  std::string ValidationError(const std::string& caption) const;
  // A number typed with more decimals than the archetype's decimal places, which would be shown
  // rounded but kept and sent as typed: the refusal's text; "" otherwise (a received value
  // still shown as received is not the person's entry).
  std::string DecimalsRefusal(const std::string& caption) const;
  // True while the edit still shows what a received OBX gave: that OBX's value type, value and
  // abnormal flags are written back as they came, however the edit shows the value.
  bool KeepsReceivedValue() const { return FKeep && Text == FKeptShown; }
  // True while the value, the unit and the range are all still what a received OBX gave: its
  // OBX-6 and OBX-7 too are written back as they came (an absent one absent).
  bool KeepsReceivedRow() const;

 private:
  std::string TrimmedText() const;
  void Forget() {
    FKeep = false;
    FReceived.Forget();
  }
  // The decimals that apply to the number `text`.
  int DecimalsFor(const std::string& text) const;

  bool FKeep = false;
  std::string FKeptShown;
  TReceivedOBXValue FReceived;
  std::string FKeptComparator, FKeptNum1, FKeptSeparator, FKeptNum2;
  // OBX-6 (null when it came empty) and OBX-7 as received, and the unit and range shown then.
  TRef<IHL7CE> FReceivedUnits;
  std::string FReceivedRange;
  int FKeptUnitIndex = -1;
  std::string FKeptRange;
};

// ---------------------------------------------------------------------------------------------
// Duration panel: "Offset: " and the mask of a duration, or "low - high" of a duration range.

inline constexpr const char* kOffsetCaption = "Offset: ";
// The offset text for the element's data type; `clearCaption` tells whether the identifier's
// caption is emptied (duration and duration range types).
std::string DurationOffsetText(const TDomainDataType* type, bool& clearCaption);

// ---------------------------------------------------------------------------------------------
// Text panel.

// The text of a received "ST" or "FT" OBX without the highlighting characters 2 and 3; false for
// other value types.
bool TextFromOBX(const TRef<IOBX>& obx, std::string& text);

// ---------------------------------------------------------------------------------------------
// Coded values: SNOMED concepts, reference-section choices, the abnormal flags.

// The abnormal flags the reference-section panel offers, in order.
const std::vector<std::string>& AbnormalFlagChoices();
// A SNOMED expression value when the CE's coding system (else its alternate one) is SNOMED CT,
// otherwise the CE as an ISO coded value. The display text is the CE's text, its alternate text
// or its identifier.
TRef<IOCLAny> CodedOCLValue(const TRef<IHL7CE>& ce);
// A CE from a rule's coded value (code, display name, code system name); null for another kind
// of value.
TRef<IHL7CE> CEFromCodedValue(const TRef<IOCLAny>& value);
// A choice without a bound code goes out with the archetype's local code as its main code.
void PromoteLocalCode(const TRef<IHL7CE>& ce);
// The entry that opens selected: the first whose identifier or alternate identifier is the
// assumed value, overruled by a default index within the list; -1 for none.
int InitialChoiceIndex(const std::vector<TRef<IHL7CE>>& entries, const std::string& assumedValue,
                       int defaultIndex);
// OBX-14 as written: the date without its time zone; "" stays "".
std::string ObservationDateForOBX(const std::string& hl7DateTime);

// ---------------------------------------------------------------------------------------------
// Terminology queries of coded elements whose only choice is a constraint reference ("ac...").

inline constexpr const char* kNoFragmentName =
    "This should not happen, no fragment name on fragment lookup";
inline constexpr const char* kLookupErrorCode = "ERROR";
inline constexpr const char* kLookupTableNotFound = "Lookup Table not found!";

// The query bound to the element's single "ac" choice for "SNOMED-CT"; false when the choices
// are not exactly one constraint reference or no query is bound.
bool ConstraintChoiceQuery(TDataElement* element, std::string& query);
// "SM-" queries: procedure, else medication, else clinical finding, on the lower-cased query.
TsmTopLevelConcept TopLevelConceptForQuery(const std::string& query);
// "SMF-name" gives "name"; false for a query without the prefix.
bool FragmentNameForQuery(const std::string& query, std::string& fragmentName);
// "HL7TABLE-0078" gives "0078" (everything after the first "-"); false without the prefix.
bool HL7TableNameForQuery(const std::string& query, std::string& tableName);

// Writes the exception being handled to the framework log under `location`, with its back
// trace; a failing log is ignored. Call it inside a catch block.
void LogArchetypeValueException(const std::string& location);

// The rows of an HL7 table by name; the process's look-up tables, read synchronously, unless a
// test gives its own (null restores the default).
using THL7TableSource = std::function<TRef<IHL7CEList>(const std::string& tableName)>;
void SetArchetypeHL7TableSource(THL7TableSource source);
// The choices of an "HL7TABLE-" query: the table's rows. A table that cannot be read (an error,
// or no rows) and a query of another kind give the single entry "ERROR" "Lookup Table not
// found!" in "L", so the form still opens and the user sees why the list is empty.
TRef<IHL7CEList> HL7TableChoices(const std::string& query);

// ---------------------------------------------------------------------------------------------
// Free text.

inline constexpr const char* kMenuClear = "clear";
inline constexpr const char* kMenuRevertOriginal = "Revert to original Text";
inline constexpr const char* kMenuRevertUser = "Revert to user edited text";

// "FT" or "ST" for the text by the element's HL7 data types.
std::string FreeTextValueType(THL7Datatypes types, const std::string& text);
// Trailing CR and LF removed.
std::string StripTrailingLineEnds(std::string text);
// "<b>" and "</b>" from rules as the HL7 highlighting characters 2 and 3.
std::string RuleTextToHL7(const std::string& text);

// What the free-text panel remembers besides its editor: the received text, the user's own text
// saved before a rule replaced it, and which revert items the context menu offers.
class TFreeTextModel {
 public:
  std::string OriginalText;
  bool UserEdited = false;
  std::string UserLastText;
  bool MachineChange = false;
  // "clear" first, then the revert items in the order they were added.
  std::vector<std::string> MenuItems{kMenuClear};

  // The editor changed: the user's change unless the panel itself is changing the text.
  void EditorChanged() {
    if (!MachineChange) UserEdited = true;
  }
  // A received "FT" or "ST" OBX: its text remembered (and offered for revert); true when the
  // editor is to show it (no onInitialize rule decides instead).
  bool ReceivedText(const std::string& text, bool hasInitializeRule);
  // A rule's text replaces the editor's content `current` (complete form); the user's text is
  // saved first when the user had edited.
  void RuleReplaces(const std::string& current);
  bool HasMenuItem(const std::string& item) const;
};

}  // namespace halyard
