// Reading a typed dose into the order message's amount and units, and back.
#include "hl7/util/UPrescriptionDose.h"

#include <string_view>

#include "core/CharClass.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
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

// The code point at `at` and its length in bytes (an ASCII byte, or a damaged sequence, is one
// code point of its own).
char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t& length) {
  std::size_t next = at;
  const char32_t code = Utf8DecodeNext(text, next);
  length = next - at;
  return code;
}

constexpr const char* kHL7NullValue = "\"\"";

// The blanks a typed dose may hold besides the ASCII ones: the no-break and typographic spaces
// (a "1 000" typed with U+00A0 or the SI grouping space U+202F looks like "1 000"), and the
// invisible ones, which would split a number as unseen.
bool IsOtherSpace(char32_t code) {
  return code == 0x00A0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200B) ||
         code == 0x202F || code == 0x205F || code == 0x2060 || code == 0x3000 || code == 0xFEFF;
}

// Dashes and minus signs other than ASCII "-": "1–2 tablets" is the range "1-2".
bool IsOtherDash(char32_t code) {
  return (code >= 0x2010 && code <= 0x2015) || code == 0x2212 || code == 0x2E3A ||
         code == 0x2E3B || code == 0xFE58 || code == 0xFE63 || code == 0xFF0D;
}

// Apostrophes and primes, which group thousands in some locales ("1'000", "1’000").
bool IsApostrophe(char32_t code) {
  return code == '\'' || code == 0x2018 || code == 0x2019 || code == 0x201B || code == 0x02BC ||
         code == 0x2032 || code == 0xFF07;
}

// The length of the blank at `at` (a byte up to ' ', as Trim takes, or another space), 0 when
// there is none.
std::size_t SpaceAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (static_cast<unsigned char>(text[at]) <= ' ') return 1;
  std::size_t length = 0;
  return IsOtherSpace(CodePointAt(text, at, length)) ? length : 0;
}

// `text` without the blanks at its ends, the other spaces included.
std::string TrimDose(std::string_view text) {
  std::size_t start = 0;
  while (const std::size_t length = SpaceAt(text, start)) start += length;
  std::size_t end = text.size();
  while (end > start) {
    // The last code point's start: back over its continuation bytes.
    std::size_t last = end - 1;
    while (last > start && (static_cast<unsigned char>(text[last]) & 0xC0) == 0x80) --last;
    const std::size_t length = SpaceAt(text, last);
    if (length == 0 || last + length != end) break;
    end = last;
  }
  return std::string(text.substr(start, end - start));
}

// A character that would carry on the number: what follows it is part of the amount that the
// message cannot hold in one number. A dash or an apostrophe of any kind counts as "-" does.
bool ContinuesNumber(std::string_view text, std::size_t at) {
  const char c = text[at];
  if (IsAsciiDigit(c) || c == '.' || c == ',' || c == '/' || c == '-' || c == '+' || c == ':' ||
      FractionCharacterAt(text, at))
    return true;
  std::size_t length = 0;
  const char32_t code = CodePointAt(text, at, length);
  return IsOtherDash(code) || IsApostrophe(code);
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

// A number starts at `at`: a digit, a point before a digit, or a fraction character.
bool NumberStartsAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  if (IsAsciiDigit(text[at]) || FractionCharacterAt(text, at)) return true;
  return text[at] == '.' && at + 1 < text.size() && IsAsciiDigit(text[at + 1]);
}

// A minus of any kind right before a number: the dose is below zero.
bool StartsNegative(std::string_view text) {
  std::size_t length = 1;
  if (text.empty()) return false;
  if (text[0] != '-' && !IsOtherDash(CodePointAt(text, 0, length))) return false;
  return NumberStartsAt(text, length);
}

