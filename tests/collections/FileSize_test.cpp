// File sizes by name and by wildcard pattern.
#include "collections/FileSize.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/Exception.h"

namespace halyard {
namespace {

class FileSizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "filesize-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    FFolder = pattern;
    Write("b.db", 5);
    Write("a.db", 12);
    Write("empty.txt", 0);
  }
  void TearDown() override { std::filesystem::remove_all(FFolder); }
  void Write(const std::string& name, std::size_t size) {
    std::ofstream(FFolder / name, std::ios::binary) << std::string(size, 'x');
  }
  std::string PathOf(const std::string& name) const { return (FFolder / name).string(); }
  std::filesystem::path FFolder;
};

TEST_F(FileSizeTest, GivesTheSizeOfTheFirstMatch) {
  struct Case {
    std::string name;
    std::int64_t size;
  };
  const Case cases[] = {{"b.db", 5}, {"empty.txt", 0}, {"*.db", 12}, {"?.db", 12}, {"e*", 0}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(GetFileSizeByName(PathOf(test.name)), test.size);
  }
}

TEST_F(FileSizeTest, MissingFileRaisesTheSystemError) {
  for (const std::string name : {"missing.db", "*.none", "nofolder/a.db"}) {
    SCOPED_TRACE(name);
    try {
      GetFileSizeByName(PathOf(name));
      FAIL() << "no exception";
    } catch (const EOSError& error) {
      EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace halyard
