// The print receiver on its thread: the reply to each kind of job, jobs that end early, clients
// that go, a reply sent in pieces, the name held by someone else, jobs over the size limit, and
// clients too slow to keep it.
#include "capture/UQdPrnThreadedServer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>
#include <mutex>

#include "capture/CapturePDFPages.h"
#include "capture/CaptureTestPDF.h"
#include "capture/EMFMetafile.h"
#include "capture/QDPrnProtocolServer.h"
#include "capture/QdPrnReceiverSettings.h"
#include "ebobj/PrintTargetServer.h"
#include "capture/RegisterCapture.h"
#include "capture/CaptureExceptions.h"
#include "capture/UNamedPipeCommon.h"
#include "images/PDFReadBack.h"
#include "capture/UNamedPipeServer.h"
#include "support/EMFPageWriter.h"
#include "support/FakeStore.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::string ReceiverTestTarget() {
  static std::atomic<int> counter{0};
  return "receiver-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

bool ReceiverTestAnyPeer(const TLocalPeer&) {
  return true;
}

std::string ReceiverTestPage(const std::u16string& text, std::size_t padding = 0) {
  TEMFPageWriter page;
  page.CreateFont(1, -40, u"Arial");
  page.SelectObject(1);
  page.ExtTextOutW({10, 10, 300, 50}, 10, 40, text);
  if (padding > 0)
    page.Raw(70, EMFTestU32(static_cast<std::uint32_t>(padding)) + std::string(padding, '\x01'));
  return page.Finish();
}

// A receiver running on its thread under a fresh name.
struct TReceiverTestRig {
  explicit TReceiverTestRig(const std::string& target = ReceiverTestTarget())
      : Target(target), Server(Target, 65536, 1000) {
    Handler.SetServer(&Server);
    Thread.SetHandler(&Handler);
  }
  ~TReceiverTestRig() { Stop(); }
  void Start() {
    Thread.Start();
    EXPECT_TRUE(WaitUntil([&] { return Server.Server().Listening(); }));
  }
  void Stop() {
    if (Thread.Started() && !Thread.Finished()) {
      Thread.Terminate();
      Thread.WaitFor();
    }
  }
  std::unique_ptr<TQdPrnProtocolClient> Connect() {
    auto client = std::make_unique<TQdPrnProtocolClient>(Target, 65536);
    // The greeting waits while the receiver finishes with the client before.
    client->Connect(static_cast<int>(TestTimeouts::Short().count()), ReceiverTestAnyPeer);
    return client;
  }
  std::string Target;
  TQdPrnProtocolServer Server;
  TQdPrnServerHandler Handler;
  TQdPrnServerThread Thread;
};

TEST(PrintReceiver, ReplyOfASpoolJobIsItsFirstPageAlone) {
  TReceiverTestRig rig;
  std::vector<std::string> received;
  rig.Handler.OnReceivedSpoolStream = [&](TQdPrnServerHandler&, TStream& stream) {
    received.push_back(StreamText(dynamic_cast<TMemoryStream&>(stream)));
    stream.Seek(0, soEnd);  // the receiver rewinds after the handler
  };
  const std::string first = ReceiverTestPage(u"first");
  bool handed = false;
  rig.Handler.OnReceivedMetafile = [&](TQdPrnServerHandler&, TMetafile& page) {
    handed = page.Bytes() == first;
  };
  rig.Start();
  auto client = rig.Connect();
  // Colour page offset records in the job; the reply's is black-and-white.
  const std::string job =
      EMFSpoolOfPages({first, ReceiverTestPage(u"second"), ReceiverTestPage(u"third")}, 13);
  client->SendJob(42, job, 1000);
  EXPECT_TRUE(client->ReceiveReplyJob(5000) == EMFSpoolOfPages({first}, 14));
  EXPECT_EQ(client->ReplyJobId(), 42u);
  EXPECT_TRUE(handed);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(received[0] == job);
  client->Goodbye(false);
}

