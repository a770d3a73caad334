// Reading a typed dose into the order message's amount and units, and back.
#include "prescribing/UPrescriptionDose.h"

#include <string_view>

#include "core/CharClass.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IRXOGen.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

// The Unicode fraction characters (¼ ½ ¾, the vulgar fractions U+2150 to U+215F and the
// fraction slash U+2044) start at `at` in UTF-8.
bool FractionCharacterAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t offset) {
    return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0u;
  };
  if (byte(0) == 0xC2 && byte(1) >= 0xBC && byte(1) <= 0xBE) return true;
  if (byte(0) == 0xE2 && byte(1) == 0x85 && byte(2) >= 0x90 && byte(2) <= 0x9F) return true;
  return byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) == 0x84;
}

bool HasFractionCharacter(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at)
    if (FractionCharacterAt(text, at)) return true;
  return false;
}

// A character that would carry on the number: what follows it is part of the amount that the
// message cannot hold in one number.
bool ContinuesNumber(std::string_view text, std::size_t at) {
  const char c = text[at];
  return IsAsciiDigit(c) || c == '.' || c == ',' || c == '/' || c == '-' || c == '+' ||
         c == ':' || FractionCharacterAt(text, at);
}

std::size_t DigitRun(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && IsAsciiDigit(text[end])) ++end;
  return end - at;
}

// The thousands form "1,000" or "12,345,678": one to three digits, the first not 0, then groups
// of exactly three, and no digit right after. Its length from `at` with the commas, 0 otherwise.
std::size_t ThousandsForm(std::string_view text, std::size_t at) {
  const std::size_t lead = DigitRun(text, at);
  if (lead < 1 || lead > 3 || text[at] == '0') return 0;
  std::size_t end = at + lead;
  bool grouped = false;
  while (end + 4 <= text.size() && text[end] == ',' && DigitRun(text, end + 1) == 3 &&
         (end + 4 == text.size() || !IsAsciiDigit(text[end + 4]))) {
    end += 4;
    grouped = true;
  }
  return grouped ? end - at : 0;
}

}  // namespace

TDoseReading ReadDose(const std::string& typed) {
  TDoseReading reading;
  const std::string text = Trim(typed);
  reading.Text = text;
  if (text.empty()) return reading;

  std::size_t at = 0;
  std::string amount;
  if (text[at] == '+' || text[at] == '-') amount += text[at++];
  if (const std::size_t grouped = ThousandsForm(text, at)) {
    for (std::size_t index = at; index < at + grouped; ++index)
      if (text[index] != ',') amount += text[index];
    reading.Text = amount + text.substr(at + grouped);
    at += grouped;
    if (at < text.size() && text[at] == '.') {
      const std::size_t fraction = DigitRun(text, at + 1);
      amount += text.substr(at, fraction + 1);
      at += fraction + 1;
    }
  } else {
    const std::size_t whole = DigitRun(text, at);
    std::size_t end = at + whole;
    if (end < text.size() && text[end] == '.' && DigitRun(text, end + 1) > 0)
      end += 1 + DigitRun(text, end + 1);
    else if (whole > 0 && end < text.size() && text[end] == '.')
      ++end;
    amount += text.substr(at, end - at);
    at = end;
  }
  const bool hasNumber = amount.find_first_of("0123456789") != std::string::npos;
  // A refused dose is kept exactly as typed (trimmed), never half normalised.
  const auto refuse = [&] {
    reading.Valid = false;
    reading.Text = text;
    return reading;
  };

  if (!hasNumber) {
    // No amount: a text dose ("as directed") travels as units, unless it holds a number the
    // message would lose (a sign alone, "½ tablet").
    if (!amount.empty() || HasFractionCharacter(text) || ContinuesNumber(text, 0)) return refuse();
    reading.Units = text;
    return reading;
  }
  if (at < text.size() && ContinuesNumber(text, at)) return refuse();
  std::size_t unitsAt = at;
  while (unitsAt < text.size() && IsAsciiSpace(text[unitsAt])) ++unitsAt;
  if (unitsAt < text.size() && ContinuesNumber(text, unitsAt)) return refuse();
  reading.Amount = amount;
  reading.Units = Trim(text.substr(unitsAt));
  return reading;
}

std::string DoseProblem(const std::string& field, const std::string& typed) {
  if (ReadDose(typed).Valid) return {};
  return Format(kDoseNotCarriedFormat, {field, Trim(typed)});
}

void WriteDoseToRXO(const std::string& typed, IRXO& rxo) {
  const TDoseReading reading = ReadDose(typed);
  rxo.SetRequested_Give_Amount_Minimum(reading.Amount);
  if (reading.Units.empty() && reading.Valid) return;
  const TRef<IHL7CE> units = rxo.GetRequested_Give_Units();
  units->SetIdentifier(reading.Units);
  units->SetText(reading.Units);
  units->SetNameOfCodingSystem(reading.Units.empty() ? std::string() : kDoseUnitsCodingSystem);
  units->SetAlternateText(reading.Text);
}

std::string DoseTextOfRXO(IRXO& rxo) {
  const TRef<IHL7CE> units = rxo.GetRequested_Give_Units();
  return units ? units->GetAlternateText() : std::string();
}

}  // namespace halyard
