// How a relative is related to the proband: the determiner's yes-or-no questions from the family
// tree, and the calculator that turns a relative's place in the genogram into a SNOMED CT concept
// with the matching HL7 personal relationship role code.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <vector>

#include "history/family/FamilyHistoryImpl.h"
#include "history/family/FamilyHistoryIntf.h"
#include "history/family/WeakReference.h"

namespace halyard {

// Partner, sibling, offspring and nibling tests over the family tree of one family history, which
// it refers to without owning (the family history owns the determiner).
class TRelationshipDeterminer : public TebInterfacedObject, public virtual IRelationshipDeterminer {
 public:
  explicit TRelationshipDeterminer(const TRef<IFamilyHistory>& familyHistory);

  bool IsPartnerOf(const TRef<IRelative>& proband, const TRef<IRelative>& relative) override;
  bool IsSiblingOf(const TRef<IRelative>& proband, const TRef<IRelative>& relative) override;
  bool IsOffspringOf(const TRef<IRelative>& proband, const TRef<IRelative>& relative) override;
  bool IsNiblingOf(const TRef<IRelative>& proband, const TRef<IRelative>& relative) override;

 private:
  TWeakRef<IFamilyHistory> FFamilyHistory;
};

// One row of the code table: a SNOMED CT relationship concept and its role codes by side.
class TSnomed2FHxCode {
 public:
  TSnomed2FHxCode() = default;
  static std::unique_ptr<TSnomed2FHxCode> CreateValued(const std::string& sctCode,
                                                       const std::string& mFHxCode,
                                                       const std::string& pFHxCode);

  std::string MaternalFHxCode;
  std::string PaternalFHxCode;
  std::string SnomedCode;
};

class TSnomed2FHxCodeList {
 public:
  // The table the model uses, in its order.
  static std::unique_ptr<TSnomed2FHxCodeList> CreateDefault();

  void Add(std::unique_ptr<TSnomed2FHxCode> row) { FRows.push_back(std::move(row)); }
  int Count() const { return static_cast<int>(FRows.size()); }
  const TSnomed2FHxCode& operator[](int index) const { return *FRows[static_cast<size_t>(index)]; }
  // The role code of the first row whose concept equals `code` (without regard to case): the
  // maternal one or the paternal one; empty when no row matches.
  std::string RoleRelationshipIdentfierFromSCTCode(const std::string& code,
                                                   bool isMaternalAncestor) const;

 private:
  std::vector<std::unique_ptr<TSnomed2FHxCode>> FRows;
};

// The relationship of relatives to the proband of one family history, which it keeps alive.
// Meaningful once the genogram levels are computed (CalculateGenogramLevels).
//
// The side of a relationship: for a younger relative it is maternal when the common ancestor is
// reached from the relative through the relative's mother; for parents and grandparents when the
// relative is reached from the proband through the proband's mother; for aunts and uncles, when
// the common ancestor (a grandparent of the proband) is reached from the proband through the
// proband's mother, else paternal.
class TRelationshipCalculator : public TebInterfacedObject, public virtual IRelationshipCalculator {
 public:
  explicit TRelationshipCalculator(const TRef<IFamilyHistory>& familyHistory);
  static TRef<TRelationshipCalculator> CreateWithFamilyHistory(
      const TRef<IFamilyHistory>& familyHistory);
  ~TRelationshipCalculator() override;

  bool CalculateRelationship(const TRef<IRelative>& proband, const TRef<IRelative>& relative,
                             TRef<IHL7CE>& relationship) override;
  std::string IdentifierFromSnomedCode(const std::string& code, bool isMaternalAncestor) override;
  TRef<IRelative> CommonAncestor(const TRef<IRelative>& first,
                                 const TRef<IRelative>& second) override;

  // The code table, built on the first read; a table written here passes to the calculator.
  TSnomed2FHxCodeList& GetSnomed2FHxCodes();
  void SetSnomed2FHxCodes(std::unique_ptr<TSnomed2FHxCodeList> codes) {
    FSnomed2FHxCodes = std::move(codes);
  }

  // The gender a SNOMED CT relationship concept implies (compared without regard to case);
  // rgUnknown for every other text.
  static TRelativeGender GenderFromSnomedCode(const std::string& code);
  // The display name of a role code (without regard to case); "Unknown" for every other text.
  static std::string DisplayNameFromRelationshipRoleIdentifier(const std::string& identifier);

 private:
  TRef<IFamilyHistory> FFamilyHistory;
  // The descendants' identifiers (upper case) of a person, from links indexed while the family's
  // identifiers and parent links read as FLinksSignature; taken again when they change.
  const std::unordered_set<std::string>& DescendentIDs(const TRef<IRelative>& person);
  std::string LinksSignature();

  std::unique_ptr<TSnomed2FHxCodeList> FSnomed2FHxCodes;
  std::string FLinksSignature;
  std::unique_ptr<TFamilyLinks> FLinks;
  std::unordered_map<const IInterface*, std::unordered_set<std::string>> FDescendentIDs;
  // The persons of the family as FLinksSignature reads: each one's place in the family's order
  // (the proband first; a person listed twice has the later place) and the persons of each
  // identifier (upper case).
  std::unordered_map<const IInterface*, std::size_t> FOrder;
  std::unordered_map<std::string, std::vector<TRef<IRelative>>> FPersonsWithID;
  struct TAncestor {
    std::size_t Order;
    TRef<IRelative> Person;
  };
  // The persons another may descend from, found by climbing from it to its parents and to its
  // children's other parents: every person whose descendants hold it is among them, so a common
  // ancestor is looked for among a few persons instead of the whole family, and only their
  // descendants are collected.
  struct TReach {
    TRef<IRelative> Person;                          // kept, so that its address stays its own
    std::vector<TAncestor> Candidates;               // in the family's order
    std::unordered_set<const IInterface*> Members;
  };
  std::unordered_map<const IInterface*, TReach> FReach;

  void TakeLinks();
  const TReach& ReachOf(const TRef<IRelative>& person);
};

}  // namespace halyard
