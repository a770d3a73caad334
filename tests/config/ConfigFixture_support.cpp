// Test support for the configuration objects.
#include "ConfigFixture.h"

#include "hl7/RegisterHL7.h"

#include <chrono>
#include <thread>

#include "config/RegisterConfig.h"
#include "json/RegisterJSON.h"
#include "core/ebFrame.h"
#include "platform/MachineSecretKey.h"
#include "store/ebStorageProtection.h"
#include "support/ScopedFolder.h"

namespace halyard {

// Fields are filled in the map's key order, and after each replacement the search starts again
// from the front. A filled-in value may therefore bring in a placeholder of a later name: with a =
// "x{b}" and b = "1", "{a}" becomes "x1". A value must not contain its own placeholder, or the
// loop would not end.
std::string FillPlaceholders(std::string text, const std::map<std::string, std::string>& fields) {
  for (const auto& [name, value] : fields) {
    const std::string placeholder = "{" + name + "}";
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder))
      text.replace(at, placeholder.size(), value);
  }
  return text;
}

std::string TSlowReadStorage::ReadString(const std::string& section, const std::string& ident,
                                         const std::string& defaultValue) {
  std::string value = TFakeStorage::ReadString(section, ident, defaultValue);
  // The pause comes after the value has been fetched. A caller that reads, changes and writes back
  // thus holds an old value for 2 ms, long enough for the other writer to get in between unless a
  // lock keeps it out.
  if (section == SlowSection) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return value;
}

void ConfigTest::RunTwoSlowWriters(const std::string& slowSection, int perWriter,
                                   const std::function<void(const std::string&, int)>& write) {
  TRef<TSlowReadStorage> slow = MakeRef<TSlowReadStorage>();
  slow->FileName = FStore->Global()->FileName;
  slow->SlowSection = slowSection;
  RunningTestFramework().FGlobalStorage = slow;
  auto writer = [&](const std::string& prefix) {
    for (int index = 0; index < perWriter; ++index) write(prefix, index);
  };
  std::thread first(writer, "first.");
  std::thread second(writer, "second.");
  // Both threads must end before the return, because the lambda refers to this call's parameters
  // by reference.
  first.join();
  second.join();
}

void ConfigTest::SetUp() {
  FRoot = MakeTestFolder("config");
  FStore = MakeRef<TFakeStore>();
  FShared = MakeRef<TFakeSharedStorage>();
  const std::string settingsFile = (FRoot / "Halyard.db3").string();
  FStore->Global()->FileName = settingsFile;
  FStore->State()->FileName = settingsFile;
  FStore->User()->FileName = (FRoot / "Default.db3").string();
  FShared->FileName = (FRoot / "Halyard.mshared.db3").string();
  // Each storage gets a protection object of its own, so a rule registered on one does not show up
  // on another.
  for (TFakeStorage* storage : {FStore->Global().get(), FStore->User().get(),
                                FStore->State().get(), static_cast<TFakeStorage*>(FShared.get())})
    storage->SetProtection(MakeRef<TebStorageProtection>());
  TTestServices services;
  services.GlobalStorage = FStore->Global();
  services.UserStorage = FStore->User();
  services.Store = FStore;
  services.SharedStorage = FShared;
  services.BaseDirectory = FRoot.string() + "/";
  RegisterJSON();
  RegisterHL7();
  RegisterConfig();
  StartTestFramework(services);
}

void ConfigTest::TearDown() {
  // Configurations go first, while their framework still runs. The cached machine keys are then
  // dropped so that none outlives the folder its key file was in.
  ReleaseAllFrameworkConfigs();
  StopTestFramework();
  ForgetMachineSecretKeys();
  std::filesystem::remove_all(FRoot);
}

// Any name other than the three tested here, a misspelled one included, gives the global storage.
TFakeStorage& ConfigTest::StoreNamed(const std::string& store) {
  if (store == "user") return *FStore->User();
  if (store == "state") return *FStore->State();
  if (store == "shared") return *FShared;
  return *FStore->Global();
}

void ConfigStoreTest::SetUp() {
  StoreFrameworkTest::SetUp();
  RegisterJSON();
  RegisterHL7();
  RegisterConfig();
}

// The folder's files stay as they are, so the next Start(), which the caller must make, finds the
// settings of the run before.
void ConfigStoreTest::StopAndRegisterAgain() {
  ReleaseAllFrameworkConfigs();
  StopFramework();
  FinalizeFramework();
  RegisterJSON();
  RegisterHL7();
  RegisterConfig();
}

void ConfigStoreTest::TearDown() {
  ReleaseAllFrameworkConfigs();
  StoreFrameworkTest::TearDown();
  ForgetMachineSecretKeys();
}

}  // namespace halyard
