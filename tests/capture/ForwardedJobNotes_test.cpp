// The capture printer's notes to the program: left and taken in order, once each; what a note
// keeps of a hostile title; the bound of a folder the program does not empty; files that are no
// note, kept beside.
#include "capture/ForwardedJobNotes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ByteSweep.h"
#include "support/ScopedEnv.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

class ForwardedJobNotes : public ::testing::Test {
 protected:
  void SetUp() override { ::chmod(FRuntime.Path().c_str(), 0700); }
  std::string Leave(const std::string& title, const std::string& reason = "Halyard was not running") {
    std::string error;
    EXPECT_TRUE(LeaveForwardedJobNote({title, "2026-01-02 03:04", reason}, error)) << error;
    return error;
  }
  ScopedFolder FRuntime{"halyard-notes"};
  ScopedEnv FEnv{"XDG_RUNTIME_DIR", FRuntime.Path()};
};

TEST_F(ForwardedJobNotes, AreTakenOldestFirstAndOnlyOnce) {
  EXPECT_TRUE(TakeForwardedJobNotes().empty()) << "no folder yet";
  Leave("first.pdf");
  Leave("second.pdf", "Halyard did not take it (the reply is no PDF page)");
  const std::vector<TForwardedPrintJob> jobs = TakeForwardedJobNotes();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].Title, "first.pdf");
  EXPECT_EQ(jobs[0].When, "2026-01-02 03:04");
  EXPECT_EQ(jobs[0].Reason, "Halyard was not running");
  EXPECT_EQ(jobs[1].Title, "second.pdf");
  EXPECT_EQ(jobs[1].Reason, "Halyard did not take it (the reply is no PDF page)");
  EXPECT_TRUE(TakeForwardedJobNotes().empty());
  // The folder is the user's own, inside the private socket folder.
  struct stat info {};
  ASSERT_EQ(::stat(ForwardedJobNotesFolder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ForwardedJobNotes, KeepTitlesOnOneLineCutOnAWholeCharacter) {
  struct Case {
    const char* name;
    std::string title;
    std::string kept;
  };
  const std::string long_ = std::string(kMaxForwardedJobNoteField - 1, 'a') + "\xc3\xa9";
  const Case cases[] = {
      {"lines and controls", "two\nlines\r\tand\x1b[31m", "two lines  and [31m"},
      {"a broken sequence", "caf\xc3", "caf\xef\xbf\xbd"},
      {"a character across the bound", long_, std::string(kMaxForwardedJobNoteField - 1, 'a')},
      {"markup as it is", "<b>request</b>", "<b>request</b>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Leave(c.title);
    const std::vector<TForwardedPrintJob> jobs = TakeForwardedJobNotes();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Title, c.kept);
  }
}

TEST_F(ForwardedJobNotes, AFullFolderTakesNoMoreAndFilesThatAreNoNoteAreKeptBeside) {
  for (std::size_t index = 0; index < kMaxForwardedJobNotes; ++index)
    Leave("job " + std::to_string(index));
  std::string error;
  EXPECT_FALSE(LeaveForwardedJobNote({"one too many", "", "Halyard was not running"}, error));
  EXPECT_NE(error.find("notes the program has not taken"), std::string::npos) << error;
  EXPECT_EQ(TakeForwardedJobNotes().size(), kMaxForwardedJobNotes);
  const std::string folder = ForwardedJobNotesFolder();
  ScopedFolder scratch;
  const std::string outside = scratch.Write("secret", "kept\n");
  std::filesystem::create_symlink(outside, folder + "/1-link.note");
  std::filesystem::copy_file(scratch.Write("big", std::string(kMaxForwardedJobNoteBytes + 1, 'x')),
                             folder + "/2-big.note");
  std::filesystem::copy_file(scratch.Write("short", "one line\n"), folder + "/3-short.note");
  std::filesystem::copy_file(scratch.Write("partial", "2026\nhalf"), folder + "/.4-partial");
  EXPECT_TRUE(TakeForwardedJobNotes().empty());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder + "/1-link.note")));
  EXPECT_FALSE(std::filesystem::exists(folder + "/2-big.note"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/3-short.note"));
  EXPECT_TRUE(std::filesystem::exists(outside)) << "a link's target is never touched";
  EXPECT_TRUE(std::filesystem::exists(folder + "/.4-partial")) << "a note being written stays";
  // Each is kept beside itself, not lost unread, and no later taking lists it again.
  EXPECT_EQ(KeptCopiesBeside(folder, "3-short.note"), std::vector<std::string>{"one line\n"});
  EXPECT_EQ(KeptCopiesBeside(folder, "2-big.note").size(), 1u);
  EXPECT_TRUE(TakeForwardedJobNotes().empty());
  EXPECT_EQ(KeptCopiesBeside(folder, "3-short.note").size(), 1u);
}

// The byte sweep of a note: whatever a cut, a flipped byte or a file of another kind made of it,
// the taking ends normally and either hands the note out or keeps the file beside, byte for byte.
TEST_F(ForwardedJobNotes, EveryDamageOfANoteIsHandedOutOrKeptBeside) {
  const std::string valid = "2026-01-02 03:04\nreport.pdf\nHalyard was not running\n";
  std::vector<TByteVariant> variants =
      ByteSweepVariants(valid, {std::string("\n\r\0\xff", 4), 0}, false);
  for (const TByteVariant& other : OtherKindFiles()) variants.push_back(other);
  const std::string folder = ForwardedJobNotesFolder();
  int kept = 0;
  for (const TByteVariant& variant : variants) {
    SCOPED_TRACE(variant.Name);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      std::filesystem::remove_all(entry.path());
    {
      std::ofstream file(folder + "/1-job.note", std::ios::binary);
      file << variant.Bytes;
    }
    const std::vector<TForwardedPrintJob> jobs = TakeForwardedJobNotes();
    const std::vector<std::string> copies = KeptCopiesBeside(folder, "1-job.note");
    EXPECT_FALSE(std::filesystem::exists(folder + "/1-job.note"));
    if (jobs.empty()) {
      EXPECT_EQ(copies, std::vector<std::string>{variant.Bytes});
      ++kept;
    } else {
      EXPECT_EQ(jobs.size(), 1u);
      EXPECT_TRUE(copies.empty());
    }
  }
  EXPECT_GT(kept, 0);
}

}  // namespace
}  // namespace halyard
