#include "convert/RTFFields.h"

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "platform/ProcessTasks.h"

namespace halyard::rtf2hl7 {


namespace {

constexpr const char* kRTFFieldTodayLocation = "TRTFField.FormattedValue-2";
constexpr const char* kRTFFieldNotAsked =
    "RTF drop-down field left unvalued: no user interface on this thread";
constexpr std::string_view kRTFFieldInstruction = "fldinst";
constexpr std::string_view kRTFFieldMergeFormat = "* MERGEFORMAT";
constexpr std::string_view kRTFFieldMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr std::string_view kRTFFieldShortDate = "\"d MMM yyyy\"";
constexpr std::string_view kRTFFieldLongDate = "\"d MMMM yyyy\"";

// The date picture after "@", without a trailing "* MERGEFORMAT".
std::string RTFFieldPicture(std::string_view afterAt) {
  std::string picture = TrimRTFFieldBlanks(afterAt);
  const std::size_t format = picture.find(kRTFFieldMergeFormat);
  if (format != std::string::npos) picture = TrimRTFFieldBlanks(picture.substr(0, format));
  return picture;
}

// 1 to 12 for a month's three-letter abbreviation in capitals, else 0.
int RTFFieldMonth(std::string_view abbreviation) {
  for (int i = 0; i < 12; ++i) {
    if (kRTFFieldMonths[i] == abbreviation) return i + 1;
  }
  return 0;
}

std::string_view RTFFieldCopy(std::string_view text, std::size_t from, std::size_t count) {
  if (from >= text.size()) return {};
  return text.substr(from, count);
}

std::size_t RTFFieldSpace(std::string_view text, std::size_t from) {
  const std::size_t space = text.find(' ', from);
  if (space == std::string_view::npos) throw EConvertError("No space in the date");
  return space;
}

int RTFFieldDay(std::string_view value) {
  return StrToInt(TrimRTFFieldBlanks(RTFFieldCopy(value, 0, 2)));
}

// "5 Mar 2024" for the picture d MMM yyyy.
std::string RTFFieldShortDate(std::string_view value) {
  const int day = RTFFieldDay(value);
  const std::size_t first = RTFFieldSpace(value, 0);
  const int month =
      RTFFieldMonth(UpperCase(TrimRTFFieldBlanks(RTFFieldCopy(value, first + 1, 4))));
  const std::size_t second = RTFFieldSpace(value, first + 1);
  const int year = StrToInt(TrimRTFFieldBlanks(RTFFieldCopy(value, second, 5)));
  return HL7DTFromParts(year, month, day);
}

// "5 March 2024" for the picture d MMMM yyyy.
std::string RTFFieldLongDate(std::string_view value) {
  const int day = RTFFieldDay(value);
  const std::string rest = TrimRTFFieldBlanks(value.substr(RTFFieldSpace(value, 0) + 1));
  const int month = RTFFieldMonth(UpperCase(std::string_view(rest).substr(0, 3)));
  const int year = StrToInt(TrimRTFFieldBlanks(std::string_view(rest).substr(
      RTFFieldSpace(rest, 0) + 1)));
  return HL7DTFromParts(year, month, day);
}

TRef<IebLog> RTFFieldLog() {
  if (IsFrameworkStopped()) return nullptr;
  TRef<IFramework> framework = Framework();
  return framework ? framework->Log() : nullptr;
}

void LogRTFFieldException(const Exception& e, const char* location) {
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = RTFFieldLog()) log->SendException(e, location, false);
  });
}

// A birth date is better left empty than filled with today.
bool IsRTFBirthDateField(const std::string& name) {
  return SameText(name, RTFFieldNameOfPath("Date_Of_Birth"));
}

}  // namespace

std::string TrimRTFFieldBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string RTFFieldNameOfPath(std::string_view path) {
  for (const TRTFFieldMappingItem& item : kRTFFieldMapping) {
    if (SameText(item.Path, path)) return item.FieldName;
  }
  return "";
}

// ---- TebRTFFormField -------------------------------------------------------------------------

void TebRTFFormField::init() {
  fStringList.Clear();
  FTypeIndex = -1;
  FItemIndex = -1;
  FDefaultItemIndex = -1;
  FInitialized = true;
}

void TebRTFFormField::AddItem(const std::string& AStr) {
  fStringList.Add(AStr);
  FExpecting = false;
}

bool TebRTFFormField::HasItem() const {
  return ValidItemIndex(FItemIndex) || ValidItemIndex(FDefaultItemIndex);
}

std::string TebRTFFormField::AsString() {
  FInitialized = false;
  if (FItemIndex >= 0 && ValidItemIndex(FItemIndex)) return fStringList[FItemIndex];
  if (FDefaultItemIndex >= 0 && ValidItemIndex(FDefaultItemIndex)) {
    return fStringList[FDefaultItemIndex];
  }
  return "";
}

// ---- TRTFField -------------------------------------------------------------------------------

TRTFField::TRTFField(int AGroupLevel, TRef<IebPopup> popup)
    : FInitialGroupCount(AGroupLevel),
      FebRTFFormField(std::make_unique<TebRTFFormField>()),
      FPopup(std::move(popup)) {}

