// The values behind the date, yes/no and number panels.
#include "archetype_ui/models/DateBooleanNumberModels.h"

#include <cmath>
#include <limits>

#include "archetype/ArchetypeGroups.h"
#include "archetype/ConstraintsDateTime.h"
#include "archetype/ConstraintsNumeric.h"
#include "archetype/ConstraintsText.h"
#include "archetype_ui/values/ArchetypeValueHelpers.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/util/HL7UtilMessages.h"
#include "iso21090/IsoTypesGen.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "iso21090/isoTS.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "vmr/VmrISOToHL7.h"

namespace halyard {

namespace {

// The yes/no answers by index (0 yes, 1 no, 2 uncertain) and the texts they are recognised by.
struct TYesNoAnswer {
  // Serves both directions: matched against a received identifier and written as the identifier.
  const char* Code;
  const char* Text;
  // Used only to recognise a received text; the text written out is `Text`.
  const char* ReadText;
};
// Positions are the answer indexes used throughout the models, so reordering rows would change the
// meaning of stored choices.
constexpr TYesNoAnswer kYesNoAnswers[] = {
    {kSNOMEDTrueCode, kSNOMEDTrueText, "true"},
    {kSNOMEDFalseCode, kSNOMEDFalseText, "false"},
    {kSNOMEDUncertainCode, kSNOMEDUncertainText, "unknown"},
};

// The answer index a received coded value names, by code first, then by text; -1 for none.
int YesNoAnswerOf(const TRef<IHL7CE>& ce) {
  if (!ce) return -1;
  for (int index = 0; index < 3; ++index) {
    // Each answer is tried on code and text before the next one, so the lowest index that matches
    // on either is returned.
    if (ce->GetIdentifier() == kYesNoAnswers[index].Code ||
        SameText(ce->GetText(), kYesNoAnswers[index].ReadText))
      return index;
  }
  return -1;
}

void WriteYesNoAnswer(const TRef<IHL7CE>& ce, int index) {
  ce->SetNameOfCodingSystem(kSNOMEDCodingSystem);
  // An index without an answer, such as -1, leaves only the coding system set; identifier and text
  // are not touched.
  if (index < 0 || index > 2) return;
  ce->SetIdentifier(kYesNoAnswers[index].Code);
  ce->SetText(kYesNoAnswers[index].Text);
}

std::string TrimmedCopy(const std::string& text) { return Trim(text); }

// Passes null on for a null element; the dynamic_casts in the ReadDataType methods then simply
// fail.
const TDomainDataType* DataTypeOf(const TDataElement* element) {
  return element ? element->DomainDataType() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Dates

void TDateValueModel::ReadDataType(const TDomainDataType* type) {
  std::string mask;
  if (auto date = dynamic_cast<const TDateData*>(type)) {
    mask = date->DateMask();
  } else if (auto dateTime = dynamic_cast<const TDateTimeData*>(type)) {
    mask = dateTime->DateTimeMask();
  } else {
    // A type that is neither date nor date-time leaves both masks as they were.
    return;
  }
  FMaximumMask = mask;
  // The minimum mask is the full mask without its trailing "X" or "x" characters: "YYYYMMXX" gives
  // "YYYYMM". An "X" followed by another character stays, and a mask of nothing but "X" gives an
  // empty minimum.
  std::string minimum = mask;
  while (!minimum.empty() && (minimum.back() == 'X' || minimum.back() == 'x')) minimum.pop_back();
  FMinimumMask = minimum;
}

void TDateValueModel::ReadDataElement(TDataElement* element) { ReadDataType(DataTypeOf(element)); }

// Stores the control's text and value as given; unlike SetValue it does not cut the value to the
// mask.
void TDateValueModel::SetEntered(const std::string& text, const std::string& hl7Value) {
  FText = text;
  FValue = hl7Value;
}

void TDateValueModel::SetValue(const std::string& hl7Value) {
  FValue = hl7Value;
  // Cuts by length alone: with a mask of 8 characters "202401151030" becomes "20240115". An empty
  // mask sets no limit.
  if (!FMaximumMask.empty() && FValue.size() > FMaximumMask.size())
    FValue.resize(FMaximumMask.size());
  FText = FValue;
}

TRef<IOCLAny> TDateValueModel::GetOCLValue() const {
  // While the received value is kept, rules get its full text, not the form SetValue may have
  // shortened to the mask.
  return TRef<IOCLAny>(
      TTS::CreateValued(KeepsReceivedValue() ? FReceived.Text() : FValue).get());
}

bool TDateValueModel::SetFromOBX(const TRef<IOBX>& obx) {
  const std::string valueType = obx->GetValue_Type();
  if (valueType != "DT" && valueType != "TS") return false;
  FReceived.Take(obx);
  SetValue(FReceived.Text());
  // Records the value after the cut, since that is what is shown; the uncut text remains in
  // FReceived.
  FReceivedShown = FValue;
  FReceivedPending = true;
  return true;
}

// Takes the value now in FValue as the shown form of the received row, in case the control
// restated it after SetFromOBX. It works once per received row; a later call must not pass off a
// changed value as the received one.
void TDateValueModel::ControlShows() {
  if (!FReceivedPending) return;
  FReceivedPending = false;
  FReceivedShown = FValue;
}

bool TDateValueModel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  TRef<ITS> stamp = Supports<ITS>(value);
  if (!stamp) return false;
  // A rule's value replaces the received one, so the old row must no longer be written back.
  FReceived.Forget();
  SetValue(ISO_TS_To_HL7_DT(stamp));
  return true;
}

void TDateValueModel::WriteOBX(const TRef<IOBX>& obx) const {
  if (KeepsReceivedValue()) {
    FReceived.Write(obx);
    return;
  }
  // Up to 8 characters go out as a date and longer values as a time stamp: "20240115" is "DT",
  // "202401151030" is "TS". An empty value also goes out as "DT".
  WriteOBXText(obx, FValue.size() < 9 ? "DT" : "TS", FValue);
}

// ---------------------------------------------------------------------------------------------
// Three-choice yes/no

TRef<IOCLAny> TTriBooleanModel::GetOCLValue() const {
  // Index 2 (uncertain) and -1 (no choice) both remain unknown for rules.
  TRTTIExtendedBoolean answer = rtti_unknown;
  if (FItemIndex == 0) answer = rtti_true;
  if (FItemIndex == 1) answer = rtti_false;
  return TRef<IOCLAny>(TOCLBoolean::BooleanValue(answer).get());
}

bool TTriBooleanModel::SetFromOBX(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() != "CE") return false;
  const int answer = YesNoAnswerOf(FirstOBXValueCE(obx));
  // An unrecognised code is refused before any member changes, so the previous answer stays.
  if (answer == -1) return false;
  FItemIndex = answer;
  FReceived.Take(obx);
  FReceivedIndex = answer;
  return true;
}

bool TTriBooleanModel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  TRef<IOCLBoolean> answer = Supports<IOCLBoolean>(value);
  // Cleared first, so a null, undefined or non-boolean value ends as no choice, and the method
  // still returns true.
  FItemIndex = -1;
  if (!answer || answer->unDefined()) return true;
  switch (answer->asOCLBoolean()) {
    case rtti_true: FItemIndex = 0; break;
    case rtti_false: FItemIndex = 1; break;
    // A defined value that is neither true nor false selects nothing; it does not select index 2,
    // uncertain.
    default: break;
  }
  return true;
}

