// Calls of the messaging server's own services in stored-procedure form: configuration sections
// and service-ID composites kept on the server, print properties and print records, and messages
// sent onward through the server's proxy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hl7client/calls/HL7Combo.h"
#include "hl7client/lookups/SPRReply.h"

namespace halyard {

class IConnectionProperties;
class IHL7EI;
class IHL7HD;
class IRDF;
class IServerConnection;
class ISPR;
class TStringList;

inline constexpr const char* kNoRDTInProxyResponse = "No RDT in Proxy response";

// The server a message goes to straight over HTTP, past the connection manager.
struct TDirectHTTPServer {
  std::string Host;
  std::int32_t Port = 0;
  std::string Path;
  std::string EncryptionType;  // as text
  std::string ServerEncryptionKey;
  std::int32_t TimeoutSeconds = 120;
};

// Makes the direct HTTP connection (the routing subsystem installs it); none installed raises
// EHL7ConnectException "No remote routing available".
using TDirectHTTPConnectionMaker = std::function<TRef<IServerConnection>(const TDirectHTTPServer&)>;
void SetDirectHTTPConnectionMaker(TDirectHTTPConnectionMaker maker);

class THL7SPQConnection : public THL7Combo {
 public:
  explicit THL7SPQConnection(TComponent* owner = nullptr);

  void Clear() override;
  // As the remote-procedure check, except that a QAK status other than exactly "OK" raises at
  // once where it stands.
  void CheckForErrors() override;

  // The procedure name alone in SPR-3 (no coding system).
  TRef<ISPR> BuildSPRMessage(const std::string& triggerEvent, const std::string& queryTag,
                             const std::string& procedureName);
  TRef<IRDF> RDF();
  std::int32_t RDT_Count() const { return FReply.RDT_Count; }
  TRef<IRDT> GetRDT(std::int32_t index);
  // Checks again; the one row's field 0, else EHL7ConnectException "No RDT in Proxy response".
  std::string ExtractProxyResult();

  std::string ConfigSectionRetrieve(const std::string& section);
  void ConfigSectionSave(const std::string& section, const std::string& value);
  std::string ServiceIDRetrieve(const std::string& section);
  void ServiceIDSave(const std::string& section, const std::string& value);
  // Rows stay in the component, one per provider.
  void ProviderPrintProperties(const TStringList& providerIDs);
  bool SavePrintRecord(const TRef<IHL7EI>& ei, const std::string& observationTS,
                       const std::string& printTS, const std::string& providerID,
                       const std::string& providerName);

  void BuildSendMessageViaProxyToHD(const TRef<IHL7HD>& destinationHD,
                                    const std::string& hl7Message);
  void BuildSendMessageViaProxyToProvider(const std::string& xcnIDNumber,
                                          const std::string& hl7Message);
  void BuildBrannockACKMessageViaProxyToHD(const TRef<IHL7HD>& destinationHD,
                                           const std::string& hl7Message);
  std::string SendMessageViaProxyToHD(const TRef<IHL7HD>& destinationHD,
                                      const std::string& hl7Message,
                                      const std::string& proxyServer);
  std::string SendMessageViaProxyToProvider(const std::string& xcnIDNumber,
                                            const std::string& hl7Message,
                                            const std::string& proxyServer);
  bool SendBrannockACKViaProxyToHD(const TRef<IHL7HD>& destinationHD,
                                   const std::string& hl7Message, const std::string& proxyServer);
  // Sends straight to `server` over HTTP; a result beginning "MESSAGE" is the far end's
  // exception memento and is raised here.
  std::string SendUsingHTTPProxy(const std::string& hl7Message, const std::string& url,
                                 const TDirectHTTPServer& server,
                                 IConnectionProperties* connectionHeaders);

 private:
  // A parameter of component 2 values only (no name) or with a name; values as sub-components.
  void AddParam(const std::string& fieldName, const std::vector<std::string>& values);
  void BuildProxyToHD(const std::string& procedureName, const TRef<IHL7HD>& destinationHD,
                      const std::string& hl7Message);
  // Row 0 field 0 when the reply has exactly one row, else "".
  std::string SingleValue();

  TSPRReplyIndex FReply;
  std::int32_t FParamCount = 0;
};

// Installs the configuration-section calls of the remoteable string lists over this class.
void RegisterConfigSectionCalls();

}  // namespace halyard