TEST(PrintReceiver, PageHandlerChangesWhatGoesBack) {
  TReceiverTestRig rig;
  const std::string changed = ReceiverTestPage(u"stamped");
  rig.Handler.OnReceivedMetafile = [&](TQdPrnServerHandler&, TMetafile& page) {
    page.SetBytes(changed);
  };
  rig.Start();
  auto client = rig.Connect();
  client->SendJob(0, EMFSpoolOfPages({ReceiverTestPage(u"form")}));
  EXPECT_TRUE(client->ReceiveReplyJob(5000) == EMFSpoolOfPages({changed}));
  EXPECT_EQ(client->ReplyJobId(), 0u);
  // A job without a page offset record: the spool header alone.
  client->SendJob(7, EMFTestU32(0x00010000) + EMFTestU32(16) + EMFTestU32(0) + EMFTestU32(0));
  EXPECT_EQ(client->ReceiveReplyJob(5000).size(), 16u);
}

TEST(PrintReceiver, PDFJobIsAnsweredWithItsFirstPage) {
  TReceiverTestRig rig;
  int handedPages = 0;
  rig.Handler.OnReceivedPDFPage = [&](TQdPrnServerHandler&, std::string& page) {
    handedPages = CapturePDFPageCount(page);
  };
  rig.Start();
  auto client = rig.Connect();
  client->SendJob(5, CaptureTestPDF(3));
  const std::string reply = client->ReceiveReplyJob(5000);
  EXPECT_EQ(handedPages, 1);
  EXPECT_EQ(CapturePDFPageCount(reply), 1);
  EXPECT_EQ(CapturePDFPageCount(CaptureReplaceFirstPDFPage(CaptureTestPDF(3), reply)), 3);
}

TEST(PrintReceiver, FirstPageOfAJobOfTwentyThousandPagesComesInUnderASecond) {
  TReceiverTestRig rig;
  rig.Handler.SetMaxJobBytes(kDefaultMaxJobBytes);
  rig.Start();
  const std::string job = CaptureTestPDF(20000);
  auto client = rig.Connect();
  client->SendJob(6, job);
  const auto sent = std::chrono::steady_clock::now();
  const std::string reply = client->ReceiveReplyJob(120000);
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(1) * TestTimeouts::Scale());
  EXPECT_EQ(CapturePDFPageCount(reply), 1);
  EXPECT_LT(reply.size(), 4096u) << "nothing of the other pages goes along";
  ScopedFolder folder;
  const std::string path = folder.File("reply.pdf");
  testing::WriteBytesTo(path, reply);
  EXPECT_EQ(testing::ToolOutput("pdftotext '" + path + "' -").substr(0, 7), "Page 1\n");
}

