// The two kinds of node of the definition tree: the group (an ordered container with cardinality,
// visibility, regions and systems) and the element (a leaf carrying one value constraint chosen by
// its ADL match type), their "DataGroup" and "DataElement" forms, and the resolution of elements
// that refer to another node or archetype.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archetype/ADLMatchType.h"
#include "archetype/ArchetypeDefinition.h"
#include "core/StringList.h"

namespace halyard {

class TDomainDataType;

inline constexpr const char* kDataGroupElement = "DataGroup";
inline constexpr const char* kDataElementElement = "DataElement";
inline constexpr const char* kUnknownMatchType = "unknown ADL Match type: %s";
inline constexpr const char* kNoObjectAssigned = " has no object assigned to it";
inline constexpr const char* kInvalidPathStatement = "Invalid Path Statement: ";
inline constexpr const char* kOriginalException = ", Original Exception: ";
inline constexpr const char* kUnknownRemoteDataType = "Unknown remote data type ";
inline constexpr const char* kSingleRootNode = "Archetype must have a single root node in definition";
inline constexpr const char* kRegionsCodingSystem = "SNOMED-CT";

enum class TNodeVisibility { nvVisible, nvStructural, nvGroupBy };
// The written form: the name without "nv", lower case ("groupby").
std::string NodeVisibilityText(TNodeVisibility value);
// The short written names ("visibility") or the enumeration names ("visible"), letter case
// ignored; false for a text that is neither.
bool NodeVisibilityFromShortName(const std::string& text, TNodeVisibility& value);
bool NodeVisibilityFromEnumName(const std::string& text, TNodeVisibility& value);

// The match type a name gives, letter case ignored; false for a name that is none.
bool ADLMatchTypeFromAnyCase(const std::string& name, TcADLMatchType& type);

// Lines "concept id=text" of SNOMED CT concepts.
using TRegions = TStringList;
using TSystems = TStringList;

class TDataGroup : public TDataItem {
 public:
  // No children, cardinality 0..20, Unique, not Ordered.
  TDataGroup(IArchetypeCollection* container, TArchetype* archetype);
  ~TDataGroup() override;

  bool BubbleEventsUp() const { return FBubbleEventsUp; }
  void SetBubbleEventsUp(bool value) { FBubbleEventsUp = value; }
  int CardinalityLow() const { return FCardinalityLow; }
  void SetCardinalityLow(int value) { FCardinalityLow = value; }
  int CardinalityHigh() const { return FCardinalityHigh; }
  void SetCardinalityHigh(int value) { FCardinalityHigh = value; }
  bool ChoiceNode() const { return FChoiceNode; }
  void SetChoiceNode(bool value) { FChoiceNode = value; }
  bool Ordered() const { return FOrdered; }
  void SetOrdered(bool value) { FOrdered = value; }
  TRegions& Regions() { return FRegions; }
  const TRegions& Regions() const { return FRegions; }
  TSystems& Systems() { return FSystems; }
  const TSystems& Systems() const { return FSystems; }
  bool Unique() const { return FUnique; }
  void SetUnique(bool value) { FUnique = value; }
  TNodeVisibility Visibility() const { return FVisibility; }
  void SetVisibility(TNodeVisibility value) { FVisibility = value; }
  bool Structural() const { return FStructural; }
  void SetStructural(bool value) { FStructural = value; }
  bool GetCollapsedAtStart() const override { return FCollapsedAtStart; }
  void SetCollapsedAtStart(bool value) override { FCollapsedAtStart = value; }

  // Appends the item, which the group owns from then on, sets its Parent and returns its index.
  int addDataItem(std::unique_ptr<TDataItem> item);
  TDataItem* DataItem(int index) const;
  void DeleteDataItem(int index);
  // Frees the children, then cardinality 1..0, no choice, no regions or systems, visible.
  void clear();

  bool GetCanDeleteItems() const override { return true; }
  bool GetCanRemoveChild() const override { return true; }
  bool GetCanSwapChildren() const override { return true; }
  int Count() const override { return static_cast<int>(FChildren.size()); }
  TADLBase* GetChild(int index) override;
  void DeleteChild(int index) override;
  // The child, no longer listed; its Parent stays set.
  std::unique_ptr<TADLBase> RemoveChild(int index) override;
  void SwapChild(int index1, int index2) override;
  int IndexOfChild(const TDataItem* item) const override;
  bool isLeaf() const override { return false; }
  // "CLUSTER" or the OpenEHRName, then " -- " and the term when the group has a local code.
  std::string DisplayString() const override;
  // The group's row (an "ENTRY", "SECTION", "COLLECTION" or "STRUCTURAL" one) when it has one,
  // then its children's, each child dereferenced first and its TempParent cleared afterwards
  // (also when it fails). A group without a row of its own hands its children `parentSubID`.
  // A group that cannot occur adds nothing.
  void AddToFlattenedList(IFlattenedList& list, const std::string& parentSubID) override;
  // The group's "node" with its children's inside; "STYLE" "fork" when the openEHR name is not
  // all upper case, else "bubble" with an "icon" "attach" (ArchetypeMindMap.cpp).
  TXMLNode* SaveAsMindMap(TXMLNode* node) override;

