// Files replaced whole: the target is the old file or the whole new one, whatever fails, with the
// mode the caller asked for or the replaced file had, and no temporary file left behind.
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "support/IoFaultLoop.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

unsigned ModeOf(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the process's umask for the scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : FPrevious(::umask(mask)) {}
  ~ScopedUmask() { ::umask(FPrevious); }

 private:
  mode_t FPrevious;
};

class AtomicFileTest : public testing::Test {
 protected:
  ScopedFolder FFolder{"atomicfile"};
  std::string target = FFolder.File("settings.txt");
};

TEST_F(AtomicFileTest, StreamedContentReplacesTheTargetOnlyOnCommit) {
  FFolder.Write("settings.txt", "old content that is longer than the new");
  {
    TAtomicFileWriter writer(target);
    writer.WriteBuffer("new ", 4);
    writer.WriteBuffer("content", 7);
    EXPECT_EQ(ReadFileToString(target), "old content that is longer than the new");
    EXPECT_EQ(Entries(FFolder.Path()).size(), 2u);  // the target and the hidden temporary file
    EXPECT_EQ(std::filesystem::path(writer.TempFileName()).parent_path(), FFolder.Path());
    EXPECT_EQ(std::filesystem::path(writer.TempFileName()).filename().string()[0], '.');
    writer.Commit();
    EXPECT_TRUE(writer.Committed());
  }
  EXPECT_EQ(ReadFileToString(target), "new content");
  EXPECT_EQ(Entries(FFolder.Path()), std::vector<std::string>{"settings.txt"});
}

TEST_F(AtomicFileTest, ANewFileTakesOnlyAFreeNameAndLeavesTakenOnesAlone) {
  FFolder.Write("report.pdf", "someone else's");
  TAtomicFileWriter writer(target);
  writer.WriteBuffer("whole", 5);
  EXPECT_FALSE(writer.CommitAsNewFile(FFolder.File("report.pdf")));
  EXPECT_EQ(ReadFileToString(FFolder.File("report.pdf")), "someone else's");
  EXPECT_FALSE(writer.Committed());
  EXPECT_TRUE(writer.CommitAsNewFile(FFolder.File("report_1.pdf")));
  EXPECT_TRUE(writer.Committed());
  EXPECT_EQ(writer.FileName(), FFolder.File("report_1.pdf"));
  EXPECT_EQ(ReadFileToString(FFolder.File("report_1.pdf")), "whole");
  EXPECT_EQ(Entries(FFolder.Path()), (std::vector<std::string>{"report.pdf", "report_1.pdf"}));
}

