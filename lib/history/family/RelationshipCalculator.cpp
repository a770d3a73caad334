/*
 * Answers kinship questions over one family history and names a relative's relationship to the
 * proband as a SNOMED CT concept plus a role code. CalculateRelationship gets a shared ancestor
 * from CommonAncestor, compares the genogram levels of the three persons, picks a concept from the
 * differences and looks up the role code for the maternal or paternal side. CommonAncestor works
 * from cached descendant identifiers, reaches and family order, which TakeLinks rebuilds when
 * LinksSignature changes. Levels are not part of that signature: they are read afresh, and must be
 * computed before a relationship is asked for.
 */
#include "history/family/RelationshipCalculator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "history/RelationshipTablesGen.h"
#include "history/family/FamilyHistoryImpl.h"
#include "hl7/types/HL7Contrns.h"

namespace halyard {

namespace {

// Asks each element through its own IsRelative instead of comparing pointers, so the element
// decides what counts as the same person. A null list answers false and null elements are passed
// over.
bool AnyIsRelative(const TRef<IRelatives>& list, const TRef<IRelative>& relative) {
  if (!list) return false;
  for (int index = 0; index < list->GetCount(); ++index)
    if (const TRef<IRelative> element = list->GetRelative(index))
      if (element->IsRelative(relative)) return true;
  return false;
}

// The text written with a relationship concept.
std::string ConceptText(const std::string& code) {
  for (const TRoleCodeRow& row : kRoleCodeRows)
    if (code == row.SnomedCode) return row.ConceptText;
  return {};
}

// The concepts for one place in the genogram, by the relative's gender; both stay null when no
// concept applies.
struct TConceptChoice {
  const char* Female;
  const char* Male;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// TRelationshipDeterminer

TRelationshipDeterminer::TRelationshipDeterminer(const TRef<IFamilyHistory>& familyHistory) {
  // A counted reference here would form a cycle with the family history that owns this object, and
  // neither would be released.
  FFamilyHistory.Set(familyHistory);
}

bool TRelationshipDeterminer::IsPartnerOf(const TRef<IRelative>& proband,
                                          const TRef<IRelative>& relative) {
  // The weak reference becomes a counted one for the length of the call; when it yields nothing
  // the answer is false.
  const TRef<IFamilyHistory> history = FFamilyHistory.Get();
  return history && AnyIsRelative(history->PartnersOf(proband), relative);
}

bool TRelationshipDeterminer::IsSiblingOf(const TRef<IRelative>& proband,
                                          const TRef<IRelative>& relative) {
  const TRef<IFamilyHistory> history = FFamilyHistory.Get();
  return history && AnyIsRelative(history->SiblingsOf(proband), relative);
}

bool TRelationshipDeterminer::IsOffspringOf(const TRef<IRelative>& proband,
                                            const TRef<IRelative>& relative) {
  const TRef<IFamilyHistory> history = FFamilyHistory.Get();
  return history && AnyIsRelative(history->OffspringOf(proband), relative);
}

bool TRelationshipDeterminer::IsNiblingOf(const TRef<IRelative>& proband,
                                          const TRef<IRelative>& relative) {
  const TRef<IFamilyHistory> history = FFamilyHistory.Get();
  if (!history) return false;
  // Takes two steps through the tree, the proband's siblings and then the offspring of each, and
  // stops at the first sibling that has the relative among its offspring.
  const TRef<IRelatives> siblings = history->SiblingsOf(proband);
  for (int index = 0; index < siblings->GetCount(); ++index)
    if (AnyIsRelative(history->OffspringOf(siblings->GetRelative(index)), relative)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// The code table

std::unique_ptr<TSnomed2FHxCode> TSnomed2FHxCode::CreateValued(const std::string& sctCode,
                                                               const std::string& mFHxCode,
                                                               const std::string& pFHxCode) {
  auto row = std::make_unique<TSnomed2FHxCode>();
  row->SnomedCode = sctCode;
  row->MaternalFHxCode = mFHxCode;
  row->PaternalFHxCode = pFHxCode;
  return row;
}

std::unique_ptr<TSnomed2FHxCodeList> TSnomed2FHxCodeList::CreateDefault() {
  auto list = std::make_unique<TSnomed2FHxCodeList>();
  // The row order is kept because the lookup returns the first match.
  for (const TSnomedRelationshipRow& row : kSnomedRelationshipRows)
    list->Add(TSnomed2FHxCode::CreateValued(row.SnomedCode, row.MaternalFHxCode,
                                            row.PaternalFHxCode));
  return list;
}

std::string TSnomed2FHxCodeList::RoleRelationshipIdentfierFromSCTCode(
    const std::string& code, bool isMaternalAncestor) const {
  // A matched row ends the search even when its code for the asked side is empty, so an empty
  // answer means either no row or no code for that side.
  for (const auto& row : FRows)
    if (SameText(row->SnomedCode, code))
      return isMaternalAncestor ? row->MaternalFHxCode : row->PaternalFHxCode;
  return {};
}

// ---------------------------------------------------------------------------------------------
// TRelationshipCalculator

TRelationshipCalculator::TRelationshipCalculator(const TRef<IFamilyHistory>& familyHistory)
    : FFamilyHistory(familyHistory) {}

TRef<TRelationshipCalculator> TRelationshipCalculator::CreateWithFamilyHistory(
    const TRef<IFamilyHistory>& familyHistory) {
  return MakeRef<TRelationshipCalculator>(familyHistory);
}

TRelationshipCalculator::~TRelationshipCalculator() = default;

TSnomed2FHxCodeList& TRelationshipCalculator::GetSnomed2FHxCodes() {
  // Built on demand, so a table handed to SetSnomed2FHxCodes beforehand is used as it is, and
  // setting a null table brings the default back on the next read.
  if (!FSnomed2FHxCodes) FSnomed2FHxCodes = TSnomed2FHxCodeList::CreateDefault();
  return *FSnomed2FHxCodes;
}

std::string TRelationshipCalculator::IdentifierFromSnomedCode(const std::string& code,
                                                              bool isMaternalAncestor) {
  return GetSnomed2FHxCodes().RoleRelationshipIdentfierFromSCTCode(code, isMaternalAncestor);
}

TRelativeGender TRelationshipCalculator::GenderFromSnomedCode(const std::string& code) {
  // The male rows are searched to the end before the female ones, so a concept listed under both
  // genders reads as male.
  for (TRelativeGender gender : {rgMale, rgFemale})
    for (const TSnomedRelationshipRow& row : kSnomedRelationshipRows)
      if (row.Gender == gender && SameText(row.SnomedCode, code)) return gender;
  return rgUnknown;
}

std::string TRelationshipCalculator::DisplayNameFromRelationshipRoleIdentifier(
    const std::string& identifier) {
  for (const TRoleCodeRow& row : kRoleCodeRows)
    if (SameText(row.RoleCode, identifier)) return row.DisplayName;
  return "Unknown";
}

std::string TRelationshipCalculator::LinksSignature() {
  // A list that counts its changes, with the count of identifier changes, stands for the whole
  // text at the cost of three numbers (the group separator keeps it apart from any text of
  // identifiers).
  const TRef<IRelatives> list = FFamilyHistory->GetRelatives();
  if (const auto* counted = dynamic_cast<const TRelatives*>(list.get()))
    return "\x1d" + std::to_string(reinterpret_cast<std::uintptr_t>(counted)) + ":" +
           std::to_string(counted->Changes()) + ":" + std::to_string(RelativeLinkChanges());
  // Any other list has no change counter, so the text itself is built. The separators keep the
  // fields apart: identifier 1 with father 23 and identifier 12 with father 3 would otherwise both
  // begin with 123.
  std::string signature;
  const auto add = [&](const TRef<IRelative>& person) {
    signature += person->GetRelativeID();
    signature += '\x1f';
    signature += person->GetNaturalFatherID();
    signature += '\x1f';
    signature += person->GetNaturalMotherID();
    signature += '\x1e';
  };
  add(TRef<IRelative>(FFamilyHistory));
  const TRef<IRelatives> relatives = FFamilyHistory->GetRelatives();
  for (int index = 0; index < relatives->GetCount(); ++index)
    if (const TRef<IRelative> relative = relatives->GetRelative(index)) add(relative);
  return signature;
}

const std::unordered_set<std::string>& TRelationshipCalculator::DescendentIDs(
    const TRef<IRelative>& person) {
  // The key is the IInterface address reached from IRelative, the same conversion FOrder and
  // FReach use, so one person has the same key in each map.
  const auto found = FDescendentIDs.find(static_cast<const IInterface*>(person.get()));
  if (found != FDescendentIDs.end()) return found->second;
  TRef<IRelatives> list = MakeRef<TRelatives>();
  TFamilyHistory* history = dynamic_cast<TFamilyHistory*>(FFamilyHistory.get());
  if (history && FLinks) history->CreateDescendentsList(list, person, *FLinks);
  else FFamilyHistory->CreateDescendentsList(list, person);
  // The entry is made only after the collection, so a collection that throws leaves no empty set
  // behind. References into an unordered_map survive later insertions, so the returned set stays
  // valid until TakeLinks clears the map.
  std::unordered_set<std::string>& ids = FDescendentIDs[static_cast<const IInterface*>(person.get())];
  for (int index = 0; index < list->GetCount(); ++index)
    if (const TRef<IRelative> descendent = list->GetRelative(index))
      ids.insert(UpperCase(descendent->GetRelativeID()));
  return ids;
}

// Drops the caches together, because each was derived from the old links and their pointer keys
// may belong to persons who have left the family.
void TRelationshipCalculator::TakeLinks() {
  FDescendentIDs.clear();
  FReach.clear();
  FOrder.clear();
  FPersonsWithID.clear();
  FLinks.reset();
  // Another kind of family history leaves FLinks null. DescendentIDs then uses the interface's own
  // collection, ReachOf takes in the whole family, and CommonAncestor rebuilds the caches at each
  // question.
  if (TFamilyHistory* history = dynamic_cast<TFamilyHistory*>(FFamilyHistory.get()))
    FLinks = std::make_unique<TFamilyLinks>(history->Links());
  std::size_t order = 0;
  const auto enter = [&](const TRef<IRelative>& person) {
    FOrder[static_cast<const IInterface*>(person.get())] = order++;
    FPersonsWithID[UpperCase(person->GetRelativeID())].push_back(person);
  };
  enter(TRef<IRelative>(FFamilyHistory));
  const TRef<IRelatives> relatives = FFamilyHistory->GetRelatives();
  for (int index = 0; index < relatives->GetCount(); ++index)
    if (const TRef<IRelative> relative = relatives->GetRelative(index)) enter(relative);
}

const TRelationshipCalculator::TReach& TRelationshipCalculator::ReachOf(
    const TRef<IRelative>& person) {
  const auto* key = static_cast<const IInterface*>(person.get());
  if (const auto found = FReach.find(key); found != FReach.end()) return found->second;
  TReach& reach = FReach[key];
  reach.Person = person;
  std::vector<TRef<IRelative>> pending;
  const auto enter = [&](const TRef<IRelative>& member) {
    // The set admits each person once, which ends the climb even when parent links run in a circle
    // and keeps duplicates out of the candidates.
    if (!reach.Members.insert(static_cast<const IInterface*>(member.get())).second) return;
    pending.push_back(member);
    // The members come from FPersonsWithID, which TakeLinks fills together with FOrder, so this
    // lookup finds an existing place and does not create one.
    reach.Candidates.push_back({FOrder[static_cast<const IInterface*>(member.get())], member});
  };
  const auto enterID = [&](const std::string& id) {
    const auto found = FPersonsWithID.find(UpperCase(id));
    if (found != FPersonsWithID.end())
      for (const TRef<IRelative>& member : found->second) enter(member);
  };
  const std::string id = person->GetRelativeID();
  if (!FLinks) {
    // Without the links to climb by, anyone may be an ancestor.
    for (const auto& [upperID, persons] : FPersonsWithID)
      for (const TRef<IRelative>& member : persons) enter(member);
  } else if (!Trim(id).empty()) {
    // The descendants of a person hold its children and its partners: climbing from each person
    // met to the persons it names as its parents and to the parents of its children meets every
    // person whose descendants hold this identifier (and some whose descendants do not: they are
    // checked).
    enterID(id);
    // For example, a child leads to its mother, the mother to her own parents, and her child by
    // another man to that man as well.
    while (!pending.empty()) {
      const TRef<IRelative> member = pending.back();
      pending.pop_back();
      enterID(member->GetNaturalFatherID());
      enterID(member->GetNaturalMotherID());
      const std::string memberID = member->GetRelativeID();
      // A member with a blank identifier has had its parents entered above, but no children are
      // looked up under a blank key.
      if (Trim(memberID).empty()) continue;
      const auto children = FLinks->Children.find(UpperCase(memberID));
      if (children == FLinks->Children.end()) continue;
      for (const TRef<IRelative>& child : children->second) {
        enterID(child->GetNaturalFatherID());
        enterID(child->GetNaturalMotherID());
      }
    }
  }
  // The climb meets persons in stack order, and without links they come in hash order, so the
  // family's order has to be restored here.
  std::sort(reach.Candidates.begin(), reach.Candidates.end(),
            [](const TAncestor& a, const TAncestor& b) { return a.Order < b.Order; });
  return reach;
}

TRef<IRelative> TRelationshipCalculator::CommonAncestor(const TRef<IRelative>& first,
                                                        const TRef<IRelative>& second) {
  if (!FFamilyHistory || !first || !second) return nullptr;
  // The descendants found for earlier questions stand while the family's links are unchanged.
  std::string signature = LinksSignature();
  // The test for null links also covers the first question, before anything has been indexed.
  if (signature != FLinksSignature || !FLinks) {
    FLinksSignature = std::move(signature);
    TakeLinks();
  }
  // Tells whether the person's identifier is among the ancestor's descendants, ignoring case
  // through the upper-case sets. A blank identifier matches nobody, so unidentified persons are
  // not taken for one another.
  const auto holds = [&](const TRef<IRelative>& ancestor, const TRef<IRelative>& person) {
    const std::string id = person->GetRelativeID();
    return !Trim(id).empty() && DescendentIDs(ancestor).count(UpperCase(id)) > 0;
  };
  // A direct line is settled before the wider search: the person who is the other's ancestor is
  // returned, which gives a distance of 0 in CalculateRelationship.
  if (holds(first, second)) return first;
  const TReach& reach = ReachOf(first);
  // A person of the family outside the first's reach holds nobody of the first's identifier.
  const auto* secondKey = static_cast<const IInterface*>(second.get());
  // The reach can rule out only persons the family lists, so a second person unknown to FOrder
  // still gets the full test. For the others this avoids collecting descendants needlessly.
  if ((reach.Members.count(secondKey) > 0 || FOrder.count(secondKey) == 0) && holds(second, first))
    return second;
  // Smaller levels are older generations, so the upper of the two persons bounds the search:
  // levels 2 and 3 give 2. A negative level on either ends it without an ancestor.
  const int highest = std::min(first->GetGenoGramLevel(), second->GetGenoGramLevel());
  if (highest < 0) return nullptr;
  // Of the persons on levels 0 to `highest` that both descend from, the one on the deepest level,
  // and of those the last in the family's order. Levels are read as they stand now.
  if (Trim(second->GetRelativeID()).empty()) return nullptr;
  TRef<IRelative> result;
  int bestLevel = -1;
  std::size_t bestOrder = 0;
  for (const TAncestor& candidate : reach.Candidates) {
    const int level = candidate.Person->GetGenoGramLevel();
    if (level < 0 || level > highest) continue;
    // The cheap level and order tests come before holds, which may have to collect a whole set of
    // descendants. With one match on level 0 and two on level 1, the later of the two on level 1
    // wins.
    if (result && (level < bestLevel || (level == bestLevel && candidate.Order < bestOrder))) continue;
    if (!holds(candidate.Person, second) || !holds(candidate.Person, first)) continue;
    result = candidate.Person;
    bestLevel = level;
    bestOrder = candidate.Order;
  }
  return result;
}

bool TRelationshipCalculator::CalculateRelationship(const TRef<IRelative>& proband,
                                                    const TRef<IRelative>& relative,
                                                    TRef<IHL7CE>& relationship) {
  // The result object is created when the caller passes null and blanked before any test, so a
  // false return leaves no answer from an earlier call in it.
  if (!relationship) relationship = MakeRef<TDefaultCE>();
  relationship->SetIdentifier("");
  relationship->SetText("");
  relationship->SetNameOfCodingSystem("");
  relationship->SetAlternateIdentifier("");
  relationship->SetAlternateText("");
  relationship->SetNameOfAlternateCodingSystem("");
  if (!proband || !relative || !FFamilyHistory) return false;

  // The levels are widened before they are subtracted, so that even extreme int values cannot
  // overflow.
  const long long probandLevel = proband->GetGenoGramLevel();
  const long long relativeLevel = relative->GetGenoGramLevel();
  const long long diff = relativeLevel - probandLevel;
  const TRef<IRelative> ancestor = CommonAncestor(proband, relative);
  if (!ancestor) return false;
  const long long ancestorLevel = ancestor->GetGenoGramLevel();
  // The distance from the ancestor to the nearer of the two persons. With the ancestor on level 0,
  // an uncle on level 1 and the proband on level 2, the distances are 1 and 2, so dist is 1 and
  // diff is -1. A sibling on level 2 with a parent on level 1 gives dist 1 and diff 0.
  const long long dist =
      std::min(std::llabs(ancestorLevel - probandLevel), std::llabs(ancestorLevel - relativeLevel));

  const TRelativeGender gender = relative->GetGender();
  const bool female = gender == rgFemale;
  const bool knownGender = gender == rgMale || gender == rgFemale;
  const TRef<IRelationshipDeterminer> determiner = FFamilyHistory->GetRelationshipDeterminer();

  // Each case below asks about a different pair of persons. Relatives on the proband's own level
  // at distance 1, such as siblings, keep false and so take the paternal column of the code table.
  bool maternal = false;
  if (relativeLevel > probandLevel)
    maternal = FFamilyHistory->IsDescendent(ancestor, relative, astMaternal);
  else if (dist == 0)
    maternal = FFamilyHistory->IsDescendent(relative, proband, astMaternal);
  else if (dist == 1 && diff == -1)
    maternal = FFamilyHistory->IsDescendent(ancestor, proband, astMaternal);

  const char* chosen = nullptr;
  bool result = false;
  if (dist == 0 && (diff == -2 || diff == -1)) {
    // Parents and grandparents: the coding system is set whatever the gender.
    relationship->SetNameOfCodingSystem("SCT");
    result = true;
    if (diff == -2) {
      if (female) chosen = maternal ? "394859001" : "394858009";
      else if (gender == rgMale) chosen = maternal ? "394857004" : "394856008";
    } else {
      // A parent's concept needs gender and side to agree. When they do not, or the gender is
      // unknown, the method still returns true with only the coding system set.
      if (female && maternal) chosen = "65656005";
      else if (gender == rgMale && !maternal) chosen = "9947008";
    }
  } else if (knownGender) {
    // Offspring, siblings and niblings must also be confirmed by the determiner: descendants
    // include partners, so a child's partner can stand where a child does. A place that fits no
    // case, or is not confirmed, leaves both concepts null and the method returns false.
    TConceptChoice choice{nullptr, nullptr};
    if (dist == 0 && diff == 1) {
      if (determiner && determiner->IsOffspringOf(proband, relative)) choice = {"83420006", "113160008"};
    } else if (dist == 0 && diff == 2) {
      choice = {"44181008", "70578009"};
    } else if (dist == 1 && diff == -1) {
      choice = {"25211005", "38048003"};
    } else if (dist == 1 && diff == 0) {
      if (determiner && determiner->IsSiblingOf(proband, relative)) choice = {"73678001", "60614009"};
    } else if (dist == 1 && diff == 1) {
      if (determiner && determiner->IsNiblingOf(proband, relative)) choice = {"34581001", "83559000"};
    }
    chosen = female ? choice.Female : choice.Male;
    result = chosen != nullptr;
  }
  if (chosen) {
    relationship->SetNameOfCodingSystem("SCT");
    relationship->SetIdentifier(chosen);
    relationship->SetText(ConceptText(chosen));
    // A concept without a role code for this side keeps its SNOMED CT fields and leaves the
    // alternate ones blank.
    const std::string role = IdentifierFromSnomedCode(chosen, maternal);
    if (!role.empty()) {
      relationship->SetAlternateIdentifier(role);
      relationship->SetAlternateText(DisplayNameFromRelationshipRoleIdentifier(role));
      relationship->SetNameOfAlternateCodingSystem(kRelationshipRoleTypeSystem);
    }
  }
  return result;
}

}  // namespace halyard
