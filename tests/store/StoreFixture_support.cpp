// Test support for the settings stores.
#include "ebobj/RegisterEbobj.h"
#include "store/RegisterStore.h"
#include "store/StoreFixture.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "core/ebFrame.h"
#include "core/ebLogBase.h"
#include "core/ebRegistrar.h"
#include "ebobj/ebClientFramework.h"
#include "store/DISQLite3ThreadsafeIniFile.h"
#include "store/ebIniStore.h"
#include "support/ScopedFolder.h"
#include "util/ebCmdLine.h"

namespace halyard {

namespace {

// Gives each test its own folder and runs the framework inside it, with a log object that stores
// records in a process-wide list. SetUp prepares the environment and registers the classes,
// StartWith passes the parameters and starts the framework, and TearDown takes it all down again.
// The list outlives the single test, so it is guarded by one lock and emptied in SetUp.
std::mutex& CaptureLock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::string>& Captured() {
  // Created on first use, so it does not depend on the order of static initialisation. Callers
  // must hold CaptureLock while they use the reference.
  static std::vector<std::string> records;
  return records;
}

// The framework log of the tests: keeps every string record.
class TCaptureLog : public TebConsoleLog {
 public:
  TCaptureLog() : TebConsoleLog(llDetails) {}
  using TebConsoleLog::SendString;
  void SendString(int level, const std::string& msg, const std::string& value) override {
    // Records above the log's level are dropped before the lock is taken.
    if (!Passes(level)) return;
    std::lock_guard<std::mutex> guard(CaptureLock());
    Captured().push_back(msg + " = '" + value + "'");
  }
};

}  // namespace

std::vector<std::string> CapturedRecords() {
  std::lock_guard<std::mutex> guard(CaptureLock());
  // The copy is made under the lock, so a test can walk through it while other threads go on
  // logging.
  return Captured();
}

void ClearCapturedRecords() {
  std::lock_guard<std::mutex> guard(CaptureLock());
  Captured().clear();
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void ScratchFolderTest::SetUp() {
  FRoot = MakeTestFolder("store");
}

void ScratchFolderTest::TearDown() {
  std::filesystem::remove_all(FRoot);
}

void StoreFrameworkTest::SetUp() {
  ScratchFolderTest::SetUp();
  // Set before the framework starts, so that a start without the target switch also keeps its data
  // inside the scratch folder.
  setenv("XDG_DATA_HOME", (FRoot / "data").c_str(), 1);
  // Writers that meet a held write lock give up quickly.
  SetDefaultSQLiteIniPoolTimeouts(TSQLiteIniPoolTimeouts{2000, 200});
  ClearCapturedRecords();
  RegisterCreatableObject<TCaptureLog>("TCaptureLog");
  Registrar().RegisterObject("IebLog", "TCaptureLog", "ANY", TBaseClass::bcebObject);
  RegisterStore();
  RegisterEbobj();
}

void StoreFrameworkTest::TearDown() {
  // A test may have stopped the framework itself. Finalizing comes before the classes are
  // unregistered and the folder is removed, so the framework is done with both.
  if (!IsFrameworkStopped()) StopFramework();
  FinalizeFramework();
  Registrar().UnRegisterObject("IebLog", "TCaptureLog", "ANY", TBaseClass::bcebObject);
  UnregisterStore();
  ScratchFolderTest::TearDown();
}

void StoreFrameworkTest::StartWith(std::vector<std::string> params, bool withTarget) {
  if (withTarget) params.insert(params.begin(), "-target=" + Path("Halyard.ini"));
  // The parameters must be in place before StartFramework, which takes its base directory from the
  // target switch.
  SetCmdLineParams(params);
  StartFramework();
}

}  // namespace halyard
