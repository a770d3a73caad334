// The base of every configuration object: the framework it is bound to, the store of each
// property, the read and write brackets around every accessor and the list forms of settings.
#pragma once

#include <string>

#include "core/ebCommon.h"
#include "core/ebInterface.h"
#include "core/ebStorageIntf.h"

namespace halyard {

class IFrameworkConfig;
class TStringList;

// The store a property lives in: the global store, the user store, the state view of the
// installation's settings and the machine-wide shared store.
enum class TConfigStore { csGlobal, csUser, csState, csShared };

// A read or write bracket of the process framework's StorageSync for one accessor call. The
// brackets always use the process framework, also for objects bound to another framework.
class TConfigBracket {
 public:
  explicit TConfigBracket(bool write);
  ~TConfigBracket();
  TConfigBracket(const TConfigBracket&) = delete;
  TConfigBracket& operator=(const TConfigBracket&) = delete;

 private:
  TRef<ISync> FSync;
  bool FWrite;
};

// The brackets as interface references: the bracket ends when the caller releases it.
TRef<IInterface> ConfigReadLock();
TRef<IInterface> ConfigWriteLock();

class TConfigObjectBase;

// A read bracket and the store of one setting for a getter: as TConfigBracket(false) and
// ConfigStorage(store), without a lock or a reference count when the object's framework is the
// process framework and offers its settings links (the objects the links point to live as long as
// that framework, which the object holds); otherwise through the ordinary accessors.
class TConfigReadScope {
 public:
  TConfigReadScope(TConfigObjectBase& owner, TConfigStore store);
  ~TConfigReadScope();
  TConfigReadScope(const TConfigReadScope&) = delete;
  TConfigReadScope& operator=(const TConfigReadScope&) = delete;

  IebStorage* operator->() const { return FStorage; }
  IebStorage& operator*() const { return *FStorage; }

 private:
  ISync* FSync = nullptr;
  IebStorage* FStorage = nullptr;
  TRef<ISync> FHeldSync;
  TRef<IebStorage> FHeldStorage;
};

// Base of the configuration classes. It keeps the framework it was made for and holds no
// setting: every read goes to the store and every write straight to it.
class TConfigObjectBase : public TebInterfacedObject {
 public:
  // The classes' parameterless form leaves the framework empty; objects are made for a target.
  TConfigObjectBase() = default;
  explicit TConfigObjectBase(const TRef<IFramework>& framework);

  const TRef<IFramework>& GetFramework() const { return FFramework; }
  // FrameworkConfig for the object's framework.
  TRef<IFrameworkConfig> GetFrameworkConfig();

 protected:
  // The store of `store`, asked of the framework on every call; raises when the framework has
  // none.
  TRef<IebStorage> ConfigStorage(TConfigStore store);

  // The installation's machine key file for secret settings, beside its global store's file.
  std::string MachineKeyFile();

  char GetPathDelim();
  // `path` with the framework's path delimiter appended unless it ends with it; "" stays "".
  std::string IncludeTrailingPathDelim(const std::string& path);

  // A multi-line text kept as one section of keys "0", "1", ...: the values in the store's
  // order, each followed by CR LF; `defaultValue` when the section does not exist.
  std::string ReadTextSection(IebStorage& storage, const std::string& section,
                              const std::string& defaultValue);
  // Replaces the section by the lines of `text` (split at CR LF, CR or LF); an empty or blank
  // text leaves the section erased.
  void WriteTextSection(IebStorage& storage, const std::string& section, const std::string& text);
  // Appends the value of every entry of the section of the global store to `values`.
  void ReadSectionValueList(const std::string& section, TStringList& values);
  // Replaces the section of the global store by one key per item: section, "_", the index.
  void WriteIndexedList(const std::string& section, const TStringList& values);
  // Replaces the section of the global store by one key per Name=Value line.
  void WriteNameValueList(const std::string& section, const TStringList& values);

 private:
  friend class TConfigReadScope;

  TRef<IFramework> FFramework;
  // FFramework's settings links, when its class has them.
  IebSettingsLinks* FLinks = nullptr;
};

}  // namespace halyard
