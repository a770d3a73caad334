// A framework double for tests below the client framework: the services a test gives it (log,
// stores, status manager, thread manager, storage brackets), nothing for the rest, and the calls
// that start and stop it around a test.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebEditConfigIntf.h"
#include "core/ebFileFinderIntf.h"
#include "core/ebFrame.h"
#include "core/ebHL7RegistrarIntf.h"
#include "core/ebHelpIntf.h"
#include "core/ebLogIntf.h"
#include "core/ebOfflineDatabaseIntf.h"
#include "core/ebPopupIntf.h"
#include "core/ebPostCodeIntf.h"
#include "core/ebResourceIntf.h"
#include "core/ebSecurityIntf.h"
#include "core/ebStatusIntf.h"
#include "core/ebStorageIntf.h"
#include "core/ebThreadManagerIntf.h"
#include "core/ebUserConfigurationIntf.h"
#include "support/LinesLog.h"

namespace halyard {

// Read and write brackets that only count how deep they are.
class TCountingSync : public TebInterfacedObject, public virtual ISync {
 public:
  void BeginRead() override { ++FDepth; }
  void BeginWrite() override { ++FDepth; }
  void EndRead() override { --FDepth; }
  void EndWrite() override { --FDepth; }
  int Depth() const { return FDepth.load(); }

 private:
  std::atomic<int> FDepth{0};
};

// Keeps the status texts it is given as "<panel>: <text>" and the glyph texts as
// "<target>: <text>"; the other operations do nothing.
class TStatusTexts : public TebInterfacedObject, public virtual IStatusManager {
 public:
  std::vector<std::string> Texts();
  std::vector<std::string> Glyphs();

  void SetStatusText(const std::string& newMessage, int panel) override;
  void SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                     int panel) override;
  void SetText(const std::string&) override {}
  void SetStatusGylph(const std::string& newMessage, int target, int glyphNumber) override;
  void SetStatusGylph(const std::string& newMessageFmt, const TArgs& newMessageArgs, int target,
                      int glyphNumber) override;
  void RegisterStatusClient(const TRef<IStatusClient>&) override {}
  void UnregisterStatusClient(const TRef<IStatusClient>&) override {}
  void TriggerStatusEvent(int, const std::string&, int, TObject*) override {}
  void TriggerStatusEvent(int, const std::string&, const TArgs&, int, TObject*) override {}

 private:
  std::mutex FLock;
  std::vector<std::string> FTexts;
  std::vector<std::string> FGlyphs;
};

// The services a test framework starts with. An empty log becomes a fresh TLinesLog and empty
// brackets a fresh TCountingSync; any other empty service is answered with nothing.
struct TTestServices {
  TRef<IebLog> Log{};
  TRef<IebStorage> GlobalStorage{};
  TRef<IebStorage> UserStorage{};
  TRef<IStatusManager> StatusManager{};
  TRef<IThreadManager> ThreadManager{};
  TRef<ISync> StorageSync{};
  TRef<IHL7Registrar> HL7Registrar{};
  std::string FriendlyName = "Test";
  // The installation's store (for its state view) and the shared store; empty: none.
  TRef<IebStore> Store{};
  TRef<IebSharedStorage> SharedStorage{};
  // The framework's ID (empty for the process framework) and base directory (empty: a folder of
  // the framework's own, see TTestFramework).
  std::string ID{};
  std::string BaseDirectory{};
};

// The base directory a test framework hands out for `folder`: with its trailing separator, as the
// program's data folder is given (what code appends to it stays inside it); empty stays empty.
std::string TestBaseDirectory(const std::string& folder);

// A framework that hands out the services in its public members; a test may replace them while
// the framework runs. Mode "RUNTIME", country "AUS", process id "1". Its base directory is the
// one the services name, or else a new folder of its own under the test temp folder, removed with
// the framework (or at the end of the process, where the framework is never stopped).
class TTestFramework : public TFrameworkBase {
 public:
  TTestFramework(const TFrameworkReg& reg, const TTestServices& services);
  ~TTestFramework() override;