void TTriBooleanModel::WriteOBX(const TRef<IOBX>& obx) const {
  // The received row goes back only while its own answer is selected. Returning to that answer
  // after another choice restores it.
  if (FReceived.Held() && FItemIndex == FReceivedIndex) {
    FReceived.Write(obx);
    return;
  }
  WriteYesNoAnswer(WriteOBXCE(obx), FItemIndex);
}

// ---------------------------------------------------------------------------------------------
// Check box

void TCheckBoxBooleanModel::ReadDataType(const TDomainDataType* type) {
  // Another data type leaves the normal value unchanged.
  if (auto boolean = dynamic_cast<const TBooleanData*>(type)) FNormalValue = boolean->NormalValue();
}

void TCheckBoxBooleanModel::ReadDataElement(TDataElement* element) {
  ReadDataType(DataTypeOf(element));
}

TRef<IOCLAny> TCheckBoxBooleanModel::GetOCLValue() const {
  // A received answer that is neither yes nor no stays unknown for rules.
  if (FReceived.Held() && FReceivedAnswer != 0 && FReceivedAnswer != 1)
    return TRef<IOCLAny>(TOCLBoolean::BooleanValue(rtti_unknown).get());
  // Without such a received answer the box has only two states, so an unchecked box means false,
  // not unknown.
  return TRef<IOCLAny>(TOCLBoolean::BooleanValue(FChecked).get());
}

bool TCheckBoxBooleanModel::SetFromOBX(const TRef<IOBX>& obx) {
  if (obx->GetValue_Type() != "CE") return false;
  const int answer = YesNoAnswerOf(FirstOBXValueCE(obx));
  // Uncertain (2) and unrecognised (-1) answers show an unchecked box. FReceivedAnswer keeps the
  // difference, which GetOCLValue needs to report them as unknown.
  FChecked = answer == 0;
  FReceived.Take(obx);
  FReceivedAnswer = answer;
  return true;
}

