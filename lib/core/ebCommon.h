// The framework interface through which every part of the program reaches the process-wide
// services, and the declarations of those service interfaces. The services are made through the
// class registrar by name, so this header is all the framework needs of the subsystems that
// implement them; each subsystem adds the operations of its interface here as it is built.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"

namespace halyard {

class TThread;
class TStringList;
class THL7Translator;
using TDateTime = double;

enum class TFrameworkType {
  ftSetupFramework,
  ftClientFramework,
  ftServerFramework,
  ftRemoteFramework,
  ftSimpleFramework,
};

// The maker's product kinds; the framework stores the kind of the running executable.
enum class TQDApplication { qaUnknown, qaHalyard, qaHalyardSetup };

// Finds files in the user's folders (user-interface services).
class IebFileFinder : public virtual IInterface {};
// Pop-up notifications (user-interface services).
class IebPopup : public virtual IInterface {};
// Resources carried by the program (user-interface services).
class IebResource : public virtual IInterface {};
// Security and login (security subsystem).
class IebLogin : public virtual IInterface {};
// Editor of the security settings (security subsystem).
class IebEditor : public virtual IInterface {};
// Status reports handed to the main thread.
class IStatusManager : public virtual IInterface {};
// The items of the configuration editor (application shell).
class IEditConfig : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{9BFD5B00-B4CF-11D5-88ED-0010A497C634}";
};
// Context help (user-interface services).
class IProvideHelp : public virtual IInterface {};
// The HL7 registrar (client queries subsystem).
class IHL7Registrar : public virtual IInterface {};
// The local copy of server tables (local data repository).
class IOfflineDatabase : public virtual IInterface {};
// Post-code look-up (client queries subsystem).
class IPostCode : public virtual IInterface {};
// The user configuration database (settings stores).
class IUserConfiguration : public virtual IInterface {};

enum class TThreadStatus { tsActive = 0, tsWaiting = 1, tsSuccess = 2, tsFailure = 3 };

// The registry of the program's background threads.
class IThreadManager : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{88294B9C-CBB0-43FD-A0DC-3F96686AC5C3}";
  virtual int GetThreadCount() = 0;
  virtual void TerminateAll() = 0;
  virtual bool CanShutDown() = 0;
  virtual void RegisterThread(TThread* thread, const std::string& task) = 0;
  virtual void UnRegisterThread(TThread* thread, bool success, const std::string& info) = 0;
  virtual void UpdateThreadStatus(TThread* thread, const std::string& info,
                                  TThreadStatus status) = 0;
  virtual std::string CurrentThreadStatus() = 0;
  virtual void AddThreadStatus(THL7Translator& translator) = 0;
  virtual bool ShutdownAllThreadsAndRestart() = 0;
  virtual void Restart() = 0;
};

// The process-wide framework object.
class IFramework : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{F8AC5100-68A6-11D5-88D7-009A4FC1010B}";

  virtual TRef<IebFileFinder> FileFinder() = 0;
  virtual TRef<IebStorage> GlobalStorage() = 0;
  virtual std::string Mode() = 0;
  virtual TRef<IebPopup> Popup() = 0;
  virtual TRef<IebResource> Resource() = 0;
  virtual TRef<IebLogin> Security() = 0;
  virtual TRef<IStatusManager> StatusManager() = 0;
  virtual TRef<IebStore> Store() = 0;
  virtual TRef<IebStorage> UserStorage() = 0;
  virtual void SetMode(const std::string& mode) = 0;
  virtual std::string CountryCode() = 0;
  virtual void SetCountryCode(const std::string& countryCode) = 0;
  virtual TRef<ISync> StorageSync() = 0;
  virtual TRef<IebEditor> SecurityEditor() = 0;
  virtual TRef<IebSettings> Settings() = 0;
  virtual TRef<IebLog> Log() = 0;
  virtual TRef<IEditConfig> Config() = 0;
  virtual TRef<IProvideHelp> Help() = 0;
  virtual void SendSecurityMessage(const std::string& message) = 0;
  virtual TRef<IThreadManager> ThreadManager() = 0;
  virtual const TStringList& SecurityStrings() = 0;
  virtual void RegisterSecurityStrings(const TStringList& strings) = 0;
  virtual void Reload() = 0;
  virtual TRef<IebSharedStorage> SharedStorage() = 0;
  // The data folder, with a trailing delimiter.
  virtual std::string Base_Directory() = 0;
  virtual std::string CurrentProcessID() = 0;
  virtual bool DirectoryExists(const std::string& folder) = 0;
  virtual std::string CurrentPKITokenName() = 0;
  virtual TFrameworkType FrameworkType() = 0;
  virtual TRef<IHL7Registrar> HL7Registrar() = 0;
  virtual std::string ID() = 0;
  virtual TQDApplication QDApplication() = 0;
  virtual TRef<IOfflineDatabase> OfflineDatabase() = 0;
  virtual char PathDelim() = 0;
  virtual TRef<IPostCode> PostCode() = 0;
  virtual TRef<IUserConfiguration> UserConfiguration() = 0;
  virtual void SendSecurityMessage(const std::string& fmt, const TArgs& args) = 0;
  virtual void _RunShutdownProcedures() = 0;
  virtual void _RunStartupProcedures() = 0;
  virtual void SetCurrentPKITokenName(const std::string& name) = 0;
  virtual std::string TrailingPathDelim(const std::string& path) = 0;
};

// Debug access to the framework object's reference count.
class IFrameworkAccess : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{0A529690-3CF4-4FAC-B5ED-A594453503BA}";
  virtual std::int32_t DebugGetRefCount() = 0;
};

}  // namespace halyard
