// The capture pipe: message framing, waiting for and stopping clients, one listener per name,
// and which peers each end deals with.
#include "capture/UNamedPipeServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "capture/UNamedPipeCommon.h"
#include "support/RawLocalSocket.h"
#include "support/RunAsUser.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A server and a client talk over a local socket inside one test process, mostly on one thread. A
// server is built, told to Listen, and then accepts one client with WaitForClient before it can
// Receive; the client may connect and even send before that wait. Each message keeps its own
// bounds, so a read never runs on into the next one. Transport failures arrive as EPipeError with
// a code, and StopListen, called from another thread, ends a blocked wait or read. The last tests
// check which users each end accepts.
std::string PipeTestTarget(const char* what) {
  // The process ID keeps test programs that run side by side apart, and the counter separates
  // repeated uses within one process. It is atomic, so threads may ask for names too.
  static std::atomic<int> counter{0};
  return std::string("pipe-test-") + what + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++);
}

// Leaves the user check out of tests that are about something else, as it accepts every peer.
bool PipeTestAnyPeer(const TLocalPeer&) {
  return true;
}

// A listening server and a connected client on one target.
struct TPipeTestPair {
  explicit TPipeTestPair(const char* what)
      : Target(PipeTestTarget(what)), Server(Target, ""), Client(Target, "") {
    Server.Listen();
    // Connect returns before the server waits, which lets one thread set up both ends: the
    // connection stays queued until WaitForClient takes it.
    Client.Connect(2000, PipeTestAnyPeer);
    Server.WaitForClient();
  }
  // Must stay the first member: members are initialised in the order of declaration, and both ends
  // are built from this name.
  std::string Target;
  TNamedPipeServer Server;
  TNamedPipeClient Client;
};

TEST(NamedPipeTransport, NamesThePipeAsItsPeersSeeIt) {
  TNamedPipeServer server("QDPRN_QD-HALYARD_s1000", "");
  // These names are available without Listen. The first has the form of a Windows pipe name, the
  // second is the socket's own.
  EXPECT_EQ(server.PipeName(), "\\\\.\\pipe\\QDPRN_QD-HALYARD_s1000");
  EXPECT_EQ(server.SocketName(), "halyard/QDPRN_QD-HALYARD_s1000");
  EXPECT_TRUE(server.ZeroLengthMessages());
}

TEST(NamedPipeTransport, ReadsALongMessageInPiecesAndKeepsMessagesApart) {
  TPipeTestPair pair("long");
  std::string message(70000, '\0');
  // The bytes run 0, 7, 14 and so on, wrapping at 256, so zero bytes occur and a reader that
  // stopped at one would be noticed.
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>(i * 7);
  // The same thread reads only later, so everything sent here has to fit into the socket's
  // buffers.
  ASSERT_EQ(pair.Client.Send(message.data(), 70000), 70000u);
  ASSERT_EQ(pair.Client.Send("next", 4), 4u);
  std::string received(65536, '\0');
  // The buffer is smaller than the message: 65536 of 70000 bytes come now, and the remaining 4464
  // wait for the next call.
  EXPECT_EQ(pair.Server.Receive(received.data(), 65536), 65536u);
  std::string rest(65536, '\0');
  // The rest of the first message, never the start of the next.
  EXPECT_EQ(pair.Server.Receive(rest.data(), 65536), 4464u);
  received += rest.substr(0, 4464);
  EXPECT_EQ(received.substr(65536), message.substr(65536));
  EXPECT_EQ(received.substr(0, 100), message.substr(0, 100));
  char next[16] = {};
  EXPECT_EQ(pair.Server.Receive(next, sizeof(next)), 4u);
  EXPECT_EQ(std::string(next, 4), "next");
}

TEST(NamedPipeTransport, ZeroLengthMessagesAreMessagesOnlyWhileOn) {
  TPipeTestPair pair("zero");
  ASSERT_EQ(pair.Client.Send(nullptr, 0), 0u);
  ASSERT_EQ(pair.Client.Send("x", 1), 1u);
  char byte = 0;
  EXPECT_EQ(pair.Server.Receive(&byte, 1), 0u) << "the zero-length message comes first";
  // With the switch off, a request for 0 bytes returns at once and leaves the waiting x in place,
  // as the read after it shows.
  pair.Server.SetZeroLengthMessages(false);
  EXPECT_EQ(pair.Server.Receive(&byte, 0), 0u) << "no read at all";
  EXPECT_EQ(pair.Server.Receive(&byte, 1), 1u);
  EXPECT_EQ(byte, 'x');
}

