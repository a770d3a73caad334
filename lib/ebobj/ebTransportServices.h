// What the framework uses of the network transport and e-mail services: the connection manager
// with its server objects, the administrator e-mail and the transport's exception classes. The transport subsystem sits
// above this library, so it installs its services here when it is linked in; until then there
// are none.
#pragma once

#include <functional>
#include <string>

#include "core/ebInterface.h"
#include "ebobj/EbobjExceptions.h"
#include "ebobj/HL7MessageType.h"

namespace halyard {

class TStream;
class TStringList;

// The object of one configured server (or server group). Every operation may raise the server
// kind's own exceptions.
class IHL7Connect : public virtual IInterface {
 public:
  // The server's reply message.
  virtual std::string SendHL7Message(const std::string& inMessage,
                                     THL7MessageType messageType) = 0;
  virtual std::string SendPITMessage(const std::string& inMessage) = 0;
  virtual std::string SendAdminMessage(const std::string& queryString,
                                       const std::string& inMessage,
                                       THL7MessageType messageType) = 0;
  // Writes the server's answer for `url` into `outStream` and sets `contentType`.
  virtual void GetUnspecifiedData(const std::string& url, TStream& outStream,
                                  std::string& contentType, THL7MessageType messageType) = 0;
  // Whether the server is on the local network.
  virtual bool OnLAN() = 0;
  virtual bool ServerAlive() = 0;
};

// The process-wide manager of server connections.
class IConnectionManager : public virtual IInterface {
 public:
  // Makes the socket pool drop its pooled server connections and forgets the known servers.
  virtual void DisconnectAll() = 0;
  // The object of the server or group named `server`; "DEFAULT" (any case) or an empty name is
  // the configured default server. Raises EHL7ConnectException for a name it does not know.
  virtual TRef<IHL7Connect> ServerConnection(const std::string& server) = 0;
};

// The process-wide e-mail manager.
class IEMailSender : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{D0B54B0D-8BE1-4C8B-AB1C-7580AE0D11EE}";
  // Queues a message to the administrator (or `primaryRecipient`) when administrator e-mail
  // notification is enabled; errors while preparing the message reach the caller.
  virtual void SendAdminMessage(const std::string& body, const std::string& attachment,
                                const std::string& subject, const TStringList* extraRecipients,
                                bool attachmentIsXMLReport,
                                const std::string& primaryRecipient) = 0;
};

using TConnectionManagerAccessor = std::function<TRef<IConnectionManager>()>;
using TEMailSenderAccessor = std::function<TRef<IEMailSender>()>;

// The transport subsystem installs its accessors; an empty accessor removes one.
void SetConnectionManagerAccessor(TConnectionManagerAccessor accessor);
void SetEMailSenderAccessor(TEMailSenderAccessor accessor);

// The connection manager, or null when no transport is installed.
TRef<IConnectionManager> GetConnectionManager();
// The e-mail manager, or null when no transport is installed.
TRef<IEMailSender> EMailSender();

}  // namespace halyard
