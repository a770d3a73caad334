// The core of the installation's settings store: the checks of section, key and value names, the
// store base that hands out one scope store per scope and answers as a store itself, the form and
// option settings of the user scope, and the read/write brackets.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/ebCreationLock.h"
#include "core/ebObserverPattern.h"
#include "core/ebStorageIntf.h"
#include "store/IniFiles.h"

namespace halyard {

class TebStorageInterfaceAdapter;

// The message of every refused name or value.
inline constexpr const char* kValidationErrorMessage = "Validation error";
// The section of the option settings.
inline constexpr const char* kOptionsSection = "Options";

// Each raises EHL7ValidationError "Validation error". A section may not hold a character of code
// 0 to 31, "[" or "]", nor be empty or blank; a key may not hold those nor "="; a value may not
// hold a character of code 0 to 31 other than the tab. Characters above code 127 always pass.
void ValidateSection(const std::string& section);
void ValidateKey(const std::string& key);
void ValidateValue(const std::string& value);

// Called with every global and state scope store the installation's store makes, before any
// other code can use it; the configuration layer registers its protected settings there, so
// that no write reaches the audit log unmasked. Null: none.
using TScopeStoreProtector = void (*)(IebStorage& scopeStore);
void SetScopeStoreProtector(TScopeStoreProtector protector);

// Appends the store's sections as ini text: "[section]", its "key=value" lines and one empty line
// for each section. Without `includeProtected`, protected sections and protected keys are left
// out. The list is not cleared.
void ListStorageAsIni(TStringList& list, IebStorage& storage, bool includeProtected);

// What SaveForm and RestoreForm need of a form. A form component offers it (the user-interface
// layer adapts its windows to it); sizes are in pixels.
class IFormGeometry {
 public:
  virtual ~IFormGeometry() = default;
  virtual std::string FormName() = 0;
  // 0 normal, 1 minimized, 2 maximized.
  virtual int WindowState() = 0;
  virtual void SetWindowState(int state) = 0;
  virtual int Left() = 0;
  virtual int Top() = 0;
  virtual int Width() = 0;
  virtual int Height() = 0;
  virtual void SetLeft(int value) = 0;
  virtual void SetTop(int value) = 0;
  virtual void SetWidth(int value) = 0;
  virtual void SetHeight(int value) = 0;
  virtual bool BorderSizeable() = 0;
  // The restored-window rectangle of a minimized or maximized window.
  virtual void NormalBounds(int& left, int& top, int& right, int& bottom) = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual int DesktopWidth() = 0;
  virtual int DesktopHeight() = 0;
  // Current dots per inch / 96: positions and sizes are kept in units of 96 dots per inch.
  virtual double Scale() = 0;
};

// The form-geometry rule of SaveForm and RestoreForm over one scope's storage (the user scope's
// there): the section "<form name>-<screen width>x<screen height>", positions and sizes in units
// of 96 dots per inch. RestoreFormGeometry answers whether a placement was saved.
void SaveFormGeometry(IebStorage& storage, IFormGeometry& geometry);
bool RestoreFormGeometry(IebStorage& storage, IFormGeometry& geometry);

// The read/write brackets. There is no store-wide lock: each store call is safe on its own, so
// the brackets do nothing, and callers put them around groups of calls all the same.
class TebStorageCore : public TebInterfacedObject, public virtual ISync {
 public:
  void BeginRead() override {}
  void EndRead() override {}
  void BeginWrite() override {}
  void EndWrite() override {}
};

// The installation's store: makes each scope store (an audit-logged adapter over an ini file) on
// first use, answers IebStore and IebSettings, and is itself an IebStorage over the global or the
// user scope (StorageType). A concrete store supplies the ini files of the scopes.
class TebStorageBase : public TebStorageCore,
                       public virtual IebStore,
                       public virtual IebSettings,
                       public virtual IebStorage,
                       public IebSettingsLinks {
 public:
  TebStorageBase();
  ~TebStorageBase() override;

  // The brackets of IebStore and ISync are the same four operations.
  void BeginRead() override { TebStorageCore::BeginRead(); }
  void EndRead() override { TebStorageCore::EndRead(); }
  void BeginWrite() override { TebStorageCore::BeginWrite(); }
  void EndWrite() override { TebStorageCore::EndWrite(); }

  // IebStore
  void SetStorageType(TebStoragetype value) override { FStorageType = value; }
  TebStoragetype GetStorageType() override { return FStorageType.load(); }
  TRef<IebSettings> Settings() override;
  std::string Globalfilename() override;
  std::string UserFilename() override;
  TRef<iebUserStorage> UserStore() override;
  TRef<IebGlobalStorage> GlobalStore() override;
  TRef<IebCounterStorage> CounterStore() override;
  TRef<IebStateStorage> StateStore() override;
  // Drops the global and the user scope stores; their next use opens their files anew. Holders
  // of the old stores keep using them.
  void Reload() override;

  // IebSettings: every operation but GetGlobalStrings switches StorageType to the user scope.
  bool RestoreForm(TComponent& form) override;
  void GetGlobalStrings(TStringList& list, bool includeProtectedItems) override;
  int RetrieveComponentSetting(TComponent& comp) override;
  int RetrieveInteger(const std::string& key) override;
  std::string RetrieveString(const std::string& key) override;
  bool RetrieveBoolean(const std::string& key, bool defaultValue) override;
  void SaveComponentSetting(TComponent& comp, int setting) override;
  void SaveForm(TComponent& form) override;
  void SaveInteger(const std::string& key, int value) override;
  void SaveString(const std::string& key, const std::string& value) override;
  void SaveBoolean(const std::string& key, bool value) override;

  // IebStorage over CurrentStorage, with the name checks before every change. UpdateFile updates
  // the current scope, then tells the store's own observers.
#define HALYARD_STORAGE_OPERATION(result, name, parameters) result name parameters override;
#include "store/IebStorageOperations.def"
#undef HALYARD_STORAGE_OPERATION

  // IebSettingsLinks: the store itself as the bracket; the global, user and state scope stores
  // once made. The scope stores Reload replaces stay alive as long as the store, so that a link
  // handed out before stays valid.
  ISync* BorrowedStorageSync() override { return this; }
  IebStorage* BorrowedStorage(TSettingsLink link) override;

  TRef<IebStorage> CurrentStorage();
  TebStoragetype StorageType() { return GetStorageType(); }

 protected:
  // New ini files on the installation's, the current user's and the counter settings file; the
  // scope store that receives one owns it.
  virtual std::unique_ptr<TCustomIniFile> CreateGlobalIniFile() = 0;
  virtual std::unique_ptr<TCustomIniFile> CreateUserIniFile() = 0;
  virtual std::unique_ptr<TCustomIniFile> CreateCounterIniFile() = 0;
  // Called inside the creation lock after a scope store has been made.
  virtual void ScopeStoreMade(TebStorageInterfaceAdapter& scopeStore) {}

 private:
  template <class Adapter, class Scope>
  TRef<Scope> ScopeStore(TRef<Scope>& field, std::atomic<IebStorage*>* link,
                         std::unique_ptr<TCustomIniFile> (TebStorageBase::*make)());
  IFormGeometry& FormGeometryOf(TComponent& form);

  std::atomic<TebStoragetype> FStorageType{TebStoragetype::stGlobal};
  std::mutex FFieldsLock;  // guards the four scope fields and the protection
  TRef<IebGlobalStorage> FGlobalStorage;
  TRef<iebUserStorage> FUserStorage;
  TRef<IebCounterStorage> FCounterStorage;
  TRef<IebStateStorage> FStateStorage;
  // The global, user and state scope fields as links, published once each is set.
  std::atomic<IebStorage*> FGlobalLink{nullptr};
  std::atomic<IebStorage*> FUserLink{nullptr};
  std::atomic<IebStorage*> FStateLink{nullptr};
  std::vector<TRef<IebStorage>> FReplacedScopeStores;
  TRef<IebObservers> FObservers;
  TRef<IebStorageProtection> FProtection;
  TebCreationLock _CreationLock;
};

}  // namespace halyard
