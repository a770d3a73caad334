// The archetype's definition tree: the base of every tree node (`TDataItem`: occurrences, local
// code, rules, the node's share of the XML and JSON forms, its two position paths and the look-ups
// into the archetype's ontology) and the definition that owns the tree under a synthetic root.
#pragma once

#include <memory>
#include <string>

#include "archetype/ArchetypeModelBase.h"

namespace halyard {

class IFlattenedView;
class IHL7CE;
class IHL7CEList;
class TConstraint;
class TDataElement;
class TDataGroup;
class TStringList;

inline constexpr const char* kDefinitionElement = "definition";
inline constexpr const char* kDefinitionDisplayString = "Definition";
// The OpenEHRName of the synthetic root group a new definition makes.
inline constexpr const char* kSyntheticRootName = "ROOT";
inline constexpr const char* kRootPathText = "<root>";
inline constexpr const char* kRootSubIDText = "1";
inline constexpr const char* kMyPathRepeatOf = "RepeatOf[";
inline constexpr const char* kSubIDRepeatMarker = "*";
inline constexpr const char* kUndefinedTerm = "undefined";
// An occurrence or cardinality bound of 2147483647 means unbounded (20 does too, for occurrences).
inline constexpr int kUnboundedHigh = 2147483647;

// A node of the definition tree. Groups (`TDataGroup`) and elements (`TDataElement`) are the only
// kinds made; an item owns its three rules, its parent is a plain reference.
class TDataItem : public TADLBase {
 public:
  // Three empty rules (isValid, isVisible, isCalculated), occurrences 0..1, visible at start and
  // in the editor.
  TDataItem(IArchetypeCollection* container, TArchetype* archetype);
  ~TDataItem() override;

  TConstraint& isValid() const { return *FisValid; }
  TConstraint& isCalculated() const { return *FisCalculated; }
  TConstraint& isVisible() const { return *FisVisible; }

  int LevelOfDetail() const { return FLevelOfDetail; }
  void SetLevelOfDetail(int value) { FLevelOfDetail = value; }
  const std::string& LocalCode() const { return FLocalCode; }
  void SetLocalCode(const std::string& value) { FLocalCode = value; }
  int OccurrencesHigh() const { return FOccurrencesHigh; }
  void SetOccurrencesHigh(int value) { FOccurrencesHigh = value; }
  int OccurrencesLow() const { return FOccurrencesLow; }
  void SetOccurrencesLow(int value) { FOccurrencesLow = value; }
  // The item-level openEHR class name (an element keeps its own beside it, see TDataElement).
  const std::string& OpenEHRName() const { return FOpenEHRName; }
  void SetOpenEHRName(const std::string& value) { FOpenEHRName = value; }
  // The group that holds the item; null for the synthetic root and for an item attached nowhere.
  TDataItem* Parent() const { return FParent; }
  void SetParent(TDataItem* value) { FParent = value; }
  // The parent borrowed while the item stands in for a reference (DeReference).
  TDataItem* TempParent() const { return FTempParent; }
  void SetTempParent(TDataItem* value) { FTempParent = value; }
  const std::string& V3OutboundRelationShip() const { return FV3OutboundRelationShip; }
  void SetV3OutboundRelationShip(const std::string& value) { FV3OutboundRelationShip = value; }
  bool VisibleAtStart() const { return FVisibleAtStart; }
  void SetVisibleAtStart(bool value) { FVisibleAtStart = value; }
  const std::string& ControlName() const { return FControlName; }
  void SetControlName(const std::string& value) { FControlName = value; }
  bool VisibleInUI() const { return FVisibleInUI; }
  void SetVisibleInUI(bool value) { FVisibleInUI = value; }

  // False for an item, writes ignored; a group stores it.
  virtual bool GetCollapsedAtStart() const { return false; }
  virtual void SetCollapsedAtStart(bool) {}
  bool CollapsedAtStart() const { return GetCollapsedAtStart(); }

  // The child's position; -1 for an item, or for a child the group does not list.
  virtual int IndexOfChild(const TDataItem* item) const;
  virtual bool isLeaf() const = 0;
  // The node this item stands for; the item itself unless it refers elsewhere (elements).
  virtual TDataItem* DeReference() { return this; }

  // The archetype's identifier and hash; "" without an archetype.
  virtual std::string ArchetypeID() const;
  std::string ArchetypeHash() const;
  // The namespace id of the organisation of the description's submission; "Assertion failure"
  // without an archetype.
  virtual std::string NameSpaceID() const;

  // "<root>", then 1-based positions, with "RepeatOf[" display "]" after a repeating item.
  virtual std::string MyPath() const;
  // "1", then 1-based positions, with "*" after a repeating item.
  virtual std::string SubID() const;

  // The term text and description of LocalCode; "undefined" without one.
  std::string Term() const;
  std::string Description() const;
  // The term text of LocalCode, trimmed.
  virtual std::string TermDisplayString() const;
  // "" without an archetype.
  std::string HelpText() const;

