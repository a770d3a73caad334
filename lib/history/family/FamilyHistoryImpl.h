// The persons of a family history: a relative, the list of relatives, the family history itself
// (the proband with its relatives, genetic risks and relationship determiner) and the couples
// the genogram is laid out on.
//
// The tree is stored as identifiers: each person names its natural father and mother by
// RelativeID. The walks up and down that tree keep the persons on their current path and do not
// enter one again, so a person recorded among its own ancestors (a damaged or hand-edited file)
// ends the walk on that branch with one level-3 log line instead of recursing without end; on a
// tree without such a cycle they give the results the tree itself gives.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "collections/LockedInterfaceList.h"
#include "history/family/FamilyHistoryIntf.h"
#include "history/family/WeakReference.h"

namespace halyard {

class IJSONObject;

// Counts the changes of any relative's identifier or parent identifiers in this process: with a
// list's own change count it tells an index of a family whether the links it was built from still
// stand.
std::uint64_t RelativeLinkChanges();
// Counts a change of links that no identifier shows (a couple given another parent).
void NoteRelativeLinkChange();

class TRelative : public TebInterfacedObject, public TLifeAnchored, public virtual IRelative {
 public:
  TRelative();
  ~TRelative() override;
  // Cuts the weak references to it once its count is 0.
  std::int32_t _Release() override { return ReleaseCuttingLinks(Anchor()); }

  // Reads one relative object of the document; null unless its "#type" is "Relative" (without
  // regard to case).
  static TRef<TRelative> CreateFromJSON(const TRef<IJSONObject>& relative);

  // IGenogramEntity
  bool GetDeceased() override;
  TRelativeGender GetGender() override { return FGender; }
  int GetGenoGramLevel() override { return FGenoGramLevel; }
  bool GetIsProband() override { return FIsProband; }
  std::string GetRelativeName() override { return FRelativeName; }
  TSiblingType GetSiblingType() override { return FSiblingType; }
  void SetGender(TRelativeGender value) override { FGender = value; }
  void SetGenoGramLevel(int value) override { FGenoGramLevel = value; }
  void SetIsProband(bool value) override { FIsProband = value; }
  void SetRelativeName(const std::string& value) override { FRelativeName = value; }
  void SetSiblingType(TSiblingType value) override { FSiblingType = value; }

  // IRelative
  TRef<IClinicalGenomicChoices> GetClinicalGenomicChoices() override;
  double GetDeceasedEstimatedAge() override { return FDeceasedEstimatedAge; }
  double GetLivingEstimatedAge() override { return FLivingEstimatedAge; }
  TRef<IRelative> GetNaturalFather() override { return FNaturalFather.Get(); }
  std::string GetNaturalFatherID() override { return FNaturalFatherID; }
  TRef<IRelative> GetNaturalMother() override { return FNaturalMother.Get(); }
  std::string GetNaturalMotherID() override { return FNaturalMotherID; }
  // Made empty again when read while unset.
  TRef<IHL7CE> GetRelationship() override;
  std::string GetRelativeID() override { return FRelativeID; }
  void SetClinicalGenomicChoices(const TRef<IClinicalGenomicChoices>& value) override {
    FClinicalGenomicChoices = value;
  }
  void SetDeceasedEstimatedAge(double value) override { FDeceasedEstimatedAge = value; }
  void SetLivingEstimatedAge(double value) override { FLivingEstimatedAge = value; }
  void SetNaturalFather(const TRef<IRelative>& value) override { FNaturalFather.Set(value); }
  void SetNaturalMother(const TRef<IRelative>& value) override { FNaturalMother.Set(value); }
  void SetRelationship(const TRef<IHL7CE>& value) override { FRelationship = value; }
  void SetRelativeID(const std::string& value) override;
  bool RelationshipRoleTypeExists() override;
  void AddRelationshipRoleType(const std::string& identifier,
                               const std::string& displayName) override;
  bool IsRelationshipRoleType(const std::string& identifier) override;
  void ClearRelationshipRoleType() override;
  void RemoveFromRelativesList() override {}
  void SetNaturalFatherID(const std::string& value) override;
  void SetNaturalMotherID(const std::string& value) override;
  void AssignGenoGramLevel(int genogramLevel,
                           const TRef<IBiologicalParentsList>& parentsList) override;
  double GetGenoGramX() override { return FGenoGramX; }
  bool GetInUnion() override { return FInUnion; }
  std::string GetRelationshipRoleIdentifier() override;
  void SetGenoGramX(double value) override { FGenoGramX = value; }
  bool HasParents() override;
  bool HasCondition(const std::string& snomedCTCode) override;
  bool HasProbandRelationship() override;
  void SetInUnion(bool value) override { FInUnion = value; }
  bool IsRelative(const TRef<IRelative>& relative) override;

