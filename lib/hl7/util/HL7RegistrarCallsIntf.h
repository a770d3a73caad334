// What the security and transport code asks of the client queries subsystem's HL7 registrar
// beside its HL7 services: the user-list security token, forgetting what a user's session
// cached, the installation's own server-details segment and the server's role. Served by the
// object that Framework()->HL7Registrar() hands out.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterfaceBase.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/util/HL7SecurityToken.h"

namespace halyard {

class IHL7HD;
class IHL7HDList;
class IZDL;
class IebObservers;

class IHL7RegistrarCalls : public virtual IInterface {
 public:
  // The cached token, else one fetched from the default server when it is alive (then cached);
  // while it is not alive, UserList "ALL" and no level, neither fetched nor cached (source
  // tsServerAway). A failed server call gives the empty token (source tsCallFailed), and the
  // next call asks again.
  virtual TSecurityToken SecurityToken() = 0;
  // Forgets the cached token only: the next SecurityToken asks the server with the credentials
  // the log-in then holds.
  virtual void ForgetSecurityToken() = 0;
  // Forgets the cached token, practice doctors and server details.
  virtual void UserHasLoggedOut() = 0;
  // The installation's own server-details segment; reading it may raise.
  virtual TRef<IZDL> MyServerZDL() = 0;
  virtual THL7ServerType ServerType() = 0;

  // The registrar's further operations. A registrar that does not serve one raises
  // EHL7UnknownMethod with its name (the defaults below).
  virtual std::string TimeZone();
  virtual std::string ORUFilePrefix();
  virtual std::int32_t MessageBatchSize();
  virtual std::string NewOrderID();
  virtual void ReReadIdentity();
  virtual void RefreshSendingApplication();
  virtual TRef<IHL7HD> MyServerSendingApplication();
  virtual void SetMyServerSendingApplication(const TRef<IHL7HD>& value);
  virtual void SetMyAssigningAuthority(const TRef<IHL7HD>& value);
  virtual void SetMyAssigningFacility(const TRef<IHL7HD>& value);
  virtual TRef<IHL7HDList> MyOtherAssigningFacilities();
  virtual bool ReloadAFandAAonConfigChanges();
  virtual void SetReloadAFandAAonConfigChanges(bool value);
  virtual TRef<IebObservers> Observers();
  virtual void Lock();
  virtual void UnLock();
  // The connection manager's answers, asked afresh on every call.
  virtual bool OnLan();
  virtual bool ServerContacted();
};

// The running framework's registrar as IHL7RegistrarCalls. Raises Exception "Nothing to
// implement HL7RegistrarCalls with" when the registrar does not serve it, and
// EFrameworkShutdown outside the framework's life.
TRef<IHL7RegistrarCalls> HL7RegistrarCalls();

}  // namespace halyard
