// The HL7 client over a fake connection manager (monitor records, the texts of a send that found
// no server, failures raised again and never recorded as responses), and the socket pool: reuse
// by name, the cache limit, what is destroyed, failed MLLP exchanges that must never be reused,
// and DisconnectAll breaking off a send blocked on another thread.
#include "connection/ClientObj.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "connection/HL7MonitorIntf.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "ebobj/ebTransportServices.h"
#include "support/FakeHL7Connection.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/net/ScriptedPeer.h"
#include "util/RegisterUtil.h"
#include "util/UtilExceptions.h"
#include "util/ebString.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltHTTP.h"
#include "wlt/wltIdHL7.h"

namespace halyard {
namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------------------------
// The HL7 client

// One call a fake server object received: the operation and its arguments.
struct TServerCall {
  std::string Operation;
  std::string Arguments;
  THL7MessageType Type = THL7MessageType::mtORU_R;
};

// Answers "<operation> reply", or raises `Failure` when one is set.
class TFakeServerObject : public TFakeHL7Connection {
 public:
  using TFakeHL7Connection::SendAdminMessage;
  using TFakeHL7Connection::SendPITMessage;
  std::string SendHL7Message(const std::string& inMessage, THL7MessageType type) override {
    return Answer("SendHL7Message", inMessage, type);
  }
  std::string SendPITMessage(const std::string& inMessage) override {
    return Answer("SendPITMessage", inMessage, THL7MessageType::mtORU_R);
  }
  std::string SendAdminMessage(const std::string& queryString, const std::string& inMessage,
                               THL7MessageType type) override {
    return Answer("SendAdminMessage", queryString + "|" + inMessage, type);
  }
  void GetUnspecifiedData(const std::string& url, TStream& outStream, std::string& contentType,
                          THL7MessageType type) override {
    Calls.push_back({"GetUnspecifiedData", url + "|" + contentType, type});
    if (Failure) Failure();
    const std::string page = "<html>" + url + "</html>";
    outStream.WriteBuffer(page.data(), static_cast<std::int64_t>(page.size()));
    contentType = "text/html";
  }
  bool OnLAN() override { return Lan; }
  bool ServerAlive() override { return Alive; }

  std::vector<TServerCall> Calls;
  std::function<void()> Failure;
  bool Lan = false;
  bool Alive = false;

 private:
  std::string Answer(const std::string& operation, const std::string& arguments,
                     THL7MessageType type) {
    Calls.push_back({operation, arguments, type});
    if (Failure) Failure();
    return operation + " reply";
  }
};

// Knows servers by exact name and records the names it was asked for; an unknown name gives
// no server object.
class TFakeConnectionManager : public TStubConnectionManager {
 public:
  void DisconnectAll() override {}
  TRef<IHL7Connect> ServerConnection(const std::string& server) override {
    Asked.push_back(server);
    auto known = Servers.find(server);
    return known == Servers.end() ? nullptr : TRef<IHL7Connect>(known->second);
  }
  std::map<std::string, TRef<TFakeServerObject>> Servers;
  std::vector<std::string> Asked;
};

class HL7ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUtil();
    Log = MakeRef<TLinesLog>();
    TTestServices services;
    services.Log = Log;
    StartTestFramework(services);
    Manager = MakeRef<TFakeConnectionManager>();
    Default = MakeRef<TFakeServerObject>();
    Manager->Servers["DEFAULT"] = Default;
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Manager); });
    Monitor = GetHL7Monitor();
    Monitor->Clear();
    Monitor->SetActive(true);
  }
  void TearDown() override {
    Monitor->SetActive(false);
    Monitor->Clear();
    SetConnectionManagerAccessor(nullptr);
    StopTestFramework();
  }

  std::vector<TLoggedCall> HandledExceptions() {
    std::vector<TLoggedCall> handled;
    for (const TLoggedCall& call : Log->Calls())
      if (call.Message == "TebHL7Client.HandleException") handled.push_back(call);
    return handled;
  }

  TRef<TLinesLog> Log;
  TRef<TFakeConnectionManager> Manager;
  TRef<TFakeServerObject> Default;
  TRef<IHL7Monitor> Monitor;
};

// The three sends, each as the client calls it, with what the server and the monitor see.
struct TSendCase {
  const char* Name;
  std::function<std::string(TebHL7Client&)> Send;
  TServerCall Expected;
  std::string MonitorRequest;
  std::string NoServerText;
};

