// Who a PID names, and whether two of them name one patient: the rule the record built from a
// batch of messages and the script history both take, so that they agree on "the same patient".
#pragma once

#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class IPID;
class IHL7CX;
class IHL7XPN;
class IHL7XPNList;

// One patient identifier as a whole: the ID number within its assigning authority and type.
struct TPatientIdentifier {
  std::string Number;
  std::string Authority;      // CX-4.1, the namespace ID
  std::string UniversalID;    // CX-4.2
  std::string UniversalType;  // CX-4.3
  std::string Type;           // CX-5
  // A Medicare number (authority AUSHIC, a number that checks). A record may keep only its
  // number, so one Medicare number is compared with another whatever their type codes.
  bool Medicare = false;
  bool operator==(const TPatientIdentifier&) const = default;
};

// One identifier as PID-3 writes it ("123^^^HOSP&1.2.3&ISO^MR", trailing separators left out).
std::string DescribeIdentifier(const TPatientIdentifier& identifier);

// Who a PID or a record names: its identifiers, and the legal family and given names (the first
// name of any type when there is no legal one) with the date of birth.
struct TPatientIdentity {
  std::vector<TPatientIdentifier> Identifiers;
  std::string Family;
  std::string Given;
  std::string BirthDate;  // the day, YYYYMMDD
  // The first identifier as PID-3 writes it, else the name and date of birth, for messages.
  std::string Describe() const;
};

// The day of an HL7 birth date, YYYYMMDD: the text without its time-zone suffix (from the first
// "+", or when there is none the first "-") and its time of day, trimmed.
std::string BirthDayOf(const std::string& dateOfBirth);

// The first legal name of the list, found without adding one to the segment; null without one.
TRef<IHL7XPN> FirstLegalName(const TRef<IHL7XPNList>& names);

// The identity of a name and a birth date (HL7 TS, its day kept).
TPatientIdentity PatientIdentityOfName(const TRef<IHL7XPN>& name, const std::string& birth);
// Appends the identifier a CX gives; a CX without a number gives none.
void AddPatientIdentifier(TPatientIdentity& identity, const TRef<IHL7CX>& cx);
// A PID's identity: every PID-3 repetition with a number, then PID-2 when it has one.
TPatientIdentity PatientIdentityOf(const TRef<IPID>& pid);

// Two authorities are one when their universal IDs (and types) are equal where both have one,
// else when their namespace IDs are; letter case aside, an absent one equals only an absent one.
bool SameAuthority(const TPatientIdentifier& a, const TPatientIdentifier& b);

enum class TPatientMatch {
  // An identifier differs within one register (a number of one authority and type, or the
  // person's number on one Medicare card), identifiers on both sides share none, or a name or
  // birth date on both sides differs.
  pmDifferent,
  // Nothing tells them apart, and too little ties them together.
  pmUndecided,
  // No identifier decides (none on one side, or only a Medicare card number, which a family
  // shares), and family name, given name and birth date are on both sides and equal.
  pmNamed,
  // An identifier of one is the other's (a Medicare number only with its individual reference
  // number), and none differs.
  pmIdentified,
};

// How far two identities name one patient. A register's identifiers: equal numbers within one
// assigning authority (SameAuthority) and type (letter case aside); Medicare numbers by their
// digits, the first ten the card, the eleventh the person on it.
TPatientMatch MatchPatients(const TPatientIdentity& a, const TPatientIdentity& b);

// Two PIDs name one patient for the open-editor lists (the record editor's, the patient details
// editor's): the given and family names of their first patient names, their dates of birth and
// their internal identifiers' numbers by position (the same count) are equal as exact text, and
// MatchPatients does not tell them apart (one number at two hospitals is two patients). Null is
// never the same.
bool SameEditorPatient(const TRef<IPID>& a, const TRef<IPID>& b);
// Two PIDs name one patient for a health record's context: the family and given names of their
// first patient names, their dates of birth and PID-2's ID numbers are equal as exact text, and
// MatchPatients does not tell them apart (a namesake with another number, card or hospital is
// another patient; an address is no part of it). Null is never the same.
bool SameRecordPatient(const TRef<IPID>& a, const TRef<IPID>& b);
// The same for a prescription from a health record: its names in any letter case (the main
// window keeps a surname in capitals that a history sent before spells as typed); other letters
// are another patient.
bool SamePrescriptionPatient(const TRef<IPID>& a, const TRef<IPID>& b);

}  // namespace halyard
