// The MLLP routing connections.
#include "routing/RoutingConnections.h"

#include <atomic>
#include <utility>

#include "connection/HL7TLSHandler.h"
#include "connection/LLPServers.h"
#include "connection/ReplySigner.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "encrypt/ebEncrypt.h"
#include "util/UtilExceptions.h"
#include "util/ebCmdLine.h"
#include "wlt/wltIdHL7.h"

namespace halyard {

namespace {

std::atomic<bool>& PayloadLogging() {
  static std::atomic<bool> on{false};
  return on;
}

TRef<IebLog> RoutingLog() {
  TRef<IFramework> framework = Framework();
  return framework ? framework->Log() : nullptr;
}

void LogPayload(const char* text, const std::string& payload) {
  if (!LogRoutingPayloads()) return;
  if (TRef<IebLog> log = RoutingLog()) log->SendString(llInfo, text, payload);
}

}  // namespace

void SetLogRoutingPayloads(bool on) {
  PayloadLogging().store(on);
}

bool LogRoutingPayloads() {
  return PayloadLogging().load();
}

void ReadRoutingSwitches() {
  SetLogRoutingPayloads(HasCmdLineSwitch(kLogRoutingConnectionsSwitch));
}

std::string MessageControlID(const std::string& message) {
  if (message.size() < 4 || message.compare(0, 3, "MSH") != 0) return {};
  const char separator = message[3];
  const std::size_t end = message.find_first_of("\r\n");
  const std::string_view header =
      std::string_view(message).substr(0, end == std::string::npos ? message.size() : end);
  // MSH-1 is the separator itself: MSH-10 is the ninth field after "MSH".
  std::size_t start = 3;
  for (int field = 1; field < 10; ++field) {
    start = header.find(separator, start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  const std::size_t stop = header.find(separator, start);
  std::string_view id = header.substr(start, stop == std::string_view::npos ? header.size() - start
                                                                            : stop - start);
  const std::size_t component = id.find('^');
  if (component != std::string_view::npos) id = id.substr(0, component);
  return std::string(id);
}

// ---------------------------------------------------------------------------------------------
// TTCPConnection

TTCPConnection::TTCPConnection(const TTCPConnectionArgs& args)
    : FBatchesAllowed(args.HL7BatchesAllowed),
      FDetectUnicodeAware(args.DetectUnicodeAware),
      FForcedEncoding(args.ForcedEncoding),
      FSendEMail(args.SendEMail),
      FPort(args.Port),
      FPath(args.Path),
      FIPAddress(args.IPAddress),
      FServerKeyName(args.ServerKeyName),
      FTimeOut(args.TimeoutSeconds),
      FUnicodeAware(args.UnicodeAware) {
  FEncryption = GetEncryptionManager()->EncryptionEnginebyName(args.EncryptionType);
}

TTCPConnection::~TTCPConnection() = default;

std::string TTCPConnection::RESTMethod(const std::string&, std::string& contentType, bool) {
  contentType.clear();
  return {};
}

void TTCPConnection::LogPayloadSent(const std::string& payload) {
  LogPayload(kPayloadToBeSent, payload);
}

void TTCPConnection::LogPayloadReceived(const std::string& reply) {
  LogPayload(kPayloadReceived, reply);
}

// ---------------------------------------------------------------------------------------------
// TLLPConnection

TLLPConnection::TLLPConnection(const TTCPConnectionArgs& args) : TLLPConnection(args, TDeferSetup{}) {
  SetUpClient();
}

TLLPConnection::TLLPConnection(const TTCPConnectionArgs& args, TDeferSetup)
    : TTCPConnection(args), FidHL7(std::make_unique<TidHL7>()) {}

TLLPConnection::~TLLPConnection() {
  if (FidHL7) FidHL7->Stop();
}

void TLLPConnection::SetUpClient() {
  FidHL7->SetPort(FPort);
  FidHL7->SetIsListener(false);
  FidHL7->SetAddress(FIPAddress);
  FidHL7->SetCommunicationMode(THL7CommunicationMode::cmSynchronous);
  ConfigureClient(*FidHL7);
}

void TLLPConnection::ConfigureClient(TidHL7& client) {
  client.SetIOHandler(nullptr);
}

void TLLPConnection::EnsureStarted() {
  if (!FidHL7->Going()) FidHL7->Start();
  for (int waits = 0; waits < kRoutingConnectWaits; ++waits) {
    const THL7ClientStatus status = FidHL7->Status();
    if (status != THL7ClientStatus::isConnecting && status != THL7ClientStatus::isWaitReconnect)
      break;
    LLPConnectWait();
  }
  // Whatever the status is now, the send goes ahead and reports the client's own failure.
}

std::string TLLPConnection::SendHL7Message(const std::string& message) {
  EnsureStarted();
  const std::string bytes = EncodeText(message, teWindows1252);
  if (DecodeText(bytes, teWindows1252) != message)
    if (TRef<IebLog> log = RoutingLog())
      log->SendMsg(llError, 0, Format(kMLLPCharactersReplaced, {MessageControlID(message)}));
  LogPayloadSent(bytes);
  const std::string enciphered = FEncryption->EncryptString(bytes, FServerKeyName, kRoutingSigningKey);
  std::string reply;
  FidHL7->SynchronousSend(enciphered, reply);
  std::string signer;
  std::string key;
  const std::string plain = FEncryption->DecryptString(reply, signer, key, true);
  CheckReplySigner(*FEncryption, signer, FServerKeyName, RunningFramework());
  LogPayloadReceived(plain);
  return plain;
}

std::string TLLPConnection::SendAdminMessage(const std::string&, const std::string&) {
  return "OK";
}

bool TLLPConnection::ServerAlive() {
  try {
    return MLLPServerAlive(FIPAddress, FPort);
  } catch (const Exception&) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// TSMLLPConnection

TSMLLPConnection::TSMLLPConnection(const TTCPConnectionArgs& args,
                                   const std::string& clientCertificateCommonName,
                                   bool trustSystemCAs)
    : TLLPConnection(args, TDeferSetup{}) {
  SetTrustSystemCAs(trustSystemCAs);
  SetClientCertificateCommonName(clientCertificateCommonName);
  SetUpClient();
}

TSMLLPConnection::~TSMLLPConnection() {
  // The client runs over the handler's transport: it goes first.
  if (FidHL7) FidHL7->Stop();
  FidHL7.reset();
}

THL7TLSClientHandler& TSMLLPConnection::TLSHandler() {
  if (!FTLSHandler) FTLSHandler = std::make_unique<THL7TLSClientHandler>();
  return *FTLSHandler;
}

std::string TSMLLPConnection::ClientCertificateCommonName() {
  return TLSHandler().ClientCertificateCommonName();
}

void TSMLLPConnection::SetClientCertificateCommonName(const std::string& value) {
  TLSHandler().SetClientCertificateCommonName(value);
}

bool TSMLLPConnection::TrustSystemCAs() {
  return TLSHandler().TrustSystemCAs();
}

void TSMLLPConnection::SetTrustSystemCAs(bool value) {
  TLSHandler().SetTrustSystemCAs(value);
}

void TSMLLPConnection::ConfigureClient(TidHL7& client) {
  client.SetIOHandler(&TLSHandler().TLSSetup(FIPAddress, FPort));
}

}  // namespace halyard
