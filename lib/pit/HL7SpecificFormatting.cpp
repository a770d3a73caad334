// The layouts of known result kinds.
#include "pit/HL7SpecificFormatting.h"

#include <mutex>

#include "hl7/HL7DataTypesGen.h"

namespace halyard {

namespace {

// LOINC's coding system name in HL7. It is compared exactly, so a system sent as "ln" does not
// count as LOINC.
constexpr const char* kLOINC = "LN";

// One row of the built-in table. The codes are LOINC numbers or "at" codes, and
// LoadKnownArchetypes copies them into sets that ignore case.
struct TKnownArchetype {
  const char* ArchetypeID;
  std::initializer_list<const char*> BlankLineBefore;
  std::initializer_list<const char*> HeaderBefore;
};

const TKnownArchetype kKnownArchetypes[] = {
    {"CEN-ELFTS.v1", {"14749-6", "1558-6", "14937-7", "2885-2", "2000-8"}, {}},
    {"CEN-FULL-BLOOD-COUNT.v1", {}, {}},
    {"CEN-FULL-BLOOD-COUNT.v2", {}, {}},
    {"CEN-GASTROTRACT.v3",
     {"at0012", "at0018", "at0019", "at0020", "at0022", "at0023", "at0032"},
     {}},
    {"CEN-PapSmear.v3", {}, {"at0014", "at0015", "at0016", "at0017"}},
};

}  // namespace

TSpecificFormating::TSpecificFormating() {
  LoadKnownArchetypes();
}

void TSpecificFormating::LoadKnownArchetypes() {
  for (const TKnownArchetype& known : kKnownArchetypes) {
    // The index operator creates the entry, so a row with two empty lists, such as
    // CEN-FULL-BLOOD-COUNT.v1, is still known: Formater returns a formatter with empty sets for
    // it, not null.
    TFormater& formater = FKnownArchetypes[known.ArchetypeID];
    for (const char* code : known.BlankLineBefore) formater.AddBlankLineBefore().insert(code);
    for (const char* code : known.HeaderBefore) formater.CreateHeader().insert(code);
  }
}

// The pointer refers into the map, which is filled only during construction, so it stays valid as
// long as this object lives.
const TFormater* TSpecificFormating::Formater(const std::string& archetypeID) const {
  const auto found = FKnownArchetypes.find(archetypeID);
  return found == FKnownArchetypes.end() ? nullptr : &found->second;
}

bool TSpecificFormating::AddBlankLineBeforeThis(const TRef<IHL7CE>& observationID,
                                                const std::string& archetypeID) {
  const TFormater* formater = Formater(archetypeID);
  if (!formater || !observationID) return false;
  // Without a LOINC primary code the alternate identifier is used whatever its coding system, so
  // "at0012" sent as the alternate code matches the CEN-GASTROTRACT.v3 row.
  const std::string code = observationID->GetNameOfCodingSystem() == kLOINC
                               ? observationID->GetIdentifier()
                               : observationID->GetAlternateIdentifier();
  if (code.empty()) return false;
  return formater->AddBlankLineBefore().count(code) != 0;
}

bool TSpecificFormating::SuppressObservationID(const TRef<IHL7CE>& observationID,
                                               const std::string& archetypeID) {
  const TFormater* formater = Formater(archetypeID);
  if (!formater || !observationID) return false;
  std::string code;
  if (observationID->GetNameOfCodingSystem() == kLOINC) {
    code = observationID->GetIdentifier();
  } else if (observationID->GetNameOfAlternateCodingSystem() == kLOINC) {
    code = observationID->GetAlternateIdentifier();
  } else {
    // With LOINC in neither position nothing is suppressed, so a purely local code keeps its name.
    return false;
  }
  return formater->SupressedObservationIDs().count(code) != 0;
}

void TSpecificFormating::DisplayProperties(const TRef<IHL7CE>& observationID,
                                           const std::string& archetypeID,
                                           bool& suppressObservationID, bool& addBlankLineBefore,
                                           bool& createHeader) {
  // The outputs are cleared before the early return, so a caller gets three false values for an
  // unknown archetype or a null identifier.
  suppressObservationID = false;
  addBlankLineBefore = false;
  createHeader = false;
  const TFormater* known = Formater(archetypeID);
  if (!known || !observationID) return;
  const TFormater& formater = *known;
  // The alternate code is used only when it alone is LOINC. With LOINC in neither position the
  // primary identifier is looked up, which lets a local "at0014" find its header entry in
  // CEN-PapSmear.v3.
  const std::string code = observationID->GetNameOfCodingSystem() != kLOINC &&
                                   observationID->GetNameOfAlternateCodingSystem() == kLOINC
                               ? observationID->GetAlternateIdentifier()
                               : observationID->GetIdentifier();
  suppressObservationID = formater.SupressedObservationIDs().count(code) != 0;
  addBlankLineBefore = formater.AddBlankLineBefore().count(code) != 0;
  // Suppression wins over the header: a code in both sets gets no header row.
  createHeader = !suppressObservationID && formater.CreateHeader().count(code) != 0;
}

namespace {

// Conversions run on pool threads of routing and the download client: the instance is made and
// released under this lock.
std::mutex gInstanceLock;
TRef<ISpecificFormatting> gInstance;

}  // namespace

TRef<ISpecificFormatting> GetSpecificFormatting() {
  // The check and the creation share one lock, so two threads arriving together cannot make two
  // instances.
  std::lock_guard<std::mutex> guard(gInstanceLock);
  if (!gInstance) gInstance = MakeRef<TSpecificFormating>();
  return gInstance;
}

void ReleaseSpecificFormatting() {
  // Declared outside the locked block, so the last reference can be dropped, and the installed
  // rules changed, after the lock is given back.
  TRef<ISpecificFormatting> released;
  {
    std::lock_guard<std::mutex> guard(gInstanceLock);
    released.swap(gInstance);
  }
  // The result pages' installed rules are this instance too, unless someone installed others.
  if (released && SpecificFormatting() == released) SetSpecificFormatting(nullptr);
}

}  // namespace halyard
