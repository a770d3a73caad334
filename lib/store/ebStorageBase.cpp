// The core of the installation's settings store.
#include "store/ebStorageBase.h"

#include <algorithm>
#include <type_traits>

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "store/ebStorageAdapters.h"
#include "store/ebStorageProtection.h"
#include "core/Exception.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr const char* kWindowStateKey = "WindowState";
constexpr const char* kTopKey = "Top";
constexpr const char* kLeftKey = "Left";
constexpr const char* kHeightKey = "Height";
constexpr const char* kWidthKey = "Width";
constexpr int kNormal = 0;
constexpr int kMinimized = 1;
constexpr int kMaximized = 2;

bool IsControl(char ch) {
  return static_cast<unsigned char>(ch) < 32;
}

[[noreturn]] void RefuseName() {
  throw EHL7ValidationError(kValidationErrorMessage);
}

// Closes a bracket pair of the store also when an error leaves the scope.
class TBracket {
 public:
  TBracket(ISync& sync, bool write) : FSync(sync), FWrite(write) {
    if (FWrite)
      FSync.BeginWrite();
    else
      FSync.BeginRead();
  }
  ~TBracket() {
    if (FWrite)
      FSync.EndWrite();
    else
      FSync.EndRead();
  }
  TBracket(const TBracket&) = delete;
  TBracket& operator=(const TBracket&) = delete;

 private:
  ISync& FSync;
  bool FWrite;
};

int Unscale(int value, double scale) {
  return static_cast<int>(Round(value / scale));
}

int Rescale(int value, double scale) {
  return static_cast<int>(Round(value * scale));
}

}  // namespace

void ValidateSection(const std::string& section) {
  for (char ch : section)
    if (IsControl(ch) || ch == '[' || ch == ']') RefuseName();
  if (Trim(section).empty()) RefuseName();
}

void ValidateKey(const std::string& key) {
  for (char ch : key)
    if (IsControl(ch) || ch == '=' || ch == '[' || ch == ']') RefuseName();
  if (Trim(key).empty()) RefuseName();
}

void ValidateValue(const std::string& value) {
  for (char ch : value)
    if (IsControl(ch) && ch != '\t') RefuseName();
}