TEST(NamedPipeTransport, ExactReadOfAShorterMessageFails) {
  TPipeTestPair pair("exact");
  pair.Client.Send("abc", 3);
  char bytes[8];
  // Three bytes came where eight are required. ReceiveBuffer raises instead of waiting for another
  // message to fill the gap.
  ExpectRaises<EQDException>([&] { pair.Server.ReceiveBuffer(bytes, 8); },
                             "Unable to read expected buffer size 8");
}

TEST(NamedPipeTransport, PeerGoneInsideOrBetweenMessagesIsABrokenPipe) {
  for (bool insideMessage : {false, true}) {
    SCOPED_TRACE(insideMessage);
    TPipeTestPair pair("gone");
    if (insideMessage) {
      // A length that announces more than ever comes.
      const std::uint8_t length[4] = {100, 0, 0, 0};
      // Written straight to the socket, past Send, to leave a message unfinished. The length comes
      // first as four bytes, lowest first, so this announces 100 bytes, of which only two follow.
      ASSERT_EQ(::write(pair.Client.Handle(), length, 4), 4);
      ASSERT_EQ(::write(pair.Client.Handle(), "ab", 2), 2);
    }
    pair.Client.Close();
    char bytes[200];
    try {
      pair.Server.Receive(bytes, sizeof(bytes));
      ADD_FAILURE() << "nothing raised";
    } catch (const EPipeError& e) {
      EXPECT_EQ(e.ErrorCode(), kPipeErrorBrokenPipe);
      EXPECT_NE(e.Message().find("; TNamedPipeServer.Receive"), std::string::npos) << e.Message();
    }
    // After such a failure the server holds no connection, so a caller cannot go on reading from
    // the middle of a message.
    EXPECT_EQ(pair.Server.Handle(), -1) << "a failed read disconnects";
  }
}

