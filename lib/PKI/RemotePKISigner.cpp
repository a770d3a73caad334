/*
 * Builds the XML requests for the signing service, sends them over HTTPS and turns the answers
 * into values or exceptions. The request builders and reply readers work on strings alone, while
 * Post and Login add the transport, made anew for each call. A reply is tested in a fixed order:
 * CheckStatus looks at the HTTP status, and only a 2xx body goes on to a reader. Login yields the
 * token label, serial number and pass phrase that SignMessage needs; the signer keeps none of
 * them, so the caller must hold them between calls.
 */
#include "PKI/RemotePKISigner.h"

#include <utility>

#include "PKI/PassPhrasePrompt.h"
#include "PKI/RadixArmour.h"
#include "XML/XMLLite.h"
#include "connection/HL7HTTPClient.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/StringList.h"
#include "core/Streams.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebPopupIntf.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

constexpr int kUnableToCommunicateStatus = 999;

// The pass phrase as it travels: the armour of its single-byte form, no header line.
std::string ArmouredPassword(const std::string& password) {
  return RadixEncode(EncodeText(password, teANSI), "");
}

// The root of a reply document; an empty document has none.
TXMLNode* ReplyRoot(TXMLDoc& document, const std::string& reply) {
  // The caller supplies the document because the returned node belongs to it: the root is usable
  // only while that document lives.
  document.ReadFromString(reply);
  return document.HasRoot() ? document.Root() : nullptr;
}

// The text of the reply's "response" child when it is not "OK"; raises `E` for a reply without
// one.
template <class E>
void CheckResponse(TXMLNode* root) {
  // A null root counts as a missing response node, so an empty document and one without the node
  // raise the same error. The comparison with "OK" is exact: "ok" would be raised as an error
  // text.
  TXMLNode* response = root ? root->NodeByName("response") : nullptr;
  if (!response) throw E(kNoResponseNode);
  const std::string value = response->ValueAsString();
  if (value != "OK") throw E(value);
}

// A reply status outside 2xx: 999 (no usable reply) is a connection failure, any other the
// exception the body describes.
void CheckStatus(int status, const std::string& body) {
  if (status >= 200 && status <= 299) return;
  // Tested before the memento, since 999 comes with no body that could describe an exception. A
  // status of 204 has returned above, while 302 or 500 goes on to the factory.
  if (status == kUnableToCommunicateStatus) throw EHL7ConnectException(kUnableToCommunicate);
  ExceptionFactory().RaiseFromMemento(body);
}

}  // namespace

std::string RemoteSignRequest(const std::string& message, const std::string& messageType,
                              const std::string& tokenLabel, const std::string& serialNumber,
                              const std::string& password) {
  TXMLDoc document("remoteSignature");
  TXMLNode* root = document.Root();
  TXMLNode* hl7 = root->NodeNew("hl7message");
  // HL7 segments end in carriage returns, which an XML parser turns into line feeds; Base64
  // carries them through unchanged.
  hl7->SetValueAsString(Base64EncodeString(message));
  hl7->AttributeAdd("messageType", messageType);
  TXMLNode* token = root->NodeNew("token");
  token->AttributeAdd("label", tokenLabel);
  token->AttributeAdd("serialNumber", serialNumber);
  root->NodeNew("password")->SetValueAsString(ArmouredPassword(password));
  return document.WriteToString();
}

std::string RemoteImportRequest(const std::vector<std::uint8_t>& derEncodedP12,
                                const std::string& password) {
  TXMLDoc document("remoteimportLocationCertificateP12");
  TXMLNode* root = document.Root();
  root->NodeNew("P12")->SetValueAsString(Base64EncodeByteArray(derEncodedP12));
  root->NodeNew("password")->SetValueAsString(ArmouredPassword(password));
  return document.WriteToString();
}

std::string ReadRemoteSignReply(const std::string& reply) {
  TXMLDoc document;
  TXMLNode* root = ReplyRoot(document, reply);
  CheckResponse<EHL7EncryptionError>(root);
  // CheckResponse has raised for a null root by now, so root needs no test here; keep that call
  // first.
  TXMLNode* signedNode = root->NodeByName("hl7message");
  // The service always sends the message with "OK"; a reply without one is no signature.
  if (!signedNode) throw EHL7EncryptionError(kNoSignedMessage);
  return Base64DecodeString(signedNode->ValueAsString());
}

void ReadRemoteImportReply(const std::string& reply) {
  TXMLDoc document;
  CheckResponse<Exception>(ReplyRoot(document, reply));
}

