// The base of every node of the archetype object model (its children, its XML and JSON reading
// and writing, its mind-map outline), the generic XML-JSON mapping of the "json_glif" form, and
// the small routines the node classes share.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/Exception.h"
#include "core/ebInterface.h"
#include "json/JSONValueIntf.h"
#include "ocl/ebRTTIXML_IO.h"  // kXMLSchemaInstanceNamespace

namespace halyard {

class IArchetypeCollection;
class IFlattenedList;
class TArchetype;
class TStringBuffer;
class TXMLNode;

// The archetype namespace written on every document root; readers never compare it.
inline constexpr const char* kArchetypeNamespace = "http://halyard.local/archetypes";
inline constexpr const char* kArchetypesRootName = "qda:qdArchetypes";
inline constexpr const char* kArchetypeElement = "archetype";

inline constexpr const char* kInvalidChildIndex = "Invalid ChildIndex";
// The three errors of the XML-JSON mapping.
inline constexpr const char* kOrderingMarkOutOfSequence =
    "XML ordering mark seems to be out of sequence.";
inline constexpr const char* kOrderingBaseMismatch =
    "XML ordering base doesn't match unmarked elements.";
inline constexpr const char* kOrderedElementMissing = "XML ordered element is missing.";

// The two JSON forms of an archetype document.
enum class TArchetypeJSONFormat { json_archetype, json_glif };

// A node of the archetype object model. It belongs to one document (held without a count: the
// document owns its nodes) and to one archetype (none on an archetype itself), owns its children
// and follows the model's conventions: SaveToXML appends its own element to the element it is
// given, LoadFromXML reads the element its owner found, and the JSON pair mirrors that with
// members named like the elements.
class TADLBase {
 public:
  TADLBase(IArchetypeCollection* container, TArchetype* archetype);
  virtual ~TADLBase();
  TADLBase(const TADLBase&) = delete;
  TADLBase& operator=(const TADLBase&) = delete;

  // A counted reference to the owning document; null for a node of no document.
  TRef<IArchetypeCollection> ADLCollection() const;
  IArchetypeCollection* Container() const { return FADLCollection; }

  bool IsInherited() const { return FIsInherited; }
  // Setting True on a node not yet inherited first sets it on every child (the whole subtree).
  virtual void SetIsInherited(bool value);
  // Appends the node's rows of the archetype's flattened list (ArchetypeFlattened.h), its
  // position path built on `parentSubID`; nothing here: groups and elements add theirs.
  virtual void AddToFlattenedList(IFlattenedList& list, const std::string& parentSubID);

  virtual TArchetype* GetArchetype() const { return FArchetype; }
  TArchetype* AssociatedArchetype() const { return GetArchetype(); }

  virtual bool GetCanDeleteItems() const { return false; }
  virtual bool GetCanInsertItems() const { return false; }
  virtual bool GetCanRemoveChild() const { return false; }
  virtual bool GetCanSwapChildren() const { return false; }

  virtual int Count() const { return 0; }
  // Null in the base; classes with children raise "Invalid ChildIndex" outside them.
  virtual TADLBase* GetChild(int index);
  TADLBase* Child(int index) { return GetChild(index); }
  virtual TADLBase* AddChild() { return nullptr; }
  virtual void DeleteChild(int) {}
  // The child taken out of the node, now the caller's.
  virtual std::unique_ptr<TADLBase> RemoveChild(int) { return nullptr; }
  virtual void SwapChild(int, int) {}

  virtual void LoadFromXML(TXMLNode* node);
  virtual void SaveToXML(TXMLNode* parent);
  virtual void LoadFromJSON(const TRef<IJSONObject>& object);
  virtual void SaveToJSON(const TRef<IJSONObject>& parent);

  // The class name without its first letter ("TOntology" gives "Ontology").
  virtual std::string DisplayString() const;
  // Appends a "node" element (a new "ID", "TEXT" the display string) with the children's nodes
  // inside it; returns the new element.
  virtual TXMLNode* SaveAsMindMap(TXMLNode* node);

  // The position just after the last inherited child; 0 when none is.
  int InheritedCount();
  // Copies what the XML form carries: `source` writes itself into a scratch element and this
  // node reads the element written.
  void Assign(TADLBase& source);

  // The node's text trimmed of blanks and control characters, without NUL characters; "" without
  // a node.
  static std::string ExtractStringFromNode(const TXMLNode* node);
  // The node's text as an integer; `defaultValue` without a node or for text that is none.
  static int ExtractIntegerFromNodeDef(const TXMLNode* node, int defaultValue);
  // `level` tab characters; nothing below 1.
  static void Indent(TStringBuffer& buffer, int level);

 protected:
  // The class name the display string is made from.
  virtual std::string ClassName() const;
  // The node's own flag alone, as readers set it (no cascade to the children).
  void SetIsInheritedField(bool value) { FIsInherited = value; }

 private:
  IArchetypeCollection* FADLCollection;
  TArchetype* FArchetype;
  bool FIsInherited = false;
};

// The attribute's value ("" when absent) without NUL characters, which XML cannot carry and the
// writer leaves out: what is read is what a write gives back.
std::string NodeAttribute(const TXMLNode* node, std::string_view name);

// Boolean text: "true"/"false" in any letter case, or a number (0 is false); else `defaultValue`.
bool ArchetypeTextToBool(std::string_view text, bool defaultValue);
// "true" or "false".
const char* ArchetypeBoolText(bool value);

// The array's element as an object or a string; an empty slot raises the JSON model's type error
// as a null value does.
TRef<IJSONObject> JSONElementObject(const TRef<IJSONArray>& array, int index);
std::string JSONElementString(const TRef<IJSONArray>& array, int index);

// "*" for 2147483647, and for 20 when `isUpper`; otherwise the decimal text.
std::string OccurrenceBoundText(int value, bool isUpper);

// The XML-JSON mapping. An element becomes an object: its text as ".text", attributes as members
// ("_B:" and "_N:" prefixes give Boolean and number members), "_O:" children as object members,
// other children appended to arrays by name, and ".order" marks once a name repeats out of turn.
TRef<IJSONObject> XMLToJSON(const TXMLNode& node);
// Fills `node` from the object and returns the object's ".order" mark (-1 without one). Raises
// the three ordering errors (plain Exception) when marks do not restore a consistent order.
int JSONToXML(const TRef<IJSONObject>& object, TXMLNode& node);

}  // namespace halyard
