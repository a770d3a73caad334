/*
 * Converts observation values between HL7 OBX rows, the text an archetype panel shows and the OCL
 * values that rules compute with. The quantity model is set up by ReadQuantity, filled by
 * SetFromOBX, SetCalculatedValue or the user's typing, and read back by GetOCLValue and WriteOBX.
 * It keeps the shown text, the full-precision number and the received row side by side, so that an
 * untouched row goes back as it came although the panel shows it rounded. The remaining functions
 * settle codes, choice lists and free text for the other kinds of panel.
 */
#include "archetype_ui/models/ArchetypeValueModels.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "archetype/ArchetypeGroups.h"
#include "archetype/ConstraintsCoded.h"
#include "archetype/ConstraintsDateTime.h"
#include "archetype/ConstraintsNumeric.h"
#include "archetype_ui/tree/ArchetypePanel.h"
#include "archetype_ui/values/ArchetypeValueHelpers.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebException.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/caches/DLookupTables.h"
#include "html/obx/UOBXValueDisplay.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "util/ebConst.h"
#include "util/ebString.h"
#include "vmr/SnomedExpression.h"
#include "vmr/VmrHL7ToISO.h"
#include "vmr/ebGelloArchetype.h"

namespace halyard {

namespace {

constexpr int kQuantityMaxSignificant = 15;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Keeps the digits before position `keep` of `digits` (whose decimal point follows `point`
// digits), rounding half away from zero; digits dropped from the whole part become zeros.
void QuantityRoundDigitsAt(std::string& digits, int& point, int keep) {
  // With "12345" and point 3 (123.45), keep 4 drops a 5 and gives "1235", that is 123.5.
  if (keep >= static_cast<int>(digits.size())) return;
  if (keep < 0) {
    digits.assign(std::max(point, 1), '0');
    point = std::max(point, 1);
    return;
  }
  const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
  digits.resize(static_cast<std::size_t>(keep));
  // The zeros must be in place before the carry below: 1250 kept to 2 digits becomes "1200" first
  // and then "1300", with the point still after four digits.
  if (static_cast<int>(digits.size()) < point) digits.append(point - digits.size(), '0');
  if (!up) return;
  int at = keep - 1;
  while (at >= 0) {
    char& digit = digits[static_cast<std::size_t>(at)];
    if (digit == '9') {
      digit = '0';
      --at;
    } else {
      ++digit;
      return;
    }
  }
  // The carry ran through every kept digit: 99.9 kept to 2 digits turns "99" into "00", then "100"
  // with the point moved from 2 to 3.
  digits.insert(digits.begin(), '1');
  ++point;
}

TRef<IOCLAny> QuantityNullPQ() { return TRef<IOCLAny>(TPQ::CreateNullFlavor(kNullFlavorNI).get()); }

TRef<IOCLAny> QuantityPQ(double value, const std::string& unit) {
  auto real = MakeRef<TOCLReal>(value, -1);
  auto unitText = TOCLString::CreateValued(unit);
  return TRef<IOCLAny>(
      TPQ::CreateValued(TRef<IOCLReal>(real.get()), TRef<IOCLString>(unitText.get())).get());
}

// The comparator and first number of a structured text; false when it does not split.
bool QuantitySplitStructured(const std::string& text, std::string& comparator, std::string& num1,
                     std::string& separator, std::string& num2) {
  // ParseSNValue splits in place, so the whole text goes in as the comparator and comes back
  // spread over the four parts. The output arguments are left alone when it raises.
  auto sn = MakeRef<TDefaultSN>();
  sn->SetComparator(text);
  try {
    HL7_v2_VMR_V1::ParseSNValue(TRef<IHL7SN>(sn.get()));
  } catch (const EQDException&) {
    return false;
  }
  comparator = sn->GetComparator();
  num1 = sn->GetNum1();
  separator = sn->GetSeparator();
  num2 = sn->GetNum2();
  return true;
}

// Step 2 of the GELLO value: the first number moved by one step past a "<" or ">".
double QuantityComparatorNumber(const std::string& comparator, const std::string& num1, int decimals) {
  double x = 0;
  if (!TextToNumber(num1, x)) return kNaN;
  const double step = PrecisionStep(decimals);
  // "<5" without decimals gives 4, and "<0.5" with one decimal gives 0.4. A limit no greater than
  // the step is left as it is, so "<1" gives 1 and not 0.
  if (comparator == "<") return x > step ? x - step : x;
  if (comparator == ">") return x + step;
  // A range such as "1-2" or a comparator like "<=" stands for no single number, and the callers
  // get NaN.
  return kNaN;
}

bool UnitTextsEqual(const std::string& a, const std::string& b) {
  return CompareText(a, b) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

double PrecisionStep(int decimalPlaces) {
  switch (decimalPlaces) {
    case 0: return 1;
    case 1: return 0.1;
    case 2: return 0.01;
    // Three or more places share the finest step.
    default: return 0.001;
  }
}

int DecimalsOfText(std::string_view text) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return 0;
  int count = 0;
  // Counting stops at the first character that is no digit, and trailing zeros count: "1.50" has 2
  // decimals, "1.5-2.75" has 1.
  for (std::size_t at = dot + 1; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    ++count;
  return count;
}

std::string GeneralNumberText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  char buffer[64];
  // Without a precision argument to_chars writes the shortest text that reads back as the same
  // double, so 0.1 gives "0.1".
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return FloatToStr(value);
  return std::string(buffer, end);
}

std::string FormatRoundedNumber(double value, int decimalPlaces) {
  if (!std::isfinite(value)) return GeneralNumberText(value);
  if (decimalPlaces < 0) decimalPlaces = 0;
  char buffer[400];
  // Rounding works on the shortest decimal text and not on the binary value: 1.005 at 2 places
  // gives "1.01", although the stored double lies slightly below 1.005.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return FloatToStr(value);
  std::string text(buffer, end);
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  const std::size_t dot = text.find('.');
  std::string digits = text.substr(0, dot);
  int point = static_cast<int>(digits.size());
  if (dot != std::string::npos) digits += text.substr(dot + 1);
  const std::size_t first = digits.find_first_not_of('0');
  // A first rounding to the significant digits a double carries reliably removes calculation
  // noise: 2.6749999999999994 becomes 2.675 and then, at 2 places, 2.68. Without it the result
  // would be 2.67. Leading zeros are not counted, hence the offset by `first`.
  if (first != std::string::npos)
    QuantityRoundDigitsAt(digits, point, static_cast<int>(first) + kQuantityMaxSignificant);
  // `point` has to be read again here, since a carry in the first rounding may have moved it.
  QuantityRoundDigitsAt(digits, point, point + decimalPlaces);
  if (static_cast<int>(digits.size()) < point + decimalPlaces)
    digits.append(point + decimalPlaces - digits.size(), '0');
  std::string whole = digits.substr(0, static_cast<std::size_t>(point));
  const std::size_t lead = whole.find_first_not_of('0');
  whole = lead == std::string::npos ? "0" : whole.substr(lead);
  const std::string fraction = digits.substr(static_cast<std::size_t>(point),
                                             static_cast<std::size_t>(decimalPlaces));
  // A negative value that rounds to nothing loses its sign: -0.004 at 2 places gives "0.00".
  const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  std::string result = (negative && !zero) ? "-" : "";
  result += whole;
  if (decimalPlaces > 0) result += "." + fraction;
  return result;
}

double RoundHalfAway(double value, int decimalPlaces) {
  if (!std::isfinite(value)) return value;
  // Going through the text keeps calculated numbers in step with what FormatRoundedNumber shows.
  return std::strtod(FormatRoundedNumber(value, decimalPlaces).c_str(), nullptr);
}

bool TextToNumber(std::string_view text, double& value) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  // The characters of plain numeric text only: no exponents, no group separators.
  if (!IsNumericText(trimmed, false)) return false;
  // Infinite results are refused too, so a true result means that `value` is finite.
  return TryStrToFloat(trimmed, value) && std::isfinite(value);
}

bool IsStructuredNumeric(std::string_view text) {
  // Plain numbers are excluded first, so what passes is text such as "<5" or "1-2". A sign without
  // any digit, such as "<", fails at the end.
  if (text.empty() || IsNumericText(text, true)) return false;
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != ' ' && c != '+' && c != '-' && c != '.' && c != '<' && c != '>') {
      return false;
    }
  }
  return digit;
}

