// The process-wide encryption manager: the registry of engine classes by kind, its accessor, and
// the start-up and shut-down procedures that bound the time it can be had.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/ebPxaSync.h"
#include "encrypt/EncryptionEngineIntf.h"

namespace halyard {

inline constexpr const char* kEncryptionManagerShutdown = "Encryption manager is in shutdown state";

// Raised by GetEncryptionManager before start-up and after shut-down.
class EEncryptionManagerShutdown : public EFrameworkShutdown {
 public:
  using EFrameworkShutdown::EFrameworkShutdown;
};

// One registration: the kind served, the name it is found by, the engine class and the framework
// every new engine is initialised with.
class TEncryptionRecord {
 public:
  TEncryptionRecord(TEncryptionType kind, std::string friendlyName,
                    TEncryptionEngineClass engineClass, TRef<IFramework> framework);
  // A new engine of the class, initialised with the registration's framework.
  TRef<IEncryptionEngine> ConstructInstance() const;

  TEncryptionType EncryptionType;
  std::string Friendlyname;
  TEncryptionEngineClass ImplementingClass;
  TRef<IFramework> Framework;
};

class TEncryptionManager : public TebInterfacedObject, public virtual IEncryptionManager {
 public:
  TEncryptionManager() = default;
  // A manager whose engines are initialised with `framework` rather than the process framework.
  explicit TEncryptionManager(TRef<IFramework> framework);

  int EncryptionEngineCount() override;
  void AllRegisteredPublicKeys(TStringList& list) override;
  void AllRegisteredKeys(TStringList& list, TKeyType keyType) override;
  TRef<IEncryptionEngine> EncryptionEnginebyName(const std::string& name) override;
  void EngineNames(TStringList& list) override;
  TEncryptionType FindEncryptionTypeForKey(const std::string& keyName) override;
  TRef<IEncryptionEngine> GetEncryptionEngine(TEncryptionType kind) override;
  // Fetched from the process framework on first read and kept.
  TRef<IFramework> GetFramework() override;
  void RegisterEngine(TEncryptionType kind, const std::string& friendlyName,
                      const TEncryptionEngineClass& engineClass) override;
  void SupportedTypes(TEncryptionTypes& types) override;
  bool Supports(TEncryptionType kind) override;

 private:
  TPxaCriticalSection FLock;
  TRef<IFramework> FFramework;
  std::vector<std::unique_ptr<TEncryptionRecord>> FList;
};

// The manager, made on first use with the null engine registered for etNone under "None". Raises
// EEncryptionManagerShutdown "Encryption manager is in shutdown state" before the start-up
// procedure has run and after the shut-down procedure.
TRef<IEncryptionManager> GetEncryptionManager();

// Registers with the framework (priority 2, "ebEncrypt") the start-up procedure that opens the
// manager and the shut-down procedure that closes it and drops it; a second call does nothing
// until the framework's registrations are cleared (FinalizeFramework).
// Registered after start-up, the manager is opened at once.
void RegisterEncryptionManager();
// What those procedures do.
void StartEncryptionManager();
void ShutdownEncryptionManager();

}  // namespace halyard