bool TCheckBoxBooleanModel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  TRef<IOCLBoolean> answer = Supports<IOCLBoolean>(value);
  // Only a defined true checks the box; null, undefined and other kinds of value uncheck it.
  FChecked = answer && !answer->unDefined() && answer->asOCLBoolean() == rtti_true;
  FReceived.Forget();
  return true;
}

void TCheckBoxBooleanModel::WriteOBX(const TRef<IOBX>& obx) const {
  // A held row is sent back whole, so the abnormal flag below is worked out only for an answer
  // made here.
  if (FReceived.Held()) {
    FReceived.Write(obx);
    return;
  }
  WriteYesNoAnswer(WriteOBXCE(obx), FChecked ? 0 : 1);
  // The flag is "A" when the answer is the opposite of the normal value: normal false and checked,
  // or normal true and unchecked. Otherwise it is written as empty, which also covers a normal
  // value that is neither.
  std::string flag;
  if (FNormalValue == rtti_false && FChecked) flag = "A";
  if (FNormalValue == rtti_true && !FChecked) flag = "A";
  obx->SetAbnormal_Flags(0, flag);
}

// ---------------------------------------------------------------------------------------------
// Numbers

bool TNumberTextModel::HaveData() const { return !TrimmedCopy(FText).empty(); }

bool TNumberTextModel::SetFromOBX(const TRef<IOBX>& obx) {
  const std::string valueType = obx->GetValue_Type();
  // "ST" is taken as well as "NM", so the text may be no number; it is stored as it came and
  // parsed only when a number is needed.
  if (valueType != "NM" && valueType != "ST") return false;
  FReceived.Take(obx);
  FText = FReceived.Text();
  return true;
}

// Returns true when the row has been written in full; the WriteOBX methods must then stop, or they
// would overwrite it.
bool TNumberTextModel::WriteReceived(const TRef<IOBX>& obx) const {
  if (!KeepsReceivedValue()) return false;
  FReceived.Write(obx);
  return true;
}

void TIntegerValueModel::ReadDataType(const TDomainDataType* type) {
  if (auto range = dynamic_cast<const TIntegerRangeData*>(type)) {
    FMinimum = range->RangeLow();
    FMaximum = range->RangeHigh();
  } else {
    // The limits for a type without an integer range: zero up to the largest 32-bit signed number,
    // so a typed "-5" is raised to "0".
    FMinimum = 0;
    FMaximum = 2147483647;
  }
}

void TIntegerValueModel::ReadDataElement(TDataElement* element) {
  ReadDataType(DataTypeOf(element));
}

bool TIntegerValueModel::WholeNumber(std::int64_t& number) const {
  return TryStrToInt64(TrimmedCopy(FText), number);
}

TRef<IOCLAny> TIntegerValueModel::GetOCLValue() const {
  std::int64_t number = 0;
  // Blank or unreadable text gives rules a null value, so it cannot be mistaken for an entered 0.
  if (!WholeNumber(number)) return TRef<IOCLAny>(TOCLAny::CreateNull("not a whole number").get());
  return TRef<IOCLAny>(MakeRef<TOCLInteger>(number).get());
}

void TIntegerValueModel::KeepInLimits() {
  // The received value is the sender's, not a number the user typed.
  if (KeepsReceivedValue()) return;
  std::int64_t number = 0;
  // Text that is no whole number is left for the user to see. With limits 1 to 10, "12" becomes
  // "10" and "0" becomes "1", while a number within the limits keeps its text exactly as typed.
  if (!TryStrToInt64(TrimmedCopy(FText), number)) return;
  if (number < FMinimum) FText = std::to_string(FMinimum);
  if (number > FMaximum) FText = std::to_string(FMaximum);
}

bool TIntegerValueModel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  if (!value) return false;
  std::string alternate;
  std::int64_t number = 0;
  FReceived.Forget();
  if (TRef<IOCLInteger> integer = Supports<IOCLInteger>(value)) {
    // From here on, a value of a supported kind that is undefined or does not read as a whole
    // number empties the text; it does not become 0.
    FText = integer->unDefined() ? std::string() : std::to_string(integer->GetasInt64());
  } else if (OrdinalAlternateOf(value, alternate)) {
    FText = TryStrToInt64(Trim(alternate), number) ? std::to_string(number) : std::string();
  } else if (TRef<IOCLString> text = Supports<IOCLString>(value)) {
    FText = !text->unDefined() && TryStrToInt64(TrimmedCopy(text->GetasString()), number)
                ? std::to_string(number)
                : std::string();
  } else if (TRef<IOCLReal> real = Supports<IOCLReal>(value)) {
    const double x = real->GetasExtended();
    // Infinities and NaN have no whole number to round to, so they are caught before Round is
    // called.
    FText = real->unDefined() || !std::isfinite(x) ? std::string() : std::to_string(Round(x));
  } else {
    return false;
  }
  return true;
}

