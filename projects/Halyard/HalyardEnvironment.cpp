// The program's environment set-up.
#include "Halyard/HalyardEnvironment.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "PKI/IPKI.h"
#include "PKI/PKIGlobal.h"
#include "collections/HDValue.h"
#include "config/ConfigObjects.h"
#include "config/EditingModelConfig.h"
#include "config/HL7Identity.h"
#include "connection/HL7Connect.h"
#include "connection/ServerBase.h"
#include "core/Exception.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"

namespace halyard {

namespace {

bool gEnvironmentDone = false;
bool gEnvironmentRunning = false;

std::mutex& KeyRingStarterLock() {
  static std::mutex lock;
  return lock;
}
std::function<void()>& KeyRingStarter() {
  static std::function<void()> starter;
  return starter;
}

void StartPKIKeyRing() {
  if (!PKIAvailable()) return;
  TRef<IebLog> log = Framework()->Log();
  log->SendString(1, "PKI Available", "");
  const std::string method = "SetupHalyardEnvironment InitializeKeyRing";
  log->EnterMethod(nullptr, method);
  try {
    TPKILockBracket lock;
    GetPKI()->InitializeKeyRing();
  } catch (...) {
    log->ExitMethod(nullptr, method);
    throw;
  }
  log->ExitMethod(nullptr, method);
}

void StartKeyRing() {
  std::function<void()> starter;
  {
    std::lock_guard<std::mutex> guard(KeyRingStarterLock());
    starter = KeyRingStarter();
  }
  if (starter) starter();
  else StartPKIKeyRing();
}

void DeleteLeftOverFiles(const std::string& dataFolder) {
  for (const char* name : kHalyardLeftOverFiles) {
    try {
      const std::filesystem::path file = dataFolder + name;
      if (std::filesystem::exists(file)) std::filesystem::remove(file);
    } catch (const std::filesystem::filesystem_error& e) {
      Framework()->Log()->SendException(EInOutError(e.what()),
                                        std::string("SetupHalyardEnvironment delete ") + name,
                                        true);
    }
  }
}

// Steps from the identity on; raises.
void SetUpSettingsAndServers() {
  ResetAssigningFacility();
  TRef<IFrameworkConfig> config = FrameworkConfig();
  TRef<IHL7EditingConfig> editing = config->EditingConfig();
  editing->SetClinicalArea("PHY");
  editing->SetPreviewReport(false);
  editing->SetReportCode("18761-7");
  TRef<IFramework> framework = Framework();
  {
    TSyncBracket write(framework->StorageSync(), true);
    TRef<IebStorage> global = framework->GlobalStorage();
    if (global->ValueExists("GENERAL", "SERVER")) {
      global->DeleteKey("GENERAL", "SERVER");
      global->UpdateFile();
    }
    TRef<IebSharedStorage> shared = framework->SharedStorage();
    // Deleted, but not written for this alone.
    if (shared->ValueExists("DEFAULTS", "DEFAULT_GROUP"))
      shared->DeleteKey("DEFAULTS", "DEFAULT_GROUP");
    bool changed = false;
    for (const char* group : kRetiredServerGroups) {
      if (THL7Connect::ServerGroupExists(group, framework)) {
        THL7Connect::DeleteServerGroup(group, framework);
        changed = true;
      }
    }
    for (const char* server : kRetiredServers)
      if (TCommonServer::DeleteServer(server, framework)) changed = true;
    if (changed) shared->UpdateFile();
  }
  DeleteCachedHL7Files(framework->Base_Directory());
}

}  // namespace

void ResetAssigningFacility() {
  FrameworkConfig()->Identity()->SetMyAssigningFacility(MakeRef<TDefaultHD>());
  HL7RegistrarCalls()->ReReadIdentity();
}

void DeleteCachedHL7Files(const std::string& dataFolder) {
  for (const char* name : kHalyardHL7CacheFiles) {
    std::error_code ignored;
    std::filesystem::remove(dataFolder + name, ignored);
  }
}

void SetupHalyardEnvironment() {
  if (gEnvironmentDone || gEnvironmentRunning) return;
  gEnvironmentRunning = true;
  struct TClearRunning {
    ~TClearRunning() { gEnvironmentRunning = false; }
  } clearRunning;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  DeleteLeftOverFiles(Framework()->Base_Directory());
  try {
    StartKeyRing();
  } catch (const Exception& e) {
    Framework()->Log()->SendException(e, "procedure SetupHalyardEnvironment;", true);
  }
  try {
    SetUpSettingsAndServers();
  } catch (const Exception& e) {
    Framework()->Log()->SendException(e, "SetupHalyardEnvironment", true);
    throw;
  }
  gEnvironmentDone = true;
}

void SetHalyardKeyRingStarter(std::function<void()> starter) {
  std::lock_guard<std::mutex> guard(KeyRingStarterLock());
  KeyRingStarter() = std::move(starter);
}

void ForgetHalyardEnvironmentSetup() { gEnvironmentDone = false; }

}  // namespace halyard
