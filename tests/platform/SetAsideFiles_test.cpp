// Files set aside beside themselves: never over another file, the copy byte for byte, the kept
// names recognised, and the one notice of each.
#include "platform/SetAsideFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/StoreNotices.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

TEST(SetAsideFiles, AFileSetAsideTwiceKeepsBothCopiesAndTheCopyFromMemoryLeavesTheFile) {
  ScopedFolder folder("halyard-setaside");
  const std::string file = folder.File("store.hl7");
  Write(file, "first");
  const std::string first = SetAsideFile(file);
  EXPECT_FALSE(std::filesystem::exists(file));
  Write(file, "second");
  const std::string second = SetAsideFile(file);
  Write(file, "third");
  const std::string third = KeepCopyBeside(file, std::string("held\0bytes", 10));
  EXPECT_EQ(ReadWhole(file), "third");
  for (const std::string& kept : {first, second, third})
    EXPECT_TRUE(IsSetAsideNameOf(std::filesystem::path(kept).filename().string(), "store.hl7"))
        << kept;
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadWhole(first), "first");
  EXPECT_EQ(ReadWhole(second), "second");
  EXPECT_EQ(ReadWhole(third), std::string("held\0bytes", 10));
  // Whatever else lies beside: no writer's temporary is left.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST(SetAsideFiles, KeptNames) {
  struct TCase {
    const char* Entry;
    bool Kept;
  };
  const TCase cases[] = {
      {"store.hl7.unreadable-20240601090000", true},
      {"store.hl7.unreadable-20240601090000-2", true},
      {"store.hl7.unreadable-20240601090000-12", true},
      {"store.hl7.unreadable-20240601090000-", false},
      {"store.hl7.unreadable-2024060109000", false},
      {"store.hl7.unreadable-2024060109000x", false},
      {"store.hl7.unreadable-20240601090000-2x", false},
      {"other.hl7.unreadable-20240601090000", false},
      {"store.hl7", false},
      {".store.hl7.0123456789ab.tmp", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsSetAsideNameOf(c.Entry, "store.hl7"), c.Kept) << c.Entry;
}

TEST(SetAsideFiles, TheNoticeNamesTheCopyOnceAndAFileThatStaysIsToldSo) {
  ScopedFolder folder("halyard-setaside");
  std::vector<std::string> texts;
  SetStoreNoticeHook([&](const std::string&, const std::string& title, const std::string& text) {
    EXPECT_EQ(title, kSetAsideTitle);
    texts.push_back(text);
  });
  const std::string file = folder.File("store.hl7");
  Write(file, "damaged");
  const std::string kept = SetAsideUnreadableFile(file, "no MSH", "TTest.Load");
  ASSERT_FALSE(kept.empty());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], file + " could not be read whole (no MSH). It is kept as " + kept +
                          "; the program goes on from what could be read.");
  // A file that cannot be moved (here: gone) is left, and the caller told to write nothing over
  // it; told once however often it is tried.
  EXPECT_TRUE(SetAsideUnreadableFile(file, "no MSH", "TTest.Load").empty());
  EXPECT_TRUE(SetAsideUnreadableFile(file, "no MSH", "TTest.Load").empty());
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(
      texts[1].rfind(file + " could not be read whole (no MSH) and could not be set aside", 0), 0u)
      << texts[1];
  SetStoreNoticeHook(nullptr);
  ForgetStoreNotices();
}

}  // namespace
}  // namespace halyard