void TIntegerValueModel::WriteOBX(const TRef<IOBX>& obx) const {
  if (WriteReceived(obx)) return;
  // Comes after the received-row test, because a kept row retains its own flags.
  ClearFirstAbnormalFlag(obx);
  // A blank edit (written only when empty panels write too) is no value, not 0; text that is no
  // whole number goes out as it stands rather than as a made-up number.
  std::int64_t number = 0;
  const std::string trimmed = TrimmedCopy(FText);
  // A number is written in normal form, so "007" goes out as "7"; "abc" goes out unchanged.
  WriteOBXText(obx, "NM", WholeNumber(number) ? std::to_string(number) : trimmed);
}

// ---------------------------------------------------------------------------------------------
// Reals

void TRealValueModel::ReadDataType(const TDomainDataType* type) {
  if (auto numeric = dynamic_cast<const TNumericalData*>(type)) {
    const int places = numeric->DecimalPlaces();
    // Two places give "#.##". A count outside 1 to 18 leaves the display format as it was.
    if (places >= 1 && places <= 18) FDisplayFormat = "#." + std::string(places, '#');
  }
  // Tested separately from the decimals above, so a type without a range still gets its format and
  // then the default limits below.
  if (auto range = dynamic_cast<const TExtendedRangeData*>(type)) {
    FMinimum = range->RangeLow();
    FMaximum = range->RangeHigh();
  } else {
    FMinimum = -2147483647.0;
    FMaximum = 2147483647.0;
  }
}

void TRealValueModel::ReadDataElement(TDataElement* element) { ReadDataType(DataTypeOf(element)); }

void TRealValueModel::SetValue(double value) {
  // NaN stands for no value and shows as blank; the unreadable rule strings in SetCalculatedValue
  // rely on this.
  if (std::isnan(value)) {
    FText.clear();
    return;
  }
  // The text is all that is stored, so digits dropped here are lost to rules and to the OBX too.
  // With "#.##", 1.239 is kept as "1.24", 0.5 comes as ".5" and is shown as "0.5", -0.5 comes as
  // "-.5" and is shown as "-0.5".
  std::string shown = FormatFloat(FDisplayFormat, value);
  // "#" digits drop a lone zero before the point; an edit that shows a value never shows it blank.
  if (shown.empty()) shown = "0";
  else if (shown[0] == '.') shown.insert(0, "0");
  else if (shown.size() > 1 && shown[0] == '-' && shown[1] == '.') shown.insert(1, "0");
  FText = shown;
}

// Gives 0 for blank or unreadable text, so a caller cannot tell that from a real 0; GetOCLValue
// makes the distinction.
double TRealValueModel::Value() const {
  double value = 0;
  return TryStrToFloat(TrimmedCopy(FText), value) ? value : 0.0;
}


TRef<IOCLAny> TRealValueModel::GetOCLValue() const {
  double value = 0;
  // Text may parse and still not be finite, so both are tested before a real is handed to rules.
  if (!TryStrToFloat(TrimmedCopy(FText), value) || !std::isfinite(value))
    return TRef<IOCLAny>(TOCLAny::CreateNull("not a number").get());
  return TRef<IOCLAny>(MakeRef<TOCLReal>(value, -1).get());
}

bool TRealValueModel::SetCalculatedValue(const TRef<IOCLAny>& value) {
  if (!value) return false;
  FReceived.Forget();
  std::string alternate;
  if (TRef<IOCLReal> real = Supports<IOCLReal>(value)) {
    SetValue(real->GetasExtended());
  } else if (OrdinalAlternateOf(value, alternate)) {
    SetValue(StrToIntDef(alternate, 0));
  } else if (TRef<IOCLString> text = Supports<IOCLString>(value)) {
    double number = 0;
    // A string that is no number is passed on as NaN, which blanks the text.
    SetValue(TryStrToFloat(TrimmedCopy(text->GetasString()), number)
                 ? number
                 : std::numeric_limits<double>::quiet_NaN());
  } else {
    return false;
  }
  return true;
}

void TRealValueModel::WriteOBX(const TRef<IOBX>& obx) const {
  if (WriteReceived(obx)) return;
  ClearFirstAbnormalFlag(obx);
  // The text goes out as it stands, neither trimmed nor parsed, so the row carries exactly what
  // the edit holds.
  WriteOBXText(obx, "NM", FText);
}

}  // namespace halyard
