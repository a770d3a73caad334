// The print receiver with memory short on its thread from a point of a client's job on, through
// the rest of that client's session, the end of its connection and the wait for the next client.
// Once memory is back, the next client's job is captured and replied, and the receiver's thread
// has not ended.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "allocation_failure/AllocationSweep.h"
#include "capture/EMFMetafile.h"
#include "capture/QDPrnProtocolServer.h"
#include "capture/UQdPrnThreadedServer.h"
#include "core/Streams.h"
#include "support/EMFPageWriter.h"
#include "support/TestHelpers.h"
#include "support/alloc/FailingAllocations.h"

namespace halyard {
namespace {

using namespace alloctest;

bool AnyPeer(const TLocalPeer&) {
  return true;
}

std::string OnePageJob(const std::u16string& text) {
  TEMFPageWriter page;
  page.CreateFont(1, -40, u"Arial");
  page.SelectObject(1);
  page.ExtTextOutW({10, 10, 300, 50}, 10, 40, text);
  return EMFSpoolOfPages({page.Finish()});
}

// Whether the receiver ended the connection within `limit`: what it still sends is read and
// dropped.
bool EndedByReceiver(TNamedPipeClient& pipe, std::chrono::milliseconds limit) {
  const int fd = pipe.Handle();
  if (fd < 0) return true;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 50) <= 0) continue;
    char dropped[4096];
    if (::recv(fd, dropped, sizeof dropped, 0) <= 0) return true;
  }
  return false;
}

// A receiver on its thread whose job handler arms that thread, on the job it is told to, with
// every allocation failing from the k-th on; its rests after a failed wait for a client are
// counted and kept short.
struct TShortOfMemoryReceiver {
  TShortOfMemoryReceiver() : Server(Target, 65536, 1000) {
    const int deadlineMs = 300 * TestTimeouts::Scale();
    Server.SetClientDeadlines({deadlineMs, deadlineMs, 0});
    Handler.SetServer(&Server);
    // The whole job is in: what is left of the session is its reply and the goodbye.
    Handler.OnReceivedSpoolStream = [this](TQdPrnServerHandler&, TStream&) {
      if (const std::uint64_t k = ArmAt.exchange(0)) FailFrom(k);
    };
    Handler.OnReceivedMetafile = [this](TQdPrnServerHandler&, TMetafile&) { ++Pages; };
    // Asks for no memory: it runs while memory is short.
    Handler.Pause = [this](TQdPrnServerHandler&, int milliseconds) {
      if (milliseconds == kFailureRestMs) ++Rests;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    Thread.SetHandler(&Handler);
    Thread.Start();
  }
  ~TShortOfMemoryReceiver() {
    if (!Thread.Finished()) {
      Thread.Terminate();
      Thread.WaitFor();
    }
  }
  std::unique_ptr<TQdPrnProtocolClient> Connect() {
    auto client = std::make_unique<TQdPrnProtocolClient>(Target, 65536);
    client->Connect(static_cast<int>(TestTimeouts::Short().count()), AnyPeer);
    return client;
  }

  const std::string Target = "failing-receiver-" + std::to_string(::getpid());
  TQdPrnProtocolServer Server;
  TQdPrnServerHandler Handler;
  TQdPrnServerThread Thread;
  std::atomic<std::uint64_t> ArmAt{0};
  std::atomic<int> Pages{0};
  std::atomic<int> Rests{0};
};

TEST(FailingReceiver, TheNextJobIsCapturedAfterAClientServedWhileMemoryStaysShort) {
  if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  TShortOfMemoryReceiver receiver;
  ASSERT_TRUE(WaitUntil([&] { return receiver.Server.Server().Listening(); }));
  const std::string job = OnePageJob(u"job");
  std::uint64_t refusedBefore = 0;
  TRoad road;
  road.Name = "a client of the print receiver";
  road.Job = [&](std::uint64_t k) -> std::string {
    refusedBefore = Refused();
    const int rests = receiver.Rests;
    receiver.ArmAt = k;
    auto client = receiver.Connect();
    client->SendJob(1, job);
    std::string ended = "replied";
    try {
      if (client->ReceiveReplyJob(static_cast<int>(TestTimeouts::Short().count())) != job)
        ended = "a wrong reply";
      client->Goodbye(false);
    } catch (const Exception&) {
      ended = "dropped";
    }
    if (!EndedByReceiver(client->Client(), TestTimeouts::Short()))
      return "the connection was kept";
    // The receiver goes on to wait for the next client once the connection is ended: that wait
    // fails at once, or else asks for no memory before a client comes.
    if (!WaitUntil([&] { return Refused() > refusedBefore || receiver.Thread.Finished(); },
                   std::chrono::milliseconds(300)))
      return ended;
    // Memory stays short on the receiver's thread: its wait for the next client fails too, and
    // the job is over once that failure has been handled, or the thread has ended.
    if (!WaitUntil([&] { return receiver.Rests > rests || receiver.Thread.Finished(); }))
      return ended + ", the receiver neither rested nor ended";
    return ended + ", the next wait failed";
  };
  road.After = [&]() -> std::string {
    if (receiver.Thread.Finished()) return "the receiver's thread ended";
    const int pages = receiver.Pages;
    try {
      auto next = receiver.Connect();
      next->SendJob(2, job);
      if (next->ReceiveReplyJob(static_cast<int>(TestTimeouts::Short().count())) != job)
        return "the next job's reply is wrong";
      if (next->ReplyJobId() != 2u) return "the next job's reply has another id";
      next->Goodbye(false);
    } catch (const Exception& error) {
      return "the next job was not served: " + error.Message();
    }
    return receiver.Pages == pages + 1 ? "" : "the next job's page was not handed on";
  };
  road.Failed = [&] { return Refused() > refusedBefore; };
  Sweep(road);
}

}  // namespace
}  // namespace halyard
