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
class TStream;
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

// Finds a file by name in the user's folders and, when several match, lets the user pick one
// (user-interface services).
class IebFileFinder : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{B72A7620-DE57-11D2-8F2E-DCDB05C10000}";
  // Searches under `baseFolder`, or the user's home and data folders when it is empty. True
  // when a file was selected, or when several matched and AskUser is false. Raises Exception
  // "Filename for search not specified" when Filename is empty.
  virtual bool Execute(const std::string& baseFolder) = 0;
  virtual bool AskUser() = 0;
  virtual std::string DialogCaption() = 0;
  // The full paths found by the last Execute, sorted, no duplicates; paths compare with their
  // case, as the file system does.
  virtual const TStringList& FileMatches() = 0;
  virtual std::string Filename() = 0;
  virtual bool Found() = 0;
  virtual std::string SelectedFile() = 0;
  virtual void SetAskUser(bool value) = 0;
  virtual void SetDialogCaption(const std::string& value) = 0;
  virtual void SetFilename(const std::string& value) = 0;
};
// The pick list: lets the user choose one line of a list (user-interface services).
class IebPopup : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{3B37ABE0-FF4B-11D2-8F2E-CCFD07C10000}";
  // The index of the chosen line, or -1 when the user cancels or `input` is null or empty. A
  // `defaultIndex` of 0 or more is preselected.
  virtual int SelectFromTStrings(const TStringList* input, const std::string& dialogCaption,
                                 int defaultIndex) = 0;
};
// Pictures and texts carried by the program (user-interface services).
class IebResource : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{02D0B2C0-C404-11D1-9376-0080C7ABAE92}";
  // Writes picture `resourceID` (picture 0 when the number is out of range) to `bitmap` as a PNG
  // file image; writes nothing when the program carries no pictures. Always returns 0.
  virtual int MacLoadBitmap(TStream& bitmap, int resourceID) = 0;
  // "&Cancel" for 22, "&OK" for 137, otherwise the number in decimal.
  virtual std::string MacLoadStr(int resourceID) = 0;
};
// Security and login (security subsystem).
class IebLogin : public virtual IInterface {};
// Editor of the security settings (security subsystem).
class IebEditor : public virtual IInterface {};
// Receives status reports: status-bar texts, status glyphs and state changes. The status clients
// of forms queue them and raise them on the main thread. The formatted forms format their text
// with the arguments and then act as the plain ones.
class IStatusClient : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{6F7C1C20-F527-11D2-8F2E-D8FD07C10000}";
  virtual void SetStatusGlyph(const std::string& newMessage, int target, int glyphNumber) = 0;
  virtual void SetStatusText(const std::string& newMessage, int panel) = 0;
  virtual void SetStatusEvent(int eventType, const std::string& stringParam, int newValue,
                              TObject* aObject) = 0;
  virtual void SetStatusEvent(int eventType, const std::string& stringParamFmt,
                              const TArgs& stringParamArgs, int newValue, TObject* aObject) = 0;
  virtual void SetStatusGlyph(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                              int target, int glyphNumber) = 0;
  virtual void SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                             int panel) = 0;
};

// The process-wide broadcaster of status reports: each report is logged and handed, on the
// reporting thread, to every registered status client in registration order. The formatted forms
// reach the clients unformatted. ("Gylph" is the operation's historic spelling.)
class IStatusManager : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{637795C0-E74B-11D1-8F2C-444553540000}";
  // Reaches the clients as the status text of panel 1.
  virtual void SetText(const std::string& newValue) = 0;
  virtual void SetStatusGylph(const std::string& newMessage, int target, int glyphNumber) = 0;
  virtual void SetStatusText(const std::string& newMessage, int panel) = 0;
  // A null client or one already registered is not added again.
  virtual void RegisterStatusClient(const TRef<IStatusClient>& client) = 0;
  virtual void SetStatusGylph(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                              int target, int glyphNumber) = 0;
  virtual void SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                             int panel) = 0;
  // A client that is not registered is ignored.
  virtual void UnregisterStatusClient(const TRef<IStatusClient>& client) = 0;
  virtual void TriggerStatusEvent(int eventType, const std::string& stringParam, int newValue,
                                  TObject* aObject) = 0;
  virtual void TriggerStatusEvent(int eventType, const std::string& stringParamFmt,
                                  const TArgs& stringParamArgs, int newValue, TObject* aObject) = 0;
};
// The items of the configuration editor (application shell).
class IEditConfig : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{9BFD5B00-B4CF-11D5-88ED-0010A497C634}";
};
// Shows HTML help pages (user-interface services). The operations never raise: failures are
// shown to the user in a message box.
class IProvideHelp : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{7A9E8580-B77A-11D5-88ED-0010A497C634}";
  virtual void ShowHTMLHelp(const std::string& url) = 0;
  // Shows the list's lines as one HTML page; a null list fails an assertion.
  virtual void ShowLocalHTML(const TStringList* list) = 0;
  virtual void LoadImage(const std::string& url, TStream& stream) = 0;
};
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