TEST(NamedPipeTransport, ClientThatConnectedBeforeTheWaitCounts) {
  const std::string target = PipeTestTarget("early");
  TNamedPipeServer server(target, "");
  server.Listen();
  TNamedPipeClient client(target, "");
  client.Connect(2000, PipeTestAnyPeer);
  // The message is sent before the server has accepted the client and must still be there after
  // the wait.
  client.Send("hi", 2);
  server.WaitForClient();
  char bytes[2];
  server.ReceiveBuffer(bytes, 2);
  // Both ends live in this process, so the peer's process is the test itself. The session ID is
  // the peer's user ID here.
  EXPECT_EQ(server.GetPeerProcessId(), static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(server.GetPeerSessionId(), static_cast<std::uint32_t>(::getuid()));
}

TEST(NamedPipeTransport, StopEndsAWaitForAClientAndAReadAndFreesTheName) {
  const std::string target = PipeTestTarget("stop");
  TNamedPipeServer server(target, "");
  server.Listen();
  std::atomic<bool> waitEnded{false};
  // The thread has to catch the error itself, since an exception that leaves a thread function
  // ends the whole program.
  std::thread waiter([&] {
    try {
      server.WaitForClient();
    } catch (const EPipeError&) {
      waitEnded = true;
    }
  });
  // Gives the thread time to enter its wait, so that the stop meets a blocked call.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  server.StopListen();
  waiter.join();
  EXPECT_TRUE(waitEnded);
  server.StopListen();  // a stopped pipe: nothing
  TNamedPipeServer again(target, "");
  // The stopped server object still exists at this point, so StopListen itself has to release the
  // name, not the destructor.
  EXPECT_NO_THROW(again.Listen()) << "the name is free after the stop";

  TPipeTestPair pair("stopread");
  std::atomic<bool> readEnded{false};
  std::thread reader([&] {
    char byte;
    try {
      pair.Server.Receive(&byte, 1);
    } catch (const EPipeError& e) {
      // Set only for the broken pipe code, so a read that ends with another error fails the test
      // as well.
      readEnded = e.ErrorCode() == kPipeErrorBrokenPipe;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  pair.Server.StopListen();
  reader.join();
  EXPECT_TRUE(readEnded);
}

TEST(NamedPipeTransport, SecondListenerOnALiveNameFails) {
  const std::string target = PipeTestTarget("twice");
  TNamedPipeServer first(target, "");
  first.Listen();
  TNamedPipeServer second(target, "");
  try {
    second.Listen();
    ADD_FAILURE() << "the second listener got the name";
  } catch (const EPipeError& e) {
    // The first server is still listening, so the name is taken. The message must tell which
    // method and which step failed.
    EXPECT_NE(e.Message().find("; TNamedPipeServer.Listen - CreateNamedPipe"), std::string::npos)
        << e.Message();
  }
}

TEST(NamedPipeTransport, NobodyListeningIsPipeNotFound) {
  TNamedPipeClient client(PipeTestTarget("none"), "");
  try {
    client.Connect(500, PipeTestAnyPeer);
    ADD_FAILURE() << "connected to nobody";
  } catch (const EPipeError& e) {
    // A missing listener has its own code, so callers can tell it from a refused peer, which gives
    // EACCES below.
    EXPECT_EQ(e.ErrorCode(), static_cast<std::uint32_t>(ENOENT));
  }
}

// Another user's process, made by becoming that user in a child: the tests run as root.
TEST(NamedPipeTransport, EachEndDealsOnlyWithTheUsersItAllows) {
  if (!CanRunAsOtherUsers()) GTEST_SKIP() << "needs root to run a child as another user";
  constexpr uid_t kStranger = 54321;
  const std::string runtime = "/tmp/halyard-pipe-stranger-" + std::to_string(::getpid());

  // The program's end lies in its user's private folder: a stranger holding the name where the
  // pipe used to be (the abstract namespace) takes nothing from it, and reaches nothing itself.
  const std::string target = PipeTestTarget("stranger");
  // The stranger takes the abstract name before the server listens. Listen must succeed all the
  // same, because the server's end does not lie there.
  TAbstractNameSquatter squatter(kStranger, {TNamedPipeServer(target, "").SocketName()});
  ASSERT_TRUE(squatter.Holding());
  TNamedPipeServer server(target, "");
  server.Listen();
  const pid_t child = RunAsUser(kStranger, kStranger, runtime, [&] {
    TNamedPipeClient client(target, "");
    try {
      client.Connect(2000, PipeTestAnyPeer);
    } catch (const EPipeError& e) {
      // Only a pipe that was not found counts as success. A connection or any other error falls
      // through to the throw, which makes the child fail.
      if (e.ErrorCode() == static_cast<std::uint32_t>(ENOENT)) return;
    }
    throw std::runtime_error("the stranger reached the pipe");
  });
  // The wait must outlast the stranger's attempt; it is the test's own client, connected after the
  // child has ended, that completes it.
  std::thread waiter([&] { server.WaitForClient(); });
  EXPECT_TRUE(ChildSucceeded(child));
  std::filesystem::remove_all(runtime);
  TNamedPipeClient own(target, "");
  own.Connect(2000, PipeTestAnyPeer);
  waiter.join();
  EXPECT_EQ(server.GetPeerSessionId(), static_cast<std::uint32_t>(::getuid()));
  // Zero refusals show that the stranger did not even reach the server's user check.
  EXPECT_EQ(server.RefusedCount(), 0);

  // The backend's end: a listener that runs as another user than the job's gets no job.
  const std::string other = PipeTestTarget("other-user");
  // This listener accepts everyone, so the refusal below can come only from the client's own
  // check.
  TNamedPipeServer listener(other, "", PipeTestAnyPeer);
  listener.Listen();
  TNamedPipeClient backend(other, "");
  const uid_t jobUser = kStranger;
  try {
    // The listener runs as the test's user, not as jobUser, so the check returns false. Connect
    // then raises EACCES and keeps no open handle.
    backend.Connect(2000, [&](const TLocalPeer& peer) { return peer.Uid == jobUser; });
    ADD_FAILURE() << "connected to a listener of another user";
  } catch (const EPipeError& e) {
    EXPECT_EQ(e.ErrorCode(), static_cast<std::uint32_t>(EACCES));
    EXPECT_EQ(backend.Handle(), -1);
  }
}

TEST(NamedPipeTransport, CaptureTakesItsOwnUserAndRootOnly) {
  const uid_t own = ::geteuid();
  // The first value stays 1 throughout, so the user ID alone decides these results.
  EXPECT_TRUE(CapturePeerAllowed(TLocalPeer{1, own}));
  EXPECT_TRUE(CapturePeerAllowed(TLocalPeer{1, 0}));
  // Skipped when the tests themselves run as user 7, who would then rightly be allowed as the own
  // user.
  if (own != 7) { EXPECT_FALSE(CapturePeerAllowed(TLocalPeer{1, 7})) << "lp is user 7 on Debian"; }
  EXPECT_FALSE(CapturePeerAllowed(TLocalPeer{1, 54321}));
}

}  // namespace
}  // namespace halyard
