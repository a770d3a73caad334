// The base of the prescribable catalogue's records and lists: the record root and the list root,
// the markup of sub- and superscripts turned into plain text, and the shared ways a record reads
// its members from JSON, writes them back, and a list reads and writes a JSON array.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "collections/LockedInterfaceList.h"
#include "core/Exception.h"
#include "core/ebInterfaceBase.h"
#include "json/JSONValueIntf.h"

namespace halyard {

// "<sub>x</sub>" becomes "(x)" and "<sup>x</sup>" becomes "(^x)", tags in any letter case.
std::string ReplaceSubSupTags(const std::string& text);

// Every catalogue record: the markup helper and its JSON form (a fresh object on every read).
class IRxBaseLookup : public virtual IInterface {
 public:
  virtual std::string ReplaceSubSupTags(const std::string& text) = 0;
  virtual TRef<IJSONObject> GetAsJSONObject() = 0;
};

// Every catalogue list: the locked interface list, and its records appended to a JSON array.
class IRxBaseLookUpList : public virtual IInterfaceList {
 public:
  virtual void AssignToJSONArray(const TRef<IJSONArray>& A) = 0;
};

class TRxBaseObject : public TebInterfacedObject {
 public:
  std::string ReplaceSubSupTags(const std::string& text) {
    return halyard::ReplaceSubSupTags(text);
  }
};

// A stored property of a record interface: its read and write accessors.
#define HALYARD_RX_PROPERTY(Type, Name) \
  virtual Type Get##Name() = 0;         \
  virtual void Set##Name(const Type& value) = 0;
// The plain field behind such a property, stored unchanged.
#define HALYARD_RX_FIELD(Type, Name, Default)  \
 public:                                       \
  Type Get##Name() override {                  \
    return F##Name;                            \
  }                                            \
  void Set##Name(const Type& value) override { \
    F##Name = value;                           \
  }                                            \
                                               \
 private:                                      \
  Type F##Name = Default;

// ---- Reading and writing members

// The text is empty once blanks and control characters are trimmed from both ends.
bool RxIsBlank(const std::string& text);
// The text as the record's JSON carries it: a blank text is not written, so it reads back empty.
// What is derived from a field (and written beside it) reads the field through this, so that a
// record read back from its own JSON derives the same.
std::string RxCarriedText(const std::string& text);
// A JSON value read as a 32-bit identifier or count: numbers truncate toward zero; anything else
// raises the model's "type mismatch - read integer".
std::int32_t RxInteger(const TRef<IJSONValue>& value);
// The member when present (JSON null counts as present), else null.
inline TRef<IJSONValue> RxMember(const TRef<IJSONObject>& object, const char* name) {
  return object->GetMember(name);
}
std::int32_t RxRequiredInteger(const TRef<IJSONObject>& object, const char* name);
// A present member taken as an array; anything else raises "type mismatch - read array".
TRef<IJSONArray> RxArray(const TRef<IJSONValue>& value);
// The member when it is present and an array, else null.
TRef<IJSONArray> RxArrayIfArray(const TRef<IJSONObject>& object, const char* name);

void RxAddInteger(const TRef<IJSONObject>& object, const char* name, std::int32_t value);
// Written only when not blank; the untrimmed text goes out.
void RxAddTextIfNotBlank(const TRef<IJSONObject>& object, const char* name,
                         const std::string& text);
TRef<IJSONObject> RxNewObject();
TRef<IJSONArray> RxNewArray();

// An array element as an object through the value's object read ("type mismatch - read object").
TRef<IJSONObject> RxElementAsObject(const TRef<IJSONArray>& array, int index);
// An array element cast to the object interface; a non-object raises the interface-cast error.
TRef<IJSONObject> RxElementCastToObject(const TRef<IJSONArray>& array, int index);

// The interface-cast failure of an entry that is not of the list's record kind.
[[noreturn]] void RxRaiseCastError();

// The shared body of the catalogue's lists: typed access to the records, a list read from an
// array one record per element, and the records appended to a JSON array as copies.
template <class TItem, class TListIntf>
class TRxList : public TLockedInterfaceList, public virtual TListIntf {
 public:
  // Entry `index` cast to the record interface: null for an empty entry; an entry of another
  // kind raises the interface-cast error.
  TRef<TItem> Item(int index) {
    TRef<IInterface> entry = Get(index);
    if (!entry) return nullptr;
    TRef<TItem> item = Supports<TItem>(entry);
    if (!item) RxRaiseCastError();
    return item;
  }
  // The records in order, empty entries left out.
  std::vector<TRef<TItem>> Items() {
    std::vector<TRef<TItem>> items;
    for (const TRef<IInterface>& entry : Snapshot()) {
      if (!entry) continue;
      TRef<TItem> item = Supports<TItem>(entry);
      if (!item) RxRaiseCastError();
      items.push_back(item);
    }
    return items;
  }
  void AssignToJSONArray(const TRef<IJSONArray>& A) override {
    for (const TRef<TItem>& item : Items()) A->AddObject()->AddMembers(item->GetAsJSONObject());
  }

  // One record per element, read by `read` from the element as an object.
  template <class TList, class Read>
  static TRef<TList> ReadArray(const TRef<IJSONArray>& array, bool castElements, Read read) {
    TRef<TList> list = MakeRef<TList>();
    const int count = array->GetCount();
    for (int index = 0; index < count; ++index)
      list->Add(read(castElements ? RxElementCastToObject(array, index)
                                  : RxElementAsObject(array, index)));
    return list;
  }
};

}  // namespace halyard