std::vector<TSendCase> SendCases() {
  return {
      {"HL7", [](TebHL7Client& c) { return c.SendHL7Message("MSH|1", THL7MessageType::mtSTF); },
       {"SendHL7Message", "MSH|1", THL7MessageType::mtSTF}, "MSH|1", "Disconnected during Send"},
      {"PIT", [](TebHL7Client& c) { return c.SendPITMessage("PIT 1"); },
       {"SendPITMessage", "PIT 1", THL7MessageType::mtORU_R}, "PIT 1", "Disconnected in PIT Send"},
      {"admin",
       [](TebHL7Client& c) {
         return c.SendAdminMessage("METHOD=STATUS", "body", THL7MessageType::mtMASTER);
       },
       {"SendAdminMessage", "METHOD=STATUS|body", THL7MessageType::mtMASTER},
       "HTTP Post: METHOD=STATUS", "Disconnected in Send Admin Message"},
  };
}

TEST_F(HL7ClientTest, SendsThroughTheNamedServerAndRecordsTheExchange) {
  TRef<TFakeServerObject> lab = MakeRef<TFakeServerObject>();
  Manager->Servers["LAB"] = lab;
  for (const TSendCase& c : SendCases()) {
    SCOPED_TRACE(c.Name);
    Monitor->Clear();
    Manager->Asked.clear();
    lab->Calls.clear();
    TebHL7Client client;
    client.SetConnectionName("LAB");
    EXPECT_EQ(c.Send(client), c.Expected.Operation + " reply");
    EXPECT_EQ(Manager->Asked, std::vector<std::string>{"LAB"});
    ASSERT_EQ(lab->Calls.size(), 1u);
    EXPECT_EQ(lab->Calls[0].Operation, c.Expected.Operation);
    EXPECT_EQ(lab->Calls[0].Arguments, c.Expected.Arguments);
    EXPECT_EQ(lab->Calls[0].Type, c.Expected.Type);
    ASSERT_EQ(Monitor->Count(), 1);
    EXPECT_EQ(Monitor->GetMessageSet(0)->Request(), c.MonitorRequest);
    EXPECT_EQ(Monitor->GetMessageSet(0)->Response(), c.Expected.Operation + " reply");
    // It keeps no connection.
    EXPECT_FALSE(client.Connected());
  }
  EXPECT_TRUE(Default->Calls.empty());

  // With the monitor off nothing is recorded, and the reply still comes.
  Monitor->Clear();
  Monitor->SetActive(false);
  TebHL7Client client;
  EXPECT_EQ(client.SendPITMessage("quiet"), "SendPITMessage reply");
  EXPECT_EQ(Monitor->Count(), 0);
}

TEST_F(HL7ClientTest, ASendThatFindsNoServerAnswersItsDisconnectedText) {
  for (const TSendCase& c : SendCases()) {
    SCOPED_TRACE(c.Name);
    Monitor->Clear();
    TebHL7Client client;
    client.SetConnectionName("NOWHERE");
    EXPECT_EQ(c.Send(client), c.NoServerText);
    ASSERT_EQ(Monitor->Count(), 1);
    EXPECT_EQ(Monitor->GetMessageSet(0)->Response(), c.NoServerText);
  }
  EXPECT_TRUE(Default->Calls.empty());
}

TEST_F(HL7ClientTest, AFailureIsLoggedAndRaisedAgainWithNoMonitorResponse) {
  Default->Failure = [] { throw EHL7ConnectException("server down"); };
  for (const TSendCase& c : SendCases()) {
    SCOPED_TRACE(c.Name);
    Monitor->Clear();
    Log->Clear();
    TebHL7Client client;
    try {
      c.Send(client);
      ADD_FAILURE() << "nothing raised";
    } catch (const EHL7Exception& e) {
      EXPECT_EQ(e.ClassName(), "EHL7ConnectException");
      EXPECT_EQ(e.Message(), "server down");
      EXPECT_EQ(e.RaisedBy(), "TebHL7Client");
    }
    ASSERT_EQ(Monitor->Count(), 1);
    EXPECT_EQ(Monitor->GetMessageSet(0)->Request(), c.MonitorRequest);
    EXPECT_EQ(Monitor->GetMessageSet(0)->Response(), "");
    std::vector<TLoggedCall> handled = HandledExceptions();
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].Value, "EHL7ConnectException: server down");
  }

  // A failure outside the HL7 family comes back as EForeignError naming it.
  Default->Failure = [] { throw std::runtime_error("socket gone"); };
  TebHL7Client client;
  try {
    client.SendHL7Message("MSH|2", THL7MessageType::mtORU_W);
    ADD_FAILURE() << "nothing raised";
  } catch (const EHL7Exception& e) {
    EXPECT_EQ(e.ClassName(), "EForeignError");
    EXPECT_EQ(e.ForeignClassName(), "runtime_error");
  }
}

