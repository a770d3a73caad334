// What the security and transport code asks of the client queries subsystem's HL7 registrar
// beside its HL7 services: the user-list security token, forgetting what a user's session
// cached, the installation's own server-details segment and the server's role. Served by the
// object that Framework()->HL7Registrar() hands out.
#pragma once

#include "core/ebInterfaceBase.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/util/HL7SecurityToken.h"

namespace halyard {

class IZDL;

class IHL7RegistrarCalls : public virtual IInterface {
 public:
  // The cached token, else one fetched from the default server when it is alive (then cached);
  // while it is not alive, UserList "ALL" and no level, neither fetched nor cached. Failures of
  // the server call reach the caller.
  virtual TSecurityToken SecurityToken() = 0;
  // Forgets the cached token, practice doctors and server details.
  virtual void UserHasLoggedOut() = 0;
  // The installation's own server-details segment; reading it may raise.
  virtual TRef<IZDL> MyServerZDL() = 0;
  virtual THL7ServerType ServerType() = 0;
};

// The running framework's registrar as IHL7RegistrarCalls. Raises Exception "Nothing to
// implement HL7RegistrarCalls with" when the registrar does not serve it, and
// EFrameworkShutdown outside the framework's life.
TRef<IHL7RegistrarCalls> HL7RegistrarCalls();

}  // namespace halyard
