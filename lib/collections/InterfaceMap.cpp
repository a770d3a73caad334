// The interface map over a string list whose objects are the interface pointers. The map's own
// reference on each interface is taken and dropped by hand, next to the line that stores it.
#include "collections/InterfaceMap.h"

#include "core/Exception.h"
#include "core/StrCase.h"

namespace halyard {

TInterfaceMap::TInterfaceMap() {
  FStringList.SetSorted(false);
  FStringList.SetDuplicates(dupAccept);
  FStringList.SetCaseSensitive(false);
}

TInterfaceMap::~TInterfaceMap() {
  Clear();
}

IInterface* TInterfaceMap::InterfaceAt(int index) const {
  return static_cast<IInterface*>(FStringList.Objects(index));
}

int TInterfaceMap::Put(const std::string& token, const TRef<IInterface>& interfaceRef) {
  HALYARD_ASSERT(interfaceRef, "Assertion failure");
  const int countBefore = FStringList.Count();
  const int index = FStringList.AddObject(UpperCase(token), interfaceRef.get());
  // A sorted map that ignores duplicates stores nothing for a token it holds; only a stored
  // entry may carry a reference.
  if (FStringList.Count() > countBefore) interfaceRef->_AddRef();
  return index;
}

int TInterfaceMap::Put(std::int32_t token, const TRef<IInterface>& interfaceRef) {
  return Put(std::to_string(token), interfaceRef);
}

bool TInterfaceMap::Remove(const std::string& token, TRef<IInterface>& interfaceRef) {
  interfaceRef = nullptr;
  const int index = MapIndex(token);
  if (index < 0) return false;
  IInterface* held = InterfaceAt(index);
  FStringList.Delete(index);
  // Hand the map's reference over: the TRef takes one more, so drop the map's own.
  interfaceRef = TRef<IInterface>(held);
  held->_Release();
  return true;
}

bool TInterfaceMap::Remove(std::int32_t token) {
  TRef<IInterface> removed;
  return Remove(std::to_string(token), removed);
}

TRef<IInterface> TInterfaceMap::Indexof(const std::string& token) const {
  const int index = MapIndex(token);
  return index < 0 ? TRef<IInterface>() : TRef<IInterface>(InterfaceAt(index));
}

TRef<IInterface> TInterfaceMap::Indexof(std::int32_t token) const {
  return Indexof(std::to_string(token));
}

int TInterfaceMap::MapIndex(const std::string& token) const {
  return FStringList.IndexOf(UpperCase(token));
}

TRef<IInterface> TInterfaceMap::Item(int index) const {
  return TRef<IInterface>(InterfaceAt(index));
}

void TInterfaceMap::SetItem(int index, const std::string& token,
                            const TRef<IInterface>& interfaceRef) {
  HALYARD_ASSERT(interfaceRef, "Assertion failure");
  IInterface* old = InterfaceAt(index);
  // The new reference is taken before the old one goes, so replacing an interface by itself
  // never frees it.
  interfaceRef->_AddRef();
  FStringList.SetObject(index, interfaceRef.get());
  if (old) old->_Release();
  FStringList.Put(index, token);
}

void TInterfaceMap::InsertItem(int index, const std::string& token,
                               const TRef<IInterface>& interfaceRef) {
  HALYARD_ASSERT(interfaceRef, "Assertion failure");
  FStringList.InsertObject(index, token, interfaceRef.get());
  interfaceRef->_AddRef();
}

void TInterfaceMap::Delete(int index) {
  IInterface* held = InterfaceAt(index);
  FStringList.Delete(index);
  if (held) held->_Release();
}

void TInterfaceMap::Exchange(int i, int j) {
  FStringList.Exchange(i, j);
}

void TInterfaceMap::Clear() {
  // Take the lines out first: an interface whose last reference goes may call back into code
  // that looks at this map. Nothing here asks for memory, so the map is cleared (and freed)
  // whole when memory has run out too.
  TStringList held;
  held.SwapItems(FStringList);
  for (int index = 0; index < held.Count(); ++index)
    if (auto* item = static_cast<IInterface*>(held.Objects(index))) item->_Release();
}

void TInterfaceMap::Sort() {
  // The list's own Sort leaves a sorted list alone; a sorted map is already in token order.
  if (!FStringList.Sorted()) FStringList.Sort();
}

void TInterfaceMap::SetStrings(int index, const std::string& value) {
  FStringList.Put(index, value);
}

std::string TInterfaceMap::GetNames(int index) const {
  return FStringList.Names(index);
}

std::string TInterfaceMap::GetValueFromIndex(int index) const {
  return FStringList.ValueFromIndex(index);
}

}  // namespace halyard
