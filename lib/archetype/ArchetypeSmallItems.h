// Small items of the archetype model: the ordinal choices of an ordinal constraint, the coded
// value with the six components of an HL7 coded element, and one unit choice of a quantity.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archetype/ArchetypeModelBase.h"

namespace halyard {

class IHL7CE;

struct TOrdinalItem {
  std::string Code;
  std::string NameSpace;
  int Value = 0;
};

// The ordered choices of an ordinal constraint; it owns its items. A bad index raises
// EListError.
class TOrdinalList {
 public:
  TOrdinalItem& Add();
  void clear() { FItems.clear(); }
  int count() const { return static_cast<int>(FItems.size()); }
  void Delete(int index);
  void Exchange(int index1, int index2);
  TOrdinalItem& GetOrdinalItem(int index);
  const TOrdinalItem& GetOrdinalItem(int index) const;
  // Empties this list and appends a copy of each item of `source`.
  void Assign(const TOrdinalList& source);

  // Into the ordinal constraint's own element or object: "ordinalChoices", always written.
  void LoadFromXML(const TXMLNode* node);
  void SaveToXML(TXMLNode* node) const;
  // An item without "code" or "namespace" raises the missing-member error and is not kept.
  void LoadFromJSON(const TRef<IJSONObject>& object);
  void SaveToJSON(const TRef<IJSONObject>& object) const;

 private:
  void CheckIndex(int index) const;
  std::vector<std::unique_ptr<TOrdinalItem>> FItems;
};

// A coded value with the six components of an HL7 coded element, written as attributes (XML) or
// string members (JSON) of the element or object its owner gives.
class TCEValue : public TADLBase {
 public:
  using TADLBase::TADLBase;

  std::string AlternateIdentifier, AlternateText, Identifier, NameofAlternateCodingSystem,
      NameofCodingSystem, Text;

  // A new coded element holding the six components.
  TRef<IHL7CE> asHL7CE() const;
  // Copies the six components; null empties them.
  void SetasHL7CE(const TRef<IHL7CE>& value);
  // Copies the six components into `dest`.
  void AssignTo(TCEValue& dest) const;

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;
};

// The six attributes of a coded element on an element, and back ("identifier" ...).
void SaveCEAttributes(IHL7CE& ce, TXMLNode* node);
TRef<IHL7CE> LoadCEAttributes(const TXMLNode* node);
void SaveCEMembers(IHL7CE& ce, const TRef<IJSONObject>& object);
TRef<IHL7CE> LoadCEMembers(const TRef<IJSONObject>& object);

// One units-and-range choice of a quantity; the range is ADL interval text without the bars.
class TQuantityItem : public TADLBase {
 public:
  using TADLBase::TADLBase;
  const std::string& Range() const { return FRange; }
  void SetRange(const std::string& value) { FRange = value; }
  const std::string& Units() const { return FUnits; }
  void SetUnits(const std::string& value) { FUnits = value; }

  // The units, with " (range)" when there is a range.
  std::string DisplayString() const override;
  // A "node" with a new "ID" and the display text; no children.
  TXMLNode* SaveAsMindMap(TXMLNode* node) override;

 private:
  std::string FRange;
  std::string FUnits;
};

}  // namespace halyard
