// The MLLP server kinds.
#include "connection/LLPServers.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "connection/ClientObj.h"
#include "connection/ConnectionManager.h"
#include "connection/HL7MonitorIntf.h"
#include "connection/HL7TLSHandler.h"
#include "connection/HttpAdminObject.h"
#include "connection/ReplySigner.h"
#include "connection/ServerReachability.h"
#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "core/ebStorageIntf.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/er7/HL7MsgEncodings.h"
#include "hl7/types/HL7DateTime.h"
#include "util/UtilExceptions.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHTTP.h"
#include "wlt/wltIdHL7.h"

namespace halyard {

namespace {

constexpr const char* kMaxFrameSizeKey = "MLLP_MAX_FRAME_SIZE";
constexpr const char* kReplyTimeoutKey = "MLLP_REPLY_TIMEOUT";
constexpr const char* kPGPEncryptedStatus = "PGP Encrypted";
constexpr const char* kNotEncryptedStatus = "Not Encrypted";
constexpr const char* kInitiatingLLP = "User %s initiating Remote LLP Connection";
constexpr const char* kInitiatingLLPBytes = "User initiating Remote LLP Connection";
constexpr const char* kContactLocation = "TIdHL7Server.Internal_IsServerContactable";

// The replaceable wait step and the mutex that guards it. Both LLPConnectWait and
// SetLLPConnectWait must hold Lock while they touch Wait.
struct TWaitSlot {
  std::mutex Lock;
  std::function<void()> Wait;
};

// A function-local static is built on first use, so the slot is ready even for a caller that runs
// during static initialisation.
TWaitSlot& WaitSlot() {
  static TWaitSlot slot;
  return slot;
}

}  // namespace

// One pause of the connect loop in Exchange: the installed function if there is one, else a sleep
// of kLLPConnectWaitStep.
void LLPConnectWait() {
  std::function<void()> wait;
  {
    // The function is copied under the lock and run after its release, so a slow wait does not
    // block other threads, and a wait that itself calls SetLLPConnectWait does not deadlock.
    std::lock_guard<std::mutex> guard(WaitSlot().Lock);
    wait = WaitSlot().Wait;
  }
  if (wait)
    wait();
  else
    std::this_thread::sleep_for(kLLPConnectWaitStep);
}

namespace {

// Waiting to reconnect counts as still connecting, so Exchange gives such a client the remaining
// waits before it gives up.
bool StillConnecting(THL7ClientStatus status) {
  return status == THL7ClientStatus::isConnecting || status == THL7ClientStatus::isWaitReconnect;
}

}  // namespace

// Passing an empty function restores the plain sleep.
void SetLLPConnectWait(std::function<void()> wait) {
  std::lock_guard<std::mutex> guard(WaitSlot().Lock);
  WaitSlot().Wait = std::move(wait);
}

namespace {

// The first component of the `index`th field after the name of `segment` (one line of an HL7
// text); empty when the segment has fewer fields.
std::string FirstComponentOfField(std::string_view segment, char separator, int index) {
  // The scan starts just after the three-letter segment name, on the first separator. Each pass
  // steps over one separator, so for "MSA|AA|M17^X" and index 2 start goes 3, 4, 7, and the result
  // is "M17".
  std::size_t start = 3;
  for (int field = 0; field < index; ++field) {
    start = segment.find(separator, start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  const std::size_t stop = segment.find(separator, start);
  std::string_view field = segment.substr(start, stop == std::string_view::npos
                                                     ? segment.size() - start
                                                     : stop - start);
  return std::string(field.substr(0, field.find('^')));
}

// The line without its terminator; CR, LF or the end of the text ends it, so the result is empty
// when start is on a terminator.
std::string_view LineAt(std::string_view text, std::size_t start) {
  const std::size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
}

}  // namespace

// Empty unless the text begins with "MSH" and a separator. "MSH|^~\&|A|B|C|D|T||ORU^R01|M17|P"
// gives "M17".
std::string MessageControlID(const std::string& message) {
  if (message.size() < 4 || message.compare(0, 3, "MSH") != 0) return {};
  // MSH-1 is the separator itself: MSH-10 is the ninth field after "MSH".
  return FirstComponentOfField(LineAt(message, 0), message[3], 9);
}

// No value means there is no MSA segment; an empty string means there is one but its second field
// is missing or blank. Callers can tell the two apart.
std::optional<std::string> AcknowledgedControlID(const std::string& message) {
  // The separator is taken from the message's own MSH segment; a text without one is read with the
  // usual bar.
  const char separator = message.size() >= 4 && message.compare(0, 3, "MSH") == 0 ? message[3]
                                                                                   : '|';
  const std::string name = std::string("MSA") + separator;
  for (std::size_t start = 0; start < message.size();) {
    const std::string_view segment = LineAt(message, start);
    if (segment.substr(0, name.size()) == name)
      return FirstComponentOfField(segment, separator, 2);
    // Steps over one terminator character. With CR LF the next pass sees an empty line at the LF,
    // which matches nothing and moves on by one.
    start += segment.size() + 1;
  }
  return std::nullopt;
}

std::string MLLPMessageBytes(const std::string& message) {
  // As to an HTTP server that reads no UTF-8.
  const std::string bytes = THL7Message::ConvertForReceiver(message, std::nullopt, false);
  // A round trip through Windows-1252 shows whether a character has no place in that code page.
  // Such a message is still sent; the log entry names its control ID so that the altered text can
  // be traced.
  if (DecodeText(EncodeText(message, teWindows1252), teWindows1252) != message) {
    TRef<IFramework> framework = Framework();
    if (TRef<IebLog> log = framework ? framework->Log() : nullptr)
      log->SendMsg(llError, 0, Format(kMLLPCharactersReplaced, {MessageControlID(message)}));
  }
  return bytes;
}

// The encoding is worked out from the bytes themselves, so a reply need not be in the Windows-1252
// used for sending.
std::string MLLPMessageText(const std::string& bytes) {
  return DecodeText(bytes, HL7ReceivedBytesEncoding(bytes));
}

// ---------------------------------------------------------------------------------------------
// TIdHL7Server

TIdHL7Server::TIdHL7Server(std::string serverName, TRef<IFramework> framework)
    : TCommonServer(std::move(serverName), std::move(framework)),
      FMaxFrameSize(kMLLPDefaultMaxFrameSize),
      FReplyTimeout(kMLLPClientRecvTimeout) {
  FSummaryFrame = "TfraIdHL7ServerSummary";
}

TIdHL7Server::~TIdHL7Server() = default;

void TIdHL7Server::LoadConfig(IebStorage& store) {
  TCommonServer::LoadConfig(store);
  const std::string section = RegistryKey();
  // A missing key falls back to the same default the constructor sets, so definitions stored
  // without these keys still load.
  FMaxFrameSize = store.ReadInteger(section, kMaxFrameSizeKey, kMLLPDefaultMaxFrameSize);
  FReplyTimeout = store.ReadInteger(section, kReplyTimeoutKey, kMLLPClientRecvTimeout);
}

void TIdHL7Server::SaveConfig(IebStorage& store) {
  TCommonServer::SaveConfig(store);
  const std::string section = RegistryKey();
  store.WriteInteger(section, kMaxFrameSizeKey, FMaxFrameSize);
  store.WriteInteger(section, kReplyTimeoutKey, FReplyTimeout);
}

// The plain kind needs no handler. Exchange calls this before Start, and only for a client that is
// not already running.
void TIdHL7Server::ConfigureTransport(TidHL7& client) {
  client.SetIOHandler(nullptr);
}

// Nothing to undo for plain MLLP: the client goes back to the pool still connected, and a later
// Exchange can reuse the connection.
void TIdHL7Server::ReleaseTransport(TidHL7&) {}

// Whether a message may go out without encryption by the engine. A secure server may carry it
// anywhere; otherwise each address the host resolves to must be loopback or on the local network,
// so one LAN address beside one public address is refused.
bool TIdHL7Server::ClearTextAllowed() {
  if (FSecureServer) return true;
  const std::vector<std::string> addresses = ResolveHostIPv4(FHost);
  const std::vector<std::string> prefixes = LANPrefixes(FLocalLANMask);
  // The empty check matters because all_of is true for an empty list, which would let an
  // unresolved host pass.
  return !addresses.empty() &&
         std::all_of(addresses.begin(), addresses.end(), [&](const std::string& address) {
           return IsLoopbackHost(address) || AddressHasLANPrefix(address, prefixes);
         });
}

// Sends one payload over a pooled connection and returns the deciphered reply as raw bytes. Both
// public send methods end here. Failures leave as exceptions, after the client has gone back to
// the pool and the monitor has been told.
std::string TIdHL7Server::Exchange(const std::string& payload, const std::string& securityLine,
                                   const std::string& monitorText) {
  const bool clearText = FEncryption->EncryptionType() == etNone;
  // Checked before a client is taken from the pool, so a refusal has nothing to give back and
  // opens no connection.
  if (clearText && !ClearTextAllowed()) throw EHL7EncryptionError(kClearTextNotAllowed, {FHost});
  // What the monitor records if the exchange fails before a reply has been deciphered.
  std::string result = kDisconnectedDuringSend;
  std::string plain;
  TRef<IHL7Monitor> monitor = GetHL7Monitor();
  THL7MonitorToken token = 0;
  if (monitor && monitor->Active()) token = monitor->SendingMessage(monitorText);
  TRef<ISocketPool> pool = GetSocketPool();
  TidHL7* client = pool->LLP_Pop(FServerName);
  // Must run exactly once for each popped client: each catch block calls it before rethrowing, and
  // the success path calls it after the try block. The transport is released before the push,
  // because another thread may take the client as soon as it is in the pool. A zero token means
  // that no monitor entry was opened.
  auto giveBack = [&](const Exception* e) {
    ReleaseTransport(*client);
    pool->Push(FServerName, client);
    if (token) monitor->AddingResponse(token, result, e);
  };
  try {
    // A client that is still running keeps its connection and skips the set-up, so a changed host
    // or port does not reach it here.
    if (!client->Going()) {
      client->SetIsListener(false);
      client->SetCommunicationMode(THL7CommunicationMode::cmSynchronous);
      client->SetPort(FPort);
      client->SetAddress(FHost);
      ConfigureTransport(*client);
      client->Start();
      // The loop is bounded by kLLPConnectWaits, and it ends early on any status other than
      // connecting or waiting to reconnect; the check below then decides.
      for (int waits = 0; StillConnecting(client->Status()) && waits < kLLPConnectWaits; ++waits)
        LLPConnectWait();
    }
    if (client->Status() != THL7ClientStatus::isConnected)
      throw EHL7CommunicationError(kLLPNotConnected);
    // Set on every exchange and not just at start, because a reused client would otherwise keep
    // the limits of an earlier one.
    client->SetMaxFrameSize(FMaxFrameSize);
    client->SetRecvTimeout(FReplyTimeout);
    if (TRef<IStatusManager> status = FFramework->StatusManager())
      status->SetStatusGylph(clearText && !FSecureServer ? kNotEncryptedStatus
                                                         : kPGPEncryptedStatus,
                             3, 0);
    FFramework->SendSecurityMessage(securityLine);
    // The server key is required even when the engine does not encrypt, since the reply's signer
    // is checked against it below.
    HALYARD_ASSERT(!FServerEncryptionKey.empty(), kNoServerKey);
    // An engine gives text; the frame carries its Windows-1252 bytes, and so does the reply.
    const std::string enciphered = EncodeText(
        FEncryption->EncryptString(payload, FServerEncryptionKey, FSigningEncryptionKey),
        teWindows1252);
    std::string reply;
    client->SynchronousSend(enciphered, reply);
    // An empty reply is treated as a refused connection before the engine is asked to decipher it.
    if (reply.empty()) throw EHL7CommunicationError(kLLPConnectionRefused);
    std::string signer;
    std::string encryptionKey;
    plain = FEncryption->DecryptToRawByteString(DecodeText(reply, teWindows1252), signer,
                                                encryptionKey, true);
    // Stored before the signer check, so that if the check throws, the monitor records the reply
    // that was actually received beside the error.
    result = MLLPMessageText(plain);
    CheckReplySigner(*FEncryption, signer, FServerEncryptionKey, FFramework);
    // Reached only once the reply has been deciphered and the signer check has returned; a bare
    // TCP connection does not mark the contact.
    MarkServerContacted(FServerName, NowAsHL7TS());
  } catch (const Exception& e) {
    giveBack(&e);
    throw;
  } catch (...) {
    giveBack(nullptr);
    throw;
  }
  giveBack(nullptr);
  return plain;
}

// The monitor is given the original text, not the converted bytes, so it shows the message as it
// was before any character was replaced.
std::string TIdHL7Server::SendHL7Message(const std::string& inMessage, THL7MessageType) {
  return MLLPMessageText(Exchange(MLLPMessageBytes(inMessage),
                                  Format(kInitiatingLLP, {FSigningEncryptionKey}), inMessage));
}

// The payload and the reply stay bytes with no conversion; the text decoded from the payload goes
// only to the monitor.
std::string TIdHL7Server::SendHL7MessageByteString(const std::string& inMessage,
                                                   THL7MessageType) {
  return Exchange(inMessage, kInitiatingLLPBytes, MLLPMessageText(inMessage));
}

void TIdHL7Server::SendPITMessage(TStream&, TStream&) {
  throw EHL7ParameterError(kPITNotViaLLP);
}

std::string TIdHL7Server::SendAdminMessage(const std::string&, const std::string&,
                                           THL7MessageType) {
  throw EHL7ParameterError(kAdminNotOnLLP);
}

void TIdHL7Server::SendAdminMessage(const std::string&, TStream&, THL7MessageType, TStream&) {
  throw EHL7ParameterError(kAdminNotOnLLP);
}

void TIdHL7Server::GetUnspecifiedData(const std::string&, TStream&, std::string& contentType,
                                      THL7MessageType) {
  // Cleared before the throw, so a caller that catches the exception is not left with a stale
  // content type.
  contentType.clear();
  throw EHL7ParameterError(kNotViaLLP);
}

// MLLP carries no administration requests, so they go over HTTP to the same host, on a port
// kLLPAdminPortOffset below the message port. With the null transport each request gets its own.
TRef<IAdminInterface> TIdHL7Server::AdminInterface() {
  return MakeRef<THttpAdminObject>(FHost, FPath,
                                   static_cast<std::uint16_t>(FPort - kLLPAdminPortOffset),
                                   FServerName, nullptr);
}

// Uses a client of its own, outside the pool, so the check neither borrows nor disturbs a
// connection that Exchange may be using.
bool MLLPServerAlive(const std::string& host, int port) {
  TidHL7 client;
  client.SetCommunicationMode(THL7CommunicationMode::cmSynchronous);
  client.SetPort(port);
  client.SetAddress(host);
  client.SetIsListener(false);
  client.Start();
  // Read before Stop, which ends the connection being tested.
  const bool connected = client.Status() == THL7ClientStatus::isConnected;
  client.Stop();
  return connected;
}

// A failure to connect that arrives as an Exception is logged and reported as not contactable, so
// callers need not catch it.
bool TIdHL7Server::Internal_IsServerContactable() {
  try {
    return MLLPServerAlive(FHost, FPort);
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FFramework->Log()) log->SendException(e, kContactLocation, true);
    return false;
  }
}

// An inactive server answers false at once, without a contact check.
bool TIdHL7Server::ServerAlive() {
  return GetActive() && IsServerContactable(FServerName);
}

// Leaves the Active setting out, so a server that is switched off can still be tested.
bool TIdHL7Server::ServerAliveNow() {
  return IsServerContactable(FServerName);
}

// ---------------------------------------------------------------------------------------------
// TIdHL7TLSServer

TIdHL7TLSServer::TIdHL7TLSServer(std::string serverName, TRef<IFramework> framework)
    : TIdHL7Server(std::move(serverName), std::move(framework)) {
  // Makes ClearTextAllowed true for this kind: TLS protects the connection, so the engine may be
  // one that does not encrypt, even off the local network.
  FSecureServer = true;
}

TIdHL7TLSServer::~TIdHL7TLSServer() = default;

void TIdHL7TLSServer::LoadConfig(IebStorage& store) {
  TIdHL7Server::LoadConfig(store);
  const std::string section = RegistryKey();
  FClientCertificateCommonName = store.ReadString(section, kClientCertificateKey, "");
  FTrustSystemCAs = store.ReadBool(section, kTrustSystemCAsKey, false);
}

void TIdHL7TLSServer::SaveConfig(IebStorage& store) {
  TIdHL7Server::SaveConfig(store);
  const std::string section = RegistryKey();
  store.WriteString(section, kClientCertificateKey, FClientCertificateCommonName);
  store.WriteBool(section, kTrustSystemCAsKey, FTrustSystemCAs);
}

// Made on first use and then kept for the life of the server object, which owns it.
THL7TLSClientHandler& TIdHL7TLSServer::Handler() {
  if (!FTLSHandler) FTLSHandler = std::make_unique<THL7TLSClientHandler>();
  return *FTLSHandler;
}

// The settings are copied to the handler before TLSSetup, each time a client is started, so a
// changed certificate name or trust setting applies from the next connection.
void TIdHL7TLSServer::ConfigureTransport(TidHL7& client) {
  THL7TLSClientHandler& handler = Handler();
  handler.SetTrustSystemCAs(FTrustSystemCAs);
  handler.SetClientCertificateCommonName(FClientCertificateCommonName);
  client.SetIOHandler(&handler.TLSSetup(FHost, FPort));
}

// The client outlives this call in the pool, while its handler comes from the FTLSHandler owned
// here. Stopping first ends the traffic that uses the handler; clearing the pointer then keeps the
// pooled client from referring to it after this server is gone. A stopped client goes through
// ConfigureTransport again on its next exchange.
void TIdHL7TLSServer::ReleaseTransport(TidHL7& client) {
  if (client.IOHandler() && FTLSHandler) {
    client.Stop();
    client.SetIOHandler(nullptr);
  }
}

// The kinds are looked up by these strings, so renaming a C++ class does not by itself change the
// name it is registered under.
void RegisterLLPServerKinds() {
  RegisterServerKind<TIdHL7Server>("TIdHL7Server");
  RegisterServerKind<TIdHL7TLSServer>("TIdHL7TLSServer");
}

}  // namespace halyard
