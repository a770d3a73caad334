// A typed dose as the order message carries it: the amount (RXO-2, an HL7 number), the units
// (RXO-4) and the whole text, and which doses cannot be carried without changing their number.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IHL7CE;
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
  // Unicode space too), a range ("1-2", with any dash, also after the units: "1 tablet-2
  // tablets"), digits grouped by an apostrophe ("1'000") or a second number right after the
  // first, also in words ("1 to 2", "1 or 2"); HL7's null ("\"\"") as the dose or its units;
  // and a dose below zero (`Negative`).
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

// A dose typed as a range, "500-1000 mg" or "1–2 tablets" (the first dash of any kind between
// the ends): each end one amount as ReadDose reads it, the units those after the upper end; the
// lower end carries none or the same. Not `Valid` for any other text (one amount included).
struct TDoseRangeReading {
  bool Valid = false;
  std::string Lower;
  std::string Upper;
  std::string Units;
};
TDoseRangeReading ReadDoseRange(const std::string& typed);

// The text is one amount as ReadDose sends it in RXO-2: an HL7 number and nothing else.
bool IsDoseAmount(const std::string& text);

// The refusal text for a dose field (`field` as its label reads), "" for a dose that is valid.
std::string DoseProblem(const std::string& field, const std::string& typed);

// RXO-2 and RXO-4 from a dose: the amount, and the units as CE(units, units, "ISO+") with the
// whole dose text as its alternate text, so the dose reads back exactly as it was typed. A bare
// number writes no units; a dose that is not valid sends no amount and its whole text in RXO-4.
void WriteDoseToRXO(const std::string& typed, IRXO& rxo);

// The whole dose text an RXO carries: RXO-4's alternate text when the order is what
// WriteDoseToRXO writes from that text (the program's own orders, stored ones too): ReadDose of
// it gives the text itself, RXO-2 (an equal amount, or none and RXO-2 empty) and RXO-4's
// identifier and text (under "ISO+", or no coding system without units), and RXO-3 and RXO-4's
// alternate identifier and coding system are empty. "" otherwise: another system's CE.5 is an alternate unit's text
// ("Milligram" of 500||mg^mg^ISO+^^Milligram), never the dose.
std::string DoseTextOfRXO(IRXO& rxo);

// The dose of an order as every reader takes it.
struct TDoseOfRXO {
  // RXO-2 trimmed, or RXO-3 when RXO-2 is empty.
  std::string Amount;
  // RXO-3 where it is the other end of a range (not empty, and not RXO-2), else "".
  std::string Upper;
  // The coded element whose units the dose shows: RXO-4 when it names any; without them and
  // with an amount, a coded dosage form RXO-5 (one that names a coding system), which is what
  // the amount counts. The program's own RXO-5 is the pack's form uncoded, and its bare number is
  // the amount as typed. Null without units. RXO-18 is the pack's strength ("500" of a 500 mg
  // tablet), never the dose.
  TRef<IHL7CE> Units;
  // The dose as ordered, for every place that shows or prints it: the typed text when the order
  // carries it (DoseTextOfRXO), else the amount ("Amount–Upper" for a range) with the units:
  // the unit's code under "ISO+" or "UCUM", else the text, else the identifier, else the
  // alternate text or identifier. Trimmed; the amount is never left out.
  std::string Shown;
};
TDoseOfRXO DoseOfRXO(IRXO& rxo);

// DoseOfRXO(rxo).Shown.
std::string DoseShownOfRXO(IRXO& rxo);

}  // namespace halyard
