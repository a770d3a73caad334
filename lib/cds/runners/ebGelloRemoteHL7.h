// Remote GELLO over HL7: the transport that carries the remote front end's JSON bodies in
// stored-procedure queries on "DEFAULT", the front end that uses it, and the choice between the
// HL7 and the HTTPS front ends by the remote URL.
#pragma once

#include <string>

#include "cds/runners/ebGELLOExecIntf.h"
#include "cds/runners/ebGelloRemote.h"

namespace halyard {

inline constexpr const char* kGelloHL7TransportOK = "HL7 transport OK";
inline constexpr const char* kGelloHL7TransportError = "HL7 transport Internal Error";
inline constexpr const char* kGelloHL7PostReplyUnsupported = "PostReply is not supported over HL7";
inline constexpr int kGelloHL7TransportFailed = 999;

// Every exchange goes to "DEFAULT": "GELLO2_INSTALLEDMODELS" when the URL's last segment is
// exactly "installedmodels", else "EXECUTE_GELLOV2". Status 999 while an exchange runs (and
// after it failed), 200 after it returned.
class TGelloRemoteHL7Transport : public TebInterfacedObject, public virtual IGelloRemoteTransport {
 public:
  TGelloRemoteHL7Transport() = default;
  // The call the transport sends through (default: a new TGelloViaHL7 for each exchange).
  explicit TGelloRemoteHL7Transport(TRef<IGELLOviaHL7> via) : FVia(std::move(via)) {}

  int ResponseNo() override { return FResponseNo; }
  std::string ResponseText() override { return FResponseText; }
  void Post(const std::string& url, const std::string& request, std::string& reply) override;
  void PostRequest() override {}
  // Raises EGelloRemoteException "PostReply is not supported over HL7".
  std::string PostReply() override;

 private:
  TRef<IGELLOviaHL7> FVia;
  int FResponseNo = 0;
  std::string FResponseText;
};

// The remote front end over HL7; it neither compresses nor inflates.
class TGellov2RemoteOverHL7 : public TGellov2Remote {
 public:
  TGellov2RemoteOverHL7();
  TRef<IGelloRemoteTransport> CreateTransport() override;
};

// The HL7 front end when the text before the first ":" of `url` is exactly "hl7", else the
// HTTPS one; RemoteURL is set to `url`.
TRef<IGelloParserRemote> CreateGelloRemote(const std::string& url);

}  // namespace halyard
