// Orders as the program and other systems write their dose (RXO-2 to RXO-5), each with the dose
// every reader of an order shows for it: the printed medication list, the medication list, the
// script history, the writer it is prescribed again in and the order sent from there, the
// referral page and the result letter a referral becomes. The program's own rows name the dose
// typed, so that its two writers (a prescription's or medication entry's order, and a letter's
// medication table captured as a referral) are held to the same rows.
#pragma once

#include <string>
#include <vector>

namespace halyard {

// Part `number` of a text split at `separator` ("" past its last): a segment's field (RXO-1 is
// part 1), or a field's component from 0.
inline std::string SplitPart(const std::string& text, std::size_t number, char separator = '|') {
  std::size_t start = 0;
  for (std::size_t part = 0; part < number; ++part) {
    start = text.find(separator, start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return text.substr(start, text.find(separator, start) - start);
}

// RXO-2 to RXO-4 of an RXO segment's text, joined by "|": where a writer puts the dose.
inline std::string DoseFieldsOf(const std::string& rxo) {
  return SplitPart(rxo, 2) + "|" + SplitPart(rxo, 3) + "|" + SplitPart(rxo, 4);
}

// Who wrote an order's dose.
enum class TDoseWriter {
  // Another system.
  Another,
  // The program's order from a typed dose (WriteDoseToRXO): a prescription, a medication entry.
  Order,
  // The program's medication table of a letter captured as a referral.
  Table,
};

struct TOrderedDose {
  const char* Name;
  // An RXO segment; RXO-1 is the drug, RXO-18 and RXO-19 the pack's strength where given.
  const char* RXO;
  const char* Shown;
  TDoseWriter Writer;
  // The dose typed that the program's writer wrote as RXO-2 to RXO-4 of `RXO`; null for
  // another system's order.
  const char* Typed;
  // The result letter's dose observation: OBX-2, OBX-5 and OBX-6 joined by "|".
  const char* Letter;
};

inline const std::vector<TOrderedDose>& OrderedDoses() {
  using enum TDoseWriter;
  static const std::vector<TOrderedDose> doses = {
      // The program's own shape: the typed text is RXO-4's alternate text.
      {"own, typed", "RXO|D1^Drug one^L|500||mg^mg^ISO+^^500 mg|^tablet||||||||||||500|mg",
       "500 mg", Order, "500 mg", "NM|500|mg^mg^ISO+^^500 mg"},
      {"own, typed without a blank", "RXO|D1^Drug one^L|5||g^g^ISO+^^5g", "5g", Order, "5g",
       "NM|5|g^g^ISO+^^5g"},
      {"own, a dose sent whole", "RXO|D1^Drug one^L|||^^^^1/2 tablet|^tablet", "1/2 tablet",
       Order, "1/2 tablet", "ST|1/2 tablet|"},
      {"own, a decimal comma sent whole", "RXO|D1^Drug one^L|||^^^^0,5 mg", "0,5 mg", Order,
       "0,5 mg", "ST|0,5 mg|"},
      {"own, a range sent whole", "RXO|D1^Drug one^L|||^^^^1-2 tablets", "1-2 tablets", Order,
       "1-2 tablets", "ST|1-2 tablets|"},
      {"own, a concentration", "RXO|D1^Drug one^L|10||mg/5 mL^mg/5 mL^ISO+^^10 mg/5 mL",
       "10 mg/5 mL", Order, "10 mg/5 mL", "NM|10|mg/5 mL^mg/5 mL^ISO+^^10 mg/5 mL"},
      {"own, a count of strengths", "RXO|D1^Drug one^L|2||x 500 mg^x 500 mg^ISO+^^2 x 500 mg",
       "2 x 500 mg", Order, "2 x 500 mg", "NM|2|x 500 mg^x 500 mg^ISO+^^2 x 500 mg"},
      {"own, thousands", "RXO|D1^Drug one^L|1000||mg^mg^ISO+^^1000 mg", "1000 mg", Order,
       "1,000 mg", "NM|1000|mg^mg^ISO+^^1000 mg"},
      {"own, words only", "RXO|D1^Drug one^L|||as directed^as directed^ISO+^^as directed",
       "as directed", Order, "as directed", "ST|as directed|"},
      // A bare number is the amount typed: the pack's form, written uncoded, is no unit of it.
      {"own, a bare number", "RXO|D1^Drug one^L|250|||^tablet||||||||||||500|mg", "250", Order,
       "250", "NM|250|"},
      {"own, a bare number with the form's code", "RXO|D1^Drug one^L|2|||TB^tablet", "2", Order,
       "2", "NM|2|"},
      // The medication table of a letter: RXO-4 in its local coding, a range in RXO-2 and RXO-3.
      {"table, a range", "RXO|D1^Drug one^L|500|1000|mg^mg^L",
       "500\xE2\x80\x93"
       "1000 mg",
       Table, "500-1000 mg", "SN|^500^-^1000|mg^mg^L"},
      {"table, a range with units at both ends", "RXO|D1^Drug one^L|500|1000|mg^mg^L",
       "500\xE2\x80\x93"
       "1000 mg",
       Table, "500mg - 1000mg", "SN|^500^-^1000|mg^mg^L"},
      {"table, a range typed with a dash", "RXO|D1^Drug one^L|1|2|tablets^tablets^L",
       "1\xE2\x80\x93"
       "2 tablets",
       Table,
       "1\xE2\x80\x93"
       "2 tablets",
       "SN|^1^-^2|tablets^tablets^L"},
      {"table, one amount", "RXO|D1^Drug one^L|2||tablets^tablets^L", "2 tablets", Table,
       "2 tablets", "NM|2|tablets^tablets^L"},
      {"table, a concentration", "RXO|D1^Drug one^L|10||mg/5 mL^mg/5 mL^L", "10 mg/5 mL", Table,
       "10 mg/5 mL", "NM|10|mg/5 mL^mg/5 mL^L"},
      {"table, a count of strengths", "RXO|D1^Drug one^L|2||x 500 mg^x 500 mg^L", "2 x 500 mg",
       Table, "2 x 500 mg", "NM|2|x 500 mg^x 500 mg^L"},
      {"table, units that end in a sign", "RXO|D1^Drug one^L|2||puffs+^puffs+^L", "2 puffs+",
       Table, "2 puffs+", "NM|2|puffs+^puffs+^L"},
      {"table, a bare number", "RXO|D1^Drug one^L|1||^^L", "1", Table, "1", "NM|1|"},
      {"table, words only", "RXO|D1^Drug one^L|||as directed^as directed^L", "as directed",
       Table, "as directed", "ST|as directed|"},
      // What one amount cannot carry goes whole, as the prescription's order sends it.
      {"table, a fraction", "RXO|D1^Drug one^L|||^^^^1/2 tablet", "1/2 tablet", Table,
       "1/2 tablet", "ST|1/2 tablet|"},
      {"table, a decimal comma", "RXO|D1^Drug one^L|||^^^^0,5 mg", "0,5 mg", Table, "0,5 mg",
       "ST|0,5 mg|"},
      {"table, a range of two units", "RXO|D1^Drug one^L|||^^^^500 mg - 1 g", "500 mg - 1 g",
       Table, "500 mg - 1 g", "ST|500 mg - 1 g|"},
      {"table, a range with a decimal comma", "RXO|D1^Drug one^L|||^^^^0,5-1 mg", "0,5-1 mg",
       Table, "0,5-1 mg", "ST|0,5-1 mg|"},
      {"table, below zero", "RXO|D1^Drug one^L|||^^^^-5 mg", "-5 mg", Table, "-5 mg",
       "ST|-5 mg|"},
      // Other systems: an alternate coding's CE.5 is the alternate unit's text, not the dose.
      {"a unit code with an alternate coding",
       "RXO|D1^Drug one^L|500||mg^milligram^ISO+^MG^Milligram^L", "500 mg", Another, nullptr,
       "NM|500|mg^milligram^ISO+^MG^Milligram^L"},
      {"an alternate unit text without its code",
       "RXO|D1^Drug one^L|500||mg^milligram^ISO+^^Milligram", "500 mg", Another, nullptr,
       "NM|500|mg^milligram^ISO+^^Milligram"},
      // The program's shape but for the alternate text: a unit's name is no dose typed.
      {"an alternate unit text beside the unit's code as its text",
       "RXO|D1^Drug one^L|500||mg^mg^ISO+^^Milligram", "500 mg", Another, nullptr,
       "NM|500|mg^mg^ISO+^^Milligram"},
      {"a dose text of another amount", "RXO|D1^Drug one^L|5||mg^mg^ISO+^^500 mg", "5 mg",
       Another, nullptr, "NM|5|mg^mg^ISO+^^500 mg"},
      {"a dose text with a thousands comma", "RXO|D1^Drug one^L|1000||mg^mg^ISO+^^1,000 mg",
       "1000 mg", Another, nullptr, "NM|1000|mg^mg^ISO+^^1,000 mg"},
      {"a dose text beside an upper amount", "RXO|D1^Drug one^L||2|tablet^tablet^ISO+^^tablet",
       "2 tablet", Another, nullptr, "NM|2|tablet^tablet^ISO+^^tablet"},
      {"a local unit with an alternate coding", "RXO|D1^Drug one^L|2||TAB^tablet^L^1^Tablet^LOCAL",
       "2 tablet", Another, nullptr, "NM|2|TAB^tablet^L^1^Tablet^LOCAL"},
      {"UCUM units", "RXO|D1^Drug one^L|10||mL^millilitre^UCUM", "10 mL", Another, nullptr,
       "NM|10|mL^millilitre^UCUM"},
      {"an identifier only", "RXO|D1^Drug one^L|10||mL", "10 mL", Another, nullptr, "NM|10|mL"},
      {"the alternate pair only", "RXO|D1^Drug one^L|5||^^^ML^millilitre^LOCAL", "5 millilitre",
       Another, nullptr, "NM|5|^^^ML^millilitre^LOCAL"},
      {"a range", "RXO|D1^Drug one^L|1|2|TAB^tablet^L",
       "1\xE2\x80\x93"
       "2 tablet",
       Another, nullptr, "SN|^1^-^2|TAB^tablet^L"},
      {"a range of decimals", "RXO|D1^Drug one^L|0.5|1.5|mL^mL^ISO+",
       "0.5\xE2\x80\x93"
       "1.5 mL",
       Another, nullptr, "SN|^0.5^-^1.5|mL^mL^ISO+"},
      {"a range whose ends are one", "RXO|D1^Drug one^L|2|2|TAB^tablet^L", "2 tablet", Another,
       nullptr, "NM|2|TAB^tablet^L"},
      {"a range with an end that is no number", "RXO|D1^Drug one^L|1|2,5|TAB^tablet^L",
       "1\xE2\x80\x93"
       "2,5 tablet",
       Another, nullptr,
       "ST|1\xE2\x80\x93"
       "2,5 tablet|"},
      {"units only as the dosage form", "RXO|D1^Drug one^L|2|||TAB^Tablet^L||||||||||||500|mg",
       "2 Tablet", Another, nullptr, "NM|2|TAB^Tablet^L"},
      {"a range of the dosage form", "RXO|D1^Drug one^L|1|2||CAP^Capsule^L",
       "1\xE2\x80\x93"
       "2 Capsule",
       Another, nullptr, "SN|^1^-^2|CAP^Capsule^L"},
      {"the dosage form by code only", "RXO|D1^Drug one^L|1|||CAP^^HL70292", "1 CAP", Another,
       nullptr, "NM|1|CAP^^HL70292"},
      {"the dosage form by its alternate coding", "RXO|D1^Drug one^L|1|||^^^C1^Cachet^LOCAL",
       "1 Cachet", Another, nullptr, "NM|1|^^^C1^Cachet^LOCAL"},
      // The form's alternate text is the program's unusual-dose flag, never a unit.
      {"the unusual-dose flag", "RXO|D1^Drug one^L|3|||^^^^UNUSUAL", "3", Another, nullptr,
       "NM|3|"},
      {"an amount that is no HL7 number", "RXO|D1^Drug one^L|1,5||mg^mg^ISO+", "1,5 mg", Another,
       nullptr, "ST|1,5 mg|"},
      {"units without an amount", "RXO|D1^Drug one^L|||mL^mL^ISO+|^tablet", "mL", Another,
       nullptr, "ST|mL|"},
      {"no dose at all", "RXO|D1^Drug one^L|||||||||||||||||500|mg", "", Another, nullptr, "ST||"},
  };
  return doses;
}

}  // namespace halyard