TEST(PrintReceiver, JobsThatEndEarlyAreDroppedAndTheReceiverGoesOn) {
  struct Case {
    const char* Name;
    std::function<void(TQdPrnProtocolClient&)> Job;
  };
  const std::vector<Case> cases = {
      {"aborted",
       [](TQdPrnProtocolClient& c) {
         c.StartDoc2(1);
         c.SendData("partial", 7);
         c.AbortDoc();
       }},
      {"client gone",
       [](TQdPrnProtocolClient& c) {
         c.StartDoc2(1);
         c.SendData("partial", 7);
         c.Client().Close();
       }},
      {"not a spool or PDF", [](TQdPrnProtocolClient& c) { c.SendJob(1, "plain text job"); }},
      // The receiver ends the connection on the data that passes the limit, so the job's end
      // may meet a closed pipe: it is not sent.
      {"larger than the limit",
       [](TQdPrnProtocolClient& c) {
         const std::string data(5000, 'x');
         c.StartDoc2(1);
         c.SendData(data.data(), static_cast<std::uint32_t>(data.size()));
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    TReceiverTestRig rig;
    rig.Handler.SetMaxJobBytes(4096);
    int metafiles = 0;
    rig.Handler.OnReceivedMetafile = [&](TQdPrnServerHandler&, TMetafile&) { ++metafiles; };
    rig.Start();
    auto client = rig.Connect();
    test.Job(*client);
    if (client->Client().Handle() >= 0) {
      // Nothing is replied: the next message is no START_DOC, or the pipe ends.
      client->Client().SetReceiveTimeout(300);
      EXPECT_THROW(client->ProcessNextMessage(QDPRN_START_DOC), Exception);
      client->Client().Close();
    }
    // The next client is served, with nothing of the dropped job in its reply.
    auto next = rig.Connect();
    next->SendJob(2, EMFSpoolOfPages({ReceiverTestPage(u"next")}));
    EXPECT_TRUE(next->ReceiveReplyJob(static_cast<int>(TestTimeouts::Long().count())) ==
                EMFSpoolOfPages({ReceiverTestPage(u"next")}));
    EXPECT_EQ(next->ReplyJobId(), 2u);
    EXPECT_EQ(metafiles, 1);
  }
}

TEST(PrintReceiver, ReplyGoesInPiecesOfTheBuffer) {
  TReceiverTestRig rig;
  rig.Start();
  // 16 (header) + 8 + page + 16 (page offset record) = 150000.
  const std::size_t pageSize = 150000 - 40;
  const std::string page =
      ReceiverTestPage(u"big", pageSize - ReceiverTestPage(u"big").size() - 12);
  ASSERT_EQ(page.size(), pageSize);
  auto client = rig.Connect();
  client->SendJob(99, EMFSpoolOfPages({page}));
  std::vector<std::uint32_t> pieces;
  std::vector<std::uint32_t> order;
  client->OnStartDoc2 = [&](TQdPrnProtocolBase&, std::uint32_t id) { order.push_back(id); };
  client->OnWriteData = [&](TQdPrnProtocolBase&, const std::uint8_t*, std::uint32_t count) {
    pieces.push_back(count);
  };
  client->OnEndDoc = [&](TQdPrnProtocolBase&) { order.push_back(0xE0D); };
  client->Client().SetReceiveTimeout(5000);
  while (order.size() < 2) client->ProcessNextMessage();
  EXPECT_EQ(pieces, (std::vector<std::uint32_t>{65536, 65536, 18928}));
  EXPECT_EQ(order, (std::vector<std::uint32_t>{99, 0xE0D}));
}

// A capture protocol message as it crosses the pipe: the framed header, then the framed payload.
std::string ReceiverTestMessage(std::uint32_t id, const std::string& payload) {
  const std::string header = EMFTestU32(id) + EMFTestU32(static_cast<std::uint32_t>(payload.size()));
  return EMFTestU32(8) + header + EMFTestU32(static_cast<std::uint32_t>(payload.size())) + payload;
}

// Connects and sends `greeting` at once, then `trickle` a byte every `pause`, reading whatever
// comes, until the receiver ends the connection (true) or `limit` passes (false).
bool ReceiverTestSlowClient(TNamedPipeClient& pipe, const std::string& greeting,
                            const std::string& trickle, std::chrono::milliseconds pause,
                            std::chrono::milliseconds limit) {
  const int fd = pipe.Handle();
  const auto end = std::chrono::steady_clock::now() + limit;
  if (!greeting.empty() &&
      ::send(fd, greeting.data(), greeting.size(), MSG_NOSIGNAL) !=
          static_cast<ssize_t>(greeting.size()))
    return true;
  std::size_t sent = 0;
  while (std::chrono::steady_clock::now() < end) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(pause.count())) > 0) {
      char answer[256];
      if (::recv(fd, answer, sizeof(answer), 0) <= 0) return true;
      continue;
    }
    if (sent < trickle.size() && ::send(fd, trickle.data() + sent, 1, MSG_NOSIGNAL) != 1)
      return true;
    ++sent;
  }
  return false;
}

