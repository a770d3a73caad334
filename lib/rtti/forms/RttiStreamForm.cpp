// The write-only binary form: an element is a run of property records, one per published
// property with a value, in the order of its class's published properties, ancestors' first.
#include <cstring>
#include <set>

#include "core/Streams.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"
#include "rtti/model/RttiSupport.h"
#include "rtti/values/RttiReferences.h"
#include "rtti/values/RttiStatements.h"
#include "rtti/values/RttiValues.h"

namespace halyard {

namespace {

// The kind byte that opens a record, ahead of the property name; it tells how the bytes after the
// name are laid out. kInteger and kEnumeration are followed by a variable-length number, kString
// by a length and its bytes, kClassRef by a class name in the same form, kElementRef by the
// element's own run, kListRef by a four-byte count and one run after another.
enum TKindByte : std::uint8_t {
  kInteger = 1,
  kEnumeration = 3,
  kString = 18,
  kListRef = 125,
  kElementRef = 126,
  kClassRef = 127,
};

// Writes depth first, straight to the stream, with no buffer and no way back. A run carries
// neither a length nor an end mark. The stream is borrowed and must outlive the writer.
class TRecordWriter {
 public:
  explicit TRecordWriter(TStream& stream) : FStream(stream) {}

  void Element(IRTTIElement* element) {
    // An element met again inside its own run (a method whose body calls it) is not written
    // again: its records would never end.
    if (!FOpen.insert(element).second) return;
    // The element is open only while its own records are written. One that is reached again later,
    // by another branch, is written in full a second time; only a cycle is cut.
    Records(element);
    FOpen.erase(element);
  }

  void List(IRTTIElementList* list) {
    std::uint32_t count = static_cast<std::uint32_t>(list->GetCount());
    // Lowest byte first whatever the host's byte order: a count of 258 gives 02 01 00 00.
    std::uint8_t bytes[4] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                             static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    FStream.WriteBuffer(bytes, 4);
    // The reference returned by GetItems lives until the whole statement ends, so the raw pointer
    // stays valid during the run.
    for (int index = 0; index < list->GetCount(); ++index) Element(list->GetItems(index).get());
  }

 private:
  // Seven bits to a byte, lowest group first, with the high bit set on each byte but the last. 300
  // gives AC 02. The loop tests at its end so that zero still writes one byte.
  void Unsigned(std::uint64_t value) {
    do {
      std::uint8_t byte = value & 0x7F;
      value >>= 7;
      if (value) byte |= 0x80;
      FStream.WriteBuffer(&byte, 1);
    } while (value);
  }

  void Text(const std::string& text) {
    Unsigned(text.size());
    if (!text.empty()) FStream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  }

  void Head(std::uint8_t kind, const char* name) {
    FStream.WriteBuffer(&kind, 1);
    Text(name);
  }

  void String(const char* name, const std::string& value) {
    // An empty text leaves no record at all, so a missing record and an empty value are the same
    // thing in this form.
    if (value.empty()) return;
    Head(kString, name);
    Text(value);
  }

  void Ordinal(std::uint8_t kind, const char* name, std::int64_t value) {
    if (value == 0) return;
    Head(kind, name);
    // The cast keeps a negative value to 32 bits: -1 becomes FF FF FF FF 0F, five bytes, where 64
    // bits would take ten.
    Unsigned(static_cast<std::uint32_t>(value));
  }

  // A class by its name, another element by its run, a list by its count and runs.
  template <class T>
  void Reference(const char* name, const TRef<T>& value) {
    if (!value) return;
    // Classes are tested first because the next branch would otherwise write them whole. List
    // calls Element directly, so the classes in a package's member list are still written in full.
    if (auto aClass = Supports<IRTTIClass>(value)) {
      Head(kClassRef, name);
      Text(aClass->GetName());
    } else if (auto element = Supports<IRTTIElement>(value)) {
      // Tested before Head: Element would write nothing for an open element, and its kind and name
      // would be left standing without content.
      if (FOpen.count(element.get())) return;
      Head(kElementRef, name);
      Element(element.get());
    } else if (auto list = Supports<IRTTIElementList>(value)) {
      Head(kListRef, name);
      List(list.get());
    }
  }

