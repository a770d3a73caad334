// The framework of the pool tests.
#include "PoolTestFramework.h"

#include "core/StringList.h"
#include "core/SysUtils.h"

namespace halyard {

// Hands back a copy made under FLock, so a test can walk the lines while other threads go on
// writing.
std::vector<std::string> TLinesLog::Lines() {
  std::lock_guard<std::mutex> guard(FLock);
  return FLines;
}

// Searches the copy that Lines() hands back, so FLock is held for the copying and not for the
// search. Lines() takes the lock itself; taking it here as well would lock one std::mutex twice in
// the same thread, which is undefined. An empty part matches every line.
std::vector<std::string> TLinesLog::LinesWith(const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& line : Lines())
    if (line.find(part) != std::string::npos) found.push_back(line);
  return found;
}

// The number is ignored, so lines are kept in the order they arrive, whatever it is.
void TLinesLog::WriteLine(int, const std::string& line) {
  std::lock_guard<std::mutex> guard(FLock);
  FLines.push_back(line);
}

std::map<std::string, std::string> TMapStorage::Values() {
  std::lock_guard<std::mutex> guard(FLock);
  return FValues;
}

// Section and key are joined into one map key: Set("Pool", "Size", "5") stores "5" under
// "Pool/Size". A second call with the same names replaces the value. The readers below build their
// key in the same way, so the separator must change in all of them together.
void TMapStorage::Set(const std::string& section, const std::string& key,
                      const std::string& value) {
  std::lock_guard<std::mutex> guard(FLock);
  FValues[section + "/" + key] = value;
}

void TMapStorage::Clear() {
  std::lock_guard<std::mutex> guard(FLock);
  FValues.clear();
}

// A missing entry gives defaultValue. A stored text goes through std::stoi, which throws if it
// doesn't begin with a number or doesn't fit an int, so a test that sets "abc" gets an exception
// and not the default.
int TMapStorage::ReadInteger(const std::string& section, const std::string& ident,
                             int defaultValue) {
  std::lock_guard<std::mutex> guard(FLock);
  auto found = FValues.find(section + "/" + ident);
  return found == FValues.end() ? defaultValue : std::stoi(found->second);
}

// Leaves the locking to Set, since FLock can't be taken twice by one thread.
void TMapStorage::WriteInteger(const std::string& section, const std::string& ident, int value) {
  Set(section, ident, std::to_string(value));
}

// An entry set to an empty text still counts as existing, because the key is looked up and not the
// value.
bool TMapStorage::ValueExists(const std::string& section, const std::string& ident) {
  std::lock_guard<std::mutex> guard(FLock);
  return FValues.count(section + "/" + ident) > 0;
}

std::vector<std::string> TStatusTexts::Texts() {
  std::lock_guard<std::mutex> guard(FLock);
  return FTexts;
}

// Keeps the panel in front of the text: message "Ready" for panel 2 is recorded as "2: Ready".
void TStatusTexts::SetStatusText(const std::string& newMessage, int panel) {
  std::lock_guard<std::mutex> guard(FLock);
  FTexts.push_back(std::to_string(panel) + ": " + newMessage);
}

// Formats before the other overload takes FLock, so the lock covers just the recording.
void TStatusTexts::SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                                 int panel) {
  SetStatusText(Format(newMessageFmt, newMessageArgs), panel);
}

namespace {

// Read and write brackets that only count how deep they are.
class TCountingSync : public TebInterfacedObject, public virtual ISync {
 public:
  // Reading and writing share one counter and no call waits, so these brackets keep no thread out.
  // The map storage is guarded by its own FLock instead.
  void BeginRead() override { ++FDepth; }
  void BeginWrite() override { ++FDepth; }
  void EndRead() override { --FDepth; }
  void EndWrite() override { --FDepth; }