 protected:
  TRef<IRelative> Self() { return TRef<IRelative>(static_cast<IRelative*>(this)); }

 private:
  TRef<IClinicalGenomicChoices> FClinicalGenomicChoices;
  double FDeceasedEstimatedAge = 0;
  TRelativeGender FGender = rgUnknown;
  int FGenoGramLevel = kGenogramUnplaced;
  double FGenoGramX = -100.0;
  bool FInUnion = false;
  bool FIsProband = false;
  double FLivingEstimatedAge = 0;
  TWeakRef<IRelative> FNaturalFather;
  std::string FNaturalFatherID;
  TWeakRef<IRelative> FNaturalMother;
  std::string FNaturalMotherID;
  TRef<IHL7CE> FRelationship;
  std::string FRelativeID;
  std::string FRelativeName;
  TSiblingType FSiblingType = stFull;
};

class TRelatives : public TLockedInterfaceList, public virtual IRelatives {
 public:
  // Appends every relative object of the array; OnAddRelative does not fire.
  void CreateFromJSON(const TRef<IJSONArray>& relatives) override;
  TRef<IRelative> AddNewRelative() override;
  TRef<IRelative> AddNewRelative(const std::string& relativeID) override;
  // Fires OnDeleteRelative, then removes; the index the relative had, or -1.
  int DeleteExistingRelative(const TRef<IRelative>& relative) override;
  TOnAfterAddRelative GetOnAddRelative() override { return FOnAddRelative; }
  TOnBeforeRemoveRelative GetOnDeleteRelative() override { return FOnDeleteRelative; }
  TRef<IRelative> GetRelative(int index) override;
  TRef<IRelative> CurrentPatient() override;
  // Null for a blank identifier; else the first relative with that identifier (case ignored).
  TRef<IRelative> RelativeWithID(const std::string& id) override;
  TRef<IRelatives> RelativesWithRelationshipRoleType(const std::string& identifier) override;
  // From the smallest level to the largest; equal levels keep their order.
  void SortByGenogramLevelDescending() override;
  void AddMissingRelatives(const TRef<IInterfaceList>& list) override;
  void ResetGenogramLevels() override;
  // Resolves every relative's parent links from its parent identifiers; a blank identifier
  // names nobody.
  void AssignNaturalParents(const TRef<IRelative>& patient) override;
  void SetOnAddRelative(TOnAfterAddRelative handler) override {
    FOnAddRelative = std::move(handler);
  }
  void SetOnDeleteRelative(TOnBeforeRemoveRelative handler) override {
    FOnDeleteRelative = std::move(handler);
  }
  void SetRelative(int index, const TRef<IRelative>& value) override { Insert(index, value); }

  // The elements that are relatives, in order.
  std::vector<TRef<IRelative>> Elements();

 private:
  TOnAfterAddRelative FOnAddRelative;
  TOnBeforeRemoveRelative FOnDeleteRelative;
  // The first relative of each identifier (upper-cased), kept while the list and the links are
  // as they were when it was built; the list holds the relatives it points to. Built without the
  // lock held (the list's own lock is taken for the elements), swapped in under it.
  struct TIDIndex {
    std::pair<std::uint64_t, std::uint64_t> Stamp;
    std::unordered_map<std::string, IRelative*> ByID;
  };
  std::mutex FIndexLock;
  std::shared_ptr<const TIDIndex> FIndex;
};

// The parent links of a family's persons as they stand, indexed once: the children of each
// identifier and the first person of each identifier (both without regard to case). For work that
// asks about many persons while the family does not change.
struct TFamilyLinks {
  bool HasRelatives = false;
  std::unordered_map<std::string, std::vector<TRef<IRelative>>> Children;
  std::unordered_map<std::string, TRef<IRelative>> ByID;

