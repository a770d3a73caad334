// The persistent id generators: start values, increments, names, reopening, overflow, a file
// that is no database, and processes drawing at the same time.
#include "hl7db/ebSQLiteGenerator.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "core/Exception.h"
#include "store/SQLiteDB.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Draws ids by name from a database file and checks the sequence, its limits and its uniqueness
// between processes. The first draw of a name gives that name's start value and ignores the
// increment; later draws add the increment to the last id and return the sum. The fixture makes
// only the root folder, so opening the generator has to create the DB folder below it.
class SQLiteGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override { FRoot = MakeTestFolder("generators"); }
  void TearDown() override { std::filesystem::remove_all(FRoot); }
  std::string File() const { return (FRoot / "DB" / "Generators.db").string(); }
  std::filesystem::path FRoot;
};

TEST_F(SQLiteGeneratorTest, CountsFromEachNamesStartValue) {
  TRef<ISQLiteGenerator> generator = OpenSQLiteGenerator(File());
  struct Case {
    const char* Name;
    int Increment;
    int Expected;
  };
  // The rows build on each other, so their order matters. X gives 1, then 1+5=6, then 6+0=6, then
  // 6-2=4. UNIQUEID starts at 100000 whatever the increment, then adds 7. Names are
  // case-sensitive: uniqueid is a new name that starts at 1.
  const Case cases[] = {
      {"X", 5, 1},           {"X", 5, 6},           {"RESERVEDID", 1, 99999},
      {"UNIQUEID", 7, 100000}, {"UNIQUEID", 7, 100007}, {"uniqueid", 1, 1},
      {"X", 0, 6},           {"X", -2, 4},          {"LOCALID", 1, 1},
      {"LOCALID", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Increment));
    EXPECT_EQ(generator->GenerateID(c.Name, c.Increment), c.Expected);
  }
  // The sequence goes on after the file is opened again.
  generator = nullptr;
  generator = OpenSQLiteGenerator(File());
  // X was left at 4 and LOCALID at 2, so one more step gives 5 and 3.
  EXPECT_EQ(generator->GenerateID("X", 1), 5);
  EXPECT_EQ(generator->GenerateID("LOCALID", 1), 3);
}

TEST_F(SQLiteGeneratorTest, RefusesToWrapPastTheLargestId) {
  TRef<ISQLiteGenerator> generator = OpenSQLiteGenerator(File());
  generator->GenerateID("BIG", 1);
  // 1 + 2147483646 is 2147483647, the largest 32-bit int, and is still allowed; only the next step
  // has to be refused.
  generator->GenerateID("BIG", 2147483646);
  ExpectRaises<EQDException>([&] { generator->GenerateID("BIG", 1); }, "Generator BIG overflow");
  // Nothing was changed: the last id stays and the connection is usable.
  EXPECT_EQ(generator->GenerateID("BIG", 0), 2147483647);
  EXPECT_EQ(generator->GenerateID("BIG", -1), 2147483646);
}

TEST_F(SQLiteGeneratorTest, AFileThatIsNoDatabaseRaisesTheSQLiteError) {
  // A file stream does not create folders, so DB must exist before the bogus file can be written.
  std::filesystem::create_directories(FRoot / "DB");
  std::ofstream(File()) << "this is not a database, just text long enough to be read as one";
  EXPECT_THROW(OpenSQLiteGenerator(File()), ESQLite3);
}

TEST_F(SQLiteGeneratorTest, ProcessesDrawingAtOnceNeverShareAnId) {
  // The temporary generator is released at the end of this statement, before any fork: an SQLite
  // connection must not be carried into a child process. The draw also uses up id 1.
  OpenSQLiteGenerator(File())->GenerateID("SHARED", 1);  // make the file first
  constexpr int kProcesses = 4;
  constexpr int kDraws = 40;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const std::string out = (FRoot / ("ids" + std::to_string(p))).string();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int code = 0;
      // An exception that left this block would let the child run on into the parent's test code,
      // so it is turned into an exit code instead.
      try {
        TRef<ISQLiteGenerator> generator = OpenSQLiteGenerator(File());
        std::ofstream ids(out);
        for (int i = 0; i < kDraws; ++i) ids << generator->GenerateID("SHARED", 1) << "\n";
      } catch (const std::exception& e) {
        fprintf(stderr, "child: %s\n", e.what());
        code = 1;
      }
      // Leaves without the exit handlers and stream buffers inherited from the parent. The ids are
      // already on disk, because the ofstream was closed at the end of the try block.
      _exit(code);
    }
    children.push_back(child);
  }
  // Waiting for every child first ensures that the id files are complete before they are read.
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<int> seen;
  for (int p = 0; p < kProcesses; ++p) {
    std::ifstream ids(FRoot / ("ids" + std::to_string(p)));
    for (int id; ids >> id;) EXPECT_TRUE(seen.insert(id).second) << "id " << id << " twice";
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kProcesses * kDraws));
  // 4 processes with 40 draws each take 160 ids, from 2 to 161. With the count above, these two
  // ends show that none was skipped either.
  EXPECT_EQ(*seen.begin(), 2);
  EXPECT_EQ(*seen.rbegin(), 1 + kProcesses * kDraws);
}

}  // namespace
}  // namespace halyard
