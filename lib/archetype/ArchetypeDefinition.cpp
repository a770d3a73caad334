/*
 * Implements the nodes of the definition tree and the definition that owns them. A node reads and
 * writes just its own share of an XML element or JSON object, and hands term look-ups to the
 * ontology of its archetype, so those look-ups depend on the archetype being set. Paths are worked
 * out from the parent links at the time of the call and are not stored. The definition passes
 * child operations on to its synthetic root group, and once clear has freed that group they do
 * nothing, give an empty result or, for GetChild, throw.
 */
#include "archetype/ArchetypeDefinition.h"

#include "XML/XMLLite.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeConstraint.h"
#include "archetype/ArchetypeConstraintDefinitions.h"
#include "archetype/ArchetypeConstraints.h"
#include "archetype/ArchetypeDescription.h"
#include "archetype/ArchetypeGroups.h"
#include "archetype/ArchetypeOntology.h"
#include "archetype/ArchetypeTerms.h"
#include "core/Exception.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

// The XML and JSON forms share these names, as attribute, element or member, so a change here
// alters both formats and stops older documents from being read fully.
constexpr const char* kVisibleAtStartAttr = "visibleAtStart";
constexpr const char* kIsInheritedAttr = "isInherited";
constexpr const char* kIsVisibleElement = "isVisible";
constexpr const char* kIsCalculatedElement = "isCalculated";
constexpr const char* kIsValidElement = "isValid";
constexpr const char* kMinOccurAttr = "minOccur";
constexpr const char* kMaxOccurAttr = "maxOccur";
constexpr const char* kLevelOfDetailAttr = "levelOfDetail";
constexpr const char* kOutboundRelationshipAttr = "outboundRelationship";
constexpr const char* kControlNameAttr = "controlName";
constexpr const char* kVisibleInUIAttr = "visibleInUI";
constexpr const char* kOpenEHRAttr = "openEHR";
constexpr const char* kIdAttr = "id";

// Blanks around the number are trimmed first; text that is no integer gives defaultValue, so " 3 "
// reads as 3 and "x" as the default.
int DefinitionItemIntAttr(const TXMLNode* node, const char* name, int defaultValue) {
  return StrToIntDef(Trim(NodeAttribute(node, name)), defaultValue);
}

bool DefinitionItemBoolAttr(const TXMLNode* node, const char* name, bool defaultValue) {
  return ArchetypeTextToBool(NodeAttribute(node, name), defaultValue);
}

// The rule's own element, written only when the rule has lines.
void SaveItemRuleXML(TXMLNode* node, const char* name, TConstraint& rule) {
  if (rule.Valid()) rule.SaveToXML(node->NodeNew(name));
}

// Without the element the rule is left as it was, not emptied, so loading into an item that
// already has rules can keep some of them.
void LoadItemRuleXML(TXMLNode* node, const char* name, TConstraint& rule) {
  if (TXMLNode* element = node->NodeByName(name)) rule.LoadFromXML(element);
}

// A rule that is not Valid leaves no member behind, and the JSON reader below takes a missing
// member as nothing to load.
void SaveItemRuleJSON(const TRef<IJSONObject>& object, const char* name, TConstraint& rule) {
  if (rule.Valid()) rule.SaveToJSON(object->AddObject(name));
}

void LoadItemRuleJSON(const TRef<IJSONObject>& object, const char* name, TConstraint& rule) {
  if (const TRef<IJSONObject> member = object->ObjectByName(name)) rule.LoadFromJSON(member);
}

// Builds a dotted path from its end to its start: part "3" before text "*" gives "3.*". An empty
// text takes the part alone, so the path gets no trailing dot.
void Prepend(std::string& text, const std::string& part) {
  text = text.empty() ? part : part + "." + text;
}

// Turns a null archetype into an exception at one place, so the look-ups can work on a reference
// without their own check.
TArchetype& RequireArchetype(const TDataItem& item) {
  TArchetype* archetype = item.GetArchetype();
  if (!archetype) throw EAssertionFailed(kAssertionFailure);
  return *archetype;
}

