// What the framework uses of the network transport and e-mail services: the connection manager
// with its server objects, the administrator e-mail and the transport's exception classes. The transport subsystem sits
// above this library, so it installs its services here when it is linked in; until then there
// are none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ebInterface.h"
#include "ebobj/EbobjExceptions.h"
#include "ebobj/HL7MessageType.h"
#include "util/ebEncryptionTypes.h"

namespace halyard {

class IAdminInterface;
class TObject;
class TStream;
class TStringList;

// The connection to one configured server or one server group; every connection request makes a
// new one, which its caller alone holds. Every operation may raise the server kind's own
// exceptions. Byte strings (`SendHL7MessageByteString`) carry the message's encoded bytes.
class IHL7Connect : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{0B88F046-591B-42E0-9194-69ED3CF4E5E9}";
  // The server's administration requests (an HTTP or MLLP server kind gives its own).
  virtual TRef<IAdminInterface> AdminInterface() = 0;
  // The server's reply message.
  virtual std::string SendHL7Message(const std::string& inMessage,
                                     THL7MessageType messageType) = 0;
  virtual std::string SendHL7MessageByteString(const std::string& inMessage,
                                               THL7MessageType messageType) = 0;
  virtual std::string SendPITMessage(const std::string& inMessage) = 0;
  virtual void SendPITMessage(TStream& inMessage, TStream& outMessage) = 0;
  // Writes the server's answer for `url` into `outStream` and sets `contentType`.
  virtual void GetUnspecifiedData(const std::string& url, TStream& outStream,
                                  std::string& contentType, THL7MessageType messageType) = 0;
  virtual bool ServerAlive() = 0;
  // Whether messages may go to the server without encipherment: it is on the local network.
  virtual bool OnLAN() = 0;
  // Adds the names of the servers behind the connection (a single server: its own name).
  virtual void AllServers(TStringList& list) = 0;
  virtual const TStringList& ORUServers() = 0;
  // Class names of the configuration frames that edit and show the connection's kind.
  virtual std::string EditingFrameClass() = 0;
  virtual std::string SummaryFrame() = 0;
  // A real contact attempt, never cached.
  virtual bool Internal_IsServerContactable() = 0;
  virtual TObject* asObject() = 0;
  virtual std::string GetMaster_Server() = 0;
  virtual std::string GetORU_Backup() = 0;
  virtual std::string GetSTF_Server() = 0;
  virtual void SetMaster_Server(const std::string& value) = 0;
  virtual void SetORU_Backup(const std::string& value) = 0;
  virtual void SetSTF_Server(const std::string& value) = 0;
  virtual bool GetActive() = 0;
  // Only server groups answer; a single server raises.
  virtual bool GetDiscoverLANAddress() = 0;
  virtual void SetActive(bool value) = 0;
  virtual std::string GetServerName() = 0;
  virtual void SetServerName(const std::string& value) = 0;
  virtual std::string GetSigningEncryptionKey() = 0;
  virtual TEncryptionType GetEncryptionType() = 0;
  virtual std::string GetHost() = 0;
  virtual std::int32_t GetPort() = 0;
  // The transport is TLS.
  virtual bool GetSecureServer() = 0;
  virtual std::string GetServerEncryptionKey() = 0;
  virtual const TStringList& STF_Servers() = 0;
  virtual std::string SendAdminMessage(const std::string& queryString,
                                       const std::string& inMessage,
                                       THL7MessageType messageType) = 0;
  virtual void SendAdminMessage(const std::string& queryString, TStream& inMessage,
                                THL7MessageType messageType, TStream& outMessage) = 0;
  // Asks the server now, bypassing any cached answer.
  virtual bool ServerAliveNow() = 0;
  virtual void SetDiscoverLANAddress(bool value) = 0;
  virtual void SetEncryptionType(TEncryptionType value) = 0;
  virtual void SetHost(const std::string& value) = 0;
  virtual void SetPort(std::int32_t value) = 0;
  virtual void SetServerEncryptionKey(const std::string& value) = 0;
  virtual void SetSigningEncryptionKey(const std::string& value) = 0;
  virtual void SetupDynamicServerConfiguration() = 0;
};

// Makes the connection for a name that is neither a server nor a group.
class IConnectionProxyFactory : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{7FA17C67-D887-4008-A093-703CFE49746D}";
  virtual void MakeConnection(TRef<IHL7Connect>& connection) = 0;
};

// Proxy factories by server name. The program implements none: one exists only when a class is
// registered under "IConnectionProxyFactoryRegistrar" or one is set on the manager.
class IConnectionProxyFactoryRegistrar : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{E4915252-CD2A-43E5-BBA9-C5C2F78C84FB}";
  virtual void RegisterFactory(const std::string& serverName,
                               const TRef<IConnectionProxyFactory>& factory) = 0;
  virtual void RemoveFactory(const std::string& serverName) = 0;
  // True and `factory` set when the name has one.
  virtual bool FindFactory(const std::string& serverName, TRef<IConnectionProxyFactory>& factory) = 0;
};

// The process-wide manager of server connections: the known servers and groups, the default one
// and whether it answered.
class IConnectionManager : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{FEE11E94-0499-4AA7-BBDF-5AF27CDFC870}";
  // The name of the default server or group; empty when none is valid.
  virtual std::string GetDefaultServer() = 0;
  // A new connection to the server or group named `server`; "DEFAULT" (any case) or an empty
  // name is the configured default. Raises EHL7ConnectException for a name it does not know.
  virtual TRef<IHL7Connect> ServerConnection(const std::string& server) = 0;
  // The default connection sends without encipherment (as last checked; no loading).
  virtual bool OnLAN() = 0;
  // Forgets the registry and the reachability caches; with `disconnectAll` the socket pool's
  // connections go too.
  virtual void ClearHistory(bool disconnectAll) = 0;
  virtual void Initialize() = 0;
  // Whether the default answered, checked again when the last check is over 20 minutes old.
  virtual bool GetServerAlive() = 0;
  // The default group would use its backup server.
  virtual bool GetBackupServer() = 0;
  virtual void SetDefaultServer(const std::string& value) = 0;
  // Makes the socket pool drop its pooled server connections and forgets the reachability caches;
  // the known servers stay.
  virtual void DisconnectAll() = 0;
  virtual bool GetAutoInitialize() = 0;
  // Null when the name has none.
  virtual TRef<IConnectionProxyFactory> GetProxyFactory(const std::string& serverName) = 0;
  // Whether the default answered at the last check, never checking again for age.
  virtual bool GetServerAliveNow() = 0;
  virtual bool GetForceToUseNextSTF() = 0;
  virtual TRef<IConnectionProxyFactoryRegistrar> GetProxyFactoryRegistrar() = 0;
  virtual void SetAutoInitialize(bool value) = 0;
  // Registers `value` for the name, or removes the name's factory when `value` is null.
  virtual void SetProxyFactory(const std::string& serverName,
                               const TRef<IConnectionProxyFactory>& value) = 0;
  virtual void SetForceToUseNextSTF(bool value) = 0;
  virtual void SetProxyFactoryRegistrar(const TRef<IConnectionProxyFactoryRegistrar>& value) = 0;
  // True for a known group (`isGroup` true) or server; does not load the registry.
  virtual bool isValidServername(const std::string& serverName, bool& isGroup) = 0;
  // Reads the registry again and checks the default, without forgetting anything first.
  virtual void ReInitialize() = 0;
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