std::vector<TRemotePKIToken> ReadRemoteTokenList(const std::string& reply) {
  TXMLDoc document;
  TXMLNode* root = ReplyRoot(document, reply);
  std::vector<TRemotePKIToken> tokens;
  // No root or no child list means no tokens rather than an error, unlike the sign and import
  // replies.
  if (!root || !root->Nodes()) return tokens;
  TXMLNodeList& children = *root->Nodes();
  for (int i = 0; i < children.ElementCount(); ++i) {
    const TXMLNode* child = children.GetElement(i);
    tokens.push_back({child->GetAttributeByName("displayName"),
                      child->GetAttributeByName("serialNumber"),
                      child->GetAttributeByName("label")});
  }
  return tokens;
}

// ---------------------------------------------------------------------------------------------

TRemotePKISigner::TRemotePKISigner(std::string hostIPAddress, int port)
    : FIPAddress(std::move(hostIPAddress)), FPort(port) {}

std::string TRemotePKISigner::ServiceUrl(const std::string& operation) const {
  return "https://" + FIPAddress + ":" + std::to_string(FPort) + kRemotePKIServicePath + operation;
}

std::string TRemotePKISigner::Post(const std::string& operation, const std::string& body) const {
  TRef<IHttpComs> http = CreateHttpsComs();
  TStringStream request(body);
  TStringStream reply;
  http->Post(ServiceUrl(operation), request, reply, 0);
  // Read before the status is judged, because the body of a failed call describes the exception to
  // raise.
  const std::string text = reply.DataString();
  CheckStatus(http->ResponseProperties()->ErrorCode(), text);
  return text;
}

void TRemotePKISigner::ImportLocationP12Cert(const std::vector<std::uint8_t>& derEncodedP12,
                                             const std::string& password) {
  ReadRemoteImportReply(Post("importlocationcert", RemoteImportRequest(derEncodedP12, password)));
}

void TRemotePKISigner::SignMessage(const std::string& message, const std::string& messageType,
                                   const std::string& tokenLabel, const std::string& serialNumber,
                                   const std::string& password, std::string& signedMessage) {
  // Cleared first, so that a call that raises leaves no earlier signed message behind. For the
  // same reason signedMessage must not be the string passed as message or as another argument: it
  // would be emptied before the request is built.
  signedMessage.clear();
  signedMessage = ReadRemoteSignReply(
      Post("signmessage", RemoteSignRequest(message, messageType, tokenLabel, serialNumber,
                                            password)));
}

bool TRemotePKISigner::Login(std::string& tokenLabel, std::string& serialNumber,
                             std::string& password, std::string& displayName) {
  TRef<IHttpComs> http = CreateHttpsComs();
  const std::string reply = http->Get(ServiceUrl("tokenlist"));
  CheckStatus(http->ResponseProperties()->ErrorCode(), reply);
  const std::vector<TRemotePKIToken> tokens = ReadRemoteTokenList(reply);

  // Both values are needed: a serial number without a pass phrase leads to the pick list. The
  // remembered pass phrase is not tried here, only handed back for signing.
  const bool remembered = !serialNumber.empty() && !password.empty();
  TStringList choices;
  for (const auto& token : tokens) {
    // Added for each token in list order, so the index the user picks is also the index into
    // tokens.
    choices.Add(token.DisplayName);
    if (remembered && token.SerialNumber == serialNumber) {
      tokenLabel = token.Label;
      displayName = token.DisplayName;
      return true;
    }
  }
  TRef<IebPopup> popup = FPopup;
  if (!popup)
    if (TRef<IFramework> framework = Framework()) popup = framework->Popup();
  if (!popup) throw Exception(kNoPickList);
  const int chosen = popup->SelectFromTStrings(&choices, kSelectPKIToken, -1);
  // Returns before any output is assigned, so a cancelled pick leaves the caller's values alone.
  // With an empty token list no index can pass.
  if (chosen < 0 || chosen >= static_cast<int>(tokens.size())) return false;

  const TRemotePKIToken& token = tokens[static_cast<std::size_t>(chosen)];
  tokenLabel = token.Label;
  serialNumber = token.SerialNumber;
  displayName = token.DisplayName;
  TRef<IPassPhrasePrompt> prompt = InstalledPassPhrasePrompt();
  if (!prompt) throw Exception(kNoPassPhrasePrompt);
  return prompt->Prompt(displayName, password);
}

TRef<IRemotePKISigner> CreateRemotePKISigner(const std::string& hostIPAddress, int port) {
  return MakeRef<TRemotePKISigner>(hostIPAddress, port);
}

}  // namespace halyard
