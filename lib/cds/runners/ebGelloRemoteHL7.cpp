// The HL7 transport of remote GELLO and the choice of front end.
#include "cds/runners/ebGelloRemoteHL7.h"

#include "cds/CdsExceptions.h"
#include "cds/runners/ebGELLOOverHL7.h"
#include "util/ebString.h"

namespace halyard {

void TGelloRemoteHL7Transport::Post(const std::string& url, const std::string& request,
                                    std::string& reply) {
  // The failure status is set before the call, so an exception from ExecuteGELLO leaves ResponseNo
  // reporting a failed exchange and not the 200 of an earlier one.
  FResponseNo = kGelloHL7TransportFailed;
  FResponseText = kGelloHL7TransportError;
  // The URL only picks the command here: a last segment of "installedmodels" asks for the model
  // list, any other, such as "patientquery", runs the request.
  const std::string command = TextAfterLastChar('/', url) == "installedmodels"
                                  ? kGelloInstalledModelsCommand
                                  : kGelloExecuteCommand;
  TRef<IGELLOviaHL7> via = FVia ? FVia : CreateGelloViaHL7();
  std::string answer = via->ExecuteGELLO(request, command);
  reply = std::move(answer);
  FResponseNo = 200;
  FResponseText = kGelloHL7TransportOK;
}

std::string TGelloRemoteHL7Transport::PostReply() {
  throw EGelloRemoteException(kGelloHL7PostReplyUnsupported);
}

TGellov2RemoteOverHL7::TGellov2RemoteOverHL7() {
  // The base class starts with this on, but Post above hands the answer on without inflating it.
  SetAcceptGZIPEncoding(false);
}

TRef<IGelloRemoteTransport> TGellov2RemoteOverHL7::CreateTransport() {
  return MakeRef<TGelloRemoteHL7Transport>();
}

TRef<IGelloParserRemote> CreateGelloRemote(const std::string& url) {
  TRef<IGelloParserRemote> remote;
  // The match is exact: "hl7:x" selects HL7, while "hl7" without a colon goes to HTTP.
  if (url.find(':') != std::string::npos && TextBeforeChar(':', url) == "hl7")
    remote = MakeRef<TGellov2RemoteOverHL7>();
  else
    remote = MakeRef<TGellov2RemoteOverHTTP>();
  remote->SetRemoteURL(url);
  return remote;
}

}  // namespace halyard