// "to 2 tablets" or "or 2 tablets" at `at`: the second number of a range written in words.
bool RangeWordAt(std::string_view text, std::size_t at) {
  if (at + 2 > text.size()) return false;
  const std::string_view word = text.substr(at, 2);
  if (!SameText(word, "to") && !SameText(word, "or")) return false;
  std::size_t next = at + 2;
  if (next < text.size() && IsAsciiLetter(text[next])) return false;
  while (const std::size_t length = SpaceAt(text, next)) next += length;
  return NumberStartsAt(text, next);
}

// The units a coded element names: the unit code under a coding system of unit codes ("mg" of
// mg^milligram^ISO+), else the text, else the identifier, else the alternate pair's text or
// identifier.
std::string UnitsOfCE(const TRef<IHL7CE>& ce) {
  if (!ce) return {};
  const std::string system = Trim(ce->GetNameOfCodingSystem());
  const bool unitCodes = SameText(system, kDoseUnitsCodingSystem) || SameText(system, "UCUM");
  std::string units = TrimDose(unitCodes ? ce->GetIdentifier() : ce->GetText());
  for (const std::string& part :
       {ce->GetText(), ce->GetIdentifier(), ce->GetAlternateText(), ce->GetAlternateIdentifier()})
    if (units.empty()) units = TrimDose(part);
  return units;
}

}  // namespace

TDoseReading ReadDose(const std::string& typed) {
  TDoseReading reading;
  // A control character is an invisible blank; the order's text would drop a NUL, widen a tab
  // and turn a line break into CR LF, so the dose sent would not read as the dose shown.
  std::string visible = typed;
  for (char& c : visible)
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
  const std::string text = TrimDose(visible);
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
  if (StartsNegative(text)) {
    reading.Negative = true;
    return refuse();
  }
  // Two double quotes are HL7's null: the message would carry no dose at all.
  if (text == kHL7NullValue) return refuse();

  if (!hasNumber) {
    // No amount: a text dose ("as directed") travels as units, unless it holds a number the
    // message would lose (a sign alone, "½ tablet").
    if (!amount.empty() || HasFractionCharacter(text) || ContinuesNumber(text, 0)) return refuse();
    reading.Units = text;
    return reading;
  }
  if (at < text.size() && ContinuesNumber(text, at)) return refuse();
  std::size_t unitsAt = at;
  while (const std::size_t length = SpaceAt(text, unitsAt)) unitsAt += length;
  if (unitsAt < text.size() && ContinuesNumber(text, unitsAt)) return refuse();
  // "1 to 2 tablets", "1 tablet or 2": a range in words, after the amount or its first word.
  std::size_t secondWord = unitsAt;
  while (secondWord < text.size() && SpaceAt(text, secondWord) == 0) ++secondWord;
  while (const std::size_t length = SpaceAt(text, secondWord)) secondWord += length;
  if (RangeWordAt(text, unitsAt) || RangeWordAt(text, secondWord)) return refuse();
  // "1 tablet-2 tablets", "500mg - 1000mg": a range whose dash follows the first word's units.
  for (std::size_t at = unitsAt; at < text.size() && at <= secondWord;) {
    std::size_t length = 0;
    const char32_t code = CodePointAt(text, at, length);
    if (code == '-' || IsOtherDash(code)) {
      std::size_t next = at + length;
      while (const std::size_t blank = SpaceAt(text, next)) next += blank;
      if (NumberStartsAt(text, next)) return refuse();
    }
    at += length;
  }
  // Units that are HL7's null would travel as no units at all.
  if (TrimDose(text.substr(unitsAt)) == kHL7NullValue) return refuse();
  reading.Amount = amount;
  reading.Units = TrimDose(text.substr(unitsAt));
  return reading;
}

std::string DoseProblem(const std::string& field, const std::string& typed) {
  const TDoseReading reading = ReadDose(typed);
  if (reading.Valid) return {};
  return Format(reading.Negative ? kDoseNegativeFormat : kDoseNotCarriedFormat,
                {field, reading.Text});
}