  std::string FriendlyName() override { return FFriendlyName; }
  TRef<IebFileFinder> FileFinder() override { return nullptr; }
  TRef<IebStorage> GlobalStorage() override { return FGlobalStorage; }
  std::string Mode() override { return FMode; }
  TRef<IebPopup> Popup() override { return nullptr; }
  TRef<IebResource> Resource() override { return nullptr; }
  TRef<IebLogin> Security() override { return FSecurity; }
  TRef<IStatusManager> StatusManager() override { return FStatusManager; }
  TRef<IebStore> Store() override { return FStore; }
  TRef<IebStorage> UserStorage() override { return FUserStorage; }
  void SetMode(const std::string& mode) override { FMode = mode; }
  std::string CountryCode() override { return FCountryCode; }
  void SetCountryCode(const std::string& countryCode) override { FCountryCode = countryCode; }
  TRef<ISync> StorageSync() override { return FStorageSync; }
  TRef<IebEditor> SecurityEditor() override { return nullptr; }
  TRef<IebSettings> Settings() override { return FSettings; }
  TRef<IebLog> Log() override { return FLog; }
  TRef<IEditConfig> Config() override { return FConfig; }
  TRef<IProvideHelp> Help() override { return nullptr; }
  void SendSecurityMessage(const std::string& message) override;
  TRef<IThreadManager> ThreadManager() override { return FThreadManager; }
  const TStringList& SecurityStrings() override { return FSecurityStrings; }
  void RegisterSecurityStrings(const TStringList& strings) override;
  void Reload() override {}
  TRef<IebSharedStorage> SharedStorage() override { return FSharedStorage; }
  std::string Base_Directory() override { return FBaseDirectory; }
  std::string CurrentProcessID() override { return "1"; }
  bool DirectoryExists(const std::string&) override { return true; }
  std::string CurrentPKITokenName() override { return FPKITokenName; }
  TFrameworkType FrameworkType() override { return TFrameworkType::ftSimpleFramework; }
  TRef<IHL7Registrar> HL7Registrar() override { return FHL7Registrar; }
  TQDApplication QDApplication() override { return TQDApplication::qaUnknown; }
  TRef<IOfflineDatabase> OfflineDatabase() override { return nullptr; }
  char PathDelim() override { return '/'; }
  TRef<IPostCode> PostCode() override { return nullptr; }
  TRef<IUserConfiguration> UserConfiguration() override { return nullptr; }
  void SendSecurityMessage(const std::string& fmt, const TArgs& args) override;
  // The security log lines sent so far.
  std::vector<std::string> SecurityMessages();
  void ClearSecurityMessages();
  void SetCurrentPKITokenName(const std::string& name) override { FPKITokenName = name; }
  std::string TrailingPathDelim(const std::string& path) override { return path + "/"; }
  // Hands out `folder` (through TestBaseDirectory) as the base directory from now on.
  void SetBaseDirectory(const std::string& folder) { FBaseDirectory = TestBaseDirectory(folder); }

  TRef<IebLog> FLog;
  // Null unless a test sets them.
  TRef<IebLogin> FSecurity;
  TRef<IEditConfig> FConfig;
  TRef<IebStorage> FGlobalStorage;
  TRef<IebStorage> FUserStorage;
  TRef<IStatusManager> FStatusManager;
  TRef<IThreadManager> FThreadManager;
  TRef<ISync> FStorageSync;
  TRef<IebStore> FStore;
  TRef<IebSharedStorage> FSharedStorage;
  TRef<IHL7Registrar> FHL7Registrar;
  // Form placements and user options; null unless a test sets them.
  TRef<IebSettings> FSettings;
  std::string FFriendlyName;
  std::string FMode = "RUNTIME";
  std::string FCountryCode = "AUS";
  std::string FPKITokenName;
  TStringList FSecurityStrings;

 private:
  std::string FOwnFolder;  // made for this framework; empty when the services named one
  std::string FBaseDirectory;
  std::mutex FSecurityLock;
  std::vector<std::string> FSecurityMessages;
};

// A further framework (not the default one) with the services given, its ID among them.
TRef<TTestFramework> MakeTestFramework(const TTestServices& services);

// Makes TTestFramework with `services` the default framework for the next StartFramework.
void UseTestFramework(const TTestServices& services = {});
// UseTestFramework, then StartFramework.
void StartTestFramework(const TTestServices& services = {});
// StopFramework, then FinalizeFramework.
void StopTestFramework();
// The running default framework as the test framework; raises when it is another kind.
TTestFramework& RunningTestFramework();

// Starts the test framework with a fresh TLinesLog (and no other service) for its own lifetime
// and stops it after: a fixture member for tests that check what code logs.
class TScopedLogFramework {
 public:
  TScopedLogFramework();
  ~TScopedLogFramework();
  TScopedLogFramework(const TScopedLogFramework&) = delete;
  TScopedLogFramework& operator=(const TScopedLogFramework&) = delete;
  TLinesLog& Log() const { return *FLog; }

 private:
  TRef<TLinesLog> FLog;
};

}  // namespace halyard