// A running receiver whose clients have short deadlines, counting the pages it is given.
struct TShortDeadlineRig : TReceiverTestRig {
  TShortDeadlineRig() {
    Server.SetClientDeadlines({DeadlineMs, DeadlineMs, 0});
    Handler.OnReceivedMetafile = [this](TQdPrnServerHandler&, TMetafile&) { ++Metafiles; };
    Start();
  }
  const int DeadlineMs = 300 * TestTimeouts::Scale();
  int Metafiles = 0;
};

TEST(PrintReceiver, SilentAndTricklingClientsAreCutAtTheirDeadlinesWhileARealJobIsCaptured) {
  TShortDeadlineRig rig;
  const int deadlineMs = rig.DeadlineMs;
  const std::string hello = ReceiverTestMessage(QDPRN_HELLO, EMFTestU32(kQdPrnProtocolVersion));
  const std::string startDoc = ReceiverTestMessage(QDPRN_START_DOC, EMFTestU32(1));
  struct Case {
    const char* Name;
    std::string Greeting;
    std::string Trickle;
  } cases[] = {
      {"silent", "", ""},
      {"trickling its greeting", "", hello},
      {"trickling a message after its greeting", hello, startDoc},
  };
  // Served one at a time in the order they connect: each slow one ahead of the real job.
  const auto pause = std::chrono::milliseconds(4 * deadlineMs / 5);
  const auto limit = std::chrono::milliseconds(20 * deadlineMs);
  std::vector<std::unique_ptr<TNamedPipeClient>> pipes;
  std::vector<std::future<bool>> cut;
  for (const Case& c : cases) {
    pipes.push_back(
        std::make_unique<TNamedPipeClient>(std::string(kQdPrnPipePrefix) + rig.Target, ""));
    pipes.back()->Connect(2000, ReceiverTestAnyPeer);
    cut.push_back(std::async(std::launch::async, ReceiverTestSlowClient, std::ref(*pipes.back()),
                             c.Greeting, c.Trickle, pause, limit));
  }
  const auto started = std::chrono::steady_clock::now();
  TQdPrnProtocolClient real(rig.Target, 65536);
  real.Connect(static_cast<int>(limit.count()), ReceiverTestAnyPeer);
  const std::string job = EMFSpoolOfPages({ReceiverTestPage(u"real")});
  real.SendJob(8, job);
  EXPECT_TRUE(real.ReceiveReplyJob(5000) == job);
  // Three deadlines and the real job's own work; the clients ahead held nothing longer.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(8 * deadlineMs));
  EXPECT_EQ(rig.Metafiles, 1);
  for (std::size_t i = 0; i < cut.size(); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_TRUE(cut[i].get()) << "the receiver kept the connection";
  }
  real.Goodbye(false);
}

// A client sending one whole one-byte message every so often keeps every message deadline; the
// receiver's minimum rate cuts it as soon as a silent client would be, so the real job queued
// behind it connects within its own short wait and is captured.
TEST(PrintReceiver, AClientTricklingWholeMessagesIsCutAtTheMinimumRate) {
  TShortDeadlineRig rig;
  const int deadlineMs = rig.DeadlineMs;
  TNamedPipeClient pipe(std::string(kQdPrnPipePrefix) + rig.Target, "");
  pipe.Connect(2000, ReceiverTestAnyPeer);
  const auto limit = std::chrono::milliseconds(20 * deadlineMs);
  auto trickler = std::async(std::launch::async, [&] {
    const int fd = pipe.Handle();
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string next = ReceiverTestMessage(QDPRN_HELLO, EMFTestU32(kQdPrnProtocolVersion)) +
                       ReceiverTestMessage(QDPRN_START_DOC, EMFTestU32(1));
    while (std::chrono::steady_clock::now() < end) {
      if (::send(fd, next.data(), next.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(next.size()))
        return true;
      // One byte of print data: its header, its length and the byte, each framed.
      next = ReceiverTestMessage(QDPRN_WRITE_DATA, EMFTestU32(1)) + EMFTestU32(1) + "x";
      pollfd wait{fd, POLLIN, 0};
      // Well within the message deadline, every time.
      if (::poll(&wait, 1, deadlineMs / 3) > 0) {
        char answer[256];
        if (::recv(fd, answer, sizeof(answer), 0) <= 0) return true;
      }
    }
    return false;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(deadlineMs / 3));
  const auto started = std::chrono::steady_clock::now();
  TQdPrnProtocolClient real(rig.Target, 65536);
  real.Connect(4 * deadlineMs, ReceiverTestAnyPeer);
  const std::string job = EMFSpoolOfPages({ReceiverTestPage(u"queued")});
  real.SendJob(9, job);
  EXPECT_TRUE(real.ReceiveReplyJob(5000) == job);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4 * deadlineMs));
  EXPECT_EQ(rig.Metafiles, 1);
  EXPECT_TRUE(trickler.get()) << "the receiver kept the trickling client";
  real.Goodbye(false);
}