TDoseRangeReading ReadDoseRange(const std::string& typed) {
  TDoseRangeReading range;
  const std::string text = ReadDose(typed).Text;
  // The first dash after the lower end's first character: a dash before it is a minus sign.
  std::size_t dash = std::string::npos;
  std::size_t dashLength = 0;
  for (std::size_t at = 1; at < text.size() && dash == std::string::npos;) {
    std::size_t length = 0;
    const char32_t code = CodePointAt(text, at, length);
    if (code == '-' || IsOtherDash(code)) {
      dash = at;
      dashLength = length;
    }
    at += length;
  }
  if (dash == std::string::npos) return range;
  const TDoseReading lower = ReadDose(text.substr(0, dash));
  const TDoseReading upper = ReadDose(text.substr(dash + dashLength));
  if (!lower.Valid || !upper.Valid || lower.Amount.empty() || upper.Amount.empty()) return range;
  if (!lower.Units.empty() && lower.Units != upper.Units) return range;
  range.Valid = true;
  range.Lower = lower.Amount;
  range.Upper = upper.Amount;
  range.Units = upper.Units;
  return range;
}

bool IsDoseAmount(const std::string& text) {
  const TDoseReading reading = ReadDose(text);
  return reading.Valid && !reading.Amount.empty() && reading.Amount == text &&
         reading.Units.empty();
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
  if (!units) return {};
  const std::string typed = units->GetAlternateText();
  if (typed.empty()) return {};
  // Another system's alternate coding, or its own unit text there ("Milligram", "Tablet" of a
  // CE whose amount is RXO-2), is no dose: only the order WriteDoseToRXO writes from the text
  // carries it whole.
  const TDoseReading reading = ReadDose(typed);
  const std::string system = reading.Units.empty() ? std::string() : kDoseUnitsCodingSystem;
  if (reading.Text != typed || !units->GetAlternateIdentifier().empty() ||
      !units->GetNameOfAlternateCodingSystem().empty() || units->GetIdentifier() != reading.Units ||
      units->GetText() != reading.Units || units->GetNameOfCodingSystem() != system ||
      rxo.GetRequested_Give_Amount_Minimum() != reading.Amount ||
      !rxo.GetRequested_Give_Amount_Maximum().empty())
    return {};
  return typed;
}

TDoseOfRXO DoseOfRXO(IRXO& rxo) {
  TDoseOfRXO dose;
  dose.Amount = TrimDose(rxo.GetRequested_Give_Amount_Minimum());
  const std::string maximum = TrimDose(rxo.GetRequested_Give_Amount_Maximum());
  if (!maximum.empty() && maximum != dose.Amount) {
    if (dose.Amount.empty())
      dose.Amount = maximum;
    else
      dose.Upper = maximum;
  }
  if (const TRef<IHL7CE> units = rxo.GetRequested_Give_Units(); !UnitsOfCE(units).empty())
    dose.Units = units;
  // Without units the amount counts the dosage form another system codes ("2" of
  // TAB^Tablet^L). The program writes the pack's form uncoded, where a bare number is the typed
  // amount ("250" of a 500 mg tablet is no 250 tablets); the form's alternate text is the
  // program's "UNUSUAL" flag, never a unit.
  if (!dose.Units && !dose.Amount.empty())
    if (const TRef<IHL7CE> form = rxo.GetRequested_Dosage_Form();
        form && !UnitsOfCE(form).empty() &&
        (!Trim(form->GetNameOfCodingSystem()).empty() ||
         !Trim(form->GetNameOfAlternateCodingSystem()).empty()))
      dose.Units = form;
  dose.Shown = TrimDose(DoseTextOfRXO(rxo));
  if (dose.Shown.empty()) {
    const std::string amount =
        dose.Upper.empty() ? dose.Amount : dose.Amount + kDoseRangeDash + dose.Upper;
    dose.Shown = TrimDose(amount + " " + UnitsOfCE(dose.Units));
  }
  return dose;
}

std::string DoseShownOfRXO(IRXO& rxo) { return DoseOfRXO(rxo).Shown; }

}  // namespace halyard