TEST_F(HL7ClientTest, WithoutAConnectionManagerEveryCallRaises) {
  SetConnectionManagerAccessor(nullptr);
  TebHL7Client client;
  for (const TSendCase& c : SendCases()) {
    SCOPED_TRACE(c.Name);
    ExpectRaises<EHL7ServerNotAccessible>([&] { c.Send(client); }, "No connection manager");
  }
  TMemoryStream out;
  std::string contentType;
  ExpectRaises<EHL7ServerNotAccessible>(
      [&] { client.GetUnspecifiedData("help.htm", out, contentType, THL7MessageType::mtMASTER); },
      "No connection manager");
  ExpectRaises<EHL7ServerNotAccessible>([&] { client.OnLAN(); }, "No connection manager");
  EXPECT_EQ(HandledExceptions().size(), 4u);
}

TEST_F(HL7ClientTest, DataRequestAndServerStateQuestions) {
  TRef<TFakeServerObject> lab = MakeRef<TFakeServerObject>();
  Manager->Servers["LAB"] = lab;
  TebHL7Client client;
  client.SetConnectionName("LAB");

  TMemoryStream out;
  std::string contentType = "stale";
  client.GetUnspecifiedData("help/index.htm", out, contentType, THL7MessageType::mtMASTER);
  EXPECT_EQ(StreamToString(out), "<html>help/index.htm</html>");
  EXPECT_EQ(contentType, "text/html");
  ASSERT_EQ(lab->Calls.size(), 1u);
  // The content type is cleared before the server sees it; the request is not monitored.
  EXPECT_EQ(lab->Calls[0].Arguments, "help/index.htm|");
  EXPECT_EQ(lab->Calls[0].Type, THL7MessageType::mtMASTER);
  EXPECT_EQ(Monitor->Count(), 0);

  lab->Failure = [] { throw EHL7ConnectException("no page"); };
  ExpectRaises<EHL7ConnectException>(
      [&] { client.GetUnspecifiedData("x", out, contentType, THL7MessageType::mtMASTER); },
      "no page");

  // OnLAN and ServerAlive ask the default server whatever the connection name says.
  Default->Lan = true;
  Default->Alive = true;
  EXPECT_TRUE(client.OnLAN());
  EXPECT_TRUE(client.ServerAlive());
  Manager->Servers.clear();
  EXPECT_FALSE(client.OnLAN());
  EXPECT_FALSE(client.ServerAlive());
}

TEST(HL7ClientDefaults, StartAsTheComponentIsPlacedOnAForm) {
  TebHL7Client client;
  EXPECT_EQ(client.ConnectionName(), "DEFAULT");
  EXPECT_TRUE(client.ReadFromConfig());
  EXPECT_EQ(client.ConnectionType(), THL7ConnectionType::Indy);
  client.SetBlockingRegistration(true);
  EXPECT_FALSE(client.BlockingRegistration());
  EXPECT_FALSE(client.Connected());
}

// ---------------------------------------------------------------------------------------------
// The socket pool

// Records which watched components were destroyed.
class TDestroyedClients : public TComponent {
 public:
  template <class T>
  T* Watch(T* client) {
    client->FreeNotification(this);
    return client;
  }
  bool Destroyed(const TObject* client) const { return FDestroyed.count(client) > 0; }
  // Forgets what was destroyed (addresses are reused by the next clients made).
  void Forget() { FDestroyed.clear(); }
  std::size_t Count() const { return FDestroyed.size(); }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    if (operation == TOperation::opRemove) FDestroyed.insert(component);
  }

 private:
  std::set<const TObject*> FDestroyed;
};