std::string AbnormalFlagFor(double value, const std::string& referenceRange, int decimalPlaces) {
  double low = 0;
  double high = 0;
  if (!ParseReferenceRange(referenceRange, low, high, PrecisionStep(decimalPlaces))) return {};
  if (std::isnan(value)) return {};
  const double v = value;
  const double width = high - low;
  // For a range of 10 to 20 the width is 10: 25 gives "H", and from 30 on it is "HH".
  if (v > high) return v < high + width ? "H" : "HH";
  if (v < low) {
    // Below the range a full width could reach zero or less, so a low limit under twice the width
    // uses a third of itself. For 10 to 20 the band is 3.33, making 8 "L" and 6 "LL"; for 100 to
    // 110 it is 10, making 95 "L" and 85 "LL".
    const double band = low < 2 * width ? low / 3 : width;
    return v < low - band ? "LL" : "L";
  }
  return {};
}

// ---------------------------------------------------------------------------------------------

void TQuantityValueModel::ReadQuantity(const TQuantityData* quantity, const TDataElement* element,
                                       bool rangeRule) {
  // The unit list is rebuilt from scratch, which also drops units that TakeUnit added for an
  // earlier row, so this has to run before a row is loaded. SetFromOBX also needs the decimal
  // places set here to format its text.
  Units.clear();
  UnitIndex = -1;
  if (quantity) {
    // -1 means that the archetype sets no limit; DecimalsFor then counts the decimals of the text
    // itself.
    DecimalPlaces = quantity->HasDecimalPlaces() ? quantity->DecimalPlaces() : -1;
    for (int i = 0; i < quantity->Count(); ++i) {
      auto unit = MakeRef<TDefaultCE>(quantity->Units(i), "", kUCUM, "", "", "");
      if (i == quantity->DefaultIndex()) DefaultUnits = unit->GetIdentifier();
      Units.push_back(TRef<IHL7CE>(unit.get()));
    }
    if (!Units.empty()) {
      // Without a default the first unit is chosen. A default that matches no entry leaves
      // UnitIndex at -1, so no unit is selected.
      if (DefaultUnits.empty()) {
        UnitIndex = 0;
      } else {
        for (std::size_t i = 0; i < Units.size(); ++i)
          if (UnitTextsEqual(Units[i]->GetIdentifier(), DefaultUnits)) {
            UnitIndex = static_cast<int>(i);
            break;
          }
      }
    }
  }
  if (element) {
    ReferenceRangeShown = element->HasReferenceRange();
    // When a rule supplies the range, the element's own text must not take its place; the range is
    // still marked as shown.
    if (ReferenceRangeShown && !rangeRule) ReferenceRange = element->ReferenceRange();
  }
}