  // Reading adds to what the group holds; an item whose reading failed is appended before the
  // failure passes on.
  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* parent) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& parent) override;

 private:
  void CheckIndex(int index) const;

  bool FBubbleEventsUp = false;
  int FCardinalityLow = 0;
  int FCardinalityHigh = 20;
  std::vector<std::unique_ptr<TDataItem>> FChildren;
  bool FChoiceNode = false;
  bool FOrdered = false;
  TRegions FRegions;
  TSystems FSystems;
  bool FUnique = true;
  TNodeVisibility FVisibility = TNodeVisibility::nvVisible;
  bool FCollapsedAtStart = false;
  bool FStructural = false;
};

class TDataElement : public TDataItem {
 public:
  // Two empty rules (OnInitialize, OnCalcReferenceRange); no data type until one is needed.
  TDataElement(IArchetypeCollection* container, TArchetype* archetype);
  ~TDataElement() override;

  const std::string& AssumedValue() const { return FAssumedValue; }
  void SetAssumedValue(const std::string& value) { FAssumedValue = value; }
  // Null until first needed.
  TDomainDataType* DomainDataType() const { return FDomainDataType.get(); }
  bool HasDateField() const { return FHasDateField; }
  void SetHasDateField(bool value) { FHasDateField = value; }
  bool HasReferenceRange() const { return FHasReferenceRange; }
  void SetHasReferenceRange(bool value) { FHasReferenceRange = value; }
  const std::string& MachineCode() const { return FMachineCode; }
  void SetMachineCode(const std::string& value) { FMachineCode = value; }
  TConstraint& OnCalcReferenceRange() const { return *FOnCalcReferenceRange; }
  TConstraint& OnInitialize() const { return *FOnInitialize; }
  // The element's own openEHR class name; it hides the item-level one, which reading also sets.
  const std::string& OpenEHRName() const { return FOpenEHRName; }
  void SetOpenEHRName(const std::string& value) { FOpenEHRName = value; }
  const std::string& ReferenceRange() const { return FReferenceRange; }
  void SetReferenceRange(const std::string& value) { FReferenceRange = value; }
  TStringList& SubscribeTo() { return FSubscribeTo; }
  const TStringList& SubscribeTo() const { return FSubscribeTo; }

  // The data type's match type; mtAny is set first when there is none.
  TcADLMatchType GetADLMatchType();
  // Makes a new data type only when there is none or the type differs.
  void SetADLMatchType(TcADLMatchType value);
  TcADLMatchType ADLMatchType() { return GetADLMatchType(); }
  // Replaces the data type by a new one of the type's class (mtObject makes the mtAny member and
  // records mtAny). mtdADL, mtInclude and mtExclude have none: the assertion "<name> has no
  // object assigned to it" is raised and the element keeps its data type.
  void CreateDomainDataType(TcADLMatchType value);

  // The element written into a scratch element and read back by `element`: its SubscribeTo
  // lines are added to the target's, and a target of the same match type keeps its data type
  // object (which reads the copied content).
  void CopyTo(TDataElement& element);

  // The node a use-node or use-archetype element stands for: a copy of that node carrying this
  // element's isVisible rule (not to be persisted), VisibleAtStart and, as TempParent, this
  // element's parent. The referenced node is left unchanged. The copy is the element's: it lives
  // as long as the element and is made again only when what it copies has changed. An element
  // that refers nowhere, an allow-archetype slot and an unresolved archetype give the element
  // itself, unchanged.
  TDataItem* DeReference() override;

  int Count() const override { return 1; }
  // 0: the data type (mtAny set first when there is none); else "Assertion failure".
  TADLBase* GetChild(int index) override;
  bool isLeaf() const override { return true; }
  // "ELEMENT -- " and the term, or "ELEMENT -- uncoded".
  std::string DisplayString() const override;
  // One row when the element can occur: its terms, occurrences, position path and the data
  // type's HL7 v2 and GELLO types (mtAny set first when it has none).
  void AddToFlattenedList(IFlattenedList& list, const std::string& parentSubID) override;
  // The element's folded "node": its data type, occurrences, reference range, rules, terms and
  // assumed value as "fork" nodes; every node of an element that cannot occur is grey
  // ("COLOR" "#999999") (ArchetypeMindMap.cpp).
  TXMLNode* SaveAsMindMap(TXMLNode* node) override;

  void LoadFromXML(TXMLNode* node) override;
  void SaveToXML(TXMLNode* parent) override;
  void LoadFromJSON(const TRef<IJSONObject>& object) override;
  void SaveToJSON(const TRef<IJSONObject>& parent) override;

 private:
  // The referenced node (null: the element stands for itself).
  TDataItem* ReferencedNode();
  TDataItem* StandInFor(TDataItem& target);

  std::string FAssumedValue;
  std::unique_ptr<TDomainDataType> FDomainDataType;
  bool FHasDateField = false;
  bool FHasReferenceRange = false;
  std::string FMachineCode;
  std::unique_ptr<TConstraint> FOnCalcReferenceRange;
  std::unique_ptr<TConstraint> FOnInitialize;
  std::string FOpenEHRName;
  std::string FReferenceRange;
  TStringList FSubscribeTo;
  // Stand-ins made by DeReference, the newest last, with the text of what the newest copies.
  std::vector<std::unique_ptr<TDataItem>> FStandIns;
  std::string FStandInSource;
};

// The archetype manager's look-up by identifier, for use-archetype elements whose archetype the
// element's own document lacks: a document listing it, or null. The manager installs it; without
// one such a reference stays unresolved.
using TArchetypeManagerLookup = std::function<TRef<IArchetypeCollection>(const std::string& archetypeID)>;
void SetArchetypeManagerLookup(TArchetypeManagerLookup lookup);
const TArchetypeManagerLookup& ArchetypeManagerLookup();

}  // namespace halyard
