// A typed dose as the order message carries it: the amount (RXO-2, an HL7 number), the units
// (RXO-4) and the whole text, and which doses cannot be carried without changing their number.
#pragma once

#include <string>

namespace halyard {

class IRXO;

// Why a dose is refused: the field name and the dose as typed.
inline constexpr const char* kDoseNotCarriedFormat =
    "%s: the dose \"%s\" cannot be sent as typed. Write the amount as one number, with \".\" "
    "for decimals (for example 0.5 or 1000), followed by the units.";
// Why a dose below zero is refused: the field name and the dose as typed.
inline constexpr const char* kDoseNegativeFormat =
    "%s: the dose \"%s\" is below zero. Write the amount as a number of zero or more, followed "
    "by the units.";
// Between the two ends of a range another system orders (RXO-2 to RXO-3): an en dash.
inline constexpr const char* kDoseRangeDash = "\xE2\x80\x93";
// The coding system of the units.
inline constexpr const char* kDoseUnitsCodingSystem = "ISO+";

struct TDoseReading {
  // False when the amount cannot be written as one HL7 number that means what was typed: a
  // fraction ("1/2", "½"), a decimal comma ("0,5"), digits split by a blank ("1 000", with any
  // Unicode space too), a range ("1-2", with any dash), digits grouped by an apostrophe ("1'000")
  // or a second number right after the first, also in words ("1 to 2", "1 or 2"); and a dose
  // below zero (`Negative`).
  bool Valid = true;
  // The dose starts with a minus of any kind before its number.
  bool Negative = false;
  // The leading number as sent ("" without one, or when the dose is not valid).
  std::string Amount;
  // The text after the number, trimmed of blanks and Unicode spaces ("" without any).
  std::string Units;
  // The dose as it travels and is shown: the typed text trimmed, each control character a
  // blank, with the thousands commas of a "1,000" amount taken out (the one comma form that
  // cannot be a decimal).
  std::string Text;
};

TDoseReading ReadDose(const std::string& typed);

// The refusal text for a dose field (`field` as its label reads), "" for a dose that is valid.
std::string DoseProblem(const std::string& field, const std::string& typed);

// RXO-2 and RXO-4 from a dose: the amount, and the units as CE(units, units, "ISO+") with the
// whole dose text as its alternate text, so the dose reads back exactly as it was typed. A bare
// number writes no units; a dose that is not valid sends no amount and its whole text in RXO-4.
void WriteDoseToRXO(const std::string& typed, IRXO& rxo);

// The whole dose text an RXO carries: RXO-4's alternate text when RXO-4 is in the shape
// WriteDoseToRXO writes (no alternate identifier or coding system, the identifier equal to the
// text); "" otherwise, and from a message written without it. Under an alternate coding, CE.5
// is the alternate unit's text, never the dose.
std::string DoseTextOfRXO(IRXO& rxo);

// The dose as ordered, for every place that shows or prints an order's dose: the typed text
// when the order carries it (DoseTextOfRXO), else the amount (RXO-2, or "RXO-2–RXO-3" for a
// range) with the units: RXO-4's identifier under "ISO+" or "UCUM" (the unit's code), else its
// text, else its identifier, else its alternate text or identifier. Without units, a coded
// dosage form RXO-5 (one that names a coding system) is what the amount counts; the program's
// own RXO-5 is the pack's form uncoded, and its bare number is the amount as typed. Trimmed.
// RXO-18 is the pack's strength ("500" of a 500 mg tablet), never the dose.
std::string DoseShownOfRXO(IRXO& rxo);

}  // namespace halyard
