// A small ordered map from text tokens (or integers written as decimal text) to interface
// references. Not thread-safe: owners that share a map between threads lock it themselves.
#pragma once

#include <cstdint>
#include <string>

#include "core/Component.h"
#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

// Maps tokens to interfaces and holds one reference on every interface it holds, given up when
// the entry is removed or replaced or the map is destroyed. Put and the look-ups upper-case the
// token (ASCII letters only), so look-ups ignore ASCII case even on a case-sensitive map. Index
// errors raise EListError.
class TInterfaceMap : public TObject {
 public:
  // An empty, unsorted map that accepts duplicate tokens and compares without regard to case.
  TInterfaceMap();
  ~TInterfaceMap() override;
  TInterfaceMap(const TInterfaceMap&) = delete;
  TInterfaceMap& operator=(const TInterfaceMap&) = delete;

  // Adds an entry with the upper-cased token and returns its index; never replaces an entry of
  // the same token. A null interface fails an assertion.
  int Put(const std::string& token, const TRef<IInterface>& interfaceRef);
  int Put(std::int32_t token, const TRef<IInterface>& interfaceRef);
  // Takes the first entry of the token out; `interfaceRef` receives the map's reference, or null
  // when the token is not present.
  bool Remove(const std::string& token, TRef<IInterface>& interfaceRef);
  // Takes the first entry of the token out and drops its interface.
  bool Remove(std::int32_t token);
  // The interface of the first entry of the token, or null.
  TRef<IInterface> Indexof(const std::string& token) const;
  TRef<IInterface> Indexof(std::int32_t token) const;
  // Index of the first entry of the token, or -1.
  int MapIndex(const std::string& token) const;

  TRef<IInterface> Item(int index) const;
  // Replaces the interface and the token text at Index; the token is stored as given.
  void SetItem(int index, const std::string& token, const TRef<IInterface>& interfaceRef);
  // Inserts an entry at Index; the token is stored as given.
  void InsertItem(int index, const std::string& token, const TRef<IInterface>& interfaceRef);
  void Delete(int index);
  void Exchange(int i, int j);
  void Clear();
  int Count() const { return FStringList.Count(); }
  // Sorts the entries by token with the map's comparison.
  void Sort();

  std::string GetStrings(int index) const { return FStringList.Get(index); }
  void SetStrings(int index, const std::string& value);
  // The part of the token text before and after its first "=".
  std::string GetNames(int index) const;
  std::string GetValueFromIndex(int index) const;

  bool CaseSensitive() const { return FStringList.CaseSensitive(); }
  void SetCaseSensitive(bool value) { FStringList.SetCaseSensitive(value); }
  TDuplicates Duplicates() const { return FStringList.Duplicates(); }
  void SetDuplicates(TDuplicates value) { FStringList.SetDuplicates(value); }
  bool Sorted() const { return FStringList.Sorted(); }
  void SetSorted(bool value) { FStringList.SetSorted(value); }

 private:
  IInterface* InterfaceAt(int index) const;

  TStringList FStringList;  // token per line, the interface pointer as its object
};

}  // namespace halyard
