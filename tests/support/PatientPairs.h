// Pairs of PIDs, most of one name and birth date, of the family kind (one Medicare card) and the
// facility kind (numbers of hospitals), each with what every reader of "the same patient" answers
// for it, written from its rule: its own comparison, and never the same where the identifiers
// tell the two apart (MatchPatients answers pmDifferent). The readers: the open-editor lists, the
// health record's context, a prescription from it and the results inbox.
#pragma once

#include <vector>

namespace halyard {

struct TPatientPair {
  const char* Name;
  // PID segments.
  const char* First;
  const char* Second;
  // The identifiers tell them apart.
  bool Different;
  // The open-editor lists: first names, birth dates and internal identifiers' numbers by
  // position (one count) as exact text, and not Different.
  bool SameForEditor;
  // The health record: first names, birth dates and PID-2's numbers as exact text, and not
  // Different.
  bool SameForRecord;
  // A prescription from the health record: as the record, the names in any letter case.
  bool SameForPrescription;
  // The results inbox: one name and birth day, and not Different.
  bool OneInboxPatient;
};

inline const std::vector<TPatientPair>& PatientPairs() {
  static const std::vector<TPatientPair> pairs = {
      // The facility kind.
      {"one number at one hospital", "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101|M",
       "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101|M", false, true, true, true, true},
      {"one number at two hospitals", "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101|M",
       "PID|1||123^^^HOSPB^MR||SMITH^JOHN||19800101|M", true, false, false, false, false},
      {"two numbers at one hospital", "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101|M",
       "PID|1||456^^^HOSPA^MR||SMITH^JOHN||19800101|M", true, false, false, false, false},
      {"one hospital by its universal ID under two names",
       "PID|1||123^^^HOSPA&1.2.36.1&ISO^MR||SMITH^JOHN||19800101|M",
       "PID|1||123^^^HOSPX&1.2.36.1&ISO^MR||SMITH^JOHN||19800101|M", false, true, true, true, true},
      {"a number on one side only", "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101|M",
       "PID|1||||SMITH^JOHN||19800101|M", false, false, true, true, true},
      {"numbers of two hospitals, one shared",
       "PID|1||123^^^HOSPA^MR~9^^^HOSPC^MR||SMITH^JOHN||19800101|M",
       "PID|1||123^^^HOSPA^MR~77^^^HOSPD^MR||SMITH^JOHN||19800101|M", false, false, true, true, true},
      {"external identifiers that differ", "PID|1|E1|||SMITH^JOHN||19800101|M",
       "PID|1|E2|||SMITH^JOHN||19800101|M", true, false, false, false, false},
      // The family kind: the card is the family's, the number after it the person's.
      {"one card, one person", "PID|1||2123456701 1^^^AUSHIC^MC||SMITH^JOHN||19800101|M",
       "PID|1||21234567011^^^AUSHIC^MC||SMITH^JOHN||19800101|M", false, false, true, true, true},
      {"one card, two people", "PID|1||21234567011^^^AUSHIC^MC||SMITH^JOHN||19800101|M",
       "PID|1||21234567012^^^AUSHIC^MC||SMITH^JOHN||19800101|M", true, false, false, false, false},
      {"one card, the person's number on one side only",
       "PID|1||21234567011^^^AUSHIC^MC||SMITH^JOHN||19800101|M",
       "PID|1||2123456701^^^AUSHIC^MC||SMITH^JOHN||19800101|M", false, false, true, true, true},
      {"one card and two hospital numbers",
       "PID|1||123^^^HOSPA^MR~21234567011^^^AUSHIC^MC||SMITH^JOHN||19800101|M",
       "PID|1||456^^^HOSPA^MR~21234567011^^^AUSHIC^MC||SMITH^JOHN||19800101|M", true, false, false, false, false},
      // What the identifiers do not decide.
      {"another address", "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101|M|||1 High St^^TOWN",
       "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101|M|||2 Low St^^CITY", false, true, true, true, true},
      {"a birth date with a time of day", "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101|M",
       "PID|1||123^^^HOSPA^MR||SMITH^JOHN||198001011030|M", false, false, false, false, true},
      {"a birth date with a time zone", "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101|M",
       "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101+1000|M", false, false, false, false, true},
      {"names in another case", "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101|M",
       "PID|1||123^^^HOSPA^MR||Smith^John||19800101|M", false, false, false, true, true},
      // One number names one patient whatever else differs; the name-keyed readers still part
      // them.
      {"another given name under one number", "PID|1||123^^^HOSPA^MR||SMITH^JOHN||19800101|M",
       "PID|1||123^^^HOSPA^MR||SMITH^JANE||19800101|F", false, false, false, false, false},
      {"another given name, no identifiers", "PID|1||||SMITH^JOHN||19800101|M",
       "PID|1||||SMITH^JANE||19800101|F", true, false, false, false, false},
      {"no identifiers", "PID|1||||SMITH^JOHN||19800101|M", "PID|1||||SMITH^JOHN||19800101|M",
       false, true, true, true, true},
  };
  return pairs;
}

}  // namespace halyard