void TQuantityValueModel::UserChanged() {
  // The received value is still shown: its full precision stays.
  if (KeepsReceivedValue()) return;
  double number = 0;
  // Text that is no number clears the old number, so rules cannot go on computing with a value
  // that is no longer displayed.
  FullPrecision = TextToNumber(Text, number) ? number : kNaN;
}

void TQuantityValueModel::Clear() {
  Text.clear();
  FullPrecision = kNaN;
  Forget();
}

std::string TQuantityValueModel::TrimmedText() const { return Trim(Text); }

int TQuantityValueModel::DecimalsFor(const std::string& text) const {
  return DecimalPlaces >= 0 ? DecimalPlaces : DecimalsOfText(text);
}

std::string TQuantityValueModel::UnitText() const {
  auto unit = SelectedUnit();
  return unit ? unit->GetIdentifier() : std::string();
}

TRef<IHL7CE> TQuantityValueModel::SelectedUnit() const {
  if (UnitIndex < 0 || UnitIndex >= static_cast<int>(Units.size())) return {};
  return Units[static_cast<std::size_t>(UnitIndex)];
}

void TQuantityValueModel::TakeUnit(const TRef<IHL7CE>& unit) {
  if (!unit) return;
  for (std::size_t i = 0; i < Units.size(); ++i) {
    // The unit code is compared with its letter case, because in UCUM case changes the meaning
    // ("m" is metre, "M" is mega); the name of the coding system is compared without it.
    if (Units[i]->GetIdentifier() == unit->GetIdentifier() &&
        UnitTextsEqual(Units[i]->GetNameOfCodingSystem(), unit->GetNameOfCodingSystem())) {
      UnitIndex = static_cast<int>(i);
      return;
    }
  }
  // An unknown unit joins the list as a copy, so the entry does not hang on the message object it
  // came from.
  auto copy = MakeRef<TDefaultCE>();
  AssignCE(unit, TRef<IHL7CE>(copy.get()), THL7Version::hl7v_unknown);
  Units.push_back(TRef<IHL7CE>(copy.get()));
  UnitIndex = static_cast<int>(Units.size()) - 1;
}