  // As TFamilyHistory::OffspringOf and PartnersOf, in the same order.
  std::vector<TRef<IRelative>> OffspringOf(const TRef<IRelative>& relative) const;
  std::vector<TRef<IRelative>> PartnersOf(const TRef<IRelative>& relative) const;
};

class TFamilyHistory : public TRelative, public virtual IFamilyHistory {
 public:
  TFamilyHistory();
  ~TFamilyHistory() override;

  // The family history of the document; the empty one for blank text. Text that is not JSON
  // raises the JSON reader's error.
  static TRef<IFamilyHistory> CreateFromJSON(const std::string& strJSON);

  TRef<IBiologicalParentsList> BiologicalParentsList() override;
  TRef<IGeneticRisks> GetGeneticRisks() override;
  int GetMaxGenogramLevel() override;
  int GetMinGenogramLevel() override;
  std::string NextRelativeID() override;
  void FixRelativeIDs() override;
  void CalculateGenogramLevels() override;
  TRef<IRelatives> GetRelatives() override;
  TRef<IRelationshipDeterminer> GetRelationshipDeterminer() override;
  int NumRelativesAtGenogramLevel(int level) override { return GenogramLevelCount(level); }
  int GenogramLevelCount(int level);
  TRef<IRelatives> RelativesAtGenogramLevel(int level) override;
  void CreateDescendentsList(const TRef<IRelatives>& relativeList,
                             const TRef<IRelative>& relative) override;
  TRef<IRelatives> Descendents(const TRef<IRelative>& relative) override;
  bool IsDescendent(const TRef<IRelative>& ancestor, const TRef<IRelative>& relative,
                    TAncestorSearchType searchType) override;
  int MostRelativesAtLevel() override;
  TRef<IRelatives> SiblingsOf(const TRef<IRelative>& relative) override;
  bool HasNaturalFather(const TRef<IRelative>& relative) override {
    return static_cast<bool>(NaturalFatherOf(relative));
  }
  bool HasNaturalMother(const TRef<IRelative>& relative) override {
    return static_cast<bool>(NaturalMotherOf(relative));
  }
  TRef<IRelative> NaturalFatherOf(const TRef<IRelative>& relative) override;
  TRef<IRelative> NaturalMotherOf(const TRef<IRelative>& relative) override;
  TRef<IRelatives> OffspringOf(const TRef<IRelative>& relative) override;
  TRef<IRelatives> OffspringOf(const std::string& fatherID, const std::string& motherID) override;
  TRef<IRelative> RelativeWithID(const std::string& id) override;
  TRef<IRelatives> RelativesWithRelationshipRoleType(const std::string& identifier) override;
  void DeleteParentAndAllOffSpring(const TRef<IRelative>& relative) override;
  void DeleteRelative(const TRef<IRelative>& relative) override;
  // Childless relatives named in the list go; a named parent stays as "Unknown" without
  // conditions, so that its children keep their link.
  void DeleteRelativesWithIDs(const TStringList& selectedRelativeIDs) override;
  // The distinct SNOMED CT conditions of the family, sorted by text.
  TRef<IHL7CEList> AllConditionsList() override;
  bool LocalRootOf(const TRef<IRelative>& relative, std::string& naturalFatherID,
                   std::string& naturalMotherID) override;
  TRef<IRelatives> PartnersOf(const TRef<IRelative>& relative) override;
  // The links of the family as it stands now.
  TFamilyLinks Links();
  // CreateDescendentsList over links taken before (the family unchanged since).
  void CreateDescendentsList(const TRef<IRelatives>& relativeList, const TRef<IRelative>& relative,
                             const TFamilyLinks& links);
  void SetGeneticRisks(const TRef<IGeneticRisks>& value) override { FGeneticRisks = value; }
  void SetRelatives(const TRef<IRelatives>& value) override { FRelatives = value; }

 private:
  // The proband, then the relatives in list order.
  std::vector<TRef<IRelative>> Persons();
  bool HasRelatives();
  TRef<IRelative> ParentOf(const TRef<IRelative>& relative, bool father);