TTermDefinitionManager& ItemTerms(const TDataItem& item) {
  return RequireArchetype(item).Ontology().TerminologyDefinition();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDataItem

TDataItem::TDataItem(IArchetypeCollection* container, TArchetype* archetype)
    : TADLBase(container, archetype),
      FisValid(std::make_unique<TConstraint>(container, archetype)),
      FisCalculated(std::make_unique<TConstraint>(container, archetype)),
      FisVisible(std::make_unique<TConstraint>(container, archetype)) {}

// Defined here because the header only forward-declares TConstraint, and unique_ptr needs the
// complete type to delete the three rules.
TDataItem::~TDataItem() = default;

// A plain item has no children; the -1 becomes position 0 in PositionPath, which adds 1.
int TDataItem::IndexOfChild(const TDataItem*) const { return -1; }

std::string TDataItem::ArchetypeID() const {
  const TArchetype* archetype = GetArchetype();
  return archetype ? archetype->ArchetypeID() : std::string();
}

std::string TDataItem::ArchetypeHash() const {
  const TArchetype* archetype = GetArchetype();
  return archetype ? archetype->HashValue() : std::string();
}

std::string TDataItem::NameSpaceID() const {
  return RequireArchetype(*this).Description().Submission().NameSpaceID();
}

// Climbs from the item to the root and puts parts in front as it goes. For a repeating item that
// is third in a root group that does not repeat, the steps are "*", then "3.*", then "1.3.*"; the
// readable form starts with "<root>" and has "RepeatOf[...]" for the star. An item without a
// parent gives an empty string.
std::string TDataItem::PositionPath(bool readable) const {
  std::string text;
  const TDataItem* current = this;
  while (const TDataItem* parent = current->Parent()) {
    // The marker goes in before the position because the text grows backwards; that order makes it
    // end up behind the position it belongs to.
    if (current->OccurrencesHigh() > 1)
      Prepend(text, readable ? kMyPathRepeatOf + current->DisplayString() + "]" : kSubIDRepeatMarker);
    // The parent is the topmost node, so this item is a root group. It gets the fixed root text
    // whatever its index, which means that two root groups would share the same first part.
    if (!parent->Parent()) {
      Prepend(text, readable ? kRootPathText : kRootSubIDText);
      break;
    }
    // IndexOfChild counts from 0 and paths from 1; a child its parent does not list gives -1 and
    // so shows as "0".
    Prepend(text, std::to_string(parent->IndexOfChild(current) + 1));
    current = parent;
  }
  return text;
}

std::string TDataItem::MyPath() const { return PositionPath(true); }

std::string TDataItem::SubID() const { return PositionPath(false); }

// The empty code is tested first, so an item without a code answers "undefined" even when it has
// no archetype; with a code, a missing archetype throws.
std::string TDataItem::Term() const {
  return FLocalCode.empty() ? std::string(kUndefinedTerm) : ItemTerms(*this).TermDefinitionText(FLocalCode);
}

std::string TDataItem::Description() const {
  return FLocalCode.empty() ? std::string(kUndefinedTerm)
                            : ItemTerms(*this).TermDefinitionDescription(FLocalCode);
}

// Unlike Term, this has no shortcut for an empty code: the look-up is made regardless, and an
// archetype is needed in either case.
std::string TDataItem::TermDisplayString() const {
  return Trim(ItemTerms(*this).TermDefinitionText(FLocalCode));
}

// The early return keeps ItemTerms from throwing, so help can be asked for on an item that has no
// archetype.
std::string TDataItem::HelpText() const {
  if (!GetArchetype()) return {};
  return ItemTerms(*this).HelpTextForTerm(FLocalCode);
}

bool TDataItem::ExpandTermBinding(const TRef<IHL7CE>& ce, const std::string& terminology) {
  return ItemTerms(*this).ExpandTermBinding(FLocalCode, ce, terminology);
}

bool TDataItem::ExpandTermBindingPathology(const TRef<IHL7CE>& ce, const std::string& terminology) {
  return ItemTerms(*this).ExpandTermBindingPathology(FLocalCode, ce, terminology);
}

bool TDataItem::ExpandTermBindingList(const TRef<IHL7CEList>& ceList, const std::string& terminology) {
  return ItemTerms(*this).ExpandTermBindingList(ceList, terminology);
}

bool TDataItem::ExpandTermBindingList(const TStringList& codeList, const TRef<IHL7CEList>& ceList,
                                      const std::string& terminology) {
  return ItemTerms(*this).ExpandTermBindingList(codeList, ceList, terminology);
}

bool TDataItem::ExpandTermDefinitionList(const TStringList& codeList, const TRef<IHL7CEList>& ceList) {
  return ItemTerms(*this).ExpandTermDefinitionList(codeList, ceList);
}

bool TDataItem::ExpandTermDefinitionList(const TRef<IHL7CEList>& ceList) {
  return ItemTerms(*this).ExpandTermDefinitionList(ceList);
}

bool TDataItem::ExpandTermBindingOrdinal(const std::string& code, const TRef<IHL7CE>& ce,
                                         int ordinalValue, const std::string& terminology) {
  return ItemTerms(*this).ExpandTermBindingOrdinal(code, ce, ordinalValue, terminology);
}

bool TDataItem::ExpandTermDefinition(const TRef<IHL7CE>& ce) {
  return ItemTerms(*this).ExpandTermDefinition(FLocalCode, ce);
}

bool TDataItem::ExpandTermDefinitionForOrdinal(const std::string& code, const TRef<IHL7CE>& ce) {
  return ItemTerms(*this).ExpandTermDefinitionForOrdinal(code, ce);
}

bool TDataItem::ExtractTerminologyQuery(const std::string& localCode, const std::string& terminology,
                                        std::string& queryString) {
  TArchetype& archetype = RequireArchetype(*this);
  // Cleared only after the archetype is known to exist: if the check above throws, the caller's
  // string is unchanged, and otherwise no text from an earlier query can remain in it.
  queryString.clear();
  return archetype.Ontology().ConstraintDefinition().ExtractTerminologyQuery(localCode, terminology,
                                                                             queryString);
}

void TDataItem::ExpandTermBindingAllCodeSystems(const TRef<IHL7CEList>& ceList) {
  // Fetched before the code is tested, so a missing archetype throws even for an item without a
  // code.
  TTermDefinitionManager& terms = ItemTerms(*this);
  if (!FLocalCode.empty()) terms.ExpandTermBindingAllCodeSystems(FLocalCode, ceList);
}

std::unique_ptr<TDataElement> TDataItem::NewElement() const {
  return std::make_unique<TDataElement>(Container(), GetArchetype());
}

std::unique_ptr<TDataGroup> TDataItem::NewGroup() const {
  return std::make_unique<TDataGroup>(Container(), GetArchetype());
}

// Writes onto a node the caller has already made. Numbers and flags become attributes, while the
// rules become child elements.
void TDataItem::SaveToXML(TXMLNode* node) {
  node->AttributeAdd(kVisibleAtStartAttr, ArchetypeBoolText(FVisibleAtStart));
  if (IsInherited()) node->AttributeAdd(kIsInheritedAttr, "true");
  SaveItemRuleXML(node, kIsVisibleElement, *FisVisible);
  SaveItemRuleXML(node, kIsCalculatedElement, *FisCalculated);
  SaveItemRuleXML(node, kIsValidElement, *FisValid);
  node->AttributeAdd(kMinOccurAttr, FOccurrencesLow);
  node->AttributeAdd(kMaxOccurAttr, FOccurrencesHigh);
  node->AttributeAdd(kLevelOfDetailAttr, FLevelOfDetail);
  // Left out when empty, whereas the JSON form below writes the member even then; the readers
  // treat an absent value as "".
  if (!FV3OutboundRelationShip.empty()) node->AttributeAdd(kOutboundRelationshipAttr, FV3OutboundRelationShip);
  node->AttributeAdd(kControlNameAttr, FControlName);
  node->AttributeAdd(kVisibleInUIAttr, ArchetypeBoolText(FVisibleInUI));
}

// Apart from the rules, every field read here is overwritten, with a default when the document is
// silent, so values set before the load do not survive it.
void TDataItem::LoadFromXML(TXMLNode* node) {
  LoadItemRuleXML(node, kIsVisibleElement, *FisVisible);
  LoadItemRuleXML(node, kIsValidElement, *FisValid);
  LoadItemRuleXML(node, kIsCalculatedElement, *FisCalculated);
  FOpenEHRName = NodeAttribute(node, kOpenEHRAttr);
  FLocalCode = NodeAttribute(node, kIdAttr);
  SetIsInheritedField(DefinitionItemBoolAttr(node, kIsInheritedAttr, false));
  FVisibleAtStart = DefinitionItemBoolAttr(node, kVisibleAtStartAttr, true);
  FOccurrencesHigh = DefinitionItemIntAttr(node, kMaxOccurAttr, 1);
  // The default is 1 here although a newly constructed item starts at 0: an element without
  // minOccur loads as 1..1, not as 0..1.
  FOccurrencesLow = DefinitionItemIntAttr(node, kMinOccurAttr, 1);
  FLevelOfDetail = DefinitionItemIntAttr(node, kLevelOfDetailAttr, 0);
  FV3OutboundRelationShip = NodeAttribute(node, kOutboundRelationshipAttr);
  FControlName = NodeAttribute(node, kControlNameAttr);
  FVisibleInUI = DefinitionItemBoolAttr(node, kVisibleInUIAttr, true);
}

void TDataItem::SaveToJSON(const TRef<IJSONObject>& object) {
  object->Add(kVisibleAtStartAttr, FVisibleAtStart);
  if (IsInherited()) object->Add(kIsInheritedAttr, true);
  SaveItemRuleJSON(object, kIsVisibleElement, *FisVisible);
  SaveItemRuleJSON(object, kIsCalculatedElement, *FisCalculated);
  SaveItemRuleJSON(object, kIsValidElement, *FisValid);
  // A double holds every 32-bit integer exactly, so the unbounded mark 2147483647 passes through
  // without rounding.
  object->Add(kMinOccurAttr, static_cast<double>(FOccurrencesLow));
  object->Add(kMaxOccurAttr, static_cast<double>(FOccurrencesHigh));
  object->Add(kLevelOfDetailAttr, static_cast<double>(FLevelOfDetail));
  object->Add(kOutboundRelationshipAttr, FV3OutboundRelationShip);
  object->Add(kControlNameAttr, FControlName);
  object->Add(kVisibleInUIAttr, FVisibleInUI);
}

// Uses the same defaults as the XML reader, 1 for both occurrence bounds and true for both
// visibility flags; keep the two in step, or one document would load differently by format.
void TDataItem::LoadFromJSON(const TRef<IJSONObject>& object) {
  LoadItemRuleJSON(object, kIsVisibleElement, *FisVisible);
  LoadItemRuleJSON(object, kIsValidElement, *FisValid);
  LoadItemRuleJSON(object, kIsCalculatedElement, *FisCalculated);
  FOpenEHRName = object->GetMemberStringDef(kOpenEHRAttr, "");
  FLocalCode = object->GetMemberStringDef(kIdAttr, "");
  SetIsInheritedField(object->GetMemberBooleanDef(kIsInheritedAttr, false));
  FVisibleAtStart = object->GetMemberBooleanDef(kVisibleAtStartAttr, true);
  FOccurrencesHigh = ConstraintMemberInteger(object, kMaxOccurAttr, 1);
  FOccurrencesLow = ConstraintMemberInteger(object, kMinOccurAttr, 1);
  FLevelOfDetail = ConstraintMemberInteger(object, kLevelOfDetailAttr, 0);
  FV3OutboundRelationShip = object->GetMemberStringDef(kOutboundRelationshipAttr, "");
  FControlName = object->GetMemberStringDef(kControlNameAttr, "");
  FVisibleInUI = object->GetMemberBooleanDef(kVisibleInUIAttr, true);
}

// ---------------------------------------------------------------------------------------------
// TDefinition

TDefinition::TDefinition(IArchetypeCollection* container, TArchetype* archetype)
    : TADLBase(container, archetype), FRootNode(std::make_unique<TDataGroup>(container, archetype)) {
  // The name and the bounds mark this group as the holder of root groups; its low bound of 1 asks
  // for at least one of them.
  FRootNode->SetOpenEHRName(kSyntheticRootName);
  FRootNode->SetCardinalityHigh(kUnboundedHigh);
  FRootNode->SetCardinalityLow(1);
}

TDefinition::~TDefinition() = default;

void TDefinition::clear() { FRootNode.reset(); }

// The 0 after clear is what keeps the save loops below from touching the null root group.
int TDefinition::Count() const { return FRootNode ? FRootNode->Count() : 0; }

// Throws after clear, since there is no child to return, whereas deleting, removing and swapping
// are then silently skipped.
TADLBase* TDefinition::GetChild(int index) {
  if (!FRootNode) throw Exception(kInvalidChildIndex);
  return FRootNode->GetChild(index);
}

void TDefinition::DeleteChild(int index) {
  if (FRootNode) FRootNode->DeleteChild(index);
}

std::unique_ptr<TADLBase> TDefinition::RemoveChild(int index) {
  return FRootNode ? FRootNode->RemoveChild(index) : nullptr;
}

void TDefinition::SwapChild(int index1, int index2) {
  if (FRootNode) FRootNode->SwapChild(index1, index2);
}

void TDefinition::LoadFromXML(TXMLNode* node) {
  if (FRootNode) FRootNode->LoadFromXML(node);
}

// The element is made before the loop, so a definition without children is still written as an
// empty "definition".
void TDefinition::SaveToXML(TXMLNode* parent) {
  TXMLNode* node = parent->NodeNew(kDefinitionElement);
  for (int i = 0; i < Count(); ++i) FRootNode->DataItem(i)->SaveToXML(node);
}

// Reads a single root group and adds it to those already present; without the member the tree
// stays as it is.
void TDefinition::LoadFromJSON(const TRef<IJSONObject>& object) {
  if (!FRootNode) return;
  const TRef<IJSONObject> member = object->ObjectByName(kDataGroupElement);
  if (!member) return;
  // A root group that fails to read is dropped whole.
  std::unique_ptr<TDataGroup> group = FRootNode->NewGroup();
  // Loaded while the local unique_ptr still owns it: an exception frees the group and leaves the
  // tree unchanged.
  group->LoadFromJSON(member);
  FRootNode->addDataItem(std::move(group));
}

void TDefinition::SaveToJSON(const TRef<IJSONObject>& parent) {
  const TRef<IJSONObject> object = parent->AddObject(kDefinitionElement);
  for (int i = 0; i < Count(); ++i) FRootNode->DataItem(i)->SaveToJSON(object);
}

}  // namespace halyard