TEST(PrintReceiver, AClientThatDoesNotReadItsReplyIsCutAtTheDeadline) {
  TReceiverTestRig rig;
  const int deadlineMs = 300 * TestTimeouts::Scale();
  rig.Server.SetClientDeadlines({deadlineMs, deadlineMs, 0});
  rig.Start();
  // A reply far larger than the socket holds: the receiver's write waits on the reader.
  auto deaf = rig.Connect();
  deaf->SendJob(1, EMFSpoolOfPages({ReceiverTestPage(u"deaf", 4 * 1024 * 1024)}));
  const auto started = std::chrono::steady_clock::now();
  auto next = rig.Connect();
  const std::string job = EMFSpoolOfPages({ReceiverTestPage(u"next")});
  next->SendJob(2, job);
  EXPECT_TRUE(next->ReceiveReplyJob(5000) == job);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(8 * deadlineMs));
}

TEST(PrintReceiver, TakenNameIsReportedEveryThreeSecondsUntilTheStop) {
  const std::string target = ReceiverTestTarget();
  TNamedPipeServer squatter(std::string(kQdPrnPipePrefix) + target, "");
  squatter.Listen();
  TReceiverTestRig rig(target);
  std::mutex lock;
  std::vector<int> pauses;
  std::vector<std::string> locations;
  rig.Handler.Pause = [&](TQdPrnServerHandler&, int milliseconds) {
    std::lock_guard<std::mutex> guard(lock);
    pauses.push_back(milliseconds);
  };
  rig.Handler.OnNotifyException = [&](TQdPrnServerHandler&, const Exception& e,
                                      const std::string& location) {
    std::lock_guard<std::mutex> guard(lock);
    locations.push_back(location);
    EXPECT_NE(e.Message().find("TNamedPipeServer.Listen - CreateNamedPipe"), std::string::npos);
  };
  rig.Thread.Start();
  EXPECT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> guard(lock);
    return pauses.size() >= 3;
  }));
  rig.Stop();
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(locations.size(), pauses.size());
  for (int pause : pauses) EXPECT_EQ(pause, 3000);
  for (const std::string& location : locations) EXPECT_EQ(location, "TQdPrnServerHandler Listen");
}

TEST(PrintReceiver, PauseHoldsTheNextMessagesUntilTheUserIsDone) {
  TReceiverTestRig rig;
  rig.Start();
  auto client = rig.Connect();
  const std::string job = EMFSpoolOfPages({ReceiverTestPage(u"paused")});
  client->SendJob(1, job);
  EXPECT_FALSE(client->ReceiveReplyJob(5000).empty());
  // The receiver waits in its read for the next job's first message; the pause holds the rest.
  rig.Handler.WaitForUserAction();
  client->SendJob(2, job);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  char byte;
  EXPECT_EQ(client->Client().Peek(&byte, 1), 0u) << "no reply while paused";
  rig.Handler.SignalUserActionComplete();
  EXPECT_TRUE(client->ReceiveReplyJob(5000) == job);
  EXPECT_EQ(client->ReplyJobId(), 2u);
}