  // The persons' links indexed by identifier (upper-cased), in person order, for the queries that
  // would otherwise pass over the whole family for each person they are asked about. Rebuilt when
  // the relatives list or any relative's identifiers changed since; the proband and the list
  // hold the persons it points to.
  struct TPersonIndex {
    const IRelatives* List = nullptr;
    std::uint64_t ListChanges = 0;
    std::uint64_t LinkChanges = 0;
    std::unordered_map<std::string, IRelative*> ByID;                      // the first of each
    std::unordered_map<std::string, std::vector<IRelative*>> Children;     // by father or mother
    std::map<std::pair<std::string, std::string>, std::vector<IRelative*>> CoupleChildren;
  };
  // The index as the family stands, or null when the relatives are not a list this class knows
  // the changes of (the queries then pass over the family as before). A stale index is rebuilt
  // without the lock held and swapped in under it.
  std::shared_ptr<const TPersonIndex> CurrentIndex();
  static std::vector<TRef<IRelative>> Held(const std::vector<IRelative*>* persons);

  TRef<IGeneticRisks> FGeneticRisks;
  TRef<IRelatives> FRelatives;
  TRef<IRelationshipDeterminer> FRelationshipDeterminer;
  std::mutex FIndexLock;
  std::shared_ptr<const TPersonIndex> FIndex;
};

// One couple of the genogram and its children. The parents are not owned.
class TBiologicalParents : public TebInterfacedObject, public virtual IBiologicalParents {
 public:
  TBiologicalParents() = default;
  // Writes the father, then the mother, through the writers (so their genders are set).
  TBiologicalParents(const TRef<IRelative>& naturalFather, const TRef<IRelative>& naturalMother);

  TRef<IRelative> GetBiologicalMother() override { return FBiologicalMother.Get(); }
  TRef<IRelative> GetBiologicalFather() override { return FBiologicalFather.Get(); }
  TRef<IRelatives> GetOffSpring() override;
  void SetBiologicalMother(const TRef<IRelative>& value) override;
  void SetBiologicalFather(const TRef<IRelative>& value) override;
  void SetOffSpring(const TRef<IRelatives>& value) override { FOffSpring = value; }
  void AssignGenoGram(int, const TRef<IBiologicalParentsList>&) {}

 private:
  TWeakRef<IRelative> FBiologicalMother;
  TWeakRef<IRelative> FBiologicalFather;
  TRef<IRelatives> FOffSpring;
};

// The couples of one genogram layout, in creation order; persons are matched by RelativeID,
// case counting.
class TBiologicalParentsList : public TLockedInterfaceList, public virtual IBiologicalParentsList {
 public:
  TRef<IBiologicalParentsList> PartnerShipsOf(const TRef<IRelative>& relative) override;
  TRef<IRelatives> PartnersOf(const TRef<IRelative>& relative) override;
  TRef<IRelatives> OffSpringOf(const TRef<IRelative>& relative) override;
  TRef<IBiologicalParents> FindBiologicalParents(const TRef<IRelative>& naturalFather,
                                                 const TRef<IRelative>& naturalMother) override;
  void MergeRelatives(const TRef<IRelatives>& relatives) override;
  TRef<IBiologicalParents> GetBiologicalParents(int index) override;

  std::vector<TRef<IBiologicalParents>> Couples();

 private:
  // The couples of each parent's identifier and of each pair of parents, in list order, while the
  // list and the links are as they were; a look-up checks what it finds against the couple, so a
  // parent gone since (the couple holds it weakly) is never matched.
  struct TCoupleIndex {
    std::pair<std::uint64_t, std::uint64_t> Stamp;
    std::unordered_map<std::string, std::vector<IBiologicalParents*>> ByParent;
    std::map<std::pair<std::optional<std::string>, std::optional<std::string>>,
             std::vector<IBiologicalParents*>>
        ByCouple;
  };
  std::shared_ptr<const TCoupleIndex> CurrentCouples();

  std::mutex FIndexLock;
  std::shared_ptr<const TCoupleIndex> FIndex;
};

}  // namespace halyard