  // The calls below fix the order of the records. A scope returns after its own part, so the
  // method, property and value parts are reached only by elements that are not scopes.
  void Records(IRTTIElement* element) {
    String("Name", element->GetName());
    String("Annotation", element->GetAnnotation());
    if (auto* scope = dynamic_cast<IRTTIScope*>(element)) {
      Ordinal(kEnumeration, "OwnsMembers", scope->GetOwnsMembers() ? 1 : 0);
      Reference("Members", scope->GetMembers());
      Reference("Statements", scope->GetStatements());
      if (auto* aClass = dynamic_cast<TRTTIClass*>(element)) {
        Reference("Ancestor", aClass->GetAncestor());
        Reference("ImmediateElementType", aClass->GetImmediateElementType());
        Reference("Enums", aClass->GetEnums());
        Reference("LambdaDef", aClass->GetLambdaDef());
      }
      if (auto* property = dynamic_cast<IRTTIProperty*>(element)) {
        Reference("PropertyType", property->GetPropertyType());
        Reference("PropertyValue", property->GetPropertyValue());
      }
      return;
    }
    if (auto* method = dynamic_cast<IRTTIMethod*>(element)) {
      Reference("Params", method->GetParams());
      Reference("ResultType", method->GetResultType());
      Reference("ResultValue", method->GetResultValue());
      return;
    }
    if (auto* property = dynamic_cast<IRTTIProperty*>(element)) {
      Ordinal(kEnumeration, "ReadOnly", property->GetReadOnly() ? 1 : 0);
      Reference("PropertyType", property->GetPropertyType());
      Reference("PropertyValue", property->GetPropertyValue());
      return;
    }
    auto* value = dynamic_cast<IRTTIValue*>(element);
    if (!value) return;
    Reference("ValueType", value->GetValueType());
    // The literals are told apart by their concrete classes, through the object, and the other
    // values by their interfaces. The first match ends the chain.
    TRTTIElement* object = element->AsObject();
    if (auto* text = dynamic_cast<TRTTIStringLiteral*>(object)) {
      String("Value", text->GetValue());
    } else if (auto* boolean = dynamic_cast<TRTTIBooleanLiteral*>(object)) {
      Ordinal(kEnumeration, "Value", static_cast<std::int64_t>(boolean->GetValue()));
    } else if (auto* literal = dynamic_cast<TRTTIEnumLiteral*>(object)) {
      // Ordinal leaves out zero, so the literal with ordinal 0 has no Value record; the same holds
      // for a boolean whose value converts to 0.
      Ordinal(kInteger, "Value", literal->GetValue());
    } else if (auto* call = dynamic_cast<IRTTIMethodCall*>(element)) {
      Reference("classref", call->Getclassref());
      Reference("methodref", call->Getmethodref());
      Reference("params", call->Getparams());
    } else if (auto* collection = dynamic_cast<IRTTICollectionMethod*>(element)) {
      Reference("classref", collection->Getclassref());
      Reference("iterator", collection->Getiterator());
      Reference("accum", collection->Getaccum());
      Reference("params", collection->Getparams());
    } else if (auto* reference = dynamic_cast<IRTTIPropertyRef*>(element)) {
      Reference("classref", reference->Getclassref());
    } else if (auto* methodRef = dynamic_cast<IRTTIMethodRef*>(element)) {
      Reference("classref", methodRef->Getclassref());
    } else if (auto* conditional = dynamic_cast<IRTTIConditional*>(element)) {
      Reference("Condition", conditional->GetCondition());
      Reference("ThenPart", conditional->GetThenPart());
      Reference("ElsePart", conditional->GetElsePart());
    } else if (auto* statements = dynamic_cast<IRTTIStatements*>(element)) {
      Reference("Declaratives", statements->GetDeclaratives());
      Reference("ReturnValue", statements->GetReturnValue());
    } else if (auto* tuple = dynamic_cast<IRTTITupleValue*>(element)) {
      Reference("BaseReference", tuple->GetBaseReference());
      Reference("Values", tuple->GetValues());
    } else if (auto* elements = dynamic_cast<IRTTICollectionValue*>(element)) {
      Reference("Elements", elements->GetElements());
    } else if (auto* pragma = dynamic_cast<IRTTIPragma*>(element)) {
      String("directive", pragma->Getdirective());
      Reference("pragmas", pragma->Getpragmas());
    }
  }

  TStream& FStream;
  // The elements on the path from the root to the one being written, compared by address.
  std::set<IRTTIElement*> FOpen;
};

}  // namespace

// A new writer for each call, so no open elements carry over from one call to the next.
void TRTTIElement::WriteStream(TStream& stream) { TRecordWriter(stream).Element(this); }

// A list at the top has neither kind byte nor name; the stream starts with its count.
void TRTTIElementList::WriteStream(TStream& stream) { TRecordWriter(stream).List(this); }

}  // namespace halyard