  // The expansion family: forwarded to the archetype's term definitions (LocalCode where the
  // manager needs a code of the item's own); "Assertion failure" without an archetype.
  virtual bool ExpandTermBinding(const TRef<IHL7CE>& ce, const std::string& terminology);
  virtual bool ExpandTermBindingPathology(const TRef<IHL7CE>& ce, const std::string& terminology);
  virtual bool ExpandTermBindingList(const TRef<IHL7CEList>& ceList, const std::string& terminology);
  virtual bool ExpandTermBindingList(const TStringList& codeList, const TRef<IHL7CEList>& ceList,
                                     const std::string& terminology);
  virtual bool ExpandTermDefinitionList(const TStringList& codeList, const TRef<IHL7CEList>& ceList);
  virtual bool ExpandTermDefinitionList(const TRef<IHL7CEList>& ceList);
  virtual bool ExpandTermBindingOrdinal(const std::string& code, const TRef<IHL7CE>& ce,
                                        int ordinalValue, const std::string& terminology);
  virtual bool ExpandTermDefinition(const TRef<IHL7CE>& ce);
  virtual bool ExpandTermDefinitionForOrdinal(const std::string& code, const TRef<IHL7CE>& ce);
  // Empties `queryString`, then asks the archetype's constraint definitions.
  virtual bool ExtractTerminologyQuery(const std::string& localCode, const std::string& terminology,
                                       std::string& queryString);
  // Not called at all without a LocalCode.
  void ExpandTermBindingAllCodeSystems(const TRef<IHL7CEList>& ceList);

  // The flattened list's share of the item (ArchetypeFlattened.cpp). Nothing without a LocalCode;
  // else the row's local code, display name and the codes of the item's bindings by coding
  // system ("LN", "SNOMED-CT" or "SCT", "ZIDU LIM ID", "HL7V2"; the last of a system stands).
  void SetFlattenedTerminology(IFlattenedView& row);
  // The row's position path: `parentSubID` (or "<root>"), the item's 1-based position under its
  // (borrowed) parent when that has a parent, own or borrowed, itself ("1" for a borrowed node its
  // parent does not list), then "RepeatOf[" display "]" for an item that repeats; joined with ".".
  std::string FlattenedSubID(const std::string& parentSubID) const;

  // New nodes of this item's document and archetype, attached nowhere: the caller adds them to a
  // group or frees them.
  std::unique_ptr<TDataElement> NewElement() const;
  std::unique_ptr<TDataGroup> NewGroup() const;

  // The item's share of the forms, on the element or object its subclass made or found.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* node) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& object) override;

 protected:
  // The position path walk shared by MyPath and SubID.
  std::string PositionPath(bool readable) const;

 private:
  std::unique_ptr<TConstraint> FisValid;
  std::unique_ptr<TConstraint> FisCalculated;
  std::unique_ptr<TConstraint> FisVisible;
  int FLevelOfDetail = 0;
  std::string FLocalCode;
  int FOccurrencesHigh = 1;
  int FOccurrencesLow = 0;
  std::string FOpenEHRName;
  TDataItem* FParent = nullptr;
  TDataItem* FTempParent = nullptr;
  std::string FV3OutboundRelationShip;
  bool FVisibleAtStart = true;
  std::string FControlName;
  bool FVisibleInUI = true;
};

// The archetype's definition: the synthetic root group, whose children are the archetype's root
// groups (normally exactly one). The synthetic root itself is never written.
class TDefinition : public TADLBase {
 public:
  // The synthetic root: OpenEHRName "ROOT", cardinality 1..2147483647.
  TDefinition(IArchetypeCollection* container, TArchetype* archetype);
  ~TDefinition() override;

  // Null after clear.
  TDataGroup* RootNode() const { return FRootNode.get(); }
  // Frees the tree; the definition is then only fit for destruction.
  void clear();

  bool GetCanDeleteItems() const override { return true; }
  bool GetCanRemoveChild() const override { return true; }
  bool GetCanSwapChildren() const override { return true; }
  int Count() const override;
  TADLBase* GetChild(int index) override;
  void DeleteChild(int index) override;
  std::unique_ptr<TADLBase> RemoveChild(int index) override;
  void SwapChild(int index1, int index2) override;
  std::string DisplayString() const override { return kDefinitionDisplayString; }

  // Given the "definition" element, which the root group reads as a "DataGroup".
  void LoadFromXML(TXMLNode* node) override;
  // Appends "definition" holding the root group's children.
  void SaveToXML(TXMLNode* parent) override;
  // Given the "definition" object; only its "DataGroup" member is read.
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  // Adds "definition" with one member per root child, named by its kind: two children of one
  // kind raise the JSON library's duplicate-member error.
  void SaveToJSON(const TRef<IJSONObject>& parent) override;

 private:
  std::unique_ptr<TDataGroup> FRootNode;
};

}  // namespace halyard