 private:
  std::atomic<int> FDepth{0};
};

// Offers the four services the constructor sets up: log, global storage, status texts and storage
// sync. The other service getters return null, so code run under this framework must cope without
// them or get a real object added here.
class TPoolTestFramework : public TFrameworkBase {
 public:
  TPoolTestFramework(const TFrameworkReg& reg, TRef<TLinesLog> log, TRef<TMapStorage> storage,
                     TRef<TStatusTexts> status)
      : TFrameworkBase(reg),
        FLog(std::move(log)),
        FStorage(std::move(storage)),
        FStatus(std::move(status)),
        FSync(new TCountingSync) {}
  std::string FriendlyName() override { return "PoolTest"; }
  TRef<IebFileFinder> FileFinder() override { return nullptr; }
  // Settings a test puts in its TMapStorage are reached through the global storage; the user
  // storage is null.
  TRef<IebStorage> GlobalStorage() override { return FStorage; }
  std::string Mode() override { return "RUNTIME"; }
  TRef<IebPopup> Popup() override { return nullptr; }
  TRef<IebResource> Resource() override { return nullptr; }
  TRef<IebLogin> Security() override { return nullptr; }
  TRef<IStatusManager> StatusManager() override { return FStatus; }
  TRef<IebStore> Store() override { return nullptr; }
  TRef<IebStorage> UserStorage() override { return nullptr; }
  // The setters do nothing, so the mode stays "RUNTIME" and the country code "AUS" whatever the
  // running code sets.
  void SetMode(const std::string&) override {}
  std::string CountryCode() override { return "AUS"; }
  void SetCountryCode(const std::string&) override {}
  TRef<ISync> StorageSync() override { return FSync; }
  TRef<IebEditor> SecurityEditor() override { return nullptr; }
  TRef<IebSettings> Settings() override { return nullptr; }
  TRef<IebLog> Log() override { return FLog; }
  TRef<IEditConfig> Config() override { return nullptr; }
  TRef<IProvideHelp> Help() override { return nullptr; }
  void SendSecurityMessage(const std::string&) override {}
  TRef<IThreadManager> ThreadManager() override { return nullptr; }
  // Returns a reference to a member, so it is valid no longer than the framework itself.
  const TStringList& SecurityStrings() override { return FSecurityStrings; }
  void RegisterSecurityStrings(const TStringList&) override {}
  void Reload() override {}
  TRef<IebSharedStorage> SharedStorage() override { return nullptr; }
  std::string Base_Directory() override { return "/tmp/"; }
  std::string CurrentProcessID() override { return "1"; }
  bool DirectoryExists(const std::string&) override { return true; }
  std::string CurrentPKITokenName() override { return ""; }
  TFrameworkType FrameworkType() override { return TFrameworkType::ftSimpleFramework; }
  TRef<IHL7Registrar> HL7Registrar() override { return nullptr; }
  TQDApplication QDApplication() override { return TQDApplication::qaUnknown; }
  TRef<IOfflineDatabase> OfflineDatabase() override { return nullptr; }
  char PathDelim() override { return '/'; }
  TRef<IPostCode> PostCode() override { return nullptr; }
  TRef<IUserConfiguration> UserConfiguration() override { return nullptr; }
  void SendSecurityMessage(const std::string&, const TArgs&) override {}
  void SetCurrentPKITokenName(const std::string&) override {}
  std::string TrailingPathDelim(const std::string& path) override { return path + "/"; }

 private:
  TRef<TLinesLog> FLog;
  TRef<TMapStorage> FStorage;
  TRef<TStatusTexts> FStatus;
  TRef<ISync> FSync;
  TStringList FSecurityStrings;
};

}  // namespace

void StartPoolTestFramework(const TRef<TLinesLog>& log, const TRef<TMapStorage>& storage,
                            const TRef<TStatusTexts>& status) {
  // Captures the three references by value, so the factory stays usable after this function
  // returns. The framework then works on the very objects the test holds, which is how a test sees
  // the lines and texts written during the run.
  SetFrameworkClass([log, storage, status](const TFrameworkReg& reg) {
    return TRef<IFramework>(new TPoolTestFramework(reg, log, storage, status));
  });
  StartFramework();
}

// Stops before finalizing. Finalizing also drops the registered start and shut-down procedures, so
// a test that starts again must call RegisterCollections again first.
void StopPoolTestFramework() {
  StopFramework();
  FinalizeFramework();
}

}  // namespace halyard
