/*
 * Builds and edits a patient's family tree: the patient, called the proband, is a relative too and
 * owns the list of the others. Persons name their parents by ID; AssignNaturalParents turns the
 * IDs into links, and AssignLevels follows those links and the couples to give the persons it
 * reaches a row. A changed ID moves one process-wide count, which together with the list's own
 * changes tells RelativeWithID when its index is out of date. The deletions cut a person's
 * children loose or take them along, and leave the proband in place.
 */
#include "history/family/FamilyHistoryImpl.h"

#include <algorithm>
#include <atomic>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "history/family/ClinicalGenomics.h"
#include "history/family/FamilyHistoryJSON.h"
#include "history/family/FamilyTreeWalk.h"
#include "history/family/RelationshipCalculator.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/util/HL7UtilCompare.h"
#include "json/JSONParser.h"
#include "util/ebConst.h"
#include "util/ebGUIDText.h"

namespace halyard {

namespace {

bool IsBlank(const std::string& text) { return Trim(text).empty(); }

bool IsRoleTypeSystem(const std::string& system) {
  return SameText(system, kRelationshipRoleTypeSystem);
}

TRef<IRelatives> NewRelatives() { return MakeRef<TRelatives>(); }

// The elements of a relatives list, whatever class implements it.
std::vector<TRef<IRelative>> RelativesIn(const TRef<IRelatives>& list) {
  std::vector<TRef<IRelative>> result;
  if (!list) return result;
  // The own class hands over its elements in one go; another implementation is read index by
  // index. Either way the caller gets a vector of its own and may change the list while looping
  // over it.
  if (auto* own = dynamic_cast<TRelatives*>(list.get())) return own->Elements();
  for (int index = 0; index < list->GetCount(); ++index)
    if (TRef<IRelative> relative = list->GetRelative(index)) result.push_back(relative);
  return result;
}

// The level walk from one person: its children one row down, its partners on its own row and its
// parents one row up, over the couples of one layout.
void AssignLevels(const TRef<IRelative>& person, int level,
                  const TRef<IBiologicalParentsList>& parentsList, TFamilyTreeWalk& walk) {
  // A person already on the wanted row ends the branch, which is also what stops the walk from
  // going back and forth between parent and child. Levels left from an earlier walk would
  // therefore cut this one short.
  if (!person || person->GetGenoGramLevel() == level) return;
  // Reached again for another row while still on the path from the start, the person belongs to a
  // loop, such as someone who is their own ancestor. The row already given stays and the branch
  // ends.
  if (walk.OnPath(person)) {
    walk.ReportCycle(person);
    return;
  }
  TFamilyTreeWalk::TStep step(walk, person);
  person->SetGenoGramLevel(level);
  if (!parentsList) return;
  // The neighbours' rows are worked out in a wider type, so that adding or taking 1 cannot
  // overflow at the ends of int; the cast back follows only after the limit has been checked.
  const long long below = static_cast<long long>(level) + 1;
  const long long above = static_cast<long long>(level) - 1;
  if (below <= kMaxWalkLevel) {
    for (const TRef<IRelative>& child : RelativesIn(parentsList->OffSpringOf(person)))
      if (child->GetGenoGramLevel() != below)
        AssignLevels(child, static_cast<int>(below), parentsList, walk);
  }
  for (const TRef<IRelative>& partner : RelativesIn(parentsList->PartnersOf(person)))
    if (partner->GetGenoGramLevel() != level) AssignLevels(partner, level, parentsList, walk);
  if (above >= kMinWalkLevel) {
    if (const TRef<IRelative> father = person->GetNaturalFather())
      AssignLevels(father, static_cast<int>(above), parentsList, walk);
    if (const TRef<IRelative> mother = person->GetNaturalMother())
      AssignLevels(mother, static_cast<int>(above), parentsList, walk);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TRelative

namespace {

std::atomic<std::uint64_t>& LinkChangeCount() {
  static std::atomic<std::uint64_t> count{0};
  return count;
}

// Sets `field` and counts the change when the value is another.
void SetLinkField(std::string& field, const std::string& value) {
  if (field == value) return;
  // The value is written before the count moves. An index built in between carries the old count
  // and is replaced at the next look-up; with the order turned round, an index holding the old ID
  // could carry the new count and be kept.
  field = value;
  LinkChangeCount().fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace

std::uint64_t RelativeLinkChanges() { return LinkChangeCount().load(std::memory_order_acquire); }
void NoteRelativeLinkChange() { LinkChangeCount().fetch_add(1, std::memory_order_acq_rel); }

void TRelative::SetRelativeID(const std::string& value) { SetLinkField(FRelativeID, value); }
void TRelative::SetNaturalFatherID(const std::string& value) { SetLinkField(FNaturalFatherID, value); }
void TRelative::SetNaturalMotherID(const std::string& value) { SetLinkField(FNaturalMotherID, value); }

TRelative::TRelative() : FRelationship(MakeRef<TDefaultCE>()) { AnchorTo(this); }

TRelative::~TRelative() { EndLife(); }

TRef<TRelative> TRelative::CreateFromJSON(const TRef<IJSONObject>& relative) {
  if (!relative || !SameText(JSONText(JSONMember(relative, "#type")), "Relative")) return nullptr;
  TRef<TRelative> result = MakeRef<TRelative>();
  if (const TRef<IJSONValue> name = JSONValueOf(relative, "relativeName"))
    result->SetRelativeName(JSONText(name));
  result->SetRelativeID(JSONIdentifierText(relative, "relativeID"));
  result->SetNaturalFatherID(JSONIdentifierText(relative, "naturalFatherID"));
  result->SetNaturalMotherID(JSONIdentifierText(relative, "naturalMotherID"));
  result->SetRelationship(JSONCodedValue(relative, "relationship"));
  // The gender is not read from the document but derived from the relationship's code, so the
  // relationship must be set first. GetRelationship supplies an empty value when none was set.
  result->SetGender(
      TRelationshipCalculator::GenderFromSnomedCode(result->GetRelationship()->GetIdentifier()));
  double age = 0;
  if (JSONWholeNumber(JSONValueOf(relative, "livingEstimatedAge"), age))
    result->SetLivingEstimatedAge(age);
  if (JSONWholeNumber(JSONValueOf(relative, "deceasedEstimatedAge"), age))
    result->SetDeceasedEstimatedAge(age);
  if (const TRef<IJSONArray> choices = JSONArrayMember(relative, "clinicalGenomicChoices"))
    result->GetClinicalGenomicChoices()->CreateFromJSON(choices);
  return result;
}

// Derived, not stored: a condition marked as the cause of death is enough, and so is an age at
// death above 0. The field is read directly so that asking does not create the list.
bool TRelative::GetDeceased() {
  return (FClinicalGenomicChoices && FClinicalGenomicChoices->HasCauseOfDeath()) ||
         FDeceasedEstimatedAge > 0;
}

TRef<IClinicalGenomicChoices> TRelative::GetClinicalGenomicChoices() {
  if (!FClinicalGenomicChoices) FClinicalGenomicChoices = MakeRef<TClinicalGenomicChoices>();
  return FClinicalGenomicChoices;
}

TRef<IHL7CE> TRelative::GetRelationship() {
  if (!FRelationship) FRelationship = MakeRef<TDefaultCE>();
  return FRelationship;
}

bool TRelative::RelationshipRoleTypeExists() {
  const TRef<IHL7CE> relationship = GetRelationship();
  return IsRoleTypeSystem(relationship->GetNameOfCodingSystem()) ||
         IsRoleTypeSystem(relationship->GetNameOfAlternateCodingSystem());
}

// The relationship has two slots, primary and alternate, and the role type takes one of them: the
// slot that already holds it, else the primary slot if it names no system, else the free alternate
// one. With a SNOMED CT code in the primary slot, the role type therefore goes to the alternate
// slot and the SNOMED CT code stays.
void TRelative::AddRelationshipRoleType(const std::string& identifier,
                                        const std::string& displayName) {
  const TRef<IHL7CE> relationship = GetRelationship();
  if (RelationshipRoleTypeExists()) {
    if (!IsRoleTypeSystem(relationship->GetNameOfCodingSystem())) {
      relationship->SetAlternateIdentifier(identifier);
      relationship->SetAlternateText(displayName);
    } else {
      relationship->SetIdentifier(identifier);
      relationship->SetText(displayName);
    }
  } else if (!IsBlank(relationship->GetNameOfCodingSystem())) {
    // Both slots hold codes of other systems; writing would lose one, so the call fails with
    // nothing changed.
    if (!IsBlank(relationship->GetNameOfAlternateCodingSystem()))
      throw Exception("TRelative.AddRelationshipRoleType: Unable to set identifier and text");
    relationship->SetAlternateIdentifier(identifier);
    relationship->SetAlternateText(displayName);
    relationship->SetNameOfAlternateCodingSystem(kRelationshipRoleTypeSystem);
  } else {
    relationship->SetIdentifier(identifier);
    relationship->SetText(displayName);
    relationship->SetNameOfCodingSystem(kRelationshipRoleTypeSystem);
  }
}

bool TRelative::IsRelationshipRoleType(const std::string& identifier) {
  const TRef<IHL7CE> relationship = GetRelationship();
  return (IsRoleTypeSystem(relationship->GetNameOfCodingSystem()) &&
          SameText(relationship->GetIdentifier(), identifier)) ||
         (IsRoleTypeSystem(relationship->GetNameOfAlternateCodingSystem()) &&
          SameText(relationship->GetAlternateIdentifier(), identifier));
}

// Empties just one slot that holds the role type, looking at the primary one first; a code of
// another system in the other slot stays.
void TRelative::ClearRelationshipRoleType() {
  const TRef<IHL7CE> relationship = GetRelationship();
  if (IsRoleTypeSystem(relationship->GetNameOfCodingSystem())) {
    relationship->SetIdentifier("");
    relationship->SetText("");
    relationship->SetNameOfCodingSystem("");
  } else if (IsRoleTypeSystem(relationship->GetNameOfAlternateCodingSystem())) {
    relationship->SetAlternateIdentifier("");
    relationship->SetAlternateText("");
    relationship->SetNameOfAlternateCodingSystem("");
  }
}

std::string TRelative::GetRelationshipRoleIdentifier() {
  const TRef<IHL7CE> relationship = GetRelationship();
  if (IsRoleTypeSystem(relationship->GetNameOfCodingSystem()))
    return relationship->GetIdentifier();
  if (IsRoleTypeSystem(relationship->GetNameOfAlternateCodingSystem()))
    return relationship->GetAlternateIdentifier();
  return {};
}

// Needs the parents resolved by AssignNaturalParents beforehand, as the walk goes up through the
// father and mother links and not the IDs. A null parents list places this person alone.
void TRelative::AssignGenoGramLevel(int genogramLevel,
                                    const TRef<IBiologicalParentsList>& parentsList) {
  TFamilyTreeWalk walk;
  AssignLevels(Self(), genogramLevel, parentsList, walk);
}

bool TRelative::HasParents() { return !IsBlank(FNaturalFatherID) || !IsBlank(FNaturalMotherID); }

bool TRelative::HasCondition(const std::string& snomedCTCode) {
  return GetClinicalGenomicChoices()->HasCondition(snomedCTCode);
}

bool TRelative::HasProbandRelationship() {
  if (!FRelationship) return false;
  const TRef<IHL7CE>& relationship = FRelationship;
  if (!IsSnomedCodingSystem(relationship->GetNameOfCodingSystem()) &&
      !IsBlank(relationship->GetIdentifier()) && !IsBlank(relationship->GetText()))
    return true;
  return IsSnomedCodingSystem(relationship->GetNameOfAlternateCodingSystem()) &&
         !IsBlank(relationship->GetAlternateIdentifier()) &&
         !IsBlank(relationship->GetAlternateText());
}

bool TRelative::IsRelative(const TRef<IRelative>& relative) {
  return relative && relative->GetRelativeID() == FRelativeID;
}

// ---------------------------------------------------------------------------------------------
// TRelatives

std::vector<TRef<IRelative>> TRelatives::Elements() {
  std::vector<TRef<IRelative>> result;
  for (const TRef<IInterface>& item : Snapshot())
    if (TRef<IRelative> relative = Supports<IRelative>(item)) result.push_back(relative);
  return result;
}

// Appends through Add, so the add handler does not run for relatives read from a document; entries
// that are not relatives are skipped.
void TRelatives::CreateFromJSON(const TRef<IJSONArray>& relatives) {
  if (!relatives) return;
  for (int index = 0; index < relatives->GetCount(); ++index) {
    if (TRef<TRelative> relative =
            TRelative::CreateFromJSON(JSONAsObject(relatives->GetElements(index))))
      Add(TRef<IRelative>(relative));
  }
}

TRef<IRelative> TRelatives::AddNewRelative() { return AddNewRelative(std::string()); }

TRef<IRelative> TRelatives::AddNewRelative(const std::string& relativeID) {
  TRef<IRelative> relative = MakeRef<TRelative>();
  relative->SetRelativeID(relativeID);
  Add(relative);
  // The handler runs last: it finds the relative with its ID set and already in the list.
  if (FOnAddRelative) FOnAddRelative(*this, relative);
  return relative;
}

int TRelatives::DeleteExistingRelative(const TRef<IRelative>& relative) {
  // The handler runs first, while the relative is still in the list.
  if (FOnDeleteRelative) FOnDeleteRelative(*this, relative);
  return Remove(relative);
}

TRef<IRelative> TRelatives::GetRelative(int index) { return Supports<IRelative>(Get(index)); }

TRef<IRelative> TRelatives::CurrentPatient() {
  for (const TRef<IRelative>& relative : Elements())
    if (relative->GetIsProband()) return relative;
  return nullptr;
}

// Compares without regard to case and gives null for a blank ID or one not found. The index maps
// upper-case IDs to relatives and is reused until the stamp changes, so a loop over many look-ups
// does not scan the list each time.
TRef<IRelative> TRelatives::RelativeWithID(const std::string& id) {
  if (IsBlank(id)) return nullptr;
  // The stamp must be taken before the elements are read: a change that comes in between then
  // makes the index look old, never newer than its contents.
  const std::pair<std::uint64_t, std::uint64_t> stamp{Changes(), RelativeLinkChanges()};
  std::shared_ptr<const TIDIndex> index;
  {
    // The lock covers just the pointer. A finished index is never altered, merely replaced, so the
    // search below can run without it.
    std::lock_guard<std::mutex> guard(FIndexLock);
    index = FIndex;
  }
  if (!index || index->Stamp != stamp) {
    auto fresh = std::make_shared<TIDIndex>();
    fresh->Stamp = stamp;
    const std::vector<TRef<IRelative>> elements = Elements();
    // emplace keeps the entry that is there, so of several relatives with one ID the first in the
    // list wins, as in the scan below.
    for (const TRef<IRelative>& relative : elements)
      fresh->ByID.emplace(UpperCase(relative->GetRelativeID()), relative.get());
    // A change made while the index was built leaves it behind its stamp: the next look-up
    // builds again.
    if (std::pair<std::uint64_t, std::uint64_t>{Changes(), RelativeLinkChanges()} != stamp) {
      for (const TRef<IRelative>& relative : elements)
        if (SameText(relative->GetRelativeID(), id)) return relative;
      return nullptr;
    }
    index = fresh;
    std::lock_guard<std::mutex> guard(FIndexLock);
    FIndex = index;
  }
  const auto found = index->ByID.find(UpperCase(id));
  return found == index->ByID.end() ? nullptr : TRef<IRelative>(found->second);
}

TRef<IRelatives> TRelatives::RelativesWithRelationshipRoleType(const std::string& identifier) {
  TRef<IRelatives> result = NewRelatives();
  if (IsBlank(identifier)) return result;
  for (const TRef<IRelative>& relative : Elements())
    if (relative->IsRelationshipRoleType(identifier)) result->Add(relative);
  return result;
}

void TRelatives::SortByGenogramLevelDescending() {
  Rearrange([](std::vector<TRef<IInterface>>& items) {
    const auto level = [](const TRef<IInterface>& item) {
      const TRef<IRelative> relative = Supports<IRelative>(item);
      return relative ? relative->GetGenoGramLevel() : kGenogramUnplaced;
    };
    // Lowest row number first: levels 1, -1, 0 become -1, 0, 1, so parents come before their
    // children. Being stable, the sort keeps the order of persons on one row.
    std::stable_sort(items.begin(), items.end(),
                     [&](const TRef<IInterface>& a, const TRef<IInterface>& b) {
                       return level(a) < level(b);
                     });
  });
}

void TRelatives::AddMissingRelatives(const TRef<IInterfaceList>& list) {
  if (!list) return;
  const int count = list->GetCount();
  for (int index = 0; index < count; ++index) {
    const TRef<IRelative> relative = Supports<IRelative>(list->Get(index));
    if (!relative) continue;
    // A relative without an ID cannot be matched and is added each time. One with an ID is looked
    // up after the earlier additions, so of two entries with the same new ID just the first is
    // added.
    if (IsBlank(relative->GetRelativeID()) || !RelativeWithID(relative->GetRelativeID()))
      Add(relative);
  }
}

void TRelatives::ResetGenogramLevels() {
  for (const TRef<IRelative>& relative : Elements()) relative->SetGenoGramLevel(kGenogramUnplaced);
}

// Turns the parents' IDs into links for the elements of the list. An ID that is blank or leads to
// nobody sets null, which also clears a link left from before.
void TRelatives::AssignNaturalParents(const TRef<IRelative>& patient) {
  const std::string patientID = patient ? patient->GetRelativeID() : std::string();
  const auto resolve = [&](const std::string& id) -> TRef<IRelative> {
    // The patient is tried first, as the patient need not be an element of the list.
    if (patient && !IsBlank(id) && id == patientID) return patient;
    return RelativeWithID(id);
  };
  for (const TRef<IRelative>& relative : Elements()) {
    relative->SetNaturalFather(resolve(relative->GetNaturalFatherID()));
    relative->SetNaturalMother(resolve(relative->GetNaturalMotherID()));
  }
}

// ---------------------------------------------------------------------------------------------
// TFamilyHistory: the proband and its lists

TFamilyHistory::TFamilyHistory() { SetIsProband(true); }

TFamilyHistory::~TFamilyHistory() {
  EndLife();
  FRelationshipDeterminer = nullptr;
  // Emptied before it is let go, so the list drops its relatives even if somebody else still holds
  // it.
  if (FRelatives) FRelatives->Clear();
  FRelatives = nullptr;
  FGeneticRisks = nullptr;
}

// Gives an empty proband, not null, when the text is blank or has no "object" member.
TRef<IFamilyHistory> TFamilyHistory::CreateFromJSON(const std::string& strJSON) {
  TRef<TFamilyHistory> proband = MakeRef<TFamilyHistory>();
  if (IsBlank(strJSON)) return proband;
  const TRef<IJSONObject> object = JSONObjectMember(JSONAsObject(ParseJSONText(strJSON)), "object");
  if (!object) return proband;
  if (const TRef<IJSONObject> history = JSONObjectMember(object, "familyHistory")) {
    proband->SetRelativeID(JSONIdentifierText(history, "patientsFamilyTreeID"));
    proband->SetNaturalFatherID(JSONIdentifierText(history, "naturalFatherID"));
    proband->SetNaturalMotherID(JSONIdentifierText(history, "naturalMotherID"));
    if (const TRef<IJSONArray> relatives = JSONArrayMember(history, "relatives"))
      proband->GetRelatives()->CreateFromJSON(relatives);
  }
  const TRef<IJSONObject> name = JSONObjectMember(JSONObjectMember(object, "patient"), "patientName");
  const TRef<IJSONArray> parts = JSONArrayMember(name, "part");
  if (parts && parts->GetCount() > 0) {
    std::string given, family;
    for (int index = 0; index < parts->GetCount(); ++index) {
      const TRef<IJSONObject> part = JSONAsObject(parts->GetElements(index));
      const std::string type = JSONText(JSONMember(part, "type"));
      if (type == "GIV") given = JSONText(JSONMember(part, "value"));
      if (type == "FAM") family = JSONText(JSONMember(part, "value"));
    }
    // The parts may come in either order, and a later one of the same type replaces the earlier.
    // Trim drops the joining blank when one is missing: no given name and "Lee" give "Lee".
    proband->SetRelativeName(Trim(given + " " + family));
  }
  return proband;
}

TRef<IGeneticRisks> TFamilyHistory::GetGeneticRisks() {
  if (!FGeneticRisks) FGeneticRisks = MakeRef<TGeneticRisks>();
  return FGeneticRisks;
}

TRef<IRelatives> TFamilyHistory::GetRelatives() {
  if (!FRelatives) FRelatives = NewRelatives();
  return FRelatives;
}

TRef<IRelationshipDeterminer> TFamilyHistory::GetRelationshipDeterminer() {
  if (!FRelationshipDeterminer)
    FRelationshipDeterminer = MakeRef<TRelationshipDeterminer>(
        TRef<IFamilyHistory>(static_cast<IFamilyHistory*>(this)));
  return FRelationshipDeterminer;
}

std::vector<TRef<IRelative>> TFamilyHistory::Persons() {
  std::vector<TRef<IRelative>> persons{Self()};
  const std::vector<TRef<IRelative>> relatives = RelativesIn(FRelatives);
  persons.insert(persons.end(), relatives.begin(), relatives.end());
  return persons;
}

bool TFamilyHistory::HasRelatives() { return FRelatives && FRelatives->GetCount() > 0; }

std::string TFamilyHistory::NextRelativeID() { return NewGUIDText(); }

// Gives an ID to those who have none, the proband included; existing IDs stay, since children
// refer to them.
void TFamilyHistory::FixRelativeIDs() {
  for (const TRef<IRelative>& person : Persons())
    if (IsBlank(person->GetRelativeID())) person->SetRelativeID(NextRelativeID());
}

TRef<IRelative> TFamilyHistory::RelativeWithID(const std::string& id) {
  if (SameText(GetRelativeID(), id)) return Self();
  return GetRelatives()->RelativeWithID(id);
}

TRef<IRelatives> TFamilyHistory::RelativesWithRelationshipRoleType(const std::string& identifier) {
  TRef<IRelatives> result = GetRelatives()->RelativesWithRelationshipRoleType(identifier);
  if (IsRelationshipRoleType(identifier)) result->Add(Self());
  return result;
}

// ---------------------------------------------------------------------------------------------
// Deletions

void TFamilyHistory::DeleteRelative(const TRef<IRelative>& relative) {
  if (!relative) return;
  const std::string id = relative->GetRelativeID();
  // The children lose this parent's ID before the parent is removed, so none of them names a
  // person who is gone; the other parent's ID stays. For the proband this is all that happens, as
  // the proband is not removed.
  for (const TRef<IRelative>& child : RelativesIn(OffspringOf(relative))) {
    if (SameText(child->GetNaturalFatherID(), id)) child->SetNaturalFatherID("");
    if (SameText(child->GetNaturalMotherID(), id)) child->SetNaturalMotherID("");
  }
  if (!relative->GetIsProband()) GetRelatives()->DeleteExistingRelative(relative);
}

namespace {

void DeleteWithOffspring(TFamilyHistory& history, const TRef<IRelative>& relative,
                         TFamilyTreeWalk& walk) {
  if (walk.OnPath(relative)) {
    walk.ReportCycle(relative);
    return;
  }
  TFamilyTreeWalk::TStep step(walk, relative);
  // The children go first, and their list is taken before the first of them is deleted. A proband
  // among the descendants stays, though the proband's own descendants are deleted.
  for (const TRef<IRelative>& child : RelativesIn(history.OffspringOf(relative)))
    DeleteWithOffspring(history, child, walk);
  if (!relative->GetIsProband()) history.GetRelatives()->DeleteExistingRelative(relative);
}

}  // namespace

void TFamilyHistory::DeleteParentAndAllOffSpring(const TRef<IRelative>& relative) {
  if (!relative) return;
  TFamilyTreeWalk walk;
  DeleteWithOffspring(*this, relative, walk);
}

void TFamilyHistory::DeleteRelativesWithIDs(const TStringList& selectedRelativeIDs) {
  const std::vector<TRef<IRelative>> relatives = RelativesIn(FRelatives);
  // Goes from the end of a copy of the list: with a father before his son and both selected, the
  // son is deleted first and the father, if then without children, can go too.
  for (auto it = relatives.rbegin(); it != relatives.rend(); ++it) {
    const TRef<IRelative>& relative = *it;
    if (selectedRelativeIDs.IndexOf(relative->GetRelativeID()) < 0) continue;
    if (OffspringOf(relative)->GetCount() == 0) {
      DeleteRelative(relative);
    } else {
      // Someone with children must stay to hold the tree together, so the name and conditions are
      // wiped while the ID and the parents remain.
      relative->SetRelativeName("Unknown");
      relative->GetClinicalGenomicChoices()->Clear();
    }
  }
}

// Gives each SNOMED CT condition of the whole family once, ordered by text. Negated conditions are
// included, as the flag is not tested here.
TRef<IHL7CEList> TFamilyHistory::AllConditionsList() {
  TRef<TCEDecoder> found = MakeRef<TCEDecoder>();
  std::vector<TRef<IHL7CE>> conditions;
  for (const TRef<IRelative>& person : Persons()) {
    const TRef<IClinicalGenomicChoices> choices = person->GetClinicalGenomicChoices();
    for (int index = 0; index < choices->GetCount(); ++index) {
      const TRef<IClinicalGenomicChoice> choice = choices->GetChoice(index);
      if (!choice) continue;
      const TRef<IHL7CE> observation = choice->GetClinicalObservation();
      if (!IsSnomedCodingSystem(observation->GetNameOfCodingSystem())) continue;
      if (CEInList(observation, found)) continue;
      found->Add(observation);
      conditions.push_back(observation);
    }
  }
  std::stable_sort(conditions.begin(), conditions.end(),
                   [](const TRef<IHL7CE>& a, const TRef<IHL7CE>& b) {
                     return a->GetText() < b->GetText();
                   });
  TRef<TCEDecoder> result = MakeRef<TCEDecoder>();
  for (const TRef<IHL7CE>& condition : conditions) result->Add(condition);
  return result;
}

}  // namespace halyard
