#include "dialogs_ui/records/PIDEditRules.h"

#include "config/EditingModelConfig.h"
#include "core/CharClass.h"
#include "core/DateUtils.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7PatientIdentity.h"
#include "ui/ClientErrHnd.h"
#include "util/LevenshteinDistance.h"
#include "util/ebError.h"

namespace halyard {

namespace {

bool IsSurnameCharacter(char c) {
  return IsAsciiLetter(c) || c == ' ' || c == '\'' || c == '-';
}

bool IsApostropheOrHyphen(char c) {
  return c == '\'' || c == '-';
}

}  // namespace

std::vector<std::string> SurnameCharacterErrors(const std::string& surname) {
  std::vector<std::string> errors;
  for (char c : surname)
    if (!IsSurnameCharacter(c)) {
      errors.emplace_back(kSurnameIllegalCharacters);
      break;
    }
  if (!surname.empty() && IsApostropheOrHyphen(surname.front()))
    errors.emplace_back(kSurnameBadStart);
  if (surname.size() > 1 && IsApostropheOrHyphen(surname.back()))
    errors.emplace_back(kSurnameBadEnd);
  return errors;
}

void AddSurnameErrors(TRzErrorHandler& handler, const std::string& surname,
                      const char* blankMessage) {
  const std::string trimmed = Trim(surname);
  if (trimmed.empty()) {
    handler.Add(blankMessage, etValidation);
    return;
  }
  for (const std::string& error : SurnameCharacterErrors(trimmed)) handler.Add(error, etValidation);
}

bool AddDateOfBirthEntries(TRzErrorHandler& handler, const std::string& hl7Date) {
  TebErrorList errors;
  const bool valid = ValidateDateOfBirth(hl7Date, &errors, false);
  for (int index = 0; index < errors.ErrorCount(); ++index)
    handler.Add(errors.GetError(index).ErrorText(), errors.GetError(index).ErrorType());
  return valid;
}

void AddMissingDateOfBirthEntry(TRzErrorHandler& handler, const TRef<IHL7EditingConfig>& config) {
  if (!config || config->GetDOBRequired())
    handler.Add(kMustSupplyDOB, etValidation);
  else
    handler.Add(kSupplyDOBIfRelevant, etWarning);
}

std::string MoveFutureDateBackACentury(const std::string& hl7Date,
                                       const std::string& todayYYYYMMDD) {
  if (hl7Date.size() < 8) return hl7Date;
  for (std::size_t index = 0; index < 8; ++index)
    if (!IsAsciiDigit(hl7Date[index])) return hl7Date;
  if (hl7Date.substr(0, 8) <= todayYYYYMMDD) return hl7Date;
  const int year = std::stoi(hl7Date.substr(0, 4)) - 100;
  if (year < 1) return hl7Date;
  std::string moved = hl7Date;
  const std::string yearText = std::to_string(year);
  moved.replace(0, 4, std::string(4 - yearText.size(), '0') + yearText);
  if (moved.compare(4, 4, "0229") == 0 && !IsLeapYear(year)) moved[7] = '8';
  return moved;
}

std::string TodayYYYYMMDD() {
  return FormatDateTime("yyyymmdd", Date());
}

bool SamePatient(const TRef<IPID>& left, const TRef<IPID>& right) {
  return SameEditorPatient(left, right);
}

std::string DuplicateAddressLine(const TRef<IHL7XAD>& xad) {
  const std::string parts[] = {xad->GetStreetAddress(), xad->GetOtherDesignation(),
                               xad->GetCity(),          xad->GetState(),
                               xad->GetPostCode(),      xad->GetCountry()};
  std::string line;
  for (const std::string& part : parts) {
    if (Trim(part).empty()) continue;
    if (!line.empty()) line += ',';
    line += part;
  }
  return line;
}

std::vector<std::string> DuplicateAddressHTMLLines(IListMatcher& matcher) {
  std::vector<std::string> lines;
  const TRef<ISimilarGroupList> groups = matcher.GetGroupedList();
  for (int group = 0; groups && group < groups->Count(); ++group) {
    lines.emplace_back(kPossibleDuplicatesHeader);
    const std::unique_ptr<TStringList> similar = matcher.GetSimilarList(group);
    for (int index = 0; index < similar->Count(); ++index) {
      const std::string& address = (*similar)[index];
      if (index % 2 == 0)
        lines.push_back("<FONT face=\"Tahoma\" size=\"8\"><IND x=\"8\">" + address + "</FONT>");
      else
        lines.push_back("<BODY bgcolor=\"#F8F8F8\"><FONT face=\"Tahoma\" size=\"8\"><IND x=\"8\">" +
                        address + "</FONT></BODY>");
    }
  }
  return lines;
}

std::string ContactKindText(const std::string& useCode, const std::string& equipmentType) {
  struct TKind {
    const char* Use;
    const char* Equipment;  // null: any
    const char* Text;
  };
  static constexpr TKind kKinds[] = {
      {"PRN", "PH", "Home phone number"},      {"PRN", "FX", "Home fax number"},
      {"PRN", "CP", "Private mobile number"},  {"WPN", "PH", "Work phone number"},
      {"WPN", "FX", "Work fax number"},        {"WPN", "CP", "Work mobile number"},
      {"ORN", "PH", "Other phone number"},     {"VHN", "PH", "Vacation phone number"},
      {"EMR", "PH", "Emergency phone number"}, {"BPN", nullptr, "Beeper number"},
      {"NET", "Internet", "Email address"},    {"NET", "X.400", "X.400 address"},
  };
  for (const TKind& kind : kKinds) {
    if (useCode != kind.Use) continue;
    if (!kind.Equipment) return kind.Text;
    // The e-mail kinds' equipment is written in any case.
    const bool same = std::string_view(kind.Use) == "NET" ? SameText(equipmentType, kind.Equipment)
                                                          : equipmentType == kind.Equipment;
    if (same) return kind.Text;
  }
  return "Unknown";
}

}  // namespace halyard