double TQuantityValueModel::GelloNumber() const {
  if (!HaveData()) return kNaN;
  // A received 5.678 shown as "5.7" gives rules 5.678, and a received "<5" gives 4. The type of
  // the received row decides here, not the look of the text.
  if (KeepsReceivedValue()) {
    if (FReceived.Type() == "SN")
      return QuantityComparatorNumber(FKeptComparator, FKeptNum1, DecimalsFor(FKeptNum1));
    return FullPrecision;
  }
  if (IsStructuredNumeric(Text)) {
    std::string comparator, num1, separator, num2;
    if (!QuantitySplitStructured(Text, comparator, num1, separator, num2)) return kNaN;
    return QuantityComparatorNumber(comparator, num1, DecimalsFor(num1));
  }
  if (std::isnan(FullPrecision)) {
    // Text that is no number gives rules no number at all (never 0).
    double number = 0;
    return TextToNumber(Text, number) ? number : kNaN;
  }
  return FullPrecision;
}

TRef<IOCLAny> TQuantityValueModel::GetOCLValue() const {
  // Two kinds of null are kept apart: an empty field is a null quantity, while text that cannot be
  // read as a number is a null any with a reason.
  if (!HaveData()) return QuantityNullPQ();
  const bool structured =
      KeepsReceivedValue() ? FReceived.Type() == "SN" : IsStructuredNumeric(Text);
  if (structured) {
    std::string comparator = FKeptComparator, num1 = FKeptNum1, separator, num2;
    // For a kept row the parts taken from the message are used as they are; typed text replaces
    // them with its own split.
    if (!KeepsReceivedValue() && !QuantitySplitStructured(Text, comparator, num1, separator, num2))
      return TRef<IOCLAny>(TOCLAny::CreateNull("not a number").get());
    double x = 0;
    if (!TextToNumber(num1, x)) return TRef<IOCLAny>(TOCLAny::CreateNull("not a number").get());
    return QuantityPQ(GelloNumber(), UnitText());
  }
  const double number = GelloNumber();
  if (std::isnan(number)) return TRef<IOCLAny>(TOCLAny::CreateNull("not a number").get());
  return QuantityPQ(number, UnitText());
}

bool TQuantityValueModel::KeepsReceivedRow() const {
  // This is stricter than KeepsReceivedValue: after a change of unit or range the value may still
  // go back as received, while units and range are written from the panel.
  return KeepsReceivedValue() && UnitIndex == FKeptUnitIndex && ReferenceRange == FKeptRange;
}

// Units and range are written before the value because the flag at the end is worked out from the
// range read back from the row.
void TQuantityValueModel::WriteOBX(const TRef<IOBX>& obx) const {
  if (KeepsReceivedRow()) {
    // The units and the range as they came, an absent one absent, whatever the panel shows.
    auto none = MakeRef<TDefaultCE>();
    // Assigning the empty element clears units that the row may already hold, so absent units stay
    // absent.
    AssignCE(FReceivedUnits ? FReceivedUnits : TRef<IHL7CE>(none.get()), obx->GetUnits(),
             THL7Version::hl7v_unknown);
    obx->SetReferences_Range(FReceivedRange);
  } else {
    if (auto unit = SelectedUnit()) {
      // A unit keeps its own coding system; one without any is UCUM's.
      auto units = obx->GetUnits();
      AssignCE(unit, units, THL7Version::hl7v_unknown);
      if (units->GetIdentifier().empty()) units->SetNameOfCodingSystem("");
      else if (units->GetNameOfCodingSystem().empty()) units->SetNameOfCodingSystem(kUCUM);
    }
    obx->SetReferences_Range(ReferenceRange);
  }
  // Flag 0 is emptied first; after that either the received flags are put back or a new one is
  // calculated.
  obx->SetAbnormal_Flags(0, "");
  if (KeepsReceivedValue()) {
    // The received value, its type and its flags go back as they came, however they are shown.
    if (FReceived.Type() == "SN") {
      obx->SetValue_Type("SN");
      auto sn = Supports<IHL7SN>(obx->GetObservation_Value(0));
      sn->SetComparator(FKeptComparator);
      sn->SetNum1(FKeptNum1);
      sn->SetSeparator(FKeptSeparator);
      sn->SetNum2(FKeptNum2);
      FReceived.WriteFlags(obx);
    } else {
      FReceived.Write(obx);
    }
    // Leaving here keeps a calculated flag from overwriting the flags the sender gave.
    return;
  }
  if (IsStructuredNumeric(Text)) {
    obx->SetValue_Type("SN");
    auto sn = Supports<IHL7SN>(obx->GetObservation_Value(0));
    sn->SetComparator(Text);
    HL7_v2_VMR_V1::ParseSNValue(sn);
  } else {
    obx->SetValue_Type("NM");
    // The number goes out as the edit holds it: as typed, or as a rule's result was shown. The
    // archetype's decimal places format what is shown, never what the user typed.
    const std::string value = TrimmedText();
    // An emptied field writes no value but still marks the row as "NM".
    if (!value.empty()) WriteOBXText(obx, "NM", value);
  }
  // The comparison uses GelloNumber, so "<0.5" is judged as 0.4 and a rule's result by its full
  // precision and not by its rounded text.
  const std::string flag =
      AbnormalFlagFor(GelloNumber(), obx->GetReferences_Range(), DecimalsFor(TrimmedText()));
  obx->SetAbnormal_Flags(0, flag);
}

