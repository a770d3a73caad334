// The automated-processes section of an archetype's description: order requirements that tie the
// archetype's items (by at-code) to order codes.
#pragma once

#include <memory>
#include <vector>

#include "archetype/ArchetypeModelBase.h"
#include "core/StringList.h"

namespace halyard {

class IHL7CE;

// One requirement: at-codes (sorted, duplicates ignored, letter case ignored) and order codes.
class TOrderRequirement {
 public:
  TOrderRequirement();
  TStringList& ATCodes() { return FATCodes; }
  std::vector<TRef<IHL7CE>>& OrderCodes() { return FOrderCodes; }

  // Into the requirement's own "orderRequirement" element.
  void LoadFromXML(const TXMLNode* node);
  void SaveToXML(TXMLNode* node);
  // The requirement's own object: "atCodes" and "orderCodes" arrays.
  void LoadFromJSON(const TRef<IJSONObject>& object);
  void SaveToJSON(const TRef<IJSONObject>& object);

 private:
  TStringList FATCodes;
  std::vector<TRef<IHL7CE>> FOrderCodes;
};

// The requirements, owned. A bad index raises EListError.
class TOrderRequirements {
 public:
  // Appends a new empty requirement; its index.
  int Add();
  int Count() const { return static_cast<int>(FList.size()); }
  TOrderRequirement& GetOrderRequirement(int index);
  void Delete(int index);
  // Every order code of every requirement, in list order; the same coded elements, duplicates
  // kept.
  std::vector<TRef<IHL7CE>> CurrentUsedOrderCodes() const;

  // Given the manager's element: its "orderRequirements" child.
  void LoadFromXML(const TXMLNode* node);
  void SaveToXML(TXMLNode* node);
  // Given the section's object: the array "orderRequirements".
  void LoadFromJSON(const TRef<IJSONObject>& object);
  void SaveToJSON(const TRef<IJSONObject>& object);

 private:
  void CheckIndex(int index) const;
  std::vector<std::unique_ptr<TOrderRequirement>> FList;
};

class TOrderRequirementsManager : public TADLBase {
 public:
  using TADLBase::TADLBase;
  TOrderRequirements& OrderRequirements() { return FOrderRequirements; }
  int Count() const override { return FOrderRequirements.Count(); }
  bool Valid() const { return FOrderRequirements.Count() > 0; }

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;

 private:
  TOrderRequirements FOrderRequirements;
};

// Shows in the archetype tree as "Automated Processes" with no children.
class TAutomatedProcesses : public TADLBase {
 public:
  TAutomatedProcesses(IArchetypeCollection* container, TArchetype* archetype);
  TOrderRequirementsManager& OrderRequirementsManager() { return FOrderRequirementsManager; }

  int Count() const override { return 0; }
  // Null for 0; "Invalid ChildIndex" for any other index.
  TADLBase* GetChild(int index) override;
  std::string DisplayString() const override { return "Automated Processes"; }

  // Given the description's element or object: the "automatedProcesses" child.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;

 private:
  TOrderRequirementsManager FOrderRequirementsManager;
};

}  // namespace halyard
