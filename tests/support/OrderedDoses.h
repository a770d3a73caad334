// Orders as the program and other systems write their dose (RXO-2 to RXO-5), each with the dose
// every reader of an order shows for it: the printed medication list, the medication list, the
// script history, the writer it is prescribed again in and the order sent from there.
#pragma once

#include <vector>

namespace halyard {

struct TOrderedDose {
  const char* Name;
  // An RXO segment; RXO-1 is the drug, RXO-18 and RXO-19 the pack's strength where given.
  const char* RXO;
  const char* Shown;
};

inline const std::vector<TOrderedDose>& OrderedDoses() {
  static const std::vector<TOrderedDose> doses = {
      // The program's own shape: the typed text is RXO-4's alternate text.
      {"own, typed", "RXO|D1^Drug one^L|500||mg^mg^ISO+^^500 mg|^tablet||||||||||||500|mg",
       "500 mg"},
      {"own, a dose sent whole", "RXO|D1^Drug one^L|||^^^^1/2 tablet|^tablet", "1/2 tablet"},
      // A bare number is the amount typed: the pack's form, written uncoded, is no unit of it.
      {"own, a bare number", "RXO|D1^Drug one^L|250|||^tablet||||||||||||500|mg", "250"},
      {"own, a bare number with the form's code", "RXO|D1^Drug one^L|2|||TB^tablet", "2"},
      // Other systems: an alternate coding's CE.5 is the alternate unit's text, not the dose.
      {"a unit code with an alternate coding",
       "RXO|D1^Drug one^L|500||mg^milligram^ISO+^MG^Milligram^L", "500 mg"},
      {"an alternate unit text without its code",
       "RXO|D1^Drug one^L|500||mg^milligram^ISO+^^Milligram", "500 mg"},
      {"a local unit with an alternate coding", "RXO|D1^Drug one^L|2||TAB^tablet^L^1^Tablet^LOCAL",
       "2 tablet"},
      {"UCUM units", "RXO|D1^Drug one^L|10||mL^millilitre^UCUM", "10 mL"},
      {"an identifier only", "RXO|D1^Drug one^L|10||mL", "10 mL"},
      {"the alternate pair only", "RXO|D1^Drug one^L|5||^^^ML^millilitre^LOCAL", "5 millilitre"},
      {"a range", "RXO|D1^Drug one^L|1|2|TAB^tablet^L",
       "1\xE2\x80\x93"
       "2 tablet"},
      {"a range of decimals", "RXO|D1^Drug one^L|0.5|1.5|mL^mL^ISO+",
       "0.5\xE2\x80\x93"
       "1.5 mL"},
      {"a range whose ends are one", "RXO|D1^Drug one^L|2|2|TAB^tablet^L", "2 tablet"},
      {"units only as the dosage form", "RXO|D1^Drug one^L|2|||TAB^Tablet^L||||||||||||500|mg",
       "2 Tablet"},
      {"a range of the dosage form", "RXO|D1^Drug one^L|1|2||CAP^Capsule^L",
       "1\xE2\x80\x93"
       "2 Capsule"},
      {"the dosage form by code only", "RXO|D1^Drug one^L|1|||CAP^^HL70292", "1 CAP"},
      {"the dosage form by its alternate coding", "RXO|D1^Drug one^L|1|||^^^C1^Cachet^LOCAL",
       "1 Cachet"},
      // The form's alternate text is the program's unusual-dose flag, never a unit.
      {"the unusual-dose flag", "RXO|D1^Drug one^L|3|||^^^^UNUSUAL", "3"},
      {"units without an amount", "RXO|D1^Drug one^L|||mL^mL^ISO+|^tablet", "mL"},
      {"no dose at all", "RXO|D1^Drug one^L|||||||||||||||||500|mg", ""},
  };
  return doses;
}

}  // namespace halyard