void TQuantityValueModel::SetFromOBX(const TRef<IOBX>& obx) {
  const std::string type = obx->GetValue_Type();
  bool taken = false;
  if (type == "NM" || type == "ST") {
    taken = true;
    const std::string text = FirstOBXValueText(obx);
    double number = 0;
    // The row is taken before the number is tried, so that even unreadable content can go back
    // unchanged while the panel shows an error.
    FReceived.Take(obx);
    if (TextToNumber(text, number)) {
      // The edit may show the number rounded; the hint gives it as it came.
      Text = DecimalPlaces >= 0 ? FormatRoundedNumber(number, DecimalPlaces) : Trim(text);
      FullPrecision = number;
      OriginalValue = Trim(text);
      Hint = kOriginalValueHint + OriginalValue;
      ErrorShown = false;
    } else {
      Text = kQuantityErrorText;
      FullPrecision = kNaN;
      Hint = std::string("ERROR - cannot convert \"") + text + "\" to a number";
      ErrorShown = true;
    }
    FKeep = true;
    // The shown text is recorded after formatting, since it is the rounded form that the panel
    // displays.
    FKeptShown = Text;
  } else if (type == "SN") {
    auto sn = Supports<IHL7SN>(obx->GetObservation_Value(0));
    if (sn) {
      taken = true;
      FReceived.Take(obx);
      FullPrecision = kNaN;
      FKeptComparator = sn->GetComparator();
      FKeptNum1 = sn->GetNum1();
      FKeptSeparator = sn->GetSeparator();
      FKeptNum2 = sn->GetNum2();
      // The parts are joined without blanks: "<" and "5" show as "<5"; "1", "-" and "2" as "1-2".
      Text = FKeptComparator + FKeptNum1 + FKeptSeparator + FKeptNum2;
      ErrorShown = false;
      FKeep = true;
      FKeptShown = Text;
    }
  }
  auto units = obx->GetUnits();
  if (units && !units->GetIdentifier().empty()) {
    auto unit = MakeRef<TDefaultCE>();
    AssignCE(units, TRef<IHL7CE>(unit.get()), THL7Version::hl7v_unknown);
    // The assumed coding system goes into the panel's copy; FReceivedUnits below is copied from
    // the row again and keeps a missing system missing.
    if (unit->GetNameOfCodingSystem().empty()) unit->SetNameOfCodingSystem(kUCUM);
    TakeUnit(TRef<IHL7CE>(unit.get()));
  }
  // An empty range in the row leaves the archetype's range on display, while FReceivedRange
  // records that none came.
  if (!obx->GetReferences_Range().empty()) ReferenceRange = obx->GetReferences_Range();
  // For other value types unit and range have been taken over, but the model has no value to send
  // back.
  if (!taken) return;
  // What the row goes back as until the user changes its value, its unit or its range.
  FReceivedUnits = nullptr;
  if (units && !units->GetIdentifier().empty()) {
    auto copy = MakeRef<TDefaultCE>();
    AssignCE(units, TRef<IHL7CE>(copy.get()), THL7Version::hl7v_unknown);
    FReceivedUnits = TRef<IHL7CE>(copy.get());
  }
  FReceivedRange = obx->GetReferences_Range();
  // The baselines for KeepsReceivedRow are read last, after TakeUnit and the range have settled
  // what the panel shows.
  FKeptUnitIndex = UnitIndex;
  FKeptRange = ReferenceRange;
}

