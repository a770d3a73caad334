// TRTTIElement, the base of every object of the class model, and TRTTIElementList, the ordered
// list with an index by name that holds them; the element-class registry and the small routines
// the elements and the loaders share.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rtti/forms/RttiAdapters.h"
#include "rtti/model/RTTIElementIntf.h"

namespace halyard {

class TXMLNode;

class TRTTIElement : public TebInterfacedObject,
                     public virtual IRTTIElement,
                     public virtual IXMLAdapter,
                     public virtual IJSONAdapter,
                     public virtual IStreamAdapter,
                     public virtual IXMIAdapter,
                     public virtual IXSDAdapter {
 public:
  explicit TRTTIElement(const std::string& name = std::string());
  ~TRTTIElement() override;

  // Elements nest without bound (an expression of expressions, a class of a collection of a
  // collection): each is freed in turn, never inside its holder's destructor.
  std::int32_t _Release() override { return ReleaseFreeingInTurn(); }

  TRTTIElement* AsObject() override { return this; }
  void Clear() override {}
  bool Compatible(const TRef<IRTTIClass>& aClass) override;
  bool Derives(const TRef<IRTTIClass>& aClass, const TRef<IRTTIElementList>& closure) override;
  void Dump() override;
  std::string GetAnnotation() override { return FAnnotation; }
  TRef<IRTTIDebugInfo> GetDebugInfo() override { return FDebugInfo; }
  TGUID GetGUID() override;
  bool GetHidden() override { return FHidden; }
  const std::string& GetName() override { return FName; }
  std::string GetQualifier() override { return FQualifier; }
  std::string GetXMLNamespaceURI() override { return FXMLNamespaceURI; }
  std::int32_t GetRefCount() override { return Refcount(); }
  bool GetResolved() override { return FResolved; }
  std::string GetUML_ID() override;
  std::string GetXMLElementName() override { return FXMLElementName; }
  TRef<IXMLNamespaces> GetXMLNamespaces() override { return FXMLNamespaces; }
  TXML_Options GetXMLOptions() override { return FXMLOptions; }
  std::string Print(TOutputStyle style, bool full, int indent) override;
  std::string QualifiedName() override;
  void Resolve(const TRef<IRTTIScope>& scope) override;
  void SetAnnotation(const std::string& value) override { FAnnotation = value; }
  void SetDebugInfo(const TRef<IRTTIDebugInfo>& value) override { FDebugInfo = value; }
  void SetHidden(bool value) override { FHidden = value; }
  void SetName(const std::string& value) override;
  void SetXMLNamespaceURI(const std::string& value) override { FXMLNamespaceURI = value; }
  void SetResolved(bool value) override { FResolved = value; }
  void SetXMLNamespaces(const TRef<IXMLNamespaces>& value) override { FXMLNamespaces = value; }
  void SetXMLOptions(TXML_Options value) override { FXMLOptions = value; }
  void SerializeParts(const TRef<IRTTISerializer>& serializer) override;
  void SetXMLElementName(const std::string& value) override { FXMLElementName = value; }
  void WalkClasses(const TRef<IRTTIElementList>&) override {}
  void WriteSerializer(const TRef<IRTTISerializer>& serializer) override;
  std::string GetKind() override;
  void SetUML_ID(const std::string& value) override;
  // The file forms of every kind (RttiXMLForm.cpp, RttiJSONForm.cpp, RttiStreamForm.cpp,
  // RttiXMI.cpp, RttiXSD.cpp).
  void ReadXML(TXMLNode* node, const TRef<IRTTIGlobals>& globals) override;
  void WriteXML(TXMLNode* node) override;
  TRef<IJSONValue> GetasJSON() override;
  void SetasJSON(const TRef<IJSONValue>& value) override;
  void ReadStream(TStream&, const TRef<IRTTIGlobals>&) override {}
  void WriteStream(TStream& stream) override;
  void ReadXMI(TXMLNode* node, const TRef<IRTTIGlobals>& globals) override;
  void WriteXMI(TXMLNode* node) override;
  void ReadXSD(TXMLNode*, const TRef<IRTTIGlobals>&) override {}
  void WriteXSD(TXMLNode* node) override;
  // Sets the GUID (before the element is shared).
  void SetGUID(const TGUID& value);

  // A new unresolved class of that name that owns its members, standing for a type name a
  // loader cannot resolve yet; null for the empty name.
  static TRef<IRTTIClass> BuildClassRef(const std::string& typeName);
  // Replaces an unresolved `classType` by the class `scope` finds under its name, when found.
  static void ResolveClass(const TRef<IRTTIScope>& scope, TRef<IRTTIClass>& classType);
  // An element of the class registered under `kind`, named `name`; null for the empty kind.
  // Raises EebRTTIException "RTTI class name not registered : TRTTI<kind>".
  static TRef<IRTTIElement> CreateForReader(const std::string& name, const std::string& kind);

 protected:
  // For an element whose name is its value (an enumeration literal): a new name without the
  // guard against reassignment. A list holding the element keeps finding it by the old name.
  void Rename(const std::string& value);

 private:
  void MakeIdentity();

  std::string FAnnotation;
  TGUID FGUID;
  TRef<IRTTIDebugInfo> FDebugInfo;
  bool FHidden = false;
  bool FResolved = false;
  TXML_Options FXMLOptions;
  // Set once the GUID and UML id are made; they are made under a lock on first request.
  std::atomic<bool> FIdentityMade{false};
  std::string FName;
  std::string FQualifier;
  std::string FUML_ID;
  std::string FXMLElementName;
  TRef<IXMLNamespaces> FXMLNamespaces;
  std::string FXMLNamespaceURI;
};

// The ordered element list with its index by exact name.
class TRTTIElementList : public TebInterfacedObject,
                         public virtual IRTTIElementList,
                         public virtual IXMLAdapter,
                         public virtual IJSONAdapter,
                         public virtual IStreamAdapter {
 public:
  TRTTIElementList() = default;
  explicit TRTTIElementList(const std::vector<TRef<IRTTIElement>>& elements);
  ~TRTTIElementList() override;

  // Freed in turn like the elements it holds.
  std::int32_t _Release() override { return ReleaseFreeingInTurn(); }

  int Add(const TRef<IRTTIElement>& element) override;
  void Clear() override;
  void Delete(int index) override;
  std::string DelimitedList(const std::string& delimiter) override;
  bool Exists(const TRef<IRTTIElement>& element) override { return FMembership.count(element.get()) > 0; }
  int GetCount() override { return static_cast<int>(FItems.size()); }
  TRef<IRTTIElement> GetItemByName(const std::string& name) override;
  TRef<IRTTIElement> GetItemByUMLID(const std::string& id) override;
  TRef<IRTTIElement> GetItems(int index) override;
  // The item at `index` (within 0 .. GetCount() - 1), without a counted reference: for loops
  // over long lists, such as a compiler's scope stack searched once per name.
  IRTTIElement* ItemAt(int index) const { return FItems[static_cast<std::size_t>(index)].get(); }
  bool GetMergeElements() override { return FMergeElements; }
  TRef<IRTTIElement> GetSortedItems(int index) override;
  void Include(const TRef<IRTTIElementList>& moreItems) override;
  void IncludeElement(const TRef<IRTTIElement>& element) override;
  int IndexOf(const std::string& name) override;
  int IndexOfElement(const TRef<IRTTIElement>& element) override;
  void Insert(int index, const TRef<IRTTIElement>& element) override;
  TRef<IRTTIElementList> ItemsByName(const std::string& name) override;
  std::string Print(TOutputStyle style, bool full, int indent, const std::string& separator) override;
  void Reset() override;
  void Resolve(const TRef<IRTTIScope>& scope) override;
  void SetItemByName(const std::string& name, const TRef<IRTTIElement>& value) override;
  void SetItems(int index, const TRef<IRTTIElement>& value) override;
  void SetMergeElements(bool value) override { FMergeElements = value; }
  void Sort() override;
  void WriteSerializer(const TRef<IRTTISerializer>& serializer) override;
  void Swap(int x, int y);
  // An "element" child per item; an array of element objects; the item count and each run.
  void ReadXML(TXMLNode* node, const TRef<IRTTIGlobals>& globals) override;
  void WriteXML(TXMLNode* node) override;
  TRef<IJSONValue> GetasJSON() override;
  void SetasJSON(const TRef<IJSONValue>& value) override;
  void ReadStream(TStream&, const TRef<IRTTIGlobals>&) override {}
  void WriteStream(TStream& stream) override;

 private:
  // Ordinal by name; among equal names the most recently added first.
  using TNameIndex = std::multimap<std::string, IRTTIElement*>;
  void IndexElement(IRTTIElement* element);
  void UnindexElement(IRTTIElement* element);
  static const std::string& IndexName(IRTTIElement* element);

  // Drops the id index; every change but an append calls it.
  void ForgetIds();

  std::vector<TRef<IRTTIElement>> FItems;
  TNameIndex FNameIndex;
  // How many times each element is held: whether an element is a member is asked once per name
  // a compilation resolves, so it must not grow with the list.
  std::unordered_map<IRTTIElement*, int> FMembership;
  // UML id to the first item holding it, over the first FIdsIndexed items, as of the id
  // generation FIdsGeneration (an id set anywhere makes the index stale).
  std::unordered_map<std::string, IRTTIElement*> FIdIndex;
  std::size_t FIdsIndexed = 0;
  std::uint64_t FIdsGeneration = 0;
  bool FMergeElements = false;
};

// A new empty element list.
TRef<IRTTIElementList> NewElementList();

// Resolve of a part of the element being resolved (an argument, a body, a member). Parts nest
// as deep as a rule: a part asked for while a walk of parts runs on this thread is resolved
// after the element that asked, before the parts asked for later, and the outermost call walks
// them all from a work list before it returns, in the order a resolve of each part in place
// would take them.
void ResolvePartWith(const TRef<IInterface>& keep, void* part,
                     void (*resolve)(void* part, const TRef<IRTTIScope>& scope),
                     const TRef<IRTTIScope>& scope);
template <class T>
void ResolvePart(const TRef<T>& part, const TRef<IRTTIScope>& scope) {
  if (!part) return;
  ResolvePartWith(TRef<IInterface>(part.get()), part.get(),
                  [](void* object, const TRef<IRTTIScope>& within) { static_cast<T*>(object)->Resolve(within); },
                  scope);
}

// ----------------------------------------------------------------------------------------------
// The element-class registry: kind ("Class", "Method") to the maker of an element of that class.

using TRTTIElementMaker = TRef<IRTTIElement> (*)(const std::string& name);
// Raises EListError "Duplicates not allowed" for a kind already registered.
void RegisterElementClass(const std::string& kind, TRTTIElementMaker maker);
bool ElementClassRegistered(const std::string& kind);
// Raises EebRTTIException "RTTI class name not registered : TRTTI<kind>".
TRTTIElementMaker FindElementClass(const std::string& kind);

// ----------------------------------------------------------------------------------------------
// Routines of the loaders

// A name the rule language accepts: other characters than ASCII letters, digits, ":" and "_"
// become "_", a leading "_" gets "C" before it, a reserved word "_fixed" after it.
std::string MakeIdentifier(std::string_view text);
// "unbounded" or a whole number above 1.
bool IsMultipleOccurs(std::string_view text);
// Follows child names separated by "/", trying each name whole and then without its prefix.
TXMLNode* FindNodeByPath(TXMLNode* node, std::string_view path);
int ChildIndexByName(TXMLNode* node, std::string_view name, int start);
std::string SlashToBackslash(std::string text);

}  // namespace halyard
