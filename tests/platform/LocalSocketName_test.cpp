// Local socket names: the private folder they live in, a file a killed listener left, a name held
// by a live one, a socket file of another user, and squatters at the abstract names of old.
#include "platform/LocalSocketName.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/Exception.h"
#include "platform/LocalRequestChannel.h"
#include "support/RawLocalSocket.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The process id keeps two test runs at the same time from contending for one name, since a name
// can be held by only one listener.
std::string UniqueSocketName(const char* tag) {
  return std::string("halyard-test/") + tag + "-" + std::to_string(::getpid());
}

TEST(LocalSocketName, SocketsLiveInAFolderOnlyThisUserCanEnter) {
  ScopedFolder runtime;
  // Points the runtime folder at a scratch one, so the modes and links set below never touch the
  // folder the user's real sockets live in.
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path());
  struct Case {
    mode_t Mode;
    // One permission bit for group or others is enough for a refusal: 0750 fails on the group's
    // bits alone, 0705 on those of others.
    bool Private;
  } cases[] = {{0700, true}, {0750, false}, {0705, false}, {0777, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    ASSERT_EQ(::chmod(runtime.Path().c_str(), c.Mode), 0);
    if (!c.Private) {
      ExpectRaises<EOSError>([] { LocalSocketFolder(); },
                             "Folder \"" + runtime.Path() + "\" is not a private folder of this user");
      continue;
    }
    // The slash in the name turns into a dash, so a name can't reach into a further folder; the
    // leading "halyard" is the folder made inside the runtime folder.
    EXPECT_EQ(LocalSocketPath("halyard/QDPRN_x"), runtime.File("halyard/halyard-QDPRN_x"));
    struct stat info {};
    ASSERT_EQ(::lstat(runtime.File("halyard").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  // A link in place of the folder is refused too, whatever it points at.
  ASSERT_EQ(::chmod(runtime.Path().c_str(), 0700), 0);
  ::rmdir(runtime.File("halyard").c_str());
  // The link's target is a real folder made by this process, so the refusal comes from the link
  // itself and not from a dangling target.
  ScopedFolder elsewhere;
  ASSERT_EQ(::symlink(elsewhere.Path().c_str(), runtime.File("halyard").c_str()), 0);
  ExpectRaises<EOSError>([] { LocalSocketFolder(); }, "Folder \"" + runtime.File("halyard") +
                                                          "\" is not a private folder of this user");
  ::unlink(runtime.File("halyard").c_str());
  // The link has to be gone first, or the folder would be refused before the length counts. 200
  // characters can't fit in sun_path, which holds 108 bytes on Linux.
  ExpectRaises<EOSError>([] { LocalSocketPath(std::string(200, 'n')); },
                         "Invalid local socket name \"" + std::string(200, 'n') +
                             "\": File name too long");
}

TEST(LocalSocketName, AFileALiveListenerHoldsIsKeptAndOneLeftBehindIsReplaced) {
  const std::string name = UniqueSocketName("held");
  {
    TLocalListeningSocket first;
    ASSERT_EQ(first.Open(name, 4), 0);
    TLocalListeningSocket second;
    // The failed Open must also leave the first listener's file alone, which the connect below
    // shows.
    EXPECT_EQ(second.Open(name, 4), EADDRINUSE);
    TScopedFd client;
    EXPECT_EQ(ConnectLocalSocket(name, 1000, client), 0) << "the live listener keeps its file";
  }
  TScopedFd gone;
  EXPECT_EQ(ConnectLocalSocket(name, 1000, gone), ENOENT) << "the listener takes its file along";
  const std::string path = LocalSocketPath(name);
  EXPECT_NE(::access((path + ".lock").c_str(), F_OK), 0) << "and its lock file";
  // A killed listener leaves its file: bound, never removed.
  {
    // Closing a bound Unix socket doesn't remove its file, so the end of this block leaves just
    // what a killed process would.
    TScopedFd killed(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(killed.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  }
  // The file exists, yet the answer is the same ENOENT as for no file, so callers have one error
  // for "nobody there".
  EXPECT_EQ(ConnectLocalSocket(name, 1000, gone), ENOENT) << "nobody listens on a file left behind";
  TLocalListeningSocket next;
  // bind fails on a path that exists, so success here means the stale file was removed first.
  EXPECT_EQ(next.Open(name, 4), 0);
  EXPECT_EQ(ConnectLocalSocket(name, 1000, gone), 0);
}

TEST(LocalSocketName, ASocketOfAnotherUserIsNeverTalkedTo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a socket file to another user";
  const std::string name = UniqueSocketName("foreign");
  TLocalListeningSocket listener;
  ASSERT_EQ(listener.Open(name, 4), 0);
  // Only the file changes hands; the listening process is still root. The EPERM below therefore
  // comes from a check of the file's owner.
  ASSERT_EQ(::chown(listener.Path().c_str(), 65534, 65534), 0);
  TScopedFd client;
  EXPECT_EQ(ConnectLocalSocket(name, 1000, client), EPERM);
  EXPECT_FALSE(client.Valid());
}

TEST(LocalSocketName, SquattersOfAnotherUserAtTheAbstractNamesStopNoListener) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process of another user";
  const std::string name = UniqueSocketName("squatted");
  // Before, the name itself was the abstract socket address.
  TAbstractNameSquatter squatter(65534, {name});
  // Without the name really held by the other user, the rest would pass without testing anything.
  ASSERT_TRUE(squatter.Holding());
  int served = 0;
  TLocalCommandListener listener(name, [&](const std::string&) { return ++served > 0; });
  EXPECT_EQ(SendLocalCommand(name, "open", 5000), std::optional<bool>(true));
  EXPECT_EQ(served, 1);
}

}  // namespace
}  // namespace halyard