TEST_F(AtomicFileTest, WriterGoneWithoutCommitLeavesTheTargetAndNoTemporaryFile) {
  struct Case {
    const char* what;
    bool targetExists;
  } cases[] = {{"existing target", true}, {"no target yet", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(target);
    if (c.targetExists) FFolder.Write("settings.txt", "old");
    {
      TAtomicFileWriter writer(target);
      writer.WriteBuffer("half of it", 10);
    }
    EXPECT_EQ(std::filesystem::exists(target), c.targetExists);
    if (c.targetExists) {
      EXPECT_EQ(ReadFileToString(target), "old");
    }
    EXPECT_EQ(Entries(FFolder.Path()).size(), c.targetExists ? 1u : 0u);
  }
}

TEST_F(AtomicFileTest, AWriterRemovesTemporariesOfItsTargetThatNoLiveWriterHolds) {
  // A writer killed between making its temporary file and the rename leaves it behind.
  const pid_t child = ::fork();
  if (child == 0) {
    TAtomicFileWriter writer(target);
    writer.WriteBuffer("half of it", 10);
    ::_exit(0);  // gone without Commit or destructor, as a kill would leave it
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // One written by a process that died long ago, and temporaries of another target.
  FFolder.Write(".settings.txt.0123456789ab.tmp", "stale");
  FFolder.Write(".other.txt.0123456789ab.tmp", "another target's");
  FFolder.Write(".settings.txt.notahexname!.tmp", "not a temporary name");
  ASSERT_EQ(Entries(FFolder.Path()).size(), 4u);
  {
    // A writer that is still at work keeps its temporary file.
    TAtomicFileWriter live(target);
    live.WriteBuffer("being written", 13);
    WriteFileAtomically(target, "new");
    EXPECT_TRUE(std::filesystem::exists(live.TempFileName()));
    live.Commit();
  }
  EXPECT_EQ(ReadFileToString(target), "being written");
  EXPECT_EQ(Entries(FFolder.Path()),
            (std::vector<std::string>{".other.txt.0123456789ab.tmp",
                                      ".settings.txt.notahexname!.tmp", "settings.txt"}));
}

TEST_F(AtomicFileTest, TemporariesOfNamesWrittenOnceAreSweptTheFirstTimeAFolderIsAsked) {
  // Killed writers of two archived messages, a writer still at work, and files that are no
  // writer's temporary.
  FFolder.Write(".20260101_1.HL7.0123456789ab.tmp", "half a message");
  FFolder.Write(".20260101_2.HL7.00000000cafe.tmp", "another half");
  FFolder.Write("20260101_3.HL7", "a whole message");
  FFolder.Write(".hidden.HL7", "not a temporary name");
  TAtomicFileWriter live(FFolder.File("20260101_4.HL7"));
  live.WriteBuffer("being written", 13);
  SweepWriterTemporariesOnce(FFolder.Path());
  std::vector<std::string> kept = {".hidden.HL7", "20260101_3.HL7",
                                    std::filesystem::path(live.TempFileName()).filename()};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(FFolder.Path()), kept);
  // Once a process: a folder is not read again for every message written into it.
  FFolder.Write(".20260101_5.HL7.0123456789ab.tmp", "left later");
  SweepWriterTemporariesOnce(FFolder.Path());
  EXPECT_TRUE(std::filesystem::exists(FFolder.File(".20260101_5.HL7.0123456789ab.tmp")));
  live.Commit();
  // A writer of a name used once leaves the folder unread; one that replaces its target looks
  // for its own killed predecessor.
  WriteFileAtomically(FFolder.File("20260101_6.HL7"), "six", std::nullopt, nullptr,
                      TAtomicTarget::NameUsedOnce);
  EXPECT_EQ(ReadFileToString(FFolder.File("20260101_6.HL7")), "six");
  EXPECT_TRUE(std::filesystem::exists(FFolder.File(".20260101_5.HL7.0123456789ab.tmp")));
  WriteFileAtomically(FFolder.File("20260101_5.HL7"), "five");
  EXPECT_FALSE(std::filesystem::exists(FFolder.File(".20260101_5.HL7.0123456789ab.tmp")));
}

TEST_F(AtomicFileTest, StreamPositionAndSizeWorkOnTheTemporaryFile) {
  TAtomicFileWriter writer(target);
  writer.WriteBuffer("abcdef", 6);
  writer.SetSize(3);
  EXPECT_EQ(writer.Size(), 3);
  EXPECT_EQ(writer.Position(), 3);
  writer.SetPosition(1);
  writer.WriteBuffer("X", 1);
  writer.SetPosition(0);
  char back[3];
  writer.ReadBuffer(back, 3);
  EXPECT_EQ(std::string(back, 3), "aXc");
  writer.Commit();
  EXPECT_EQ(ReadFileToString(target), "aXc");
}

TEST_F(AtomicFileTest, ModeIsTheAskedOneOrTheReplacedFilesOrTheUmasksDefault) {
  ScopedUmask umask(022);
  struct Case {
    const char* what;
    unsigned existingMode;  // 0: no file to replace
    std::optional<unsigned> asked;
    unsigned expected;
  } cases[] = {
      {"new file", 0, std::nullopt, 0644},
      {"replaced file keeps its mode", 0640, std::nullopt, 0640},
      {"replaced private file stays private", 0600, std::nullopt, 0600},
      {"asked mode is exact despite the umask", 0600, 0666u, 0666},
      {"asked mode for a new file", 0, 0600u, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(target);
    if (c.existingMode != 0) {
      FFolder.Write("settings.txt", "old");
      ASSERT_EQ(::chmod(target.c_str(), c.existingMode), 0);
    }
    TAtomicFileWriter writer(target, c.asked);
    // A temporary file a kill leaves behind is its owner's alone, whatever the target's mode.
    EXPECT_EQ(ModeOf(writer.TempFileName()), 0600u);
    writer.WriteBuffer("new", 3);
    writer.Commit();
    EXPECT_EQ(ReadFileToString(target), "new");
    EXPECT_EQ(ModeOf(target), c.expected);
  }
}

TEST_F(AtomicFileTest, FailuresRaiseNamingTheTargetAndChangeNothing) {
  const std::string inMissingFolder = FFolder.File("missing/settings.txt");
  ExpectRaises<EFCreateError>(
      [&] { WriteFileAtomically(inMissingFolder, "x"); },
      "Cannot create file \"" + inMissingFolder + "\". No such file or directory");

  // A folder in the target's place cannot be renamed over.
  std::filesystem::create_directory(target);
  ExpectRaises<EWriteError>([&] { WriteFileAtomically(target, "x"); },
                            "Cannot write file \"" + target + "\". Is a directory");
  EXPECT_EQ(Entries(FFolder.Path()), std::vector<std::string>{"settings.txt"});
  EXPECT_TRUE(std::filesystem::is_directory(target));
}

TEST_F(AtomicFileTest, AFailedStreamedWriteRaisesNamingTheTargetAndTheReason) {
  // Streamed through WriteBuffer, as the queues and stores write their files.
  const std::string text(100000, 'x');
  std::vector<std::string> messages;
  ForEachIoFault(
      [&] {
        try {
          TAtomicFileWriter writer(target);
          writer.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
          writer.Commit();
        } catch (const Exception& e) {
          messages.push_back(e.Message());
        }
      },
      [](int) {});
  ASSERT_FALSE(messages.empty());
  for (const std::string& message : messages) {
    SCOPED_TRACE(message);
    const bool namesTarget = message.rfind("Cannot write file \"" + target + "\". ", 0) == 0 ||
                             message.rfind("Cannot create file \"" + target + "\". ", 0) == 0;
    EXPECT_TRUE(namesTarget);
    EXPECT_TRUE(message.ends_with("Input/output error"));
  }
}

[[noreturn]] void RaiseAsOSError(const std::string& fileName, int error) {
  throw EOSError("Cannot save \"" + fileName + "\" (" + std::to_string(error) + ")");
}

TEST_F(AtomicFileTest, WriterWithItsOwnRaiserReportsTheCallersWay) {
  const std::string inMissingFolder = FFolder.File("missing/settings.txt");
  ExpectRaises<EOSError>([&] { WriteFileAtomically(inMissingFolder, "x", 0600u, RaiseAsOSError); },
                         "Cannot save \"" + inMissingFolder + "\" (2)");
}

TEST_F(AtomicFileTest, EveryFailingCallLeavesTheOldFileOrTheWholeNewOne) {
  const std::string oldText = "old";
  const std::string newText(200000, 'n');
  for (bool persistent : {false, true}) {
    SCOPED_TRACE(persistent ? "every call after the failing one fails too" : "one call fails");
    FFolder.Write("settings.txt", oldText);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const int faults = ForEachIoFault(
        [&] { WriteFileAtomically(target, newText); },
        [&](int) {
          const std::string now = ReadFileToString(target);
          EXPECT_TRUE(now == oldText || now == newText) << now.size() << " bytes";
          EXPECT_EQ(ModeOf(target), 0640u);
          EXPECT_EQ(Entries(FFolder.Path()), std::vector<std::string>{"settings.txt"});
          if (now == newText) FFolder.Write("settings.txt", oldText);
        },
        persistent);
    // Creating, writing, flushing, closing and renaming can each fail.
    EXPECT_GE(faults, 5);
  }
}

}  // namespace
}  // namespace halyard
