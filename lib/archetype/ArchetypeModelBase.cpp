/*
 * Supplies the default behaviour of a model node and a mapping between XML elements and JSON
 * objects. The node defaults work through the virtual Count and GetChild, so a class that
 * overrides these two gets inheritance marking and the outline without further code. The load and
 * save hooks do nothing here, and Assign is built on the XML pair. In the mapping, XMLToJSON
 * encodes member types as name prefixes and positions as marks, and JSONToXML reads both back, so
 * the two functions must change together.
 */
#include "archetype/ArchetypeModelBase.h"

#include <algorithm>
#include <map>
#include <typeinfo>
#include <vector>

#include "XML/XMLLite.h"
#include "archetype/ArchetypeCollection.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "json/JSONValues.h"
#include "util/ebGUIDText.h"
#include "util/ebStringBuffer.h"

namespace halyard {

TADLBase::TADLBase(IArchetypeCollection* container, TArchetype* archetype)
    : FADLCollection(container), FArchetype(archetype) {}

TADLBase::~TADLBase() = default;

TRef<IArchetypeCollection> TADLBase::ADLCollection() const {
  return TRef<IArchetypeCollection>(FADLCollection);
}

// The cascade runs only on a change from false to true. Clearing the flag leaves the children as
// they are, and setting it again on an inherited node does not reach a child added since.
void TADLBase::SetIsInherited(bool value) {
  if (value && !FIsInherited) {
    for (int i = 0; i < Count(); ++i)
      if (TADLBase* child = GetChild(i)) child->SetIsInherited(true);
  }
  FIsInherited = value;
}

// The loops in this class test for null, so a class that reports a Count but does not override
// this has its children passed over.
TADLBase* TADLBase::GetChild(int) { return nullptr; }

void TADLBase::LoadFromXML(TXMLNode*) {}
// A class that keeps this empty version writes no element, so Assign from such a node changes
// nothing.
void TADLBase::SaveToXML(TXMLNode*) {}
void TADLBase::LoadFromJSON(const TRef<IJSONObject>&) {}
void TADLBase::SaveToJSON(const TRef<IJSONObject>&) {}

// The typeid of the dereferenced object names its run-time class, so derived nodes need no
// override. During a base constructor it would still name the base.
std::string TADLBase::ClassName() const { return ClassNameOf(typeid(*this)); }

std::string TADLBase::DisplayString() const {
  const std::string name = ClassName();
  // The test for an empty name is needed because substr(1) throws on an empty string.
  return name.empty() ? name : name.substr(1);
}

TXMLNode* TADLBase::SaveAsMindMap(TXMLNode* node) {
  TXMLNode* item = node->NodeNew("node");
  item->AttributeAdd("ID", NewGUIDText());
  item->AttributeAdd("TEXT", DisplayString());
  for (int i = 0; i < Count(); ++i)
    if (TADLBase* child = GetChild(i)) child->SaveAsMindMap(item);
  return item;
}

// Scans from the end, so the result is a position and not a tally: with children 0 and 2 of four
// inherited it gives 3.
int TADLBase::InheritedCount() {
  for (int i = Count() - 1; i >= 0; --i) {
    TADLBase* child = GetChild(i);
    if (child && child->IsInherited()) return i + 1;
  }
  return 0;
}

void TADLBase::Assign(TADLBase& source) {
  TXMLNode scratch("junk");
  source.SaveToXML(&scratch);
  // Only the first element written is read back. When the source writes none, this node keeps its
  // content.
  if (scratch.Nodes() && scratch.Nodes()->ElementCount() > 0)
    LoadFromXML(scratch.Nodes()->GetElement(0));
}

namespace {
std::string WithoutNUL(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return text;
}
}  // namespace

std::string TADLBase::ExtractStringFromNode(const TXMLNode* node) {
  return node ? Trim(WithoutNUL(node->ValueAsString())) : std::string();
}

// Unlike the two Extract routines, this one needs a node: it does not test for null.
std::string NodeAttribute(const TXMLNode* node, std::string_view name) {
  return WithoutNUL(node->GetAttributeByName(name));
}

int TADLBase::ExtractIntegerFromNodeDef(const TXMLNode* node, int defaultValue) {
  return node ? node->ValueAsIntegerDef(defaultValue) : defaultValue;
}

void TADLBase::Indent(TStringBuffer& buffer, int level) {
  for (int i = 0; i < level; ++i) buffer.AddChar('\t');
}

// The words are tried before the number: "TRUE" and "2" give true, "0" gives false, and "yes"
// gives the default.
bool ArchetypeTextToBool(std::string_view text, bool defaultValue) {
  const std::string trimmed = Trim(text);
  if (SameText(trimmed, "true")) return true;
  if (SameText(trimmed, "false")) return false;
  double number = 0;
  if (TryStrToFloat(trimmed, number)) return number != 0;
  return defaultValue;
}

namespace {
TRef<IJSONValue> ElementOrNull(const TRef<IJSONArray>& array, int index) {
  TRef<IJSONValue> value = array->GetElements(index);
  if (!value) value = MakeRef<TJSONNull>();
  return value;
}
}  // namespace

TRef<IJSONObject> JSONElementObject(const TRef<IJSONArray>& array, int index) {
  return ElementOrNull(array, index)->GetasObject();
}

std::string JSONElementString(const TRef<IJSONArray>& array, int index) {
  return ElementOrNull(array, index)->GetasString();
}

const char* ArchetypeBoolText(bool value) { return value ? "true" : "false"; }

std::string OccurrenceBoundText(int value, bool isUpper) {
  if (value == 2147483647 || (isUpper && value == 20)) return "*";
  return std::to_string(value);
}

// ---------------------------------------------------------------------------------------------
// The XML-JSON mapping

namespace {

// Shared by both directions of the mapping. The two member names start with a dot, which no XML
// name may do, so they cannot collide with an attribute or element of well-formed XML.
constexpr std::string_view kBooleanPrefix = "_B:";
constexpr std::string_view kNumberPrefix = "_N:";
constexpr std::string_view kObjectPrefix = "_O:";
constexpr const char* kTextMember = ".text";
constexpr const char* kOrderMember = ".order";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

TRef<IJSONObject> XMLToJSON(const TXMLNode& node) {
  TRef<IJSONObject> object = MakeRef<TJSONObject>();
  const std::string text = node.ValueAsString();
  if (!text.empty()) object->Add(kTextMember, text);
  if (const TXMLAttributeList* attributes = node.Attributes()) {
    for (int i = 0; i < attributes->Count(); ++i) {
      const TXMLAttribute* attribute = attributes->Items(i);
      const std::string& name = attribute->Name();
      const std::string value = attribute->ValueAsString();
      // Text that is not Boolean becomes false. The original spelling is not kept: "1" is stored
      // as true, and JSONToXML writes it as "true".
      if (StartsWith(name, kBooleanPrefix))
        object->Add(name.substr(kBooleanPrefix.size()), ArchetypeTextToBool(value, false));
      else if (StartsWith(name, kNumberPrefix))
        object->Add(name.substr(kNumberPrefix.size()),
                    TRef<IJSONValue>(MakeRef<TJSONNumber>(std::string_view(Trim(value)))));
      else
        object->Add(name, value);
    }
  }
  const TXMLNodeList* children = node.Nodes();
  if (!children) return object;
  // Once set, this stays set for the rest of the children. For a, b, a, c the second a finds its
  // array already there, so it gets mark 2 and c gets mark 3, although c is a new name; the first
  // two stay unmarked.
  bool outOfOrder = false;
  std::string previousName;
  bool havePrevious = false;
  TRef<IJSONArray> current;
  for (int index = 0; index < children->ElementCount(); ++index) {
    const TXMLNode* child = children->GetElement(index);
    const std::string& name = child->Name();
    // Handled before the run tracking, so a, then such a child, then a again still counts as one
    // run of a. The child does use up an index.
    if (StartsWith(name, kObjectPrefix)) {
      object->Add(name.substr(kObjectPrefix.size()), TRef<IJSONValue>(XMLToJSON(*child)));
      continue;
    }
    if (!havePrevious || name != previousName) {
      current = object->ArraybyName(name);
      if (current)
        outOfOrder = true;
      else
        current = object->AddArray(name);
      previousName = name;
      havePrevious = true;
    }
    TRef<IJSONObject> element = XMLToJSON(*child);
    if (outOfOrder) element->Add(kOrderMember, static_cast<double>(index));
    current->Add(TRef<IJSONValue>(element));
  }
  return object;
}

// Unmarked elements are added at once, while marked ones wait in a map sorted by position. For a,
// b, a, c with marks 2 and 3 the base is 2, the map holds keys 0 and 1, and the two unmarked
// elements match the base. An exception leaves in the node whatever was added before it.
int JSONToXML(const TRef<IJSONObject>& object, TXMLNode& node) {
  int result = -1;
  bool haveBase = false;
  long long base = 0;
  std::map<long long, std::unique_ptr<TXMLNode>> held;
  const int count = object->GetCount();
  for (int i = 0; i < count; ++i) {
    const std::string name = object->GetNames(i);
    const TRef<IJSONValue> value = object->GetMembers(i);
    if (!value) continue;
    switch (value->GetJSONType()) {
      case jt_boolean:
        node.AttributeAdd(std::string(kBooleanPrefix) + name,
                          value->GetasBoolean() ? "true" : "false");
        break;
      case jt_number:
        if (name == kOrderMember) {
          const std::int64_t mark = value->GetasInteger();
          // Brings the 64-bit number into int range. A negative mark ends up as -1, which the
          // caller treats as no mark.
          result = mark < -1 ? -1 : mark > 2147483647 ? 2147483647 : static_cast<int>(mark);
        } else {
          node.AttributeAdd(std::string(kNumberPrefix) + name, value->GetasString());
        }
        break;
      case jt_string:
        if (name == kTextMember)
          node.SetValueAsString(value->GetasString());
        else
          node.AttributeAdd(name, value->GetasString());
        break;
      case jt_array: {
        const TRef<IJSONArray> array = value->GetasArray();
        for (int e = 0; e < array->GetCount(); ++e) {
          auto element = std::make_unique<TXMLNode>(name);
          const int mark = JSONToXML(JSONElementObject(array, e), *element);
          if (mark < 0) {
            node.AddNode(std::move(element));
            continue;
          }
          if (!haveBase) {
            base = mark;
            haveBase = true;
          }
          if (mark < base) throw Exception(kOrderingMarkOutOfSequence);
          // Two elements claiming one position: the marks no longer give one order.
          if (!held.emplace(mark - base, std::move(element)).second)
            throw Exception(kOrderingMarkOutOfSequence);
        }
        break;
      }
      case jt_object: {
        TXMLNode* child = node.NodeNew(std::string(kObjectPrefix) + name);
        // The returned mark is dropped, so an ".order" inside such an object has no effect on its
        // place.
        JSONToXML(value->GetasObject(), *child);
        break;
      }
      case jt_null:
        break;
    }
  }
  if (!held.empty()) {
    const int elements = node.Nodes() ? node.Nodes()->ElementCount() : 0;
    // The count includes object children and any elements the node had before the call, so pass a
    // node without elements when marks may occur.
    if (elements != base) throw Exception(kOrderingBaseMismatch);
    long long expected = 0;
    // Duplicates were refused on insertion, so only a gap can fail here: keys 0 and 2 throw at 2.
    // Checking before the moves means no marked element is added from a broken sequence.
    for (const auto& entry : held)
      if (entry.first != expected++) throw Exception(kOrderedElementMissing);
    for (auto& entry : held) node.AddNode(std::move(entry.second));
  }
  return result;
}

}  // namespace halyard