void TQuantityValueModel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  Text.clear();
  FullPrecision = kNaN;
  ErrorShown = false;
  // The received row is forgotten first, so that WriteOBX sends the rule's result and not the old
  // value.
  Forget();
  if (!value || value->unDefined()) {
    Clear();
    return;
  }
  if (auto pq = Supports<IPQ>(value)) {
    auto number = pq->Getvalue();
    if (!number || number->unDefined() || std::isnan(number->GetasExtended())) {
      Clear();
      return;
    }
    const double x = number->GetasExtended();
    // With one decimal place a result of 5.678 shows as "5.7" and is sent that way, while rules
    // that read this field go on with 5.678. Without an element the number's own text is shown.
    if (!HasElement) Text = number->GetasString();
    else Text = DecimalPlaces >= 0 ? FormatRoundedNumber(x, DecimalPlaces) : GeneralNumberText(x);
    FullPrecision = x;
    OriginalValue = GeneralNumberText(FullPrecision);
    Hint = kOriginalValueHint + OriginalValue;
    auto unit = pq->Get_unit_();
    const std::string unitText = unit ? unit->GetasString() : std::string();
    if (!unitText.empty())
      TakeUnit(TRef<IHL7CE>(MakeRef<TDefaultCE>(unitText, "", kUCUM, "", "", "").get()));
    return;
  }
  if (auto text = Supports<IOCLString>(value)) {
    Text = text->GetasString();
    double number = 0;
    // A text result is shown whatever it says, but it counts as a number only when it reads as
    // one. A value that is neither quantity nor text leaves the field empty.
    FullPrecision = IsNumericText(Text, true) && TextToNumber(Text, number) ? number : kNaN;
  }
}

std::string TQuantityValueModel::ValidationError(const std::string& caption) const {
  // A received value is not refused, even one shown as an error, because the user did not type it.
  if (Text.empty() || KeepsReceivedValue()) return {};
  if (IsNumericText(Text, true)) return DecimalsRefusal(caption);
  if (IsStructuredNumeric(Text)) {
    std::string comparator, num1, separator, num2;
    if (QuantitySplitStructured(Text, comparator, num1, separator, num2))
      return DecimalsRefusal(caption);
  }
  return caption + kNotNumericMessage + "\"" + Text + "\"";
}

std::string TQuantityValueModel::DecimalsRefusal(const std::string& caption) const {
  if (DecimalPlaces < 0 || Text.empty() || KeepsReceivedValue()) return {};
  const std::string typed = TrimmedText();
  std::vector<std::string> numbers{typed};
  if (IsStructuredNumeric(typed)) {
    std::string comparator, num1, separator, num2;
    if (!QuantitySplitStructured(typed, comparator, num1, separator, num2)) return {};
    // Both ends of a range are checked: with a limit of 1, "1-2.25" is refused for its second
    // number. An empty second part counts as 0 decimals.
    numbers = {num1, num2};
  }
  for (const std::string& number : numbers) {
    // Typed zeros count, so "1.50" is refused as well when one place is allowed.
    if (DecimalsOfText(number) <= DecimalPlaces) continue;
    const std::string places = DecimalPlaces == 0 ? std::string("a whole number")
                               : DecimalPlaces == 1
                                   ? std::string("1 decimal place")
                                   : std::to_string(DecimalPlaces) + " decimal places";
    return Format(kTooManyDecimals, {caption, places, typed});
  }
  return {};
}

// ---------------------------------------------------------------------------------------------

std::string DurationOffsetText(const TDomainDataType* type, bool& clearCaption) {
  // Duration types ask the caller to clear the caption and add their mask or "low - high"; any
  // other type returns the bare offset caption.
  clearCaption = false;
  std::string mask;
  if (auto duration = dynamic_cast<const TDurationData*>(type)) {
    clearCaption = true;
    mask = duration->DurationMask();
  } else if (auto range = dynamic_cast<const TDurationRangeData*>(type)) {
    clearCaption = true;
    mask = range->RangeLow() + " - " + range->RangeHigh();
  }
  return kOffsetCaption + mask;
}

