/*
 * Runs TLS server sessions against a real client transport over loopback sockets and checks
 * resumption, client certificate names, concurrent use and the ways a connection can end. The
 * certificate stores and the session pool are built first and outlive the server threads that
 * borrow them by pointer. An acceptor thread hands each connection to a worker, which opens a
 * session, runs the test's callback and detaches the shared objects again. The client side trusts
 * just the test root and speaks TLS 1.2. Results cross from worker threads to the test body, so
 * the tests poll for them with a time limit.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/TestHelpers.h"
#include "support/net/Loopback.h"
#include "support/net/TestPKI.h"
#include "wlt/WltExceptions.h"
#include "wlt/ssl/SBWlt_IOHandler.h"
#include "wlt/wltSSLServer.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;
using testnet::TTestPKI;

// The shared objects of a TLS listener: the server certificate with its chain, the client
// certificate issuers and the session pool.
struct TServerShared {
  TX509Store Certs;
  TX509Store ClientIssuers;
  // Outlives the single sessions, which is what lets a second connection resume the session of the
  // first.
  TwltSSLSessionPool Pool;
  TServerShared() {
    const TTestPKI& pki = TTestPKI::Shared();
    // The flag is true for the one entry that comes with its private key; the chain certificates
    // are added without a key.
    Certs.Add(TX509Cert(pki.Server().Cert.get(), pki.Server().Key.get()), true);
    Certs.Add(TX509Cert(pki.Intermediate().Cert.get(), nullptr), false);
    Certs.Add(TX509Cert(pki.Root().Cert.get(), nullptr), false);
    ClientIssuers.Add(TX509Cert(pki.Root().Cert.get(), nullptr), false);
    ClientIssuers.Add(TX509Cert(pki.Intermediate().Cert.get(), nullptr), false);
  }
};

// Accepts `count` connections, each served on its own thread by `serve` with a fresh server
// session over the shared objects.
class TServerThreads {
 public:
  using TServe = std::function<void(TwltSSLServer& session, int number)>;
  // `shared` is kept by reference and must outlive this object, so the tests declare it first.
  // `serve` is copied into each worker. The thread starts in the body, when the listener and the
  // worker list already exist.
  TServerThreads(TServerShared& shared, int count, bool askClientCert, TServe serve) {
    FAcceptor = std::thread([this, &shared, count, askClientCert, serve] {
      for (int number = 1; number <= count; ++number) {
        TScopedFd fd = FListener.Accept(5s);
        // An empty descriptor, after five seconds without a client or once the listener stops,
        // ends accepting even if fewer than `count` connections came.
        if (!fd) return;
        // The descriptor moves into the closure, so the socket stays open until the worker has
        // finished with its session.
        FWorkers.emplace_back([&shared, askClientCert, serve, number, fd = std::move(fd)]() {
          TwltSSLServer session;
          session.SetCertStorage(&shared.Certs);
          if (askClientCert) session.SetClientCertStorage(&shared.ClientIssuers);
          session.SetSessionPool(&shared.Pool);
          // A failed handshake skips the callback, but the session is still closed and detached
          // below.
          if (session.Open(fd.Get())) serve(session, number);
          session.Close();
          session.SetCertStorage(nullptr);
          session.SetClientCertStorage(nullptr);
          session.SetSessionPool(nullptr);
        });
      }
    });
  }
  // The order matters: stopping the listener ends a pending accept, and joining the acceptor first
  // means that nothing appends to the worker list while it is walked.
  ~TServerThreads() {
    FListener.Stop();
    FAcceptor.join();
    for (auto& worker : FWorkers) worker.join();
  }
  int Port() const { return FListener.Port(); }
  std::string Host() const { return FListener.Host(); }

 private:
  testnet::TLoopbackListener FListener;
  std::vector<std::thread> FWorkers;
  std::thread FAcceptor;
};

// Reads byte by byte so that nothing after the newline is taken from the session. "one\n" takes
// four reads and keeps its newline. A closed or failed connection, or 1024 bytes without a
// newline, returns what has come so far.
std::string ReadLine(TwltSSLServer& session) {
  std::string line;
  char c = 0;
  while (line.size() < 1024 && session.Read(&c, 1) == 1) {
    line += c;
    if (c == '\n') break;
  }
  return line;
}

void SetUpClient(TwltSSLIOHandlerTransport& transport) {
  transport.SecureClient();
  transport.SetVersions(VersionBit(sbTLS12));
  transport.SetupStandardCiphersuites(VersionBit(sbTLS12));
  TRef<IwltCertStorage> trusted = MakeRef<TwltMemoryCertStorage>();
  // Only the root is trusted here; the intermediate certificate is in the server's own store.
  trusted->Add(TX509Cert(TTestPKI::Shared().Root().Cert.get(), nullptr), false);
  transport.SetCertStorage(trusted);
  transport.Extensions().ServerName = "localhost";
}

// Does a single receive, so it suits short replies that arrive in one piece.
std::string Exchange(TwltSSLIOHandlerTransport& transport, const std::string& line) {
  transport.Send(line.data(), static_cast<int>(line.size()));
  char buffer[256];
  const int n = transport.Recv(buffer, sizeof buffer);
  // A negative result becomes an empty string; cast directly to size_t it would be a huge length.
  return std::string(buffer, static_cast<std::size_t>(std::max(n, 0)));
}

TEST(SSLServer, ClosedSessionIsResumedOnlyWhenAsked) {
  for (bool resume : {true, false}) {
    SCOPED_TRACE(resume);
    // A new pool for each round, so the first connection has nothing to resume and must report
    // "full".
    TServerShared shared;
    TServerThreads server(shared, 2, false, [](TwltSSLServer& session, int) {
      ReadLine(session);
      session.Write(session.SessionResumed() ? "resumed\n" : "full\n");
    });
    TwltSSLIOHandlerTransport transport;
    SetUpClient(transport);
    transport.SetUseSessionResumption(resume);
    transport.Connect(server.Host(), server.Port());
    EXPECT_EQ(Exchange(transport, "one\n"), "full\n");
    transport.Close();
    EXPECT_FALSE(transport.Connected());
    EXPECT_EQ(transport.Send("x", 1), 0);
    // The same transport object connects again, since the session to resume is remembered on the
    // client side too.
    transport.Connect(server.Host(), server.Port());
    EXPECT_EQ(Exchange(transport, "two\n"), resume ? "resumed\n" : "full\n");
    // The client's view must agree with what the server reported in its reply.
    EXPECT_EQ(transport.SecureClient().SessionResumed(), resume);
  }
}

TEST(SSLServer, ClientCertNameIsTheSubjectOfTheClientCertificate) {
  const TTestPKI& pki = TTestPKI::Shared();
  TwltSSLServer idle;
  // A session that was never opened has an empty name, not an error.
  EXPECT_EQ(idle.ClientCertName(), "");
  struct Case {
    const char* Name;
    bool SendCert;
    std::string Expected;
  } cases[] = {
      {"with certificate", true, TX509Cert(pki.Client().Cert.get(), nullptr).SubjectName()},
      {"without certificate", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TServerShared shared;
    // Differs from both expected values, so an empty name can be told from a callback that has not
    // run.
    std::string seen = "unset";
    TServerThreads server(shared, 1, true, [&](TwltSSLServer& session, int) {
      seen = session.ClientCertName();
      session.Write("ok\n");
    });
    TwltSSLIOHandlerTransport transport;
    SetUpClient(transport);
    TRef<IwltCertStorage> own = MakeRef<TwltMemoryCertStorage>();
    if (c.SendCert) {
      own->Add(TX509Cert(pki.Client().Cert.get(), pki.Client().Key.get()), true);
      own->Add(TX509Cert(pki.Intermediate().Cert.get(), nullptr), false);
    }
    // Also set when the store is empty: the server asks for a certificate, gets none and still
    // completes the handshake.
    transport.SetClientCertStorage(own);
    transport.Connect(server.Host(), server.Port());
    char buffer[8];
    // The three bytes of "ok\n" show that the handshake succeeded in both cases.
    EXPECT_EQ(transport.Recv(buffer, sizeof buffer), 3);
    transport.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return seen != "unset"; }));
    EXPECT_EQ(seen, c.Expected);
  }
}

TEST(SSLServer, SessionsOnManyThreadsShareStoresAndPool) {
  TServerShared shared;
  constexpr int kClients = 6;
  std::atomic<int> served{0};
  // `number` is the order of acceptance and need not match the client's index: client 3, if
  // accepted first, receives "1:c3\n". The clients therefore look only for the part from the colon
  // on.
  TServerThreads server(shared, kClients, false, [&](TwltSSLServer& session, int number) {
    const std::string line = ReadLine(session);
    session.Write(std::to_string(number) + ":" + line);
    ++served;
  });
  std::vector<std::thread> clients;
  std::atomic<int> answered{0};
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      TwltSSLIOHandlerTransport transport;
      SetUpClient(transport);
      transport.Connect(server.Host(), server.Port());
      const std::string reply = Exchange(transport, "c" + std::to_string(i) + "\n");
      if (reply.find(":c" + std::to_string(i) + "\n") != std::string::npos) ++answered;
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(answered.load(), kClients);
  // The counter rises after the write, so a client can have its reply before its session is
  // counted.
  EXPECT_TRUE(WaitUntil([&] { return served.load() == kClients; }));
  EXPECT_EQ(shared.Certs.Count(), 3);
}

TEST(SSLServer, SilentCloseSendsNoAlertWhileOpenAndShutdownDo) {
  struct Case {
    const char* Name;
    std::function<void(TwltSSLIOHandlerTransport&)> End;
    int ServerRead;  // 0: close_notify came; -1: the connection ended without it
  } cases[] = {
      {"Close", [](TwltSSLIOHandlerTransport& t) { t.Close(); }, -1},
      {"Disconnect", [](TwltSSLIOHandlerTransport& t) { t.Disconnect(); }, -1},
      {"Open", [](TwltSSLIOHandlerTransport& t) { t.Open(); }, 0},
      {"shutdown", [](TwltSSLIOHandlerTransport& t) { t.shutdown(SHUT_WR); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TServerShared shared;
    // 99 is no possible result of a one-byte read, so it marks a read that has not returned.
    std::atomic<int> read{99};
    TServerThreads server(shared, 1, false, [&](TwltSSLServer& session, int) {
      ReadLine(session);
      session.Write("ok\n");
      char byte = 0;
      // Blocks until the client ends the connection, and the result shows how it did.
      read = session.Read(&byte, 1);
    });
    TwltSSLIOHandlerTransport transport;
    SetUpClient(transport);
    transport.Connect(server.Host(), server.Port());
    EXPECT_EQ(Exchange(transport, "hi\n"), "ok\n");
    c.End(transport);
    ASSERT_TRUE(WaitUntil([&] { return read.load() != 99; }, 5000ms));
    EXPECT_EQ(read.load(), c.ServerRead);
    EXPECT_FALSE(transport.Connected());
    transport.Disconnect();
  }
}

TEST(SSLServer, AttachingWritesOnlyTheSessionAndNotificationsAreRefused) {
  TServerShared shared;
  {
    TwltSSLServer session;
    // Attaching the same store twice is accepted and leaves it attached.
    session.SetCertStorage(&shared.Certs);
    session.SetCertStorage(&shared.Certs);
    session.SetSessionPool(&shared.Pool);
    EXPECT_EQ(session.CertStorage(), &shared.Certs);
    EXPECT_EQ(session.SessionPool(), &shared.Pool);
    ExpectRaises<EwltException>(
        [&] { session.Notification(nullptr, TOperation::opRemove); },
        "ancestor overridden for thread safety. this should never be called.");
  }
  // The shared objects outlive the session untouched.
  EXPECT_EQ(shared.Certs.Count(), 3);
  EXPECT_NE(shared.Pool.Context(), nullptr);
  TwltSSLServer noCert;
  // The expected error names the missing certificate, although the descriptor is invalid too.
  EXPECT_FALSE(noCert.Open(-1));
  EXPECT_EQ(noCert.Error(), "no server certificate with a private key");
}

}  // namespace
}  // namespace halyard