void ListStorageAsIni(TStringList& list, IebStorage& storage, bool includeProtected) {
  list.BeginUpdate();
  try {
    TStringList sections;
    storage.ReadSections(sections);
    for (const std::string& section : sections) {
      if (!includeProtected && storage.IsSectionProtected(section)) continue;
      list.Add("[" + section + "]");
      TStringList lines;
      storage.ReadSectionValues(section, lines);
      for (int index = 0; index < lines.Count(); ++index)
        if (includeProtected || !storage.IsSectionKeyProtected(section, lines.Names(index)))
          list.Add(lines[index]);
      list.Add("");
    }
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

// ---------------------------------------------------------------------------------------------

namespace {

std::atomic<TScopeStoreProtector> gScopeStoreProtector{nullptr};

}  // namespace

void SetScopeStoreProtector(TScopeStoreProtector protector) {
  gScopeStoreProtector.store(protector);
}

TebStorageBase::TebStorageBase()
    : FObservers(MakeRef<TebObservers>()), FProtection(new TebStorageProtection) {}

TebStorageBase::~TebStorageBase() = default;

template <class Adapter, class Scope>
TRef<Scope> TebStorageBase::ScopeStore(TRef<Scope>& field, std::atomic<IebStorage*>* link,
                                       std::unique_ptr<TCustomIniFile> (TebStorageBase::*make)()) {
  {
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (field) return field;
  }
  TCreationLockGuard creation(_CreationLock);
  {
    std::lock_guard<std::mutex> guard(FFieldsLock);
    if (field) return field;
  }
  auto adapter = MakeRef<Adapter>((this->*make)());
  if constexpr (std::is_same_v<Scope, IebGlobalStorage> || std::is_same_v<Scope, IebStateStorage>)
    if (TScopeStoreProtector protector = gScopeStoreProtector.load()) protector(*adapter);
  ScopeStoreMade(*adapter);
  std::lock_guard<std::mutex> guard(FFieldsLock);
  field = adapter;
  if (link) link->store(adapter.get(), std::memory_order_release);
  return field;
}

TRef<IebSettings> TebStorageBase::Settings() {
  return TRef<IebSettings>(this);
}

TRef<IebGlobalStorage> TebStorageBase::GlobalStore() {
  return ScopeStore<TebGlobalStorageAdapter>(FGlobalStorage, &FGlobalLink,
                                              &TebStorageBase::CreateGlobalIniFile);
}

TRef<iebUserStorage> TebStorageBase::UserStore() {
  return ScopeStore<TebUserStorageAdapter>(FUserStorage, &FUserLink,
                                            &TebStorageBase::CreateUserIniFile);
}

TRef<IebCounterStorage> TebStorageBase::CounterStore() {
  return ScopeStore<TebCounterStorageAdapter>(FCounterStorage, nullptr,
                                              &TebStorageBase::CreateCounterIniFile);
}

TRef<IebStateStorage> TebStorageBase::StateStore() {
  return ScopeStore<TebStateStorageAdapter>(FStateStorage, &FStateLink,
                                             &TebStorageBase::CreateGlobalIniFile);
}

std::string TebStorageBase::Globalfilename() {
  return GlobalStore()->GetFileName();
}

std::string TebStorageBase::UserFilename() {
  return UserStore()->GetFileName();
}

void TebStorageBase::Reload() {
  TBracket write(*this, true);
  TCreationLockGuard creation(_CreationLock);
  std::lock_guard<std::mutex> guard(FFieldsLock);
  FGlobalLink.store(nullptr, std::memory_order_release);
  FUserLink.store(nullptr, std::memory_order_release);
  if (FGlobalStorage) FReplacedScopeStores.emplace_back(std::move(FGlobalStorage));
  if (FUserStorage) FReplacedScopeStores.emplace_back(std::move(FUserStorage));
  FGlobalStorage = nullptr;
  FUserStorage = nullptr;
}

IebStorage* TebStorageBase::BorrowedStorage(TSettingsLink link) {
  switch (link) {
    case TSettingsLink::slGlobal:
      return FGlobalLink.load(std::memory_order_acquire);
    case TSettingsLink::slUser:
      return FUserLink.load(std::memory_order_acquire);
    case TSettingsLink::slState:
      return FStateLink.load(std::memory_order_acquire);
    case TSettingsLink::slShared:
      break;
  }
  return nullptr;
}

TRef<IebStorage> TebStorageBase::CurrentStorage() {
  if (FStorageType.load() == TebStoragetype::stGlobal) return TRef<IebStorage>(GlobalStore());
  return TRef<IebStorage>(UserStore());
}

// ---------------------------------------------------------------------------------------------
// IebStorage over the current scope

void TebStorageBase::CheckSectionKey(const std::string& section, const std::string& key) {
  if (TRef<IebStorageProtection> protection = GetProtection())
    protection->CheckSectionKey(section, key, this);
}

bool TebStorageBase::IsSectionKeyProtected(const std::string& section, const std::string& key) {
  TRef<IebStorageProtection> protection = GetProtection();
  return protection && protection->IsSectionKeyProtected(section, key, this);
}

void TebStorageBase::CheckSection(const std::string& section) {
  if (TRef<IebStorageProtection> protection = GetProtection())
    protection->CheckSection(section, this);
}

bool TebStorageBase::IsSectionProtected(const std::string& section) {
  TRef<IebStorageProtection> protection = GetProtection();
  return protection && protection->IsSectionProtected(section, this);
}

void TebStorageBase::CheckSections(const TStringList& sections) {
  if (TRef<IebStorageProtection> protection = GetProtection())
    protection->CheckSections(sections, this);
}

TRef<IebStorageProtection> TebStorageBase::GetProtection() {
  std::lock_guard<std::mutex> guard(FFieldsLock);
  return FProtection;
}

void TebStorageBase::SetProtection(const TRef<IebStorageProtection>& value) {
  std::lock_guard<std::mutex> guard(FFieldsLock);
  FProtection = value;
}

bool TebStorageBase::SectionExists(const std::string& section) {
  return CurrentStorage()->SectionExists(section);
}

std::string TebStorageBase::ReadString(const std::string& section, const std::string& ident,
                                       const std::string& defaultValue) {
  return CurrentStorage()->ReadString(section, ident, defaultValue);
}

void TebStorageBase::WriteString(const std::string& section, const std::string& ident,
                                 const std::string& value) {
  ValidateSection(section);
  ValidateKey(ident);
  ValidateValue(value);
  CurrentStorage()->WriteString(section, ident, value);
}

int TebStorageBase::ReadInteger(const std::string& section, const std::string& ident,
                                int defaultValue) {
  return CurrentStorage()->ReadInteger(section, ident, defaultValue);
}

void TebStorageBase::WriteInteger(const std::string& section, const std::string& ident, int value) {
  ValidateSection(section);
  ValidateKey(ident);
  CurrentStorage()->WriteInteger(section, ident, value);
}

bool TebStorageBase::ReadBool(const std::string& section, const std::string& ident,
                              bool defaultValue) {
  return CurrentStorage()->ReadBool(section, ident, defaultValue);
}

void TebStorageBase::WriteBool(const std::string& section, const std::string& ident, bool value) {
  ValidateSection(section);
  ValidateKey(ident);
  CurrentStorage()->WriteBool(section, ident, value);
}

TDateTime TebStorageBase::ReadDate(const std::string& section, const std::string& name,
                                   TDateTime defaultValue) {
  return CurrentStorage()->ReadDate(section, name, defaultValue);
}

TDateTime TebStorageBase::ReadDateTime(const std::string& section, const std::string& name,
                                       TDateTime defaultValue) {
  return CurrentStorage()->ReadDateTime(section, name, defaultValue);
}

double TebStorageBase::ReadFloat(const std::string& section, const std::string& name,
                                 double defaultValue) {
  return CurrentStorage()->ReadFloat(section, name, defaultValue);
}

TDateTime TebStorageBase::ReadTime(const std::string& section, const std::string& name,
                                   TDateTime defaultValue) {
  return CurrentStorage()->ReadTime(section, name, defaultValue);
}

void TebStorageBase::WriteDate(const std::string& section, const std::string& name,
                               TDateTime value) {
  ValidateSection(section);
  ValidateKey(name);
  CurrentStorage()->WriteDate(section, name, value);
}

void TebStorageBase::WriteDateTime(const std::string& section, const std::string& name,
                                   TDateTime value) {
  ValidateSection(section);
  ValidateKey(name);
  CurrentStorage()->WriteDateTime(section, name, value);
}

void TebStorageBase::WriteFloat(const std::string& section, const std::string& name, double value) {
  ValidateSection(section);
  ValidateKey(name);
  CurrentStorage()->WriteFloat(section, name, value);
}

void TebStorageBase::WriteTime(const std::string& section, const std::string& name,
                               TDateTime value) {
  ValidateSection(section);
  ValidateKey(name);
  CurrentStorage()->WriteTime(section, name, value);
}

void TebStorageBase::ReadSection(const std::string& section, TStringList& strings) {
  CurrentStorage()->ReadSection(section, strings);
}

void TebStorageBase::ReadSections(TStringList& strings) {
  CurrentStorage()->ReadSections(strings);
}

void TebStorageBase::ReadSectionValues(const std::string& section, TStringList& strings) {
  CurrentStorage()->ReadSectionValues(section, strings);
}

void TebStorageBase::EraseSection(const std::string& section) {
  ValidateSection(section);
  CurrentStorage()->EraseSection(section);
}

void TebStorageBase::DeleteKey(const std::string& section, const std::string& ident) {
  ValidateSection(section);
  ValidateKey(ident);
  CurrentStorage()->DeleteKey(section, ident);
}

TRef<IebObservers> TebStorageBase::GetObservers() {
  return FObservers;
}

std::string TebStorageBase::GetFileName() {
  return CurrentStorage()->GetFileName();
}

void TebStorageBase::UpdateFile() {
  CurrentStorage()->UpdateFile();
  FObservers->Notify();
}

bool TebStorageBase::ValueExists(const std::string& section, const std::string& ident) {
  return CurrentStorage()->ValueExists(section, ident);
}

// ---------------------------------------------------------------------------------------------
// Settings of the user scope

int TebStorageBase::RetrieveInteger(const std::string& key) {
  SetStorageType(TebStoragetype::stUser);
  return CurrentStorage()->ReadInteger(kOptionsSection, key, -1);
}

std::string TebStorageBase::RetrieveString(const std::string& key) {
  SetStorageType(TebStoragetype::stUser);
  return CurrentStorage()->ReadString(kOptionsSection, key, "");
}

bool TebStorageBase::RetrieveBoolean(const std::string& key, bool defaultValue) {
  SetStorageType(TebStoragetype::stUser);
  return CurrentStorage()->ReadBool(kOptionsSection, key, defaultValue);
}

void TebStorageBase::SaveInteger(const std::string& key, int value) {
  SetStorageType(TebStoragetype::stUser);
  ValidateKey(key);
  CurrentStorage()->WriteInteger(kOptionsSection, key, value);
}

void TebStorageBase::SaveString(const std::string& key, const std::string& value) {
  SetStorageType(TebStoragetype::stUser);
  ValidateKey(key);
  ValidateValue(value);
  CurrentStorage()->WriteString(kOptionsSection, key, value);
}

void TebStorageBase::SaveBoolean(const std::string& key, bool value) {
  SetStorageType(TebStoragetype::stUser);
  ValidateKey(key);
  CurrentStorage()->WriteBool(kOptionsSection, key, value);
}

namespace {

std::string ComponentSection(TComponent& comp) {
  return comp.Owner() ? comp.Owner()->Name() : std::string(kOptionsSection);
}

}  // namespace

int TebStorageBase::RetrieveComponentSetting(TComponent& comp) {
  SetStorageType(TebStoragetype::stUser);
  return CurrentStorage()->ReadInteger(ComponentSection(comp), comp.Name(), -1);
}

void TebStorageBase::SaveComponentSetting(TComponent& comp, int setting) {
  SetStorageType(TebStoragetype::stUser);
  CurrentStorage()->WriteInteger(ComponentSection(comp), comp.Name(), setting);
}

IFormGeometry& TebStorageBase::FormGeometryOf(TComponent& form) {
  auto* geometry = dynamic_cast<IFormGeometry*>(&form);
  if (!geometry) throw EInvalidCast("Invalid class typecast");
  return *geometry;
}

namespace {

std::string FormSection(IFormGeometry& geometry) {
  std::string screen = Format("%dx%d", {geometry.ScreenWidth(), geometry.ScreenHeight()});
  return Format("%s-%s", {geometry.FormName(), screen});
}

}  // namespace

void SaveFormGeometry(IebStorage& storage, IFormGeometry& geometry) {
  const double scale = geometry.Scale();
  const std::string section = FormSection(geometry);
  const int state = geometry.WindowState();
  storage.WriteInteger(section, kWindowStateKey, state);
  if (state == kMinimized || state == kMaximized) {
    int left = 0, top = 0, right = 0, bottom = 0;
    geometry.NormalBounds(left, top, right, bottom);
    storage.WriteInteger(section, kTopKey, Unscale(top, scale));
    storage.WriteInteger(section, kLeftKey, Unscale(left, scale));
    storage.WriteInteger(section, kHeightKey, Unscale(bottom - top, scale));
    storage.WriteInteger(section, kWidthKey, Unscale(right - left, scale));
  } else {
    storage.WriteInteger(section, kTopKey, Unscale(geometry.Top(), scale));
    storage.WriteInteger(section, kLeftKey, Unscale(geometry.Left(), scale));
    storage.WriteInteger(section, kHeightKey, Unscale(geometry.Height(), scale));
    storage.WriteInteger(section, kWidthKey, Unscale(geometry.Width(), scale));
  }
}

bool RestoreFormGeometry(IebStorage& storage, IFormGeometry& geometry) {
  const double scale = geometry.Scale();
  const std::string section = FormSection(geometry);
  const int state = storage.ReadInteger(section, kWindowStateKey, -1);
  const int height = storage.ReadInteger(section, kHeightKey, -1);
  const int width = storage.ReadInteger(section, kWidthKey, -1);
  int left = storage.ReadInteger(section, kLeftKey, -1);
  int top = storage.ReadInteger(section, kTopKey, -1);

  if (state < 0 && height < 0 && width < 0 && left < 0 && top < 0) {
    if (geometry.WindowState() != kNormal) return false;
    geometry.SetLeft(Rescale(geometry.Left(), scale));
    geometry.SetTop(Rescale(geometry.Top(), scale));
    if (geometry.BorderSizeable()) {
      geometry.SetWidth(Rescale(geometry.Width(), scale));
      geometry.SetHeight(Rescale(geometry.Height(), scale));
    }
    return false;
  }

  // A place partly off the desktop (dragged past its edge, or kept from a wider desktop) is
  // moved onto it as little as it must, rather than dropped for wherever the form stands: the
  // place a person left a window is the place it comes back to, as far as the desktop lets it.
  const bool fitsDesktop = left >= 0 && left + width <= geometry.DesktopWidth() && top >= 0 &&
                           top + height <= geometry.DesktopHeight();
  if (!fitsDesktop) {
    left = std::clamp(left, 0, std::max(0, geometry.DesktopWidth() - width));
    top = std::clamp(top, 0, std::max(0, geometry.DesktopHeight() - height));
  }
  if (state == kMinimized)
    geometry.SetWindowState(kMinimized);
  else if (state == kMaximized)
    geometry.SetWindowState(kMaximized);
  else
    geometry.SetWindowState(kNormal);
  if (width > 0 && height > 0 && geometry.WindowState() == kNormal) {
    geometry.SetLeft(Rescale(left, scale));
    geometry.SetTop(Rescale(top, scale));
    if (geometry.BorderSizeable()) {
      geometry.SetWidth(Rescale(width, scale));
      geometry.SetHeight(Rescale(height, scale));
    }
  }
  return true;
}

void TebStorageBase::SaveForm(TComponent& form) {
  SetStorageType(TebStoragetype::stUser);
  IFormGeometry& geometry = FormGeometryOf(form);
  SaveFormGeometry(*CurrentStorage(), geometry);
}

bool TebStorageBase::RestoreForm(TComponent& form) {
  SetStorageType(TebStoragetype::stUser);
  IFormGeometry& geometry = FormGeometryOf(form);
  return RestoreFormGeometry(*CurrentStorage(), geometry);
}

void TebStorageBase::GetGlobalStrings(TStringList& list, bool includeProtectedItems) {
  TBracket read(*this, false);
  TRef<IebGlobalStorage> global = GlobalStore();
  ListStorageAsIni(list, *global, includeProtectedItems);
}

}  // namespace halyard
