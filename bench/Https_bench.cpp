// TLS on the loopback against TwltSSLServer sessions: full and resumed TLS 1.2 handshakes with
// P-256 and RSA-2048 server keys through the TLS client transport, requests on one kept-alive
// HTTPS connection, and a 5 MB POST answered by 5 MB. Each figure has its reference in the same
// run: a bare OpenSSL client against a bare OpenSSL server doing the same exchange (the same
// certificates, TLS 1.2, the same suite chosen by both sides).
#include <benchmark/benchmark.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Streams.h"
#include "support/net/Loopback.h"
#include "support/net/TestPKI.h"
#include "wlt/ssl/SBWlt_IOHandler.h"
#include "wlt/wltHTTP_SB_SSL.h"
#include "wlt/wltSSLServer.h"

namespace halyard {
namespace {

// Pairs each measurement of the TLS client and server classes with the same exchange in plain
// OpenSSL calls, so the gap between two figures is the cost of the classes. A benchmark builds a
// TTlsResponder, which accepts loopback connections on its own thread, and drives it from the
// benchmark thread, either with a new connection per iteration or with one connection kept for the
// whole run. The responder is built before the timed loop and declared before the client objects.
// It is therefore destroyed after them, and its destructor can join a thread that has already seen
// the client close.
constexpr std::size_t kTlsLargeBody = 5 * 1000 * 1000;
constexpr const char* kSmallReply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

enum class TKeyKind { P256, RSA2048 };

// The server certificates: the test PKI's P-256 server, and an RSA-2048 one made once.
const testnet::TTestCert& ServerCert(TKeyKind kind) {
  const testnet::TTestPKI& pki = testnet::TTestPKI::Shared();
  // Made on the first call, whichever kind is asked for, so the RSA key generation falls in a
  // responder's constructor and not in a timed loop. The static keeps the certificate for the life
  // of the process, so the returned reference stays valid.
  static const std::unique_ptr<testnet::TTestCert> rsa = pki.IssueRsaServer("bench-rsa", 2048);
  return kind == TKeyKind::P256 ? pki.Server() : *rsa;
}

// What a responder does with each connection after the handshake.
enum class TServe {
  UntilClose,  // reads until the client closes
  Http,        // answers each request head (skipping a Content-Length body) with `reply`
};

// A loopback TLS server, one connection at a time on its own thread: TwltSSLServer sessions
// sharing one store and session pool, or (for the references) a bare OpenSSL server.
class TTlsResponder {
 public:
  // Loads the leaf with its key and the intermediate without one into both the store and the bare
  // context, whatever `bare` says; the flag only picks which of them Run uses. The client trusts
  // the root alone, so the server has to send the intermediate for the chain to verify.
  TTlsResponder(TKeyKind kind, bool bare, TServe serve, std::string reply = {})
      : FBare(bare), FServe(serve), FReply(std::move(reply)) {
    const testnet::TTestPKI& pki = testnet::TTestPKI::Shared();
    const testnet::TTestCert& leaf = ServerCert(kind);
    FStore.Add(TX509Cert(leaf.Cert.get(), leaf.Key.get()), true);
    FStore.Add(TX509Cert(pki.Intermediate().Cert.get(), nullptr), false);
    FBareContext = SSL_CTX_new(TLS_server_method());
    // Minimum and maximum together pin TLS 1.2, as the clients do, so both sides of a comparison
    // run the same handshake.
    SSL_CTX_set_min_proto_version(FBareContext, TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(FBareContext, TLS1_2_VERSION);
    SSL_CTX_set_session_cache_mode(FBareContext, SSL_SESS_CACHE_SERVER);
    SSL_CTX_set_session_id_context(FBareContext, reinterpret_cast<const unsigned char*>("b"), 1);
    SSL_CTX_use_certificate(FBareContext, leaf.Cert.get());
    SSL_CTX_use_PrivateKey(FBareContext, leaf.Key.get());
    SSL_CTX_add1_chain_cert(FBareContext, pki.Intermediate().Cert.get());
    // Started last, since Run uses the store, the pool, the context and the listener at once.
    FThread = std::thread([this] { Run(); });
  }
  // The order matters: the flag and the listener stop first, then the join, and the context is
  // freed only when no session can still use it. The join waits for a Serve in progress, which
  // returns when its client closes, so a connection still open here would hold it up.
  ~TTlsResponder() {
    FStop = true;
    FListener.Stop();
    FThread.join();
    SSL_CTX_free(FBareContext);
  }
  int Port() const { return FListener.Port(); }

 private:
  // The session's reads and writes, whichever server holds it.
  struct TSession {
    // Follows SSL_read: the count of bytes read, with zero or less ending the session.
    std::function<int(char*, int)> Read;
    std::function<bool(const std::string&)> Write;
  };

  // Serves one connection to its end before accepting the next. The 200 ms limit on Accept makes
  // the loop look at FStop again even when no client comes.
  void Run() {
    while (!FStop) {
      TScopedFd peer = FListener.Accept(std::chrono::milliseconds(200));
      if (peer.Get() < 0) continue;
      if (FBare) {
        SSL* ssl = SSL_new(FBareContext);
        // SSL_set_fd leaves the descriptor with `peer`, which closes it at the end of the pass,
        // after SSL_free.
        SSL_set_fd(ssl, peer.Get());
        if (SSL_accept(ssl) == 1) {
          Serve({[ssl](char* b, int n) { return SSL_read(ssl, b, n); },
                 [ssl](const std::string& s) {
                   return SSL_write(ssl, s.data(), static_cast<int>(s.size())) ==
                          static_cast<int>(s.size());
                 }});
          SSL_shutdown(ssl);
        }
        SSL_free(ssl);
      } else {
        // A new server object for each connection; only the store and the session pool carry over,
        // and the pool is what lets a later connection resume an earlier session.
        TwltSSLServer server;
        server.SetCertStorage(&FStore);
        server.SetSessionPool(&FPool);
        if (server.Open(peer.Get())) {
          Serve({[&server](char* b, int n) { return server.Read(b, n); },
                 [&server](const std::string& s) { return server.Write(s); }});
          server.Close();
        }
      }
      // OpenSSL's error queue belongs to the thread, so errors left by one connection would
      // otherwise be there when the next one's calls are judged.
      ERR_clear_error();
    }
  }

  // Runs until a read or write fails; the caller then closes the session. The lambdas in `session`
  // refer to objects of the current pass of Run, so it must not be kept after the return.
  void Serve(const TSession& session) {
    std::vector<char> block(1 << 16);
    std::string head;
    for (;;) {
      if (FServe == TServe::UntilClose) {
        if (session.Read(block.data(), static_cast<int>(block.size())) <= 0) return;
        continue;
      }
      std::size_t end;
      while ((end = head.find("\r\n\r\n")) == std::string::npos) {
        const int n = session.Read(block.data(), static_cast<int>(block.size()));
        if (n <= 0) return;
        head.append(block.data(), static_cast<std::size_t>(n));
      }
      // The name is matched exactly, with this case and one space; 16 is its length. A head
      // without it counts as having no body.
      const std::size_t at = head.find("Content-Length: ");
      long long left = at == std::string::npos ? 0 : std::stoll(head.substr(at + 16));
      // Takes off the body bytes that came with the head. For the bare 5 MB request the blank line
      // is found at 60, so if the first read brings 16384 bytes, 16320 of them are body and
      // 4983680 remain to be read.
      left -= static_cast<long long>(head.size() - end - 4);
      // Drops everything read so far, which holds only because the client waits for the reply
      // before it sends its next request.
      head.clear();
      while (left > 0) {
        const int n = session.Read(block.data(), static_cast<int>(block.size()));
        if (n <= 0) return;
        left -= n;
      }
      if (!session.Write(FReply)) return;
    }
  }

  bool FBare;
  TServe FServe;
  std::string FReply;
  TX509Store FStore;
  TwltSSLSessionPool FPool;
  SSL_CTX* FBareContext = nullptr;
  testnet::TLoopbackListener FListener;
  // Set by the destroying thread and read by the responder's, hence atomic.
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

TRef<IwltCertStorage> BenchTrust() {
  TRef<IwltCertStorage> store = MakeRef<TwltMemoryCertStorage>();
  store->Add(TX509Cert(testnet::TTestPKI::Shared().Root().Cert.get(), nullptr), false);
  return store;
}

// The bare client: TLS 1.2, the server's chain verified against the root with the host name.
SSL_CTX* BareClientContext() {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
  // With the client cache off, a session is resumed only when BareConnect is handed one.
  SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
  X509_STORE_add_cert(SSL_CTX_get_cert_store(context),
                      testnet::TTestPKI::Shared().Root().Cert.get());
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  return context;
}

// Returns a connected SSL that the caller frees, or null after freeing it here; the descriptor
// stays the caller's in both cases. A null `resume` gives a full handshake.
SSL* BareConnect(SSL_CTX* context, int fd, SSL_SESSION* resume) {
  SSL* ssl = SSL_new(context);
  SSL_set_tlsext_host_name(ssl, "localhost");
  // The name is checked against the certificate during SSL_connect, separately from the server
  // name sent on the line above; a mismatch fails the handshake.
  SSL_set1_host(ssl, "localhost");
  if (resume) SSL_set_session(ssl, resume);
  SSL_set_fd(ssl, fd);
  if (SSL_connect(ssl) != 1) {
    SSL_free(ssl);
    return nullptr;
  }
  return ssl;
}

void CountHandshakes(benchmark::State& state) {
  state.counters["handshakes_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------------------------
// Handshakes: connect, handshake, close; resumed ones reuse the session of the one before.

void WltHandshakes(benchmark::State& state, TKeyKind kind, bool resume) {
  TTlsResponder responder(kind, false, TServe::UntilClose);
  TwltElSSLClient engine;
  TRef<IwltCertStorage> trust = BenchTrust();
  int resumed = 0;
  for (auto _ : state) {
    TwltSSLIOHandlerTransport transport;
    transport.SetSecureClient(&engine);
    transport.SetVersions(VersionBit(sbTLS12));
    transport.SetupStandardCiphersuites(VersionBit(sbTLS12));
    transport.SetCertStorage(trust);
    // The connection is made to an address, so the name has to be given apart.
    transport.Extensions().ServerName = "localhost";
    transport.SetUseSessionResumption(resume);
    try {
      transport.Connect("127.0.0.1", responder.Port());
    } catch (const Exception& e) {
      state.SkipWithError(e.Message().c_str());
      return;
    }
    resumed += engine.SessionResumed();
    transport.Close();
  }
  // Allows one full handshake, since the first has nothing to resume. With 100 iterations, 99
  // resumed pass and 98 are an error; a run of a single iteration passes with none.
  if (resume && resumed + 1 < static_cast<int>(state.iterations())) {
    state.SkipWithError("sessions were not resumed");
  }
  CountHandshakes(state);
}

void BareHandshakes(benchmark::State& state, TKeyKind kind, bool resume) {
  TTlsResponder responder(kind, true, TServe::UntilClose);
  SSL_CTX* context = BareClientContext();
  SSL_SESSION* session = nullptr;
  int resumed = 0;
  for (auto _ : state) {
    TScopedFd fd = testnet::ConnectLoopback(responder.Port());
    SSL* ssl = BareConnect(context, fd.Get(), resume ? session : nullptr);
    if (!ssl) {
      state.SkipWithError("bare handshake failed");
      // Leaves the loop rather than the function, so the session and context below are still
      // freed.
      break;
    }
    resumed += SSL_session_reused(ssl);
    if (resume) {
      // On the first pass this is null, which SSL_SESSION_free accepts. SSL_get1_session adds a
      // reference of our own, so the session survives SSL_free. Under TLS 1.2 it is complete as
      // soon as the handshake ends, so it can be taken without reading any data.
      SSL_SESSION_free(session);
      session = SSL_get1_session(ssl);
    }
    // A quiet shutdown sends no alert but marks the connection as shut down; without that,
    // SSL_free would treat the session as bad and it could not be resumed.
    SSL_set_quiet_shutdown(ssl, 1);
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  SSL_SESSION_free(session);
  SSL_CTX_free(context);
  if (resume && resumed + 1 < static_cast<int>(state.iterations())) {
    state.SkipWithError("sessions were not resumed");
  }
  CountHandshakes(state);
}

void BM_HttpsHandshakeFullP256(benchmark::State& s) { WltHandshakes(s, TKeyKind::P256, false); }
void BM_BareTlsHandshakeFullP256(benchmark::State& s) { BareHandshakes(s, TKeyKind::P256, false); }
void BM_HttpsHandshakeResumedP256(benchmark::State& s) { WltHandshakes(s, TKeyKind::P256, true); }
void BM_BareTlsHandshakeResumedP256(benchmark::State& s) {
  BareHandshakes(s, TKeyKind::P256, true);
}
void BM_HttpsHandshakeFullRSA2048(benchmark::State& s) {
  WltHandshakes(s, TKeyKind::RSA2048, false);
}
void BM_BareTlsHandshakeFullRSA2048(benchmark::State& s) {
  BareHandshakes(s, TKeyKind::RSA2048, false);
}
void BM_HttpsHandshakeResumedRSA2048(benchmark::State& s) {
  WltHandshakes(s, TKeyKind::RSA2048, true);
}
void BM_BareTlsHandshakeResumedRSA2048(benchmark::State& s) {
  BareHandshakes(s, TKeyKind::RSA2048, true);
}
// Real time, because half of each handshake is done on the responder's thread, which the benchmark
// thread's CPU time leaves out.
BENCHMARK(BM_HttpsHandshakeFullP256)->UseRealTime();
BENCHMARK(BM_BareTlsHandshakeFullP256)->UseRealTime();
BENCHMARK(BM_HttpsHandshakeResumedP256)->UseRealTime();
BENCHMARK(BM_BareTlsHandshakeResumedP256)->UseRealTime();
BENCHMARK(BM_HttpsHandshakeFullRSA2048)->UseRealTime();
BENCHMARK(BM_BareTlsHandshakeFullRSA2048)->UseRealTime();
BENCHMARK(BM_HttpsHandshakeResumedRSA2048)->UseRealTime();
BENCHMARK(BM_BareTlsHandshakeResumedRSA2048)->UseRealTime();

// ---------------------------------------------------------------------------------------------
// Requests on one kept-alive connection, and the bulk exchange.

std::string TlsBulkReply() {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kTlsLargeBody) + "\r\n\r\n" +
         std::string(kTlsLargeBody, 'r');
}

// `replyBody` must equal the Content-Length in `reply`, as any other size received counts as a
// failure.
void HttpsPosts(benchmark::State& state, const std::string& reply, std::size_t bodySize,
                std::int64_t replyBody) {
  TTlsResponder responder(TKeyKind::P256, false, TServe::Http, reply);
  TwltHTTP_SB_SSL client;
  client.SetCACertStorage(BenchTrust());
  client.SetKeepAlive(true);
  const std::string url = "https://localhost:" + std::to_string(responder.Port()) + "/hl7";
  TStringStream input(std::string(bodySize, 'p'));
  // The reply lands in memory, as callers keep it (one copy more than the bare reference).
  TStringStream output;
  for (auto _ : state) {
    // Rewinds the body and empties the output, so each iteration sends the full body and the size
    // check sees one reply only.
    input.SetPosition(0);
    output.SetSize(0);
    try {
      if (client.Post(url, input, output) != 200 || output.Size() != replyBody) {
        state.SkipWithError("POST failed");
        return;
      }
    } catch (const Exception& e) {
      state.SkipWithError(e.Message().c_str());
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          (static_cast<std::int64_t>(bodySize) + replyBody));
  state.counters["requests_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Does no HTTP parsing: it knows the reply's exact length and reads until that many bytes have
// come.
void BarePosts(benchmark::State& state, const std::string& reply, std::size_t bodySize) {
  TTlsResponder responder(TKeyKind::P256, true, TServe::Http, reply);
  SSL_CTX* context = BareClientContext();
  TScopedFd fd = testnet::ConnectLoopback(responder.Port());
  SSL* ssl = BareConnect(context, fd.Get(), nullptr);
  if (!ssl) {
    state.SkipWithError("bare handshake failed");
    SSL_CTX_free(context);
    return;
  }
  const std::string request = "POST /hl7 HTTP/1.1\r\nHost: localhost\r\nContent-Length: " +
                              std::to_string(bodySize) + "\r\n\r\n" + std::string(bodySize, 'p');
  std::vector<char> block(1 << 16);
  for (auto _ : state) {
    if (SSL_write(ssl, request.data(), static_cast<int>(request.size())) <= 0) {
      state.SkipWithError("bare write failed");
      break;
    }
    std::size_t got = 0;
    while (got < reply.size()) {
      const int n = SSL_read(ssl, block.data(), static_cast<int>(block.size()));
      if (n <= 0) {
        state.SkipWithError("bare read failed");
        break;
      }
      got += static_cast<std::size_t>(n);
    }
  }
  SSL_shutdown(ssl);
  SSL_free(ssl);
  SSL_CTX_free(context);
  // Counts the whole reply with its head, where HttpsPosts counts the body alone: 40 bytes against
  // 2 for kSmallReply, and 44 bytes more in 10 MB for the bulk reply. For the small requests,
  // compare requests_per_s.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(bodySize + reply.size()));
  state.counters["requests_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// An empty POST body, and 2 for the "ok" in kSmallReply; the two must change together.
void BM_HttpsRequestsKeptAlive(benchmark::State& s) { HttpsPosts(s, kSmallReply, 0, 2); }
void BM_BareTlsRequestsKeptAlive(benchmark::State& s) { BarePosts(s, kSmallReply, 0); }
void BM_HttpsPost5MBReply5MB(benchmark::State& s) {
  HttpsPosts(s, TlsBulkReply(), kTlsLargeBody, static_cast<std::int64_t>(kTlsLargeBody));
}
void BM_BareTlsPost5MBReply5MB(benchmark::State& s) { BarePosts(s, TlsBulkReply(), kTlsLargeBody); }
BENCHMARK(BM_HttpsRequestsKeptAlive)->UseRealTime();
BENCHMARK(BM_BareTlsRequestsKeptAlive)->UseRealTime();
BENCHMARK(BM_HttpsPost5MBReply5MB)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTlsPost5MBReply5MB)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