bool TextFromOBX(const TRef<IOBX>& obx, std::string& text) {
  const std::string type = obx->GetValue_Type();
  if (type != "FT" && type != "ST") return false;
  // The two stripped characters are the bold marks that RuleTextToHL7 writes. For other value
  // types `text` is left unchanged.
  text = StripChars(FirstOBXValueText(obx), "\x02\x03");
  return true;
}

// ---------------------------------------------------------------------------------------------

const std::vector<std::string>& AbnormalFlagChoices() {
  static const std::vector<std::string> flags{"H", "L", "HH", "LL", "A", "R", "S", "N"};
  return flags;
}

TRef<IOCLAny> CodedOCLValue(const TRef<IHL7CE>& ce) {
  if (!ce) return NullConceptOCLValue();
  // A SNOMED system without its code (typed text only) has no expression to parse.
  const bool primary = IsSnomedCodingSystem(ce->GetNameOfCodingSystem());
  const bool alternate = IsSnomedCodingSystem(ce->GetNameOfAlternateCodingSystem());
  // The alternate code matters only when the primary system is not SNOMED, so a primary one
  // without its code is caught even if an alternate code is present.
  if ((primary && ce->GetIdentifier().empty()) || (!primary && alternate && ce->GetAlternateIdentifier().empty()))
    return TRef<IOCLAny>(HL7_CE_To_ISO_CD(ce).get());
  return ConceptOCLValue(ce);
}

TRef<IHL7CE> CEFromCodedValue(const TRef<IOCLAny>& value) {
  TRef<ICD> cd = Supports<ICD>(value);
  return cd ? CEFromConcept(cd) : TRef<IHL7CE>();
}

void PromoteLocalCode(const TRef<IHL7CE>& ce) {
  // Nothing moves when a primary code exists, so calling this twice changes nothing more.
  if (!ce || !ce->GetIdentifier().empty() || ce->GetAlternateIdentifier().empty()) return;
  ce->SetIdentifier(ce->GetAlternateIdentifier());
  ce->SetNameOfCodingSystem(ce->GetNameOfAlternateCodingSystem());
  ce->SetAlternateIdentifier("");
  ce->SetNameOfAlternateCodingSystem("");
  // A primary text already present wins, and the alternate text is dropped in either case.
  if (ce->GetText().empty() && !ce->GetAlternateText().empty()) ce->SetText(ce->GetAlternateText());
  ce->SetAlternateText("");
}

int InitialChoiceIndex(const std::vector<TRef<IHL7CE>>& entries, const std::string& assumedValue,
                       int defaultIndex) {
  int index = -1;
  if (!assumedValue.empty()) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i]->GetIdentifier() == assumedValue ||
          entries[i]->GetAlternateIdentifier() == assumedValue) {
        index = static_cast<int>(i);
        break;
      }
  }
  // A valid default index overrides a match on the assumed value: with a match at 2 and default 0
  // the result is 0, with default -1 it stays 2.
  if (defaultIndex >= 0 && defaultIndex < static_cast<int>(entries.size())) index = defaultIndex;
  return index;
}

std::string ObservationDateForOBX(const std::string& hl7DateTime) {
  return hl7DateTime.empty() ? std::string() : RemoveHL7TimeZone(hl7DateTime);
}

// ---------------------------------------------------------------------------------------------

bool ConstraintChoiceQuery(TDataElement* element, std::string& query) {
  query.clear();
  if (!element) return false;
  auto type = dynamic_cast<TReferenceSectionData*>(element->DomainDataType());
  // Just a section with exactly one choice qualifies, and that choice must be an "ac" constraint
  // code. The query is emptied beforehand, so an early false leaves no old text in it.
  if (!type || type->Choices().Count() != 1) return false;
  const std::string choice = type->Choices()[0];
  if (choice.rfind("ac", 0) != 0) return false;
  return element->ExtractTerminologyQuery(choice, kPreferredBindingTerminology, query);
}

TsmTopLevelConcept TopLevelConceptForQuery(const std::string& query) {
  const std::string lower = LowerCase(query);
  // The order decides when both words occur: a query naming a procedure and a medication counts as
  // a procedure. Anything unrecognised is searched as a finding.
  if (lower.find("procedure") != std::string::npos) return TsmTopLevelConcept::tlProcedure;
  if (lower.find("medication") != std::string::npos) return TsmTopLevelConcept::tlPharmProduct;
  return TsmTopLevelConcept::tlClinicalFinding;
}

