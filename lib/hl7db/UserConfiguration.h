// The user configuration objects: a pool of up to ten connections to the user configuration
// tables of one settings file, the brackets that hold a pooled connection and one immediate
// transaction for one operation, and the objects behind the user configuration's interfaces.
// Registered as "IUserConfiguration": the object made by the registrar opens the file that the
// settings store names for its global storage.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "collections/ebPoolMan.h"
#include "core/ebInterfaceBase.h"
#include "hl7db/UserConfigurationDatabase.h"
#include "hl7db/UserConfigurationIntf.h"

namespace halyard {

inline constexpr std::int32_t kUserConfigurationPoolSize = 10;
inline constexpr std::chrono::milliseconds kUserConfigurationPoolWait{30000};
inline constexpr const char* kUserConfigurationInterface = "IUserConfiguration";
inline constexpr const char* kUserConfigurationClass = "TUserConfiguration";

class TUserConfigurationDatabasePooledItem : public TPooledItem {
 public:
  explicit TUserConfigurationDatabasePooledItem(std::int32_t position);
  ~TUserConfigurationDatabasePooledItem() override;
  // Made by the pool on the item's first use.
  std::unique_ptr<TUserConfigurationDatabase> FDatabase;
};

// Shared by the configuration object and its components; lives until the last of them goes.
class TUserConfigurationDatabasePool : public TebInterfacedObject {
 public:
  TUserConfigurationDatabasePool(std::string fileName, std::chrono::milliseconds wait);
  ~TUserConfigurationDatabasePool() override;

  const std::string& FileName() const { return FFileName; }
  // Waits up to the pool's wait for an item and opens its database on first use (an item
  // whose database does not open goes back at once).
  TUserConfigurationDatabasePooledItem* AcquireDatabase();
  void ReleaseDatabase(TUserConfigurationDatabasePooledItem* item);
  TSemaphoreQueueWithWriteLock& Queue() { return *FPool; }

 private:
  std::string FFileName;
  std::unique_ptr<TSemaphoreQueueWithWriteLock> FPool;
};

// One operation's hold on a pooled connection with an immediate transaction. Commit ends the
// transaction; a bracket left without Commit (the operation raised) rolls it back, so nothing of
// a failed operation stays. The item goes back to the pool either way.
class TAutoReadDatabase {
 public:
  explicit TAutoReadDatabase(TUserConfigurationDatabasePool& pool);
  ~TAutoReadDatabase();
  TAutoReadDatabase(const TAutoReadDatabase&) = delete;
  TAutoReadDatabase& operator=(const TAutoReadDatabase&) = delete;

  TUserConfigurationDatabase& Database() { return *FItem->FDatabase; }
  void Commit();

 private:
  TUserConfigurationDatabasePool& FPool;
  TUserConfigurationDatabasePooledItem* FItem = nullptr;
  bool FDone = false;
};

// Writes take the same immediate transaction as reads.
class TAutoWriteDatabase : public TAutoReadDatabase {
 public:
  using TAutoReadDatabase::TAutoReadDatabase;
};

// A new user configuration on `fileName`; the database opens at the first operation. `wait` is
// how long a caller waits for a free connection.
TRef<IUserConfiguration> CreateUserConfiguration(
    const std::string& fileName, std::chrono::milliseconds wait = kUserConfigurationPoolWait);

// Registers the class as "IUserConfiguration" for every mode.
void RegisterUserConfiguration();

}  // namespace halyard