TEST(PrintReceiver, StopEndsAConnectionWaitingForItsNextMessage) {
  TReceiverTestRig rig;
  rig.Start();
  auto client = rig.Connect();
  client->StartDoc2(3);
  rig.Stop();
  EXPECT_TRUE(rig.Thread.Finished());
  EXPECT_FALSE(rig.Handler.DocStarted()) << "the open job is dropped";
}

// A framework with a settings store of its own for one test.
struct TReceiverTestFramework {
  TReceiverTestFramework() {
    TTestServices services;
    services.GlobalStorage = FStore->Global();
    services.UserStorage = FStore->User();
    services.Store = FStore;
    StartTestFramework(services);
  }
  ~TReceiverTestFramework() { StopTestFramework(); }
  TRef<TFakeStore> FStore = MakeRef<TFakeStore>();
};

TEST(PrintReceiver, TrayStartsTheReceiverOfItsUserThroughTheSeam) {
  RegisterCapture();
  // The program's server looks for order-form definitions in the repository, which is off here.
  TReceiverTestFramework framework;
  TRef<IPrintTargetServer> server = CreatePrintTargetServer();
  ASSERT_TRUE(server);
  std::vector<std::uint8_t> header = server->SpoolHeader(1);
  EXPECT_EQ(std::string(header.begin(), header.end()),
            "QDPT" + EMFTestU32(56) + EMFTestU32(1) + EMFTestU32(0) + EMFTestU32(0) +
                EMFTestU32(0) + std::string(32, '\0'));
  int logged = 0;
  TPrintTargetEvents events;
  events.OnReceivedSpoolStreamEvent = [&](TStream&) { ++logged; };
  server->SetEvents(events);
  // A name of this test's own: the program running for the same user holds "HALYARD".
  const std::string receiver = "HALYARD-TEST-" + std::to_string(::getpid());
  server->StartPrintReceiver(receiver);
  const std::string target = "QD-" + receiver + "_s" + std::to_string(::getuid());
  TQdPrnProtocolClient client(target, 65536);
  ASSERT_TRUE(WaitUntil([&] {
    try {
      client.Connect(500, ReceiverTestAnyPeer);
      return true;
    } catch (const Exception&) {
      return false;
    }
  }));
  client.SendJob(1, EMFSpoolOfPages({ReceiverTestPage(u"tray")}));
  EXPECT_EQ(client.ReceiveReplyJob(5000), EMFSpoolOfPages({ReceiverTestPage(u"tray")}));
  EXPECT_EQ(logged, 1);
  server->StopPrintReceiver();
}

TEST(PrintReceiver, ANameHeldByAnotherReceiverIsReportedAndTakenOverOnceFree) {
  RegisterCapture();
  TReceiverTestFramework framework;
  const std::string receiver = "HALYARD-HELD-" + std::to_string(::getpid());
  const std::string target = "QD-" + receiver + "_s" + std::to_string(::getuid());
  auto other = std::make_unique<TNamedPipeServer>(target, "");
  other->Listen();
  TRef<IPrintTargetServer> server = CreatePrintTargetServer();
  ExpectRaises<EPrintReceiverNameHeld>(
      [&] { server->StartPrintReceiver(receiver); },
      "Printed orders cannot be received: another receiver holds the name " + target);
  other->StopListen();
  other.reset();
  TQdPrnProtocolClient client(target, 65536);
  EXPECT_TRUE(WaitUntil(
      [&] {
        try {
          client.Connect(500, ReceiverTestAnyPeer);
          return true;
        } catch (const Exception&) {
          return false;
        }
      },
      TestTimeouts::Long()))
      << "the receiver never took the name over";
  // A free name, or one this server's own receiver holds, starts without a word.
  server->StartPrintReceiver(receiver);
  server->StartPrintReceiver(receiver);
  server->StopPrintReceiver();
}

}  // namespace
}  // namespace halyard