bool FragmentNameForQuery(const std::string& query, std::string& fragmentName) {
  // The prefix must match in letter case and stand at the start: "SMF-Route-1" gives "Route-1".
  // Without it the output is left untouched.
  if (query.rfind("SMF-", 0) != 0) return false;
  fragmentName = query.substr(4);
  return true;
}

bool HL7TableNameForQuery(const std::string& query, std::string& tableName) {
  if (query.rfind("HL7TABLE-", 0) != 0) return false;
  tableName = TextAfterChar('-', query);
  return true;
}

namespace {

THL7TableSource& ArchetypeHL7TableSource() {
  // Being local to the function, the source exists from the first call on, so it can be set during
  // the start-up of other modules.
  static THL7TableSource source;
  return source;
}

}  // namespace

void LogArchetypeValueException(const std::string& location) {
  // The panel goes on without the log.
  LogWithoutRaising([&] {
    // Without a log or a current exception nothing is sent.
    if (TRef<IebLog> log = FrameworkLog())
      if (std::shared_ptr<const Exception> e = CurrentException())
        log->SendException(*e, location, true);
  });
}

void SetArchetypeHL7TableSource(THL7TableSource source) {
  ArchetypeHL7TableSource() = std::move(source);
}

TRef<IHL7CEList> HL7TableChoices(const std::string& query) {
  std::string table;
  if (HL7TableNameForQuery(query, table)) {
    try {
      // A source that has been set replaces the lookup cache entirely; an empty one switches back
      // to the cache.
      TRef<IHL7CEList> rows = ArchetypeHL7TableSource()
                                  ? ArchetypeHL7TableSource()(table)
                                  : GetHL7TableLookup()->HL7Table(table, false);
      if (rows && rows->GetCount() > 0) return rows;
    } catch (...) {
      PassOnOutOfMemory();
      LogArchetypeValueException("HL7TableChoices");
    }
  }
  // A query of another kind, an empty table and a failed lookup all end here, so the caller gets a
  // list with at least one row, in this case the error entry.
  auto list = MakeRef<TCEDecoder>();
  list->Add(TRef<IHL7CE>(
      MakeRef<TDefaultCE>(kLookupErrorCode, kLookupTableNotFound, "L", "", "", "").get()));
  return TRef<IHL7CEList>(list.get());
}

// ---------------------------------------------------------------------------------------------

std::string FreeTextValueType(THL7Datatypes types, const std::string& text) {
  // FT is the answer whenever ST is not allowed, even if the set lacks FT too. With both allowed,
  // "a\r\nb" goes as FT, but a lone line feed stays ST.
  if (!types.Contains(THL7Datatype::ST)) return "FT";
  if (text.find("\r\n") != std::string::npos && types.Contains(THL7Datatype::FT)) return "FT";
  return "ST";
}

std::string StripTrailingLineEnds(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

std::string RuleTextToHL7(const std::string& text) {
  // "<b>High</b>" becomes the word between the characters 2 and 3.
  return StringReplace(StringReplace(text, "</b>", "\x03", rfReplaceAll), "<b>", "\x02",
                       rfReplaceAll);
}

bool TFreeTextModel::ReceivedText(const std::string& text, bool hasInitializeRule) {
  // The original is stored even when the result is false because an initialize rule exists, so the
  // user can still go back to it from the menu.
  OriginalText = text;
  if (!OriginalText.empty() && !HasMenuItem(kMenuRevertOriginal))
    MenuItems.emplace_back(kMenuRevertOriginal);
  UserEdited = false;
  return !hasInitializeRule;
}

void TFreeTextModel::RuleReplaces(const std::string& current) {
  // Several rule runs in a row keep the user's text: the first one saves it and clears UserEdited,
  // so the next does not overwrite it with the previous rule's output.
  if (!UserEdited) return;
  if (!HasMenuItem(kMenuRevertUser)) MenuItems.emplace_back(kMenuRevertUser);
  UserLastText = current;
  UserEdited = false;
}

bool TFreeTextModel::HasMenuItem(const std::string& item) const {
  for (const auto& existing : MenuItems)
    if (existing == item) return true;
  return false;
}

}  // namespace halyard