TRTFField::~TRTFField() = default;

void TRTFField::HandleText(const std::string& AText, TOutputType) { FGroupText += AText; }

void TRTFField::GroupChanged(int) {
  ProcessGroupText();
  FExpectingHelpText = false;
  FGroupText.clear();
}

bool TRTFField::HandleControl(std::string_view AControl, std::string_view AControlParam) {
  if (IsRTFWord(AControl, "formfield")) {
    FebRTFFormField->init();
  } else if (IsRTFWord(AControl, "ffres")) {
    FebRTFFormField->SetItemIndex(StrToIntDef(AControlParam, -1));
  } else if (IsRTFWord(AControl, "ffdefres")) {
    FebRTFFormField->SetDefaultItemIndex(StrToIntDef(AControlParam, -1));
  } else if (IsRTFWord(AControl, "ffl")) {
    FebRTFFormField->SetExpecting(true);
    FExpectingListValue = true;
  } else if (IsRTFWord(AControl, "fftypetxt")) {
    if (FValueIndex >= 0 && FValueIndex < FListValues.Count()) return false;
    FValueIndex = StrToIntDef(AControlParam, 0);
  } else if (IsRTFWord(AControl, "ffstattext")) {
    FExpectingHelpText = true;
  } else {
    return false;
  }
  return true;
}

void TRTFField::ProcessGroupText() {
  if (FGroupText.empty()) return;
  std::string text = FGroupText;
  if (text.starts_with(kRTFFieldInstruction)) {
    text = TrimRTFFieldBlanks(std::string_view(text).substr(kRTFFieldInstruction.size()));
  }
  if (FebRTFFormField->Expecting()) {
    FebRTFFormField->AddItem(text);
    FExpectingListValue = false;
    return;
  }
  if (text.find("dropdown") != std::string::npos) return;
  if (FExpectingListValue) {
    FListValues.Add(text);
    FExpectingListValue = false;
  } else if (FExpectingHelpText) {
    FHelpText = text;
    FExpectingHelpText = false;
  } else if (text.find("FORMDROPDOWN") != std::string::npos) {
    FFormFieldType = 2;
    FFieldName = "FORMDROPDOWN";
  } else if (text.starts_with("MERGEFIELD")) {
    std::string name = text.substr(10);
    const std::size_t at = name.find('@');
    if (at != std::string::npos) {
      FDataFormat = RTFFieldPicture(std::string_view(name).substr(at + 1));
      name.erase(at);
    }
    FFieldName = UpperCase(TrimRTFFieldBlanks(name));
  } else if (text.starts_with("DATE")) {
    FFieldName = "DATE";
    const std::size_t at = text.find('@');
    if (at != std::string::npos) {
      FDataFormat = RTFFieldPicture(std::string_view(text).substr(at + 1));
    }
  } else {
    FValue += text;
  }
}

std::string TRTFField::GetValue() {
  if (FebRTFFormField->Initialized()) {
    return FebRTFFormField->HasItem() ? FebRTFFormField->AsString() : std::string();
  }
  if (FFormFieldType == 2) return DropDownValue();
  if (!FDataFormat.empty()) return FormattedValue();
  return FValue;
}

std::string TRTFField::DropDownValue() {
  if (FValueIndex < 0 || FValueIndex >= FListValues.Count()) FValueIndex = AskForDropDownValue();
  if (FValueIndex < 0 || FValueIndex >= FListValues.Count()) return kRTFUnvaluedField;
  return FListValues[FValueIndex];
}

// The question is modal: it is asked only on the main thread, where a pick list is installed.
int TRTFField::AskForDropDownValue() {
  TRef<IebPopup> popup = FPopup;
  if (IsProcessMainThread() && !popup) {
    try {
      if (TRef<IFramework> framework = IsFrameworkStopped() ? nullptr : Framework()) {
        popup = framework->Popup();
      }
    } catch (const Exception&) {
      popup = nullptr;
    }
  }
  if (!IsProcessMainThread() || !popup) {
    LogWithoutRaising([&] {
      if (TRef<IebLog> log = RTFFieldLog()) {
        log->SendString(llError, kRTFFieldNotAsked, FFieldName + " " + QuotedStr(FHelpText));
      }
    });
    return -1;
  }
  return popup->SelectFromTStrings(&FListValues, FHelpText, -1);
}

std::string TRTFField::FormattedValue() {
  const bool shortDate = FDataFormat == kRTFFieldShortDate;
  if (!shortDate && FDataFormat != kRTFFieldLongDate) return "";
  try {
    return shortDate ? RTFFieldShortDate(FValue) : RTFFieldLongDate(FValue);
  } catch (const Exception& e) {
    LogRTFFieldException(e, kRTFFieldDateLocation);
  }
  if (IsRTFBirthDateField(FFieldName)) return "";
  try {
    return DateTimeToHL7Date(Date());
  } catch (const Exception& e) {
    LogRTFFieldException(e, kRTFFieldTodayLocation);
  }
  return "";
}

}  // namespace halyard::rtf2hl7
