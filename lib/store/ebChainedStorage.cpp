// The chained settings store.
#include "store/ebChainedStorage.h"

#include "core/Exception.h"
#include "platform/KeyStore.h"
#include "store/ebStorageProtection.h"

namespace halyard {

// Presents several stores as one by giving them a shared protection object and then routing each
// call. Typed reads all go through ChainRead, which settles the fallback value from the default
// stores first, then lets the overrides and finally the main store answer. Writes, deletions,
// listings and file operations are handed straight to the main store, so they neither change nor
// show what the other members hold. Protection queries go to the shared object with the chain
// itself passed as the store. The member lists are fixed at construction, and their order decides
// which store wins.
TChainedStorageAggregate::TChainedStorageAggregate(const TRef<IebSharedStorage>& main,
                                                   const TSharedStorageArray& overrides,
                                                   const TSharedStorageArray& defaults)
    : FDefault(defaults), FMain(main), FOverride(overrides) {
  HALYARD_ASSERT(FMain != nullptr, "Assertion failure");
  FProtection = MakeRef<TebStorageProtection>();
  FMain->SetProtection(FProtection);
  for (const TRef<IebSharedStorage>& store : FOverride) {
    // Each member is checked just before it is used, so a null further down the list is found only
    // after the main store and the earlier members have been given the new protection object.
    HALYARD_ASSERT(store != nullptr, "Assertion failure");
    store->SetProtection(FProtection);
  }
  for (const TRef<IebSharedStorage>& store : FDefault) {
    HALYARD_ASSERT(store != nullptr, "Assertion failure");
    store->SetProtection(FProtection);
  }
}

// The default comes from the first default store that holds the key (asked even when an override
// will answer); the answer from the first override store that holds it, else the main store.
template <class T, class Read>
T TChainedStorageAggregate::ChainRead(const std::string& section, const std::string& key,
                                      T defaultValue, Read read) {
  // The members kept in the key store share one look at its file per read.
  TKeyStoreReadScope scope;
  // This search runs first because its result is the fallback handed to whichever store answers
  // below. With a caller's default of 5 and a default store holding 7, a main store without the
  // key is asked with 7 and not 5.
  for (const TRef<IebSharedStorage>& store : FDefault) {
    // Presence is asked separately because a read that returns the fallback looks the same as a
    // stored value equal to it.
    if (store->ValueExists(section, key)) {
      defaultValue = read(*store, defaultValue);
      // Stopping here gives earlier default stores precedence; without it the last one holding the
      // key would win.
      break;
    }
  }
  for (const TRef<IebSharedStorage>& store : FOverride) {
    // Returning at once keeps later overrides and the main store from being read.
    if (store->ValueExists(section, key)) return read(*store, defaultValue);
  }
  // The main store needs no ValueExists test: it is the last to answer, and its own read falls
  // back to the value passed in.
  return read(*FMain, defaultValue);
}

std::string TChainedStorageAggregate::ReadString(const std::string& section,
                                                 const std::string& ident,
                                                 const std::string& defaultValue) {
  // The lambda captures the names by reference, which is sound because ChainRead calls it before
  // returning and does not keep it. The fallback must come from the parameter `d`, since ChainRead
  // may have replaced the caller's default.
  return ChainRead<std::string>(section, ident, defaultValue,
                                [&](IebStorage& store, const std::string& d) {
                                  return store.ReadString(section, ident, d);
                                });
}

int TChainedStorageAggregate::ReadInteger(const std::string& section, const std::string& ident,
                                          int defaultValue) {
  return ChainRead<int>(section, ident, defaultValue, [&](IebStorage& store, int d) {
    return store.ReadInteger(section, ident, d);
  });
}

bool TChainedStorageAggregate::ReadBool(const std::string& section, const std::string& ident,
                                        bool defaultValue) {
  // Precedence depends on the key being present, not on the value: an override holding false beats
  // a main store holding true.
  return ChainRead<bool>(section, ident, defaultValue, [&](IebStorage& store, bool d) {
    return store.ReadBool(section, ident, d);
  });
}

TDateTime TChainedStorageAggregate::ReadDate(const std::string& section, const std::string& name,
                                             TDateTime defaultValue) {
  return ChainRead<TDateTime>(section, name, defaultValue, [&](IebStorage& store, TDateTime d) {
    return store.ReadDate(section, name, d);
  });
}

TDateTime TChainedStorageAggregate::ReadDateTime(const std::string& section,
                                                 const std::string& name, TDateTime defaultValue) {
  return ChainRead<TDateTime>(section, name, defaultValue, [&](IebStorage& store, TDateTime d) {
    return store.ReadDateTime(section, name, d);
  });
}

double TChainedStorageAggregate::ReadFloat(const std::string& section, const std::string& name,
                                           double defaultValue) {
  return ChainRead<double>(section, name, defaultValue, [&](IebStorage& store, double d) {
    return store.ReadFloat(section, name, d);
  });
}

TDateTime TChainedStorageAggregate::ReadTime(const std::string& section, const std::string& name,
                                             TDateTime defaultValue) {
  return ChainRead<TDateTime>(section, name, defaultValue, [&](IebStorage& store, TDateTime d) {
    return store.ReadTime(section, name, d);
  });
}

// The default stores are not consulted, so a key held only there gives false here although a typed
// read returns its value. Callers cannot use this to predict whether a read will return their own
// default.
bool TChainedStorageAggregate::ValueExists(const std::string& section, const std::string& ident) {
  for (const TRef<IebSharedStorage>& store : FOverride) {
    if (store->ValueExists(section, ident)) return true;
  }
  return FMain->ValueExists(section, ident);
}

// ---------------------------------------------------------------------------------------------
// The main store's

bool TChainedStorageAggregate::SectionExists(const std::string& section) {
  // A section found only in an override or default store is reported as missing, even though its
  // keys can be read through the chain.
  return FMain->SectionExists(section);
}
void TChainedStorageAggregate::WriteString(const std::string& section, const std::string& ident,
                                           const std::string& value) {
  FMain->WriteString(section, ident, value);
}
void TChainedStorageAggregate::WriteInteger(const std::string& section, const std::string& ident,
                                            int value) {
  // An override holding the key still hides the new value: with 3 in an override, writing 8 stores
  // 8 in the main store, and ReadInteger goes on returning 3.
  FMain->WriteInteger(section, ident, value);
}
void TChainedStorageAggregate::WriteBool(const std::string& section, const std::string& ident,
                                         bool value) {
  FMain->WriteBool(section, ident, value);
}
void TChainedStorageAggregate::WriteDate(const std::string& section, const std::string& name,
                                         TDateTime value) {
  FMain->WriteDate(section, name, value);
}
void TChainedStorageAggregate::WriteDateTime(const std::string& section, const std::string& name,
                                             TDateTime value) {
  FMain->WriteDateTime(section, name, value);
}
void TChainedStorageAggregate::WriteFloat(const std::string& section, const std::string& name,
                                          double value) {
  FMain->WriteFloat(section, name, value);
}
void TChainedStorageAggregate::WriteTime(const std::string& section, const std::string& name,
                                         TDateTime value) {
  FMain->WriteTime(section, name, value);
}
void TChainedStorageAggregate::ReadSection(const std::string& section, TStringList& strings) {
  // Lists just the main store's keys, so it can omit keys that a typed read would find in another
  // member.
  FMain->ReadSection(section, strings);
}
void TChainedStorageAggregate::ReadSections(TStringList& strings) { FMain->ReadSections(strings); }
void TChainedStorageAggregate::ReadSectionValues(const std::string& section,
                                                 TStringList& strings) {
  FMain->ReadSectionValues(section, strings);
}
void TChainedStorageAggregate::EraseSection(const std::string& section) {
  FMain->EraseSection(section);
}
void TChainedStorageAggregate::DeleteKey(const std::string& section, const std::string& ident) {
  // Removes the main store's value only; a later read can still return an override's value, or a
  // default store's in place of the caller's default.
  FMain->DeleteKey(section, ident);
}
std::string TChainedStorageAggregate::GetFileName() { return FMain->GetFileName(); }
TRef<IebObservers> TChainedStorageAggregate::GetObservers() { return FMain->GetObservers(); }
void TChainedStorageAggregate::UpdateFile() { FMain->UpdateFile(); }
void TChainedStorageAggregate::ReadSubSections(const std::string& subSection,
                                               TStringList& strings) {
  FMain->ReadSubSections(subSection, strings);
}

// ---------------------------------------------------------------------------------------------
// Protection: the chain's own object, with the chain as the store

void TChainedStorageAggregate::CheckSectionKey(const std::string& section, const std::string& key) {
  // Passing `this` rather than FMain means that whatever the protection object reads through its
  // store argument follows the chain's precedence, overrides and defaults included.
  FProtection->CheckSectionKey(section, key, this);
}
bool TChainedStorageAggregate::IsSectionKeyProtected(const std::string& section,
                                                     const std::string& key) {
  return FProtection->IsSectionKeyProtected(section, key, this);
}
void TChainedStorageAggregate::CheckSection(const std::string& section) {
  FProtection->CheckSection(section, this);
}
bool TChainedStorageAggregate::IsSectionProtected(const std::string& section) {
  return FProtection->IsSectionProtected(section, this);
}
void TChainedStorageAggregate::CheckSections(const TStringList& sections) {
  FProtection->CheckSections(sections, this);
}

TRef<IebStorageProtection> TChainedStorageAggregate::GetProtection() { return FProtection; }
void TChainedStorageAggregate::SetProtection(const TRef<IebStorageProtection>& value) {
  // Replaces the chain's reference alone; the members keep the object they were given at
  // construction, so from here on the chain and its members can hold different ones.
  FProtection = value;
}

}  // namespace halyard
