// The parameter object of server-side processing.
#include "hl7server/HL7ParamObj.h"

#include <typeinfo>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/ebLogIntf.h"
#include "core/ebSubNotify.h"
#include "collections/ebPoolMan.h"
#include "ebobj/ebTransportServices.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/types/HL7TypesCodes.h"
#include "hl7db/ebErrorBase.h"
#include "hl7server/HL7DBTransactionIntf.h"
#include "hl7server/HL7ServerSocketAccess.h"
#include "hl7server/ebNullObj.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Holds what the processing of a message shares and hands it out on request: signal server, error
// handler, security-log entry and the data managers found by name. The host lends a database
// connection through events; data managers and a transaction manager are then registered here, and
// ReleasePooledConnection lets go of them before the host's release event fires. Components given
// to the setters are kept as plain pointers that free notifications clear, while the interfaces
// taken from them are held separately through TRef. The security-log entry grows piece by piece
// until LogSecurityEntry completes and writes it.
constexpr const char* kExecutionRecordType = "HL7 Execution";
constexpr const char* kReleaseErrorSubject = "Hunt for server error";
constexpr const char* kReleaseErrorBody = "Error releasing Datamanagers";

// "<class>:<message>" of what was raised.
std::string ClassAndMessage(const std::exception& error) {
  // A framework exception names its own class. For others, typeid on the reference gives the
  // dynamic type, so a std::runtime_error is not reported as a plain std::exception.
  const auto* own = dynamic_cast<const Exception*>(&error);
  return (own ? own->ClassName() : ClassNameOf(typeid(error))) + ":" + error.what();
}

}  // namespace

std::string ProcessingTypeLogName(THL7ProcessingType value) {
  if (value == THL7ProcessingType::ptNoDatabase) return "No Database";
  return ProcessingTypeToStr(value);
}

THL7ParamObj::THL7ParamObj(TComponent* owner) : TComponent(owner) {}

THL7ParamObj::~THL7ParamObj() {
  // The setters asked both components to notify this object; withdrawing that here keeps them from
  // calling an object that no longer exists.
  if (FHL7SignalServerComp) FHL7SignalServerComp->RemoveFreeNotification(this);
  if (FErrorComponent) FErrorComponent->RemoveFreeNotification(this);
}

void THL7ParamObj::SetSignalServer(const TRef<ISignalServer>& value) {
  FSignalServer = value;
}

void THL7ParamObj::SetHL7SignalServerComp(TSigServer* value) {
  // Giving the same component again changes nothing, so a server put in through SetSignalServer in
  // the meantime stays.
  if (value == FHL7SignalServerComp) return;
  if (FHL7SignalServerComp) FHL7SignalServerComp->RemoveFreeNotification(this);
  FHL7SignalServerComp = value;
  if (value) {
    FSignalServer = value->Getsignalserver();
    value->FreeNotification(this);
  }
}

void THL7ParamObj::SetHL7ErrorHandler(TebErrorBase* value) {
  // The same component may be given again, which reads its ErrorHandler afresh. Null drops the
  // component but leaves FErrorHandler as it was.
  if (FErrorComponent && FErrorComponent != value) FErrorComponent->RemoveFreeNotification(this);
  FErrorComponent = value;
  if (value) {
    SetErrorHandler(value->ErrorHandler());
    value->FreeNotification(this);
  }
}

void THL7ParamObj::SetErrorHandler(const TRef<IdbErrorHandler>& value) {
  FErrorHandler = value ? value : NullErrorHandler();
}

void THL7ParamObj::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // Just the plain pointers are cleared; FErrorHandler and FSignalServer keep the interfaces they
  // hold.
  if (component == FErrorComponent) FErrorComponent = nullptr;
  if (component == FHL7SignalServerComp) FHL7SignalServerComp = nullptr;
}

void THL7ParamObj::SetDataManager(const std::string& index, const TRef<IHL7DataManagerCore>& value) {
  // Pushing first makes the new position the size minus one. The object slot carries that number
  // itself, not an address, so it must not be dereferenced. With the names A, B and a registered
  // in turn the positions are 0, 1 and 2, and GetDataManager("a") answers the manager at 0.
  FInterfaceList.push_back(value);
  FInterfaceType.AddObject(
      index, reinterpret_cast<void*>(static_cast<std::intptr_t>(FInterfaceList.size() - 1)));
}

