// The MLLP routing connections.
#include "routing/RoutingConnections.h"

#include <algorithm>
#include <atomic>
#include <limits>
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
#include "wlt/WltExceptions.h"
#include "wlt/wltIdHL7.h"

namespace halyard {

namespace {

// The flag lives in a function-local static, so it is built on first use and is ready even for a
// call made during static initialisation. Being atomic, it can be switched while other threads are
// sending.
std::atomic<bool>& PayloadLogging() {
  static std::atomic<bool> on{false};
  return on;
}

// Null when there is no framework, so callers test the result before they log.
TRef<IebLog> RoutingLog() {
  TRef<IFramework> framework = Framework();
  return framework ? framework->Log() : nullptr;
}

// The switch is tested first, so with logging off a send costs one atomic read and no framework
// lookup. Without a log the record is dropped silently.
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

// Overwrites whatever SetLogRoutingPayloads stored earlier: a missing switch turns logging off
// again.
void ReadRoutingSwitches() {
  SetLogRoutingPayloads(HasCmdLineSwitch(kLogRoutingConnectionsSwitch));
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

// The answer for a kind without REST: nothing is sent, and the caller's content type is cleared so
// that no old value survives beside the empty body.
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
  // A virtual call made in this constructor stops at TLLPConnection, so SetUpClient reaches the
  // plain ConfigureClient here. That is why a derived kind with its own handler must use the
  // deferring constructor and call SetUpClient itself.
  SetUpClient();
}

TLLPConnection::TLLPConnection(const TTCPConnectionArgs& args, TDeferSetup)
    : TTCPConnection(args), FidHL7(std::make_unique<TidHL7>()) {}

// The pointer is already null when TSMLLPConnection's destructor ran first.
TLLPConnection::~TLLPConnection() {
  if (FidHL7) FidHL7->Stop();
}

// Seconds become milliseconds in 64-bit arithmetic and are then capped: 180 gives 180000, while
// 3000000 would give 3000000000 and is cut to 2147483647. Zero or a negative time-out leaves the
// client's own setting in place.
void TLLPConnection::SetUpClient() {
  FidHL7->SetPort(FPort);
  FidHL7->SetIsListener(false);
  FidHL7->SetAddress(FIPAddress);
  FidHL7->SetCommunicationMode(THL7CommunicationMode::cmSynchronous);
  // The routing record's time-out bounds the wait for the whole reply.
  if (FTimeOut > 0)
    FidHL7->SetRecvTimeout(static_cast<int>(
        std::min<long long>(FTimeOut * 1000LL, std::numeric_limits<int>::max())));
  ConfigureClient(*FidHL7);
}

void TLLPConnection::ConfigureClient(TidHL7& client) {
  client.SetIOHandler(nullptr);
}

// A client that is already going is not started again, so one connection serves successive sends.
// The loop ends at the first status other than connecting or waiting to reconnect, failures
// included, and after 100 waits of 20 ms, about two seconds, at the latest.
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
  const std::string bytes = MLLPMessageBytes(message);
  // Logged before enciphering, as the reply is logged after deciphering, so both records hold
  // readable message text.
  LogPayloadSent(bytes);
  // An engine gives text; the frame carries its Windows-1252 bytes, as the reply does.
  const std::string enciphered = EncodeText(
      FEncryption->EncryptString(bytes, FServerKeyName, kRoutingSigningKey), teWindows1252);
  std::string reply;
  try {
    FidHL7->SynchronousSend(enciphered, reply);
  } catch (const Exception&) {
    // Stopping makes the next EnsureStarted connect afresh instead of reusing a connection whose
    // exchange broke off.
    FidHL7->Stop();
    throw;
  }
  // The control ID comes from the caller's message, since the reply is matched against what was
  // asked.
  const std::string plain = DecipheredReply(std::move(reply), MessageControlID(message));
  LogPayloadReceived(plain);
  return plain;
}

std::string TLLPConnection::DecipheredReply(std::string reply, const std::string& controlID) {
  // Five replies are examined at most: with kMLLPFurtherReplies at 4, `further` runs from 0 to 4,
  // and a fifth mismatch raises with a count of 5. Completeness is tested on each pass, because
  // ReadNextReply can also end without a whole reply.
  for (int further = 0;; ++further) {
    if (!FidHL7->LastSendCompleted())
      FailExchange(kNoCompleteMLLPReply, {FIPAddress, FPort, FidHL7->RecvTimeout()});
    std::string signer;
    std::string key;
    std::string plain = MLLPMessageText(
        FEncryption->DecryptToRawByteString(DecodeText(reply, teWindows1252), signer, key, true));
    // A peer may repeat the acknowledgement of an earlier message on a kept connection; one
    // that names no message is taken as it is.
    const std::optional<std::string> answered = AcknowledgedControlID(plain);
    // Waiting for "B2", a reply naming "A1" is logged and the next one is read. Without a control
    // ID in the sent message there is nothing to compare, so the first reply is taken.
    if (controlID.empty() || !answered || answered->empty() || *answered == controlID) {
      // Runs before the text is returned, so an exception from the check keeps the reply from the
      // caller.
      CheckReplySigner(*FEncryption, signer, FServerKeyName, Framework());
      return plain;
    }
    if (TRef<IebLog> log = RoutingLog())
      log->SendMsg(llError, 0, Format(kMLLPReplyDiscarded, {*answered, controlID}));
    if (further == kMLLPFurtherReplies)
      FailExchange(kNoMatchingMLLPReply, {controlID, FIPAddress, FPort, further + 1});
    try {
      FidHL7->ReadNextReply(reply);
    } catch (const Exception&) {
      // As after a failed send, the connection is dropped, so a late reply cannot turn up in the
      // next exchange.
      FidHL7->Stop();
      throw;
    }
  }
}

// The arguments must follow the placeholders of `format` in order and type.
void TLLPConnection::FailExchange(const char* format, const TArgs& args) {
  FidHL7->Stop();
  throw EHL7CommunicationError(format, args);
}

std::string TLLPConnection::SendAdminMessage(const std::string&, const std::string&) {
  return "OK";
}

bool TLLPConnection::ServerAlive() {
  try {
    return MLLPServerAlive(FIPAddress, FPort);
  } catch (const Exception&) {
    // A probe that raises counts as a dead server, so callers need no handler of their own.
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// TSMLLPConnection

TSMLLPConnection::TSMLLPConnection(const TTCPConnectionArgs& args,
                                   const std::string& clientCertificateCommonName,
                                   bool trustSystemCAs)
    : TLLPConnection(args, TDeferSetup{}) {
  // Both settings must reach the handler before SetUpClient, which has ConfigureClient ask it for
  // the TLS setup. In this body the virtual call already finds the TLS override.
  SetTrustSystemCAs(trustSystemCAs);
  SetClientCertificateCommonName(clientCertificateCommonName);
  SetUpClient();
}

TSMLLPConnection::~TSMLLPConnection() {
  // The client runs over the handler's transport: it goes first.
  if (FidHL7) FidHL7->Stop();
  // Members of this class are destroyed before those of the base, so without the reset FTLSHandler
  // would go while FidHL7 still pointed into it.
  FidHL7.reset();
}

// Made on first use, which is the constructor's first setter, and then kept for the connection's
// life.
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

// The client is given a pointer to what TLSSetup returns, not ownership, so the handler must
// outlive the client.
void TSMLLPConnection::ConfigureClient(TidHL7& client) {
  client.SetIOHandler(&TLSHandler().TLSSetup(FIPAddress, FPort));
}

}  // namespace halyard
