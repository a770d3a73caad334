/*
 * Exercises a folder-backed file store through its public calls, with each test working in a
 * scratch folder of its own. The tests add small streams under chosen names, then compare the
 * returned path, the bytes on disk and the store's list of names. List and folder can drift apart,
 * so both are checked after a file vanishes from outside or the store is destroyed.
 */
#include "print/UFileRepository.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "print/PrintTestSupport.h"

namespace halyard::testing {
namespace {

class FileRepositoryTest : public ::testing::Test {
 protected:
  std::string Add(TFileRepository& repository, const std::string& name, const std::string& bytes) {
    TPrintTestStream stream(bytes);
    // For "same" the stream stands at offset 2 of 4, so a copy taken from the current position
    // would hold only "me".
    stream.SetPosition(static_cast<std::int64_t>(bytes.size()) / 2);  // the whole stream is kept
    return repository.AddFileStream(name, stream);
  }

  TPrintScratchFolder Folder;
};

TEST_F(FileRepositoryTest, NamesDifferingInCaseShareOneFileWhenTheContentIsTheSame) {
  TFileRepository repository(Folder.Path());
  const std::string first = Add(repository, "a.pdf", "same");
  const std::string second = Add(repository, "A.PDF", "same");
  EXPECT_EQ(first, Folder.Path() + "a.pdf");
  EXPECT_EQ(second, first);
  EXPECT_TRUE(repository.HasFile("A.pdf"));
  EXPECT_EQ(PrintTestRead(first), "same");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_EQ(PrintTestMode(first), 0600u);
}

TEST_F(FileRepositoryTest, OtherContentUnderATakenNameGoesBesideItAndKeepsTheFirst) {
  TFileRepository repository(Folder.Path());
  PrintTestWrite(Folder.Path() + "old.pdf", "someone's");
  struct Case {
    std::string Name, Bytes, Path;
  };
  // The rows share one repository and depend on their order: "two" takes r_1.pdf, "three" then
  // finds both names taken and gets r_2.pdf, and the repeated "two" is matched to r_1.pdf instead
  // of getting r_3.pdf.
  const Case cases[] = {
      {"r.pdf", "one", "r.pdf"},        {"r.pdf", "two", "r_1.pdf"},
      {"R.PDF", "three", "r_2.pdf"},    {"r.pdf", "two", "r_1.pdf"},
      {"old.pdf", "mine", "old_1.pdf"}, {"old.pdf", "someone's", "old.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name + " " + c.Bytes);
    EXPECT_EQ(Add(repository, c.Name, c.Bytes), Folder.Path() + c.Path);
    EXPECT_EQ(PrintTestRead(Folder.Path() + c.Path), c.Bytes);
  }
  EXPECT_EQ(PrintTestRead(Folder.Path() + "r.pdf"), "one");
}

TEST_F(FileRepositoryTest, DeleteFilesLeavesNamesRemovedBySomeoneElseListed) {
  TFileRepository repository(Folder.Path());
  const std::string a = Add(repository, "a.pdf", "a");
  const std::string b = Add(repository, "b.pdf", "b");
  std::filesystem::remove(a);
  // a.pdf is already gone from disk, so the bulk delete leaves its name listed; the later delete
  // by name drops the entry even without a file.
  repository.DeleteFiles();
  EXPECT_FALSE(PrintTestExists(b));
  EXPECT_TRUE(repository.HasFile("a.pdf"));
  EXPECT_FALSE(repository.HasFile("b.pdf"));
  repository.DeleteFile("a.pdf");
  EXPECT_FALSE(repository.HasFile("a.pdf"));
}

TEST_F(FileRepositoryTest, DestructionDeletesOnlyWhatItWrote) {
  PrintTestWrite(Folder.Path() + "kept.pdf", "theirs");
  std::string mine;
  {
    // The root is passed without its final slash to check that one is added, since returned paths
    // are the root with the name appended.
    TFileRepository repository(Folder.Path().substr(0, Folder.Path().size() - 1));
    EXPECT_EQ(repository.GetRootDirectory(), Folder.Path());
    mine = Add(repository, "mine.pdf", "mine");
    EXPECT_EQ(Add(repository, "kept.pdf", "theirs"), Folder.Path() + "kept.pdf");
    EXPECT_TRUE(PrintTestExists(mine));
  }
  EXPECT_FALSE(PrintTestExists(mine));
  // A file that was there before and only matched stays listed as ours, so it goes as well;
  // one never named to the repository stays.
  PrintTestWrite(Folder.Path() + "other.pdf", "x");
  { TFileRepository repository(Folder.Path()); }
  EXPECT_FALSE(PrintTestExists(Folder.Path() + "kept.pdf"));
  EXPECT_TRUE(PrintTestExists(Folder.Path() + "other.pdf"));
}

TEST_F(FileRepositoryTest, NamesThatLeaveTheFolderAreRefusedBeforeAnythingIsListed) {
  TFileRepository repository(Folder.Path() + "inner");
  std::filesystem::create_directories(Folder.Path() + "inner");
  // The explicit length of 3 keeps the embedded NUL; built from the literal alone, the string
  // would end at "a" and be an ordinary name.
  for (const std::string& name : std::vector<std::string>{
           "../x", "..", ".", "", "a/b.pdf", "a\\b.pdf", std::string("a\0b", 3), "/etc/passwd"}) {
    SCOPED_TRACE(name);
    try {
      Add(repository, name, "bytes");
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Invalid file name \"" + name + "\"");
    }
    EXPECT_FALSE(repository.HasFile(name));
  }
  EXPECT_FALSE(PrintTestExists(Folder.Path() + "x"));
  EXPECT_THROW(repository.DeleteFile("../inner"), Exception);
  EXPECT_TRUE(PrintTestExists(Folder.Path() + "inner"));
}

}  // namespace
}  // namespace halyard::testing
