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

IInterface* TInterfaceMap::InterfaceAt(int Index) const {
  return static_cast<IInterface*>(FStringList.Objects(Index));
}

int TInterfaceMap::Put(const std::string& Token, const TRef<IInterface>& AInterface) {
  HALYARD_ASSERT(AInterface, "Assertion failure");
  const int countBefore = FStringList.Count();
  const int index = FStringList.AddObject(UpperCase(Token), AInterface.get());
  // A sorted map that ignores duplicates stores nothing for a token it holds; only a stored
  // entry may carry a reference.
  if (FStringList.Count() > countBefore) AInterface->_AddRef();
  return index;
}

int TInterfaceMap::Put(std::int32_t Token, const TRef<IInterface>& AInterface) {
  return Put(std::to_string(Token), AInterface);
}

bool TInterfaceMap::Remove(const std::string& Token, TRef<IInterface>& AInterface) {
  AInterface = nullptr;
  const int index = MapIndex(Token);
  if (index < 0) return false;
  IInterface* held = InterfaceAt(index);
  FStringList.Delete(index);
  // Hand the map's reference over: the TRef takes one more, so drop the map's own.
  AInterface = TRef<IInterface>(held);
  held->_Release();
  return true;
}

bool TInterfaceMap::Remove(std::int32_t Token) {
  TRef<IInterface> removed;
  return Remove(std::to_string(Token), removed);
}

TRef<IInterface> TInterfaceMap::Indexof(const std::string& Token) const {
  const int index = MapIndex(Token);
  return index < 0 ? TRef<IInterface>() : TRef<IInterface>(InterfaceAt(index));
}

TRef<IInterface> TInterfaceMap::Indexof(std::int32_t Token) const {
  return Indexof(std::to_string(Token));
}

int TInterfaceMap::MapIndex(const std::string& Token) const {
  return FStringList.IndexOf(UpperCase(Token));
}

TRef<IInterface> TInterfaceMap::Item(int Index) const {
  return TRef<IInterface>(InterfaceAt(Index));
}

void TInterfaceMap::SetItem(int Index, const std::string& Token,
                            const TRef<IInterface>& AInterface) {
  HALYARD_ASSERT(AInterface, "Assertion failure");
  IInterface* old = InterfaceAt(Index);
  // The new reference is taken before the old one goes, so replacing an interface by itself
  // never frees it.
  AInterface->_AddRef();
  FStringList.SetObject(Index, AInterface.get());
  if (old) old->_Release();
  FStringList.Put(Index, Token);
}

void TInterfaceMap::InsertItem(int Index, const std::string& Token,
                               const TRef<IInterface>& AInterface) {
  HALYARD_ASSERT(AInterface, "Assertion failure");
  FStringList.InsertObject(Index, Token, AInterface.get());
  AInterface->_AddRef();
}

void TInterfaceMap::Delete(int Index) {
  IInterface* held = InterfaceAt(Index);
  FStringList.Delete(Index);
  if (held) held->_Release();
}

void TInterfaceMap::Exchange(int i, int j) {
  FStringList.Exchange(i, j);
}

void TInterfaceMap::Clear() {
  // Take the lines out first: an interface whose last reference goes may call back into code
  // that looks at this map.
  std::vector<IInterface*> held;
  held.reserve(FStringList.Count());
  for (int index = 0; index < FStringList.Count(); ++index) held.push_back(InterfaceAt(index));
  FStringList.Clear();
  for (IInterface* item : held)
    if (item) item->_Release();
}

void TInterfaceMap::Sort() {
  // The list's own Sort leaves a sorted list alone; a sorted map is already in token order.
  if (!FStringList.Sorted()) FStringList.Sort();
}

void TInterfaceMap::SetStrings(int Index, const std::string& Value) {
  FStringList.Put(Index, Value);
}

std::string TInterfaceMap::GetNames(int Index) const {
  return FStringList.Names(Index);
}

std::string TInterfaceMap::GetValueFromIndex(int Index) const {
  return FStringList.ValueFromIndex(Index);
}

}  // namespace halyard
