// The upgrade's small utilities: stream digests in both encodings, the working-folder clean-up
// that never leaves its folder, and the parent process.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Streams.h"
#include "support/RunAsUser.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "upgrade/ProcessWalk.h"
#include "upgrade/ebHash2.h"
#include "upgrade/ebRecursiveFileUtils.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

TEST(HashStreamTest, DigestsOfKnownTextInBothEncodings) {
  // Expected is compared as exact text: hex in lower case, Base64 with its "=" padding.
  struct Case {
    TebHashAlgorithm Algorithm;
    TebHashEncoding Encoding;
    const char* Expected;
  };
  // Digests of "abc" (RFC 1321 and FIPS 180-4 examples).
  const Case cases[] = {
      {haMD5, heHex, "900150983cd24fb0d6963f7d28e17f72"},
      {haSHA1, heHex, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {haSHA256, heHex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {haMD5, heBase64, "kAFQmDzST7DWlj99KOF/cg=="},
      {haSHA256, heBase64, "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.Expected);
    TMemoryStream stream;
    stream.Write("abc", 3);
    // Hashing starts at the stream's position, so the stream is rewound to cover the three bytes
    // just written.
    stream.SetPosition(0);
    EXPECT_EQ(HashStream(stream, testCase.Algorithm, testCase.Encoding), testCase.Expected);
  }
}

TEST(HashStreamTest, HashesFromTheStreamsPositionAndRefusesAnUnknownEncoding) {
  TMemoryStream stream;
  stream.Write("xxabc", 5);
  // Position 2 skips "xx"; the bytes left are "abc", which must give the same MD5 as in the test
  // above.
  stream.SetPosition(2);
  EXPECT_EQ(HashStream(stream, haMD5, heHex), "900150983cd24fb0d6963f7d28e17f72");
  stream.SetPosition(0);
  // The cast makes an encoding value that none of the other cases use. SHA-1 is itself supported,
  // so the refusal can only come from the encoding.
  ExpectRaises<ENotSupportedException>(
      [&] { HashStream(stream, haSHA1, static_cast<TebHashEncoding>(7)); },
      "HashEncoding not supported");
}

TEST(HashStreamTest, LargeStreamsAreHashedAcrossBlocks) {
  // 200,000 bytes of "a" span several read blocks; the digest is that of the whole text.
  TMemoryStream stream;
  const std::string text(200000, 'a');
  stream.Write(text.data(), static_cast<std::int64_t>(text.size()));
  stream.SetPosition(0);
  // The same 200,000 bytes written in two halves: the digest may depend on the content only, not
  // on how the stream was filled.
  TMemoryStream reference;
  reference.Write(text.data(), 100000);
  reference.Write(text.data(), 100000);
  reference.SetPosition(0);
  EXPECT_EQ(HashStream(stream, haSHA256, heHex), HashStream(reference, haSHA256, heHex));
  // SHA-256 gives 32 bytes, so 64 hex digits; this also rules out that the two digests are equal
  // because both are empty.
  EXPECT_EQ(HashStream(stream, haSHA256, heHex).size(), 64u);
}

TEST(DeleteDirectoryContentsTest, EmptiesTheFolderAndKeepsIt) {
  // A dot file, nested folders and a read-only file are all put in. Removing a file needs write
  // permission on its folder, not on the file, so mode 0444 must not keep it.
  ScopedFolder folder("clean");
  folder.Write("file.txt", "x");
  folder.Write(".hidden", "y");
  fs::create_directories(folder.File("sub/deeper"));
  folder.Write("sub/inner.txt", "z");
  folder.Write("sub/deeper/last.txt", "z");
  folder.Write("readonly.txt", "r");
  ::chmod(folder.File("readonly.txt").c_str(), 0444);
  DeleteDirectoryContents(folder.Path());
  EXPECT_TRUE(fs::is_directory(folder.Path()));
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

TEST(DeleteDirectoryContentsTest, RemovesLinksWithoutTouchingWhatTheyPointAt) {
  ScopedFolder outside("outside");
  const std::string kept = outside.Write("precious.txt", "keep me");
  fs::create_directories(outside.File("tree"));
  outside.Write("tree/also.txt", "keep me too");
  ScopedFolder folder("clean");
  // One link to a folder and one to a file: a walk that followed the first would empty "tree", so
  // links have to be removed as entries of their own.
  fs::create_directory_symlink(outside.File("tree"), folder.File("dirlink"));
  fs::create_symlink(kept, folder.File("filelink"));
  DeleteDirectoryContents(folder.Path());
  EXPECT_TRUE(fs::is_empty(folder.Path()));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(fs::exists(outside.File("tree/also.txt")));
}

TEST(DeleteDirectoryContentsTest, EntriesThatCannotGoStayAndTheWalkGoesOn) {
  // Root passes over permission bits, so the walk has to run as an ordinary user, and only root
  // can switch to one.
  if (!CanRunAsOtherUsers()) GTEST_SKIP() << "needs root to run the walk as another user";
  ScopedFolder folder("clean");
  ::chmod(folder.Path().c_str(), 0777);
  // A folder the other user may not write into: its file stays, and so does the folder.
  fs::create_directories(folder.File("locked"));
  // Mode 0755 lets the other user list "locked" but not remove anything from it, and a folder that
  // is not empty cannot be removed either.
  folder.Write("locked/stays.txt", "x");
  ::chmod(folder.File("locked").c_str(), 0755);
  folder.Write("goes.txt", "y");
  ::chmod(folder.File("goes.txt").c_str(), 0666);
  ScopedFolder runtime("runtime");
  // The walk runs in a child process as user and group 65534; the test then reads the result from
  // the disk.
  const pid_t child = RunAsUser(65534, 65534, runtime.File("run"), [&] {
    DeleteDirectoryContents(folder.Path());
  });
  EXPECT_TRUE(ChildSucceeded(child));
  EXPECT_TRUE(fs::exists(folder.File("locked/stays.txt")));
  EXPECT_FALSE(fs::exists(folder.File("goes.txt")));
}

TEST(DeleteDirectoryContentsTest, BlankPathIsRefusedAndAMissingFolderIsNothingToDo) {
  // A blank path raises, whether empty or only spaces, while a well-formed path to a folder that
  // does not exist returns quietly.
  for (const char* path : {"", "   "}) {
    SCOPED_TRACE(path);
    ExpectRaises<Exception>([&] { DeleteDirectoryContents(path); }, "Invalid Directory");
  }
  EXPECT_NO_THROW(DeleteDirectoryContents("/nonexistent-halyard-folder/inner"));
}

TEST(ParentProcessTest, NamesTheExecutableThatStartedThisProcess) {
  // Who started the test executable is not known here, so a child is forked whose parent is.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it neither goes on with the remaining tests nor runs exit
  // handlers copied from the parent. The result travels in the exit status, and an empty name
  // counts as failure.
  if (child == 0) {
    // The child's parent is this test executable.
    const std::string expected = fs::read_symlink("/proc/" + std::to_string(::getppid()) + "/exe")
                                     .filename()
                                     .string();
    ::_exit(ParentProcessExeName() == expected && !expected.empty() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace halyard
