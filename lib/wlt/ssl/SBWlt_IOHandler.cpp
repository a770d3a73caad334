/*
 * Runs a TLS engine over an inner transport by wiring the engine's events: it fetches enciphered
 * bytes through OnReceive, sends them through RawSend and delivers plain text through OnData.
 * Connect drives the engine until the handshake is done, and Recv drives it until OnData or a
 * closed peer sets FDataReceived. The FRecv fields lend the caller's buffer to OnData for the
 * length of one Recv. Errors of the engine arrive in OnCloseConnection, which turns them into
 * exceptions.
 */
#include "wlt/ssl/SBWlt_IOHandler.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "core/SysUtils.h"
#include "wlt/WltExceptions.h"

namespace halyard {

namespace {
constexpr const char* kClosedGracefully = "SSL CLient Connection Closed gracefully";
constexpr const char* kAbortedReceiving =
    "TLS session aborted due to error while receiving. Connection closed.";
constexpr const char* kEstablishmentFailed =
    "SSL Session Establishment failed to %s:%d. (Remotely closed=%s, TLS1ClientState=%s)";

// The sets are built once, on the first call, and the version is used directly as an index, so it
// must lie in 0 to 5. The returned pointer stays good for the rest of the program.
const int* StandardSuites(int version, std::size_t& count) {
  static const std::array<std::vector<int>, 6> sets = [] {
    std::array<std::vector<int>, 6> result;
    struct TRow {
      int Version;
      const char* Name;
    };
    static constexpr TRow kRows[] = {
#define STANDARD_SUITE(version, name) {version, name},
#include "wlt/ssl/StandardSuites.def"
#undef STANDARD_SUITE
    };
    for (const TRow& row : kRows) result[row.Version].push_back(CipherSuiteByName(row.Name));
    return result;
  }();
  count = sets[version].size();
  return sets[version].data();
}
}  // namespace

TwltSSLIOHandlerTransport::TwltSSLIOHandlerTransport(TComponent* owner)
    : TwltVirtualTransport(owner) {}

TwltSSLIOHandlerTransport::~TwltSSLIOHandlerTransport() {
  if (FSecureClient) {
    // A destructor must not let an exception out, so a failing close is swallowed here.
    try {
      FSecureClient->Close(true);
    } catch (...) {
    }
  }
  // Clearing through the setters also clears the engine's bare pointers; a client given by
  // SetSecureClient may outlive this transport and would otherwise point at a store already
  // released.
  SetCertStorage(nullptr);
  SetClientCertStorage(nullptr);
}

// The handlers hold a bare this pointer, so the engine may call them only while this transport
// lives.
void TwltSSLIOHandlerTransport::WireEvents(TwltTLSClient& client) {
  client.OnData = [this](TObject&, const void* buffer, int size) { OnData(buffer, size); };
  client.OnReceive = [this](TObject&, void* buffer, int maxSize, int& written) {
    OnReceive(buffer, maxSize, written);
  };
  client.OnSend = [this](TObject&, const void* buffer, int size) { RawSend(buffer, size); };
  client.OnCloseConnection = [this](TObject& sender, int reason) {
    OnCloseConnection(sender, reason);
  };
}

TwltTLSClient& TwltSSLIOHandlerTransport::SecureClient() {
  if (!FSecureClient) {
    FSecureClient = new TwltElSSLClient(this);
    WireEvents(*FSecureClient);
  }
  return *FSecureClient;
}

void TwltSSLIOHandlerTransport::SetSecureClient(TwltTLSClient* client) {
  FSecureClient = client;
  if (client) WireEvents(*client);
}

TwltTransport& TwltSSLIOHandlerTransport::Transport() const {
  if (!HasTransport()) {
    // The getter is const but makes the socket on first use, hence the cast.
    auto* self = const_cast<TwltSSLIOHandlerTransport*>(this);
    self->SetTransport(new TwltTCPSocket(self));
  }
  return TwltVirtualTransport::Transport();
}

void TwltSSLIOHandlerTransport::SetCertStorage(const TRef<IwltCertStorage>& value) {
  FCertStorage = value;
  if (FSecureClient) FSecureClient->SetCertStorage(value ? &value->asSBBCertStorage() : nullptr);
}

void TwltSSLIOHandlerTransport::SetClientCertStorage(const TRef<IwltCertStorage>& value) {
  FClientCertStorage = value;
  if (FSecureClient) {
    FSecureClient->SetClientCertStorage(value ? &value->asSBBCertStorage() : nullptr);
  }
}

void TwltSSLIOHandlerTransport::Log(const std::string& message) {
  if (OnLog) OnLog(*this, message);
}

void TwltSSLIOHandlerTransport::Log(const std::string& fmt, const TArgs& args) {
  if (OnLogFmt) {
    OnLogFmt(*this, fmt, args);
  } else {
    Log(Format(fmt, args));
  }
}

// An open socket is not enough: the engine must be active too, which it becomes at the end of the
// handshake.
bool TwltSSLIOHandlerTransport::Connected() const {
  return TwltVirtualTransport::Connected() && FSecureClient && FSecureClient->Active();
}

void TwltSSLIOHandlerTransport::Connect(const std::string& host, int port) {
  Log("%s.Connect(%s, %d)", {ClassName(), host, port});
  FHost = host;
  FPort = port;
  FRefusedCertificateLine.clear();
  TwltTransport& inner = Transport();
  // An inner connection that is already open is reused, which is what lets TLS start after a
  // plain-text exchange.
  if (!inner.Connected()) inner.Connect(host, port);
  FSocksConnected = true;
  // The handshake runs under FTLS_timeout; the caller's read time-out is saved here and put back
  // on the normal and on the failing path.
  const int savedTimeout = recv_timeout();
  // Puts the time-out back also when the handshake closed the socket (no handle to set it on).
  auto restore = [this, savedTimeout] {
    if (HandleAllocated()) {
      SetRecvTimeout(savedTimeout);
    } else {
      // The qualified names bypass virtual dispatch, on this object and on the inner transport
      // alike.
      TwltTransport::SetRecvTimeout(savedTimeout);
      Transport().TwltTransport::SetRecvTimeout(savedTimeout);
    }
  };
  SetRecvTimeout(FTLS_timeout);
  try {
    TwltTLSClient& client = SecureClient();
    client.SetEnabled(true);
    client.SetTargetHost(host);
    // State 12 is a finished handshake, and a silent Close leaves it behind after one.
    // Close(false) sets 0, so a full handshake follows then.
    if (FUseSessionResumption && client.ResumeSessionPossible() && client.State() == 12) {
      if (auto* own = dynamic_cast<TwltElSSLClient*>(&client)) own->FCertificateRequested = false;
      client.ResumeSession();
    } else {
      client.Open();
    }
    // DataAvailable does nothing once the session has been freed, so without the HasSession test
    // this loop would spin.
    while (!client.HandshakeDone() && !FRemotelyClosed && client.HasSession()) {
      client.DataAvailable();
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  TwltTLSClient& client = SecureClient();
  // Engine failures have already thrown from OnCloseConnection. What arrives here is a handshake
  // that just stopped, such as one whose peer closed the socket midway.
  if (!client.HandshakeDone()) {
    const TArgs args = {host, port, std::string(FRemotelyClosed ? "-1" : "0"),
                        SSLClientStateToShortStr(client.State())};
    Log(kEstablishmentFailed, args);
    throw EwltException(kEstablishmentFailed, args);
  }
  if (OnSSLEstablished) OnSSLEstablished(*this, client.CurrentVersion(), client.CipherSuite());
}

void TwltSSLIOHandlerTransport::OnData(const void* buffer, int size) {
  const char* bytes = static_cast<const char*>(buffer);
  // With a caller's buffer of 100 bytes, 60 of them filled, and 70 arriving, 40 are copied
  // straight in and 30 wait in FBuffer. Outside a Recv there is no buffer, room is 0 and the whole
  // block waits.
  const int room = FRecvBuffer ? FRecvMaxSize - FRecvWritten : 0;
  const int direct = std::max(0, std::min(size, room));
  if (direct > 0) {
    std::memcpy(FRecvBuffer + FRecvWritten, bytes, static_cast<std::size_t>(direct));
    FRecvWritten += direct;
  }
  if (size > direct) FBuffer.append(bytes + direct, static_cast<std::size_t>(size - direct));
  if (size > 0) FDataReceived = true;
}

void TwltSSLIOHandlerTransport::WaitReadable() {
  if (recv_timeout() != 0 && !Readable(recv_timeout())) {
    Log(std::string(kSSLReadTimedOut));
    throw EwltException(kSSLReadTimedOut);
  }
}

void TwltSSLIOHandlerTransport::OnReceive(void* buffer, int maxSize, int& written) {
  WaitReadable();
  const int n = Transport().Recv(buffer, maxSize);
  written = n;
  // A zero and a negative count are both taken as a closed peer. FDataReceived is then set
  // although nothing came, because it ends the loop in Recv, which returns 0.
  if (n < 1) {
    FRemotelyClosed = true;
    written = 0;
  }
  if (written == 0) FDataReceived = true;
}

void TwltSSLIOHandlerTransport::RawSend(const void* buf, int len) {
  const char* bytes = static_cast<const char*>(buf);
  int offset = 0;
  while (offset < len) {
    // The inner Send may take less than it is offered: if 4 of 10 bytes go out, the next call
    // offers the remaining 6.
    const int sent = Transport().Send(bytes + offset, len - offset);
    if (sent < 1) {
      if (HandleAllocated()) {
        // The base Close is called, not this class's own, which would re-enter the engine and free
        // its session while the engine is still sending.
        TwltVirtualTransport::Close();
        Log(std::string(kClosedGracefully));
        throw EwltException(kClosedGracefully);
      }
      return;
    }
    offset += sent;
  }
}

void TwltSSLIOHandlerTransport::OnCloseConnection(TObject& sender, int reason) {
  Log("%s CloseReason: %s", {sender.ClassName(), CloseReasonToStr(reason)});
  // A close for another reason is only logged; an error leads to an exception.
  if (reason == crError) {
    TwltTLSClient& client = SecureClient();
    // The refusal is said in the exception, not only in the owner's log.
    std::unique_ptr<TX509Cert> refused;
    // What the exception will say is gathered before the engine is reset.
    if (const TX509Cert* certificate = client.RefusedCertificate()) {
      refused = certificate->Clone(false);
    }
    const int validity = client.RefusedValidity();
    const TSBCertificateValidityReasons reasons = client.RefusedReasons();
    // The reset also drops the session kept for resumption, so a Connect after an error starts
    // with a full handshake.
    client.InternalReset();
    Log(std::string(kAbortedReceiving));
    if (refused) {
      const TFormatParams line = X509ValidityLogParams(validity, reasons, refused->Handle());
      FRefusedCertificateLine = Format(line.Fmt(), line.Args());
      const std::string why =
          reasons != 0 ? CertValidityReasonToStr(reasons) : CertValidityToStr(validity);
      const std::string subject = X509NameToText(X509_get_subject_name(refused->Handle()));
      throw EElSSLError(kServerCertificateRefused, {FHost, FPort, why, subject});
    }
    throw EwltException(kAbortedReceiving);
  }
}

int TwltSSLIOHandlerTransport::RecvEnc(void* buf, int len) {
  WaitReadable();
  const int n = Transport().Recv(buf, len);
  // Only a count of 0 marks the peer as closed. A negative count is handed back as it is, and a
  // later read with data clears the mark.
  FRemotelyClosed = n == 0;
  return n;
}

void TwltSSLIOHandlerTransport::SendEnc(const void*, int) {
  throw EwltException(ClassName() + ".SendEnc not implemented");
}

int TwltSSLIOHandlerTransport::Recv(void* buf, int len) {
  if (!FSocksConnected) return RecvEnc(buf, len);
  // Bytes left from an earlier record are served first, without touching the socket. The call may
  // answer less than asked: with 30 waiting and len 100 it returns 30.
  if (!FBuffer.empty()) {
    const int count = std::min(len, static_cast<int>(FBuffer.size()));
    std::memcpy(buf, FBuffer.data(), static_cast<std::size_t>(count));
    FBuffer.erase(0, static_cast<std::size_t>(count));
    return count;
  }
  FDataReceived = false;
  FRecvBuffer = static_cast<char*>(buf);
  FRecvMaxSize = len;
  FRecvWritten = 0;
  try {
    // One read may bring part of a record, or a message without application data, so the engine is
    // fed until the flag is set.
    while (!FDataReceived && HandleAllocated()) {
      // Without a session nothing can be deciphered.
      if (!SecureClient().HasSession()) break;
      SecureClient().DataAvailable();
    }
  } catch (...) {
    // The buffer is the caller's. The pointer has to be dropped on the failing path too, or a
    // later OnData would write into memory that may be gone.
    FRecvBuffer = nullptr;
    FRecvMaxSize = 0;
    throw;
  }
  FRecvBuffer = nullptr;
  FRecvMaxSize = 0;
  // An empty result is expected when the peer closed, the handle is gone or the session ended.
  // Otherwise the loop above broke its own rule.
  if (FRecvWritten < 1 && !FRemotelyClosed && HandleAllocated() && SecureClient().HasSession()) {
    AssertionFailed("TLS Recv ended without data", "lib/wlt/ssl/SBWlt_IOHandler", __LINE__);
  }
  return FRecvWritten;
}

int TwltSSLIOHandlerTransport::Send(const void* buf, int len) {
  if (!FSocksConnected) {
    RawSend(buf, len);
    return len;
  }
  if (!SecureClient().Active()) return 0;
  SecureClient().SendData(buf, len);
  return len;
}

bool TwltSSLIOHandlerTransport::Readable(int timeoutMs) {
  // Waiting plain text counts as readable even while the socket is silent, or a caller that polls
  // before it reads would leave it lying.
  if (!FBuffer.empty()) return true;
  return Transport().Readable(timeoutMs);
}

void TwltSSLIOHandlerTransport::Close() {
  // A silent close sends no close_notify and leaves the engine ready to resume.
  if (FSecureClient) FSecureClient->Close(true);
  FRemotelyClosed = false;
  TwltVirtualTransport::Close();
}

void TwltSSLIOHandlerTransport::Open() {
  if (FSecureClient && FSecureClient->Active()) FSecureClient->Close(false);
  TwltVirtualTransport::Open();
}

void TwltSSLIOHandlerTransport::Disconnect() {
  Close();
  TwltVirtualTransport::Disconnect();
}

void TwltSSLIOHandlerTransport::shutdown(int how) {
  // The close_notify has to go out before the inner shutdown, which may end sending.
  if (FSecureClient && FSecureClient->Active()) FSecureClient->Close(false);
  TwltVirtualTransport::shutdown(how);
}

void TwltSSLIOHandlerTransport::SetupStandardCiphersuites(TSBVersions versions) {
  TwltTLSClient& client = SecureClient();
  // All suites are switched off first, so that earlier choices do not survive. A suite listed for
  // two chosen versions is just enabled twice.
  for (int suite = 0; suite < CipherSuiteCount(); ++suite) client.SetCipherSuites(suite, false);
  for (int version = 0; version <= sbTLS13; ++version) {
    if (!(versions & VersionBit(static_cast<TSBVersion>(version)))) continue;
    std::size_t count = 0;
    const int* suites = StandardSuites(version, count);
    for (std::size_t i = 0; i < count; ++i) client.SetCipherSuites(suites[i], true);
  }
}

std::string TwltSSLIOHandlerTransport::PrintCipherSuites() {
  std::string text = "[";
  bool first = true;
  for (int suite = 0; suite < CipherSuiteCount(); ++suite) {
    if (!SecureClient().CipherSuites(suite)) continue;
    if (!first) text += ',';
    text += CipherSuiteToStr(suite);
    first = false;
  }
  return text + "]";
}

}  // namespace halyard
