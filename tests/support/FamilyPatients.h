// A mother and her son on one Medicare card, each with a clinic's record number, as two PID-3s
// of every pairing: whether the later PID names the first one's patient, by a reference written
// from the rules of identifiers (a clinic keeps one number per person; a Medicare card number is
// a family's, and only the individual reference number after it is the person's; records that
// no identifier decides are told apart by name and birth date).
#pragma once

#include <string>
#include <vector>

namespace halyard {

struct TFamilyPIDs {
  std::string Name;
  std::string First;  // a PID segment
  std::string Later;
  bool Same;
};

namespace family {

struct TMRN {
  int Number;  // 0 none, else MRN<Number>
  const char* Authority;
  bool Home;  // the clinic's own register, however its authority is written
};
struct TMedicare {
  int Card;  // 0 none, 1 or 2 (two families)
  int Person;  // 0 the card number alone, else the individual reference number
};
struct TPerson {
  const char* Name;
  const char* Birth;
};

// Two Medicare card numbers that check, of two families.
inline std::string CardNumber(int card) { return card == 1 ? "2950123481" : "3950123491"; }

inline std::string PIDOf(const TMRN& mrn, const TMedicare& medicare, const TPerson& person) {
  std::string identifiers;
  if (mrn.Number) identifiers = "MRN" + std::to_string(mrn.Number) + "^^^" + mrn.Authority + "^MR";
  if (medicare.Card) {
    if (!identifiers.empty()) identifiers += "~";
    identifiers += CardNumber(medicare.Card) +
                   (medicare.Person ? std::to_string(medicare.Person) : std::string()) +
                   "^^^AUSHIC^MC";
  }
  return "PID|1||" + identifiers + "||" + person.Name + "||" + person.Birth;
}

inline bool HasIdentifiers(const TMRN& mrn, const TMedicare& medicare) {
  return mrn.Number || medicare.Card;
}

// The reference: the first and the later name one patient.
inline bool OnePatient(const TMRN& firstMRN, const TMedicare& firstCard, const TMRN& laterMRN,
                       const TMedicare& laterCard, bool samePerson) {
  const bool oneRegister = firstMRN.Number && laterMRN.Number && firstMRN.Home == laterMRN.Home;
  const bool oneCard = firstCard.Card && firstCard.Card == laterCard.Card;
  const bool bothPersons = oneCard && firstCard.Person && laterCard.Person;
  // A register or a card that gives the two different people says they are two.
  if (oneRegister && firstMRN.Number != laterMRN.Number) return false;
  if (bothPersons && firstCard.Person != laterCard.Person) return false;
  if (oneRegister || bothPersons) return true;
  // Identifiers on both sides and none shared, not even a card: two people.
  if (HasIdentifiers(firstMRN, firstCard) && HasIdentifiers(laterMRN, laterCard) && !oneCard)
    return false;
  return samePerson;
}

}  // namespace family

inline const std::vector<TFamilyPIDs>& FamilyPIDs() {
  using namespace family;
  static const std::vector<TFamilyPIDs> pids = [] {
    const TMRN none{0, "", true};
    const TMRN firstMRNs[] = {none, {1, "CLINIC", true}};
    const TMRN laterMRNs[] = {none,
                              {1, "CLINIC", true},
                              {1, "clinic", true},
                              {1, "CLINIC&1.2.36.1&ISO", true},
                              {2, "CLINIC", true},
                              {1, "OTHER", false}};
    const TMedicare firstCards[] = {{0, 0}, {1, 0}, {1, 1}};
    const TMedicare laterCards[] = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}};
    const TPerson mother{"Testpatient^Ada^^^^^L", "19800215"};
    const TPerson son{"Testpatient^Sam^^^^^L", "20100101"};
    std::vector<TFamilyPIDs> all;
    for (const TMRN& firstMRN : firstMRNs)
      for (const TMedicare& firstCard : firstCards)
        for (const TMRN& laterMRN : laterMRNs)
          for (const TMedicare& laterCard : laterCards)
            for (const bool samePerson : {true, false}) {
              const std::string first = PIDOf(firstMRN, firstCard, mother);
              const std::string later = PIDOf(laterMRN, laterCard, samePerson ? mother : son);
              all.push_back({first + " / " + later, first, later,
                             OnePatient(firstMRN, firstCard, laterMRN, laterCard, samePerson)});
            }
    return all;
  }();
  return pids;
}

}  // namespace halyard