TRef<IHL7DataManagerCore> THL7ParamObj::GetDataManager(const std::string& index) const {
  for (int entry = 0; entry < FInterfaceType.Count(); ++entry) {
    if (!SameText(FInterfaceType[entry], index)) continue;
    const auto position = reinterpret_cast<std::intptr_t>(FInterfaceType.Objects(entry));
    HALYARD_ASSERT(position >= 0 && position < static_cast<std::intptr_t>(FInterfaceList.size()),
                   "Incorrect Index in ParamObject Datamanager");
    return FInterfaceList[static_cast<std::size_t>(position)];
  }
  throw EDatamanagerNotFound("No Datamanager for table %s", {index});
}

void THL7ParamObj::ClearDataManagers() {
  // Both lists must be emptied together, because the positions stored in FInterfaceType are valid
  // only for the current FInterfaceList.
  FInterfaceList.clear();
  FInterfaceType.Clear();
}

void THL7ParamObj::SetHL7TransactionManager(const TRef<IHL7DBTransaction>& value) {
  FHL7TransactionManager = value;
  if (value)
    value->SetParameterObject(this);
  else
    ClearDataManagers();
}

std::int32_t THL7ParamObj::DBObjectID() {
  HALYARD_ASSERT(FHL7TransactionManager, "Assertion failure");
  return FHL7TransactionManager->NextDBObjectID();
}

void THL7ParamObj::GetPooledConnection() {
  if (FGetPooledConnection) FGetPooledConnection(*this);
}

void THL7ParamObj::ReleasePooledConnection() {
  struct TFireRelease {
    THL7ParamObj& Owner;
    ~TFireRelease() {
      if (Owner.FReleasePooledConnection) {
        try {
          Owner.FReleasePooledConnection(Owner);
        } catch (...) {
          // A destructor never throws; the handler's failure has nowhere else to go.
        }
      }
    }
  };
  // Declared ahead of the try block so that its destructor runs last, on return as well as while
  // the rethrown exception unwinds. After a successful release the handler therefore sees no data
  // managers and no transaction manager.
  TFireRelease fireRelease{*this};
  try {
    for (const TRef<IHL7DataManagerCore>& manager : FInterfaceList) manager->ReleaseConnection();
    ClearDataManagers();
    FHL7TransactionManager = nullptr;
  } catch (const std::exception& error) {
    if (TRef<IEMailSender> mailer = EMailSender()) {
      try {
        mailer->SendAdminMessage(std::string(kReleaseErrorBody) + "\r\n" + ClassAndMessage(error),
                                 "", kReleaseErrorSubject, nullptr, false, "");
      } catch (const std::exception&) {
        // The release failure below is what the caller needs to see.
      }
    }
    if (TRef<IebLog> log = FrameworkLog()) {
      // SendException is given a framework Exception, so a failure of another class reaches the
      // administrator mail but not the log.
      if (const auto* own = dynamic_cast<const Exception*>(&error))
        log->SendException(*own, "THL7ParamObj.ReleasePooledConnection", true);
    }
    throw;
  }
}

void THL7ParamObj::SetPooledItemBroken() {
  // The item is marked before the event fires, so a handler already finds it broken. The event
  // fires even without a pool item.
  if (FPooledItem) FPooledItem->SetBroken(true);
  DoDatabaseIsDown();
}

void THL7ParamObj::DoDatabaseIsDown() {
  if (FOnDatabaseisDown) FOnDatabaseisDown(*this);
}

void THL7ParamObj::AppendToSecurityLogEntry(const std::string& fmt, const TArgs& args) {
  // With "User=%s" in the entry, the piece "Host=%s" gives "User=%s Host=%s", while ", Host=%s"
  // gives "User=%s, Host=%s".
  if (FSecurityLogEntry.Fmt().empty() || (!fmt.empty() && fmt[0] == ','))
    FSecurityLogEntry.Append(fmt, args);
  else
    FSecurityLogEntry.Append(" " + fmt, args);
}

void THL7ParamObj::PrependToSecurityLogEntry(const std::string& fmt, const TArgs& args) {
  FSecurityLogEntry.Prepend(fmt, args);
}

void THL7ParamObj::LogSecurityEntry(std::int32_t processingTime) {
  FSecurityLogEntry.AppendFmt(", Processing Time (msecs)");
  FSecurityLogEntry.Prepend("%s: Type=%s",
                            {kExecutionRecordType, ProcessingTypeLogName(FMessageProcessingType)});
  if (TRef<IebLog> log = FrameworkLog())
    log->SendInteger(1, FSecurityLogEntry.Fmt(), FSecurityLogEntry.Args(), processingTime);
}

void THL7ParamObj::SetServerSocket(const TRef<IServerConnectionProperties>& value) {
  FServerSocket = value;
}

}  // namespace halyard
