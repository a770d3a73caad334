// THL7ParamObj, the shared context a processing module hands to its execution pipeline and
// through it to every message processor: error handler, signal server, the sender's security,
// processing type, connection properties, the security-log entry, the data managers by table
// name and the hooks through which a host lends a pooled database connection. It keeps
// references and fires events; it does no database work itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/StringList.h"
#include "core/VarRec.h"
#include "core/ebFormatArgUtil.h"
#include "core/ebdbErrorHandlerIntf.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IHL7DataManagerCore;
class IHL7DBTransaction;
class IServerConnectionProperties;
class ISignalServer;
class TebErrorBase;
class THL7Security;
class TPooledItem;
class TSigServer;

// The name of a processing type in the security log: "ASync", "Sync", "No Database" (with a
// blank), "Routing"; ProcessingTypeToStr's text for any other value.
std::string ProcessingTypeLogName(THL7ProcessingType value);

class THL7ParamObj : public TComponent {
 public:
  using TNotifyEvent = std::function<void(THL7ParamObj& sender)>;

  explicit THL7ParamObj(TComponent* owner = nullptr);
  ~THL7ParamObj() override;

  const TRef<ISignalServer>& SignalServer() const { return FSignalServer; }
  void SetSignalServer(const TRef<ISignalServer>& value);
  TSigServer* HL7SignalServerComp() const { return FHL7SignalServerComp; }
  // Takes the component's signal server; null forgets the component and keeps the server.
  void SetHL7SignalServerComp(TSigServer* value);
  TebErrorBase* HL7ErrorHandler() const { return FErrorComponent; }
  // Takes the component's error handler when the component is given.
  void SetHL7ErrorHandler(TebErrorBase* value);
  const TRef<IdbErrorHandler>& ErrorHandler() const { return FErrorHandler; }
  // Null puts the shared null error handler in its place, so ErrorHandler is never null after a
  // write.
  void SetErrorHandler(const TRef<IdbErrorHandler>& value);

  // ---- Data managers by table name
  // Appends; a second manager under the same name is kept behind the first.
  void SetDataManager(const std::string& index, const TRef<IHL7DataManagerCore>& value);
  // The first manager under the name (ignoring case); EDatamanagerNotFound "No Datamanager for
  // table <name>" when there is none.
  TRef<IHL7DataManagerCore> GetDataManager(const std::string& index) const;
  void ClearDataManagers();
  int DataManagerCount() const { return static_cast<int>(FInterfaceList.size()); }

  const TRef<IHL7DBTransaction>& HL7TransactionManager() const { return FHL7TransactionManager; }
  // Hands the manager this object; null also forgets the data managers.
  void SetHL7TransactionManager(const TRef<IHL7DBTransaction>& value);
  // The transaction manager's next database object ID (asserts that there is a manager).
  std::int32_t DBObjectID();
  // 1000, 1001, ... one per call.
  std::int32_t cdsObjectID() { return FcdsObjectID++; }

  // ---- The pooled connection
  void GetPooledConnection();
  // Calls every data manager's ReleaseConnection in registration order and forgets the managers
  // and the transaction manager. A failure is mailed to the administrator, logged and raised
  // again; OnReleasePooledConnection fires whatever happened.
  void ReleasePooledConnection();
  TPooledItem* PooledItem() const { return FPooledItem; }
  void SetPooledItem(TPooledItem* value) { FPooledItem = value; }
  // Marks the pool item (when there is one) broken and fires OnDatabaseisDown.
  void SetPooledItemBroken();
  const std::string& DBPoolName() const { return FDBPoolName; }
  void SetDBPoolName(const std::string& value) { FDBPoolName = value; }
  void SetOnNeedPooledConnection(TNotifyEvent event) { FGetPooledConnection = std::move(event); }
  void SetOnReleasePooledConnection(TNotifyEvent event) {
    FReleasePooledConnection = std::move(event);
  }
  void SetOnDatabaseisDown(TNotifyEvent event) { FOnDatabaseisDown = std::move(event); }

  // ---- The security-log entry: a format text with its arguments, formatted only when written,
  // so that values never act as format directives.
  // Appends; a blank goes in front of a piece that does not start with "," when the entry
  // already holds text.
  void AppendToSecurityLogEntry(const std::string& fmt, const TArgs& args);
  void PrependToSecurityLogEntry(const std::string& fmt, const TArgs& args);
  void ClearSecurityLogEntry() { FSecurityLogEntry.Clear(); }
  const TFormatParams& SecurityLogEntry() const { return FSecurityLogEntry; }
  // Completes the entry ("%s: Type=%s" with "HL7 Execution" and the processing type's name in
  // front, ", Processing Time (msecs)" at the end) and writes it to the framework log at level 1
  // with the processing time as the record's value.
  void LogSecurityEntry(std::int32_t processingTime);

  THL7Security* Security() const { return FSecurity; }
  // Not owned: the processing module keeps the security object.
  void SetSecurity(THL7Security* value) { FSecurity = value; }
  THL7ProcessingType MessageProcessingType() const { return FMessageProcessingType; }
  void SetMessageProcessingType(THL7ProcessingType value) { FMessageProcessingType = value; }
  const TRef<IServerConnectionProperties>& ServerSocket() const { return FServerSocket; }
  void SetServerSocket(const TRef<IServerConnectionProperties>& value);

 protected:
  virtual void DoDatabaseIsDown();
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TRef<ISignalServer> FSignalServer;
  TSigServer* FHL7SignalServerComp = nullptr;
  TebErrorBase* FErrorComponent = nullptr;
  TRef<IdbErrorHandler> FErrorHandler;
  std::vector<TRef<IHL7DataManagerCore>> FInterfaceList;
  // One entry per manager: its table name, with its position in FInterfaceList as object.
  TStringList FInterfaceType;
  TRef<IHL7DBTransaction> FHL7TransactionManager;
  TNotifyEvent FGetPooledConnection;
  TNotifyEvent FReleasePooledConnection;
  std::int32_t FcdsObjectID = 1000;
  std::string FDBPoolName;
  TFormatParams FSecurityLogEntry;
  TNotifyEvent FOnDatabaseisDown;
  THL7Security* FSecurity = nullptr;
  TPooledItem* FPooledItem = nullptr;
  THL7ProcessingType FMessageProcessingType = THL7ProcessingType::ptASync;
  TRef<IServerConnectionProperties> FServerSocket;
};

}  // namespace halyard