// An object of a class the pool does not pool, registered for DisconnectAll; `Failure` raises.
class TFakeActiveConnection : public TActiveConnection {
 public:
  explicit TFakeActiveConnection(std::function<void()> failure = nullptr)
      : FFailure(std::move(failure)) {}
  void Disconnect() override {
    ++Disconnects;
    if (FFailure) FFailure();
  }
  int Disconnects = 0;

 private:
  std::function<void()> FFailure;
};

class SocketPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log = MakeRef<TLinesLog>();
    TTestServices services;
    services.Log = Log;
    StartTestFramework(services);
  }
  void TearDown() override { StopTestFramework(); }

  // An HTTP client from the pool, connected to the echo server.
  TwltHTTPClient* ConnectedHttp(TSocketPool& pool, const std::string& name) {
    TwltHTTPClient* client = Destroyed.Watch(pool.Pop(name));
    client->SetHost(Echo.Host());
    client->SetPort(Echo.Port());
    client->Connect();
    EXPECT_TRUE(client->Connected());
    return client;
  }

  TRef<TLinesLog> Log;
  testnet::TEchoServer Echo;
  TDestroyedClients Destroyed;
};

TEST_F(SocketPoolTest, ReusesAConnectedClientByNameInAnyCase) {
  TSocketPool pool(4);
  TwltHTTPClient* client = ConnectedHttp(pool, "lab server");
  EXPECT_EQ(pool.ActiveCount(), 1);
  pool.Push("LAB SERVER", client);
  EXPECT_EQ(pool.ActiveCount(), 0);
  EXPECT_EQ(pool.Pop("Lab Server"), client);
  EXPECT_EQ(pool.ActiveCount(), 1);
  // Another name gets a new client with nothing set.
  TwltHTTPClient* other = Destroyed.Watch(pool.Pop("lab"));
  EXPECT_NE(other, client);
  EXPECT_EQ(other->Host(), "");
  EXPECT_FALSE(other->Connected());
  EXPECT_EQ(pool.ActiveCount(), 2);
  pool.Push("lab", other);
  pool.Push("lab server", client);
  EXPECT_EQ(Destroyed.Count(), 0u);

  // LLP_Pop gives an MLLP client in the client role, never an idle HTTP client of the name.
  TidHL7* mllp = Destroyed.Watch(pool.LLP_Pop("lab server"));
  EXPECT_FALSE(mllp->IsListener());
  EXPECT_EQ(pool.Pop("lab server"), client);
  pool.Push("lab server", client);
  pool.RemoveFromActiveList(mllp);
  delete mllp;
}

