// The framework interface through which every part of the program reaches the process-wide
// services. The services are made through the class registrar by name; each service interface
// has its own header (core/eb…Intf.h), which callers include beside this one.
#pragma once

#include <cstdint>
#include <string>

#include "core/VarRec.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class TStringList;

// The services the framework hands out.
class IebEditor;
class IebFileFinder;
class IebLog;
class IebLogin;
class IebPopup;
class IebResource;
class IebSettings;
class IebSharedStorage;
class IebStorage;
class IebStore;
class IEditConfig;
class IHL7Registrar;
class IOfflineDatabase;
class IPostCode;
class IProvideHelp;
class IStatusManager;
class ISync;
class IThreadManager;
class IUserConfiguration;

enum class TFrameworkType {
  ftSetupFramework,
  ftClientFramework,
  ftServerFramework,
  ftRemoteFramework,
  ftSimpleFramework,
};

// The maker's product kinds; the framework stores the kind of the running executable.
// The program kinds. qaMessagingServer is the messaging-server product, which some lists treat
// apart; qaAny asks for what every kind gets.
enum class TQDApplication { qaUnknown, qaHalyard, qaHalyardSetup, qaMessagingServer, qaAny };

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