TEST_F(SocketPoolTest, TheCacheLimitDecidesWhatIsKept) {
  struct Case {
    const char* Name;
    bool PushConnected;
    bool PushedKept;
    bool OldestKept;
  } cases[] = {
      {"connected pushes out the oldest", true, true, false},
      {"disconnected into a full list is destroyed", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Destroyed.Forget();
    TSocketPool pool(4);
    std::vector<TwltHTTPClient*> idle;
    for (int i = 0; i < 4; ++i) idle.push_back(ConnectedHttp(pool, "lab"));
    TwltHTTPClient* fifth = c.PushConnected ? ConnectedHttp(pool, "lab")
                                            : Destroyed.Watch(pool.Pop("lab"));
    for (TwltHTTPClient* client : idle) pool.Push("lab", client);
    pool.Push("lab", fifth);
    EXPECT_EQ(pool.ActiveCount(), 0);
    EXPECT_EQ(Destroyed.Destroyed(fifth), !c.PushedKept);
    EXPECT_EQ(Destroyed.Destroyed(idle[0]), !c.OldestKept);
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(Destroyed.Destroyed(idle[i]));
    // Newest first.
    EXPECT_EQ(pool.Pop("lab"), c.PushedKept ? fifth : idle[3]);
  }

  // A disconnected client is kept while there is room, for its next user to reconnect.
  Destroyed.Forget();
  TSocketPool pool(2);
  TwltHTTPClient* dead = Destroyed.Watch(pool.Pop("lab"));
  pool.Push("lab", dead);
  EXPECT_FALSE(Destroyed.Destroyed(dead));
  EXPECT_EQ(pool.Pop("lab"), dead);
  pool.Push("lab", dead);
}

TEST_F(SocketPoolTest, ClientsWithNoPlaceAreDestroyedAndUnknownOnesRefused) {
  TSocketPool pool(4);
  // A name never popped.
  TwltHTTPClient* stray = Destroyed.Watch(new TwltHTTPClient());
  pool.Push("never", stray);
  EXPECT_TRUE(Destroyed.Destroyed(stray));

  // After UpdateServers the names are forgotten: idle and late clients are destroyed.
  TwltHTTPClient* idle = ConnectedHttp(pool, "lab");
  TwltHTTPClient* late = ConnectedHttp(pool, "lab");
  pool.Push("lab", idle);
  pool.UpdateServers();
  EXPECT_TRUE(Destroyed.Destroyed(idle));
  pool.Push("lab", late);
  EXPECT_TRUE(Destroyed.Destroyed(late));
  EXPECT_EQ(pool.ActiveCount(), 0);

  // A class the pool does not pool leaves the active list and stays alive.
  TFakeActiveConnection other;
  pool.AddToActiveList(&other);
  pool.Pop("lab");  // makes the name known
  ExpectRaises<Exception>([&] { pool.Push("lab", &other); }, "Unknown Connection Object");
  EXPECT_EQ(pool.ActiveCount(), 1);

  ExpectRaisesPrefix<EAssertionFailed>([&] { pool.Push("lab", nullptr); },
                                       "trying to push a nil client");
  pool.SetCacheSize(0);
  EXPECT_EQ(pool.CacheSize(), 0);
  ExpectRaisesPrefix<EAssertionFailed>([&] { pool.Push("lab", nullptr); }, "Assertion failure");
  ExpectRaisesPrefix<EAssertionFailed>([] { TSocketPool bad(0); }, "Must have at least one item");
}

TEST_F(SocketPoolTest, ActiveListRecordsRegisteredObjects) {
  TSocketPool pool(4);
  TFakeActiveConnection a;
  TFakeActiveConnection b;
  pool.AddToActiveList(&a);
  pool.AddToActiveList(&b);
  pool.AddToActiveList(&a);
  EXPECT_EQ(pool.ActiveCount(), 3);
  pool.RemoveFromActiveList(&a);
  EXPECT_EQ(pool.ActiveCount(), 2);
  pool.DisconnectAll();
  EXPECT_EQ(a.Disconnects, 1);
  EXPECT_EQ(b.Disconnects, 1);
  pool.RemoveFromActiveList(&a);
  pool.RemoveFromActiveList(&a);  // not there any more: nothing happens
  pool.RemoveFromActiveList(&b);
  EXPECT_EQ(pool.ActiveCount(), 0);
}

TEST_F(SocketPoolTest, DisconnectAllLogsFailuresAndStopsOnlyForUnexpectedOnes) {
  struct Case {
    const char* Name;
    std::function<void()> Failure;
    bool WalkGoesOn;
    std::vector<std::string> Logged;  // "<level>|<message>|<value>"
  } cases[] = {
      {"closed socket", [] { throw EIdClosedSocket("closed"); }, true,
       {"2|TSocketPool.DisconnectAll-1|EIdClosedSocket: closed"}},
      {"anything else", [] { throw EwltHL7("broken"); }, false,
       {"2|Error disconnecting Active Sockets|", "2|TSocketPool.DisconnectAll-2|EwltHL7: broken"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Log->Clear();
    TSocketPool pool(4);
    TFakeActiveConnection first;
    TFakeActiveConnection failing(c.Failure);
    TFakeActiveConnection last;
    for (TFakeActiveConnection* connection : {&first, &failing, &last})
      pool.AddToActiveList(connection);
    pool.DisconnectAll();
    EXPECT_EQ(first.Disconnects, 1);
    EXPECT_EQ(failing.Disconnects, 1);
    EXPECT_EQ(last.Disconnects, c.WalkGoesOn ? 1 : 0);
    std::vector<std::string> logged;
    for (const TLoggedCall& call : Log->Calls())
      logged.push_back(std::to_string(call.Level) + "|" + call.Message + "|" + call.Value);
    EXPECT_EQ(logged, c.Logged);
    // The entries stay for their users to push.
    EXPECT_EQ(pool.ActiveCount(), 3);
    for (TFakeActiveConnection* connection : {&first, &failing, &last})
      pool.RemoveFromActiveList(connection);
  }
}

// A client broken off between two commands still holds its (shut down) socket: the user's Push
// closes it, so the pool keeps it as a disconnected client that its next user connects again.
TEST_F(SocketPoolTest, AnHttpClientBrokenOffBetweenCommandsComesBackDisconnected) {
  TSocketPool pool(4);
  TwltHTTPClient* client = ConnectedHttp(pool, "web");
  pool.DisconnectAll();
  EXPECT_TRUE(client->Connected());  // only shut down, from the pool's thread
  pool.Push("web", client);
  EXPECT_FALSE(Destroyed.Destroyed(client));
  EXPECT_EQ(pool.Pop("web"), client);
  EXPECT_FALSE(client->Connected());
  client->Connect();
  EXPECT_TRUE(client->Connected());
  // Only DisconnectAll marks a client: the next Push keeps it connected.
  pool.Push("web", client);
  EXPECT_EQ(pool.Pop("web"), client);
  EXPECT_TRUE(client->Connected());
  pool.Push("web", client);
}

const std::string kPoolRequest = "MSH|^~\\&|HALYARD|\rPID|1||42\r";

std::string MllpFrame(const std::string& payload) {
  return "\x0B" + payload + "\x1C\x0D";
}

// An exchange that did not complete leaves its connection in a state nobody can trust (the rest
// of a late reply would be read as the next request's): such a client never comes back out of
// the pool, whatever Connected says.
TEST_F(SocketPoolTest, AnMllpClientWhoseExchangeFailedIsNeverPoppedAgain) {
  const std::size_t requestFrame = kPoolRequest.size() + 3;
  struct Case {
    const char* Name;
    std::vector<testnet::TPeerStep> Script;
    bool Completed;
  } cases[] = {
      {"whole reply", {testnet::ExpectBytes(requestFrame), testnet::Send(MllpFrame("ACK|1"))},
       true},
      {"silent peer", {testnet::ExpectBytes(requestFrame), testnet::Silent(3000)}, false},
      {"broken trailer",
       {testnet::ExpectBytes(requestFrame), testnet::Send("\x0B" "ACK|1\x1CX"),
        testnet::Silent(3000)},
       false},
      {"late reply after a time-out",
       {testnet::ExpectBytes(requestFrame), testnet::Pause(400),
        testnet::Send(MllpFrame("late")), testnet::Silent(3000)},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Destroyed.Forget();
    testnet::TScriptedPeer peer(c.Script);
    TSocketPool pool(4);
    TidHL7* client = Destroyed.Watch(pool.LLP_Pop("mllp"));
    client->SetAddress(peer.Host());
    client->SetPort(peer.Port());
    client->SetRecvTimeout(200);
    client->Start();
    ASSERT_TRUE(client->Connected());
    std::string reply;
    client->SynchronousSend(kPoolRequest, reply);
    EXPECT_EQ(client->LastSendCompleted(), c.Completed);
    pool.Push("mllp", client);
    EXPECT_EQ(pool.ActiveCount(), 0);
    EXPECT_EQ(Destroyed.Destroyed(client), !c.Completed);
    TidHL7* next = pool.LLP_Pop("mllp");
    if (c.Completed) {
      EXPECT_EQ(next, client);
      EXPECT_TRUE(next->Connected());
    } else {
      EXPECT_FALSE(next->Connected());  // a new client
    }
    pool.Push("mllp", next);
    peer.Stop();
  }
}

// The user of a client is blocked in SynchronousSend on its own thread while the connection
// manager drops every connection: the send fails at once, the user pushes the client back and
// it is destroyed. Clean under ThreadSanitizer.
TEST_F(SocketPoolTest, DisconnectAllBreaksOffASendBlockedOnAnotherThread) {
  const std::size_t requestFrame = kPoolRequest.size() + 3;
  testnet::TScriptedPeer blockedPeer({testnet::ExpectBytes(requestFrame), testnet::Silent(20000)});
  testnet::TScriptedPeer idlePeer(
      {testnet::ExpectBytes(requestFrame), testnet::Send(MllpFrame("ACK|1")), testnet::Silent(20000)});
  TSocketPool pool(4);

  // A second client between exchanges, its last one complete: cut off too, it must not be
  // reused either.
  TidHL7* idle = Destroyed.Watch(pool.LLP_Pop("mllp"));
  idle->SetAddress(idlePeer.Host());
  idle->SetPort(idlePeer.Port());
  idle->Start();
  std::string idleReply;
  idle->SynchronousSend(kPoolRequest, idleReply);
  ASSERT_EQ(idleReply, "ACK|1");
  ASSERT_TRUE(idle->LastSendCompleted());

  std::atomic<bool> sending{false};
  std::atomic<bool> finished{false};
  std::string failure;
  std::chrono::steady_clock::duration blockedFor{};
  TidHL7* blocked = nullptr;
  std::thread user([&] {
    blocked = Destroyed.Watch(pool.LLP_Pop("mllp"));
    blocked->SetAddress(blockedPeer.Host());
    blocked->SetPort(blockedPeer.Port());
    blocked->SetRecvTimeout(0);  // waits for the reply without limit
    blocked->Start();
    std::string reply;
    sending = true;
    auto started = std::chrono::steady_clock::now();
    try {
      blocked->SynchronousSend(kPoolRequest, reply);
      failure = "reply: " + reply;
    } catch (const Exception& e) {
      failure = e.ClassName();
    }
    blockedFor = std::chrono::steady_clock::now() - started;
    pool.Push("mllp", blocked);
    finished = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return sending.load(); }, 5s));
  ASSERT_TRUE(WaitUntil([&] { return blockedPeer.Expected().size() == 1; }, 5s));
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(finished.load());
  pool.DisconnectAll();
  bool ended = WaitUntil([&] { return finished.load(); }, 5s);
  if (!ended) blockedPeer.Stop();  // let the thread go before joining
  user.join();
  ASSERT_TRUE(ended);
  EXPECT_LT(blockedFor, 5s);
  // The reply read fails, either as end of stream or as an aborted socket.
  EXPECT_TRUE(failure == "EwltSocketEOF" || failure == "EwltSocketError") << failure;
  EXPECT_EQ(pool.ActiveCount(), 1);
  EXPECT_TRUE(Destroyed.Destroyed(blocked));

  EXPECT_FALSE(idle->LastSendCompleted());
  pool.Push("mllp", idle);
  EXPECT_TRUE(Destroyed.Destroyed(idle));
  EXPECT_EQ(pool.ActiveCount(), 0);
  TidHL7* next = pool.LLP_Pop("mllp");
  EXPECT_FALSE(next->Connected());  // a new client
  pool.Push("mllp", next);
}

// The same for an HTTP client waiting for a response head: the command fails at once with the
// client's socket error instead of waiting out its time-out, and is not sent again.
TEST_F(SocketPoolTest, DisconnectAllBreaksOffAnHttpCommandBlockedOnAnotherThread) {
  testnet::TScriptedPeer peer({testnet::ExpectHead(), testnet::Silent(20000)});
  TSocketPool pool(4);
  std::atomic<bool> finished{false};
  int status = 0;
  std::string raised;
  std::chrono::steady_clock::duration blockedFor{};
  std::thread user([&] {
    TwltHTTPClient* client = pool.Pop("web");
    client->SetTimeout(15000);
    TMemoryStream output;
    auto started = std::chrono::steady_clock::now();
    try {
      status = client->Get("http://" + peer.Host() + ":" + std::to_string(peer.Port()) + "/x",
                           output);
    } catch (const Exception& e) {
      status = -1;
      raised = e.ClassName() + ": " + e.Message();
    }
    blockedFor = std::chrono::steady_clock::now() - started;
    pool.Push("web", client);
    finished = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return peer.Expected().size() == 1; }, 5s));
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(finished.load());
  pool.DisconnectAll();
  bool ended = WaitUntil([&] { return finished.load(); }, 5s);
  if (!ended) peer.Stop();
  user.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(raised.rfind("EwltHTTPProtocolException: HTTP socket error", 0), 0u) << raised;
  EXPECT_LT(blockedFor, 5s);
  EXPECT_EQ(pool.ActiveCount(), 0);
  EXPECT_EQ(peer.Expected().size(), 1u);  // no second attempt
}

TEST(SocketPoolProcess, OnePoolWithACacheOfFour) {
  TRef<ISocketPool> pool = GetSocketPool();
  EXPECT_EQ(pool->CacheSize(), 4);
  EXPECT_EQ(GetSocketPool().get(), pool.get());
  std::vector<ISocketPool*> seen(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back([&seen, i] { seen[i] = GetSocketPool().get(); });
  for (std::thread& t : threads) t.join();
  for (ISocketPool* p : seen) EXPECT_EQ(p, pool.get());
}

}  // namespace
}  // namespace halyard
