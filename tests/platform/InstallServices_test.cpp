/*
 * Runs ProcessUninstallList on real files in scratch folders and compares both the outcome it
 * returns and what is left on disk. A table covers the ordinary list contents, and a sweep of
 * damaged lists then checks each result against a second reading of the list rule written out in
 * the test. The last two tests cover a symbolic link and a file whose folder is write-protected.
 * Each case builds its own ScopedFolder, so one clean-up cannot affect the next.
 */
#include "platform/InstallServices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ByteSweep.h"
#include "support/RunAsUser.h"
#include "support/ScopedFolder.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same here.
std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The installed files of one case: `files` are made beside the list, `list` is its text.
TEST(UninstallListTest, DeletesWhatItNamesAndKeepsWhatStays) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    const char* list;  // nullptr: no list
    // Compared as whole vectors, so the order must match as well: names are expected in list
    // order.
    std::vector<std::string> deleted;
    std::vector<std::string> kept;
    bool listRemains;
  };
  const Case cases[] = {
      {"all deleted, list gone", {"Halyard", "lib.so"}, {}, "Halyard\nlib.so\n",
       {"Halyard", "lib.so"}, {}, false},
      {"missing files skipped", {"Halyard"}, {}, "gone.txt\r\nHalyard\r\n", {"Halyard"}, {},
       false},
      {"empty list", {}, {}, "", {}, {}, false},
      {"blank lines and stray CRs", {"Halyard"}, {}, "\n\r\nHalyard\r\r\n", {"Halyard"}, {},
       false},
      {"no list", {"Halyard"}, {}, nullptr, {}, {}, false},
      {"a folder is never deleted", {"Halyard"}, {"plugins"}, "plugins\nHalyard\n", {"Halyard"},
       {"plugins"}, true},
      {"a pattern is a name", {"a.txt", "b.txt"}, {}, "*.txt\n", {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFolder folder("uninstall");
    for (const std::string& file : c.files) folder.Write(file, "x");
    for (const std::string& sub : c.folders) fs::create_directory(folder.File(sub));
    const std::string list = folder.File(kUninstallListName);
    // An empty list still creates the file, so ListFound must be true and the file must be gone
    // afterwards; only nullptr leaves no list at all.
    if (c.list) folder.Write(kUninstallListName, c.list);

    const TUninstallOutcome outcome = ProcessUninstallList(list);

    EXPECT_EQ(outcome.ListFound, c.list != nullptr);
    EXPECT_EQ(outcome.Deleted, c.deleted);
    EXPECT_EQ(outcome.Kept, c.kept);
    EXPECT_EQ(fs::exists(list), c.listRemains);
    for (const std::string& name : c.deleted) EXPECT_FALSE(fs::exists(folder.File(name))) << name;
    for (const std::string& name : c.kept) EXPECT_TRUE(fs::exists(folder.File(name))) << name;
    if (c.listRemains) {
      // The rewritten list holds just the kept names, one per LF: "plugins\nHalyard\n" must become
      // "plugins\n".
      std::string expected;
      for (const std::string& name : c.kept) expected += name + "\n";
      EXPECT_EQ(ReadText(list), expected);
    }
    // In these two cases the files appear in neither deleted nor kept, so the loops above do not
    // look at them. The choice goes by the case's name, so renaming the pattern case in the table
    // would silently drop its check.
    if (c.list == nullptr || std::string(c.name) == "a pattern is a name") {
      for (const std::string& file : c.files) EXPECT_TRUE(fs::exists(folder.File(file))) << file;
    }
  }
}

// The byte sweep of a list: whatever a cut, a flipped byte or a file of another kind made of it,
// the clean-up ends normally; a file is deleted only when a name of the list (read by the rule:
// LF lines, trailing CRs dropped, empty lines and lines with a NUL byte naming nothing) names
// it; every name whose file stays is in the list written back or in the copy kept beside.
TEST(UninstallListTest, EveryDamageOfAListDeletesOnlyWhatItNamesAndLosesNoName) {
  const std::string valid = "Halyard\nlib/a.so\nplugins\n";
  // Damage can turn one name into another that exists: a cut after "lib/a" names that file, and an
  // LF in place of the slash gives "lib" and "a.so". The list then really names them, and they
  // must go.
  const std::vector<std::string> files = {"Halyard", "lib/a.so", "user.txt", "lib/a", "a.so"};
  // The explicit length 4 keeps the NUL and the slash after it; built from the bare literal, the
  // string would end at the NUL.
  std::vector<TByteVariant> variants =
      ByteSweepVariants(valid, {std::string("\n\r\0/", 4), 0}, false);
  for (const TByteVariant& other : OtherKindFiles()) variants.push_back(other);
  int kept = 0;
  for (const TByteVariant& variant : variants) {
    SCOPED_TRACE(variant.Name);
    ScopedFolder folder("uninstall-sweep");
    fs::create_directories(folder.File("lib"));
    fs::create_directories(folder.File("plugins"));
    for (const std::string& file : files) folder.Write(file, "x");
    const std::string list = folder.Write(kUninstallListName, variant.Bytes);
    try {
      ProcessUninstallList(list);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      continue;
    }
    std::vector<std::string> names;
    bool noName = false;
    std::size_t start = 0;
    // A last line without LF still counts. For "Halyard\nlib" the lines are 0 to 7 and 8 to 11,
    // then start becomes 12 and the loop ends.
    while (start < variant.Bytes.size()) {
      std::size_t end = variant.Bytes.find('\n', start);
      if (end == std::string::npos) end = variant.Bytes.size();
      std::string line = variant.Bytes.substr(start, end - start);
      while (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find('\0') != std::string::npos)
        noName = true;
      else if (!line.empty())
        names.push_back(line);
      start = end + 1;
    }
    // Paths are compared in normal form, so "./Halyard" names Halyard. A name with a leading slash
    // replaces the folder when joined, so "/alyard" matches none of the files.
    const auto named = [&](const std::string& file) {
      return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return (fs::path(folder.Path()) / name).lexically_normal() ==
               (fs::path(folder.Path()) / file).lexically_normal();
      });
    };
    for (const std::string& file : files)
      EXPECT_EQ(fs::exists(folder.File(file)), !named(file)) << file;
    const std::vector<std::string> copies = KeptCopiesBeside(folder.Path(), kUninstallListName);
    // A line with a NUL cannot be written back as a name, so the whole original list must survive,
    // byte for byte, in exactly one copy.
    if (noName) {
      EXPECT_EQ(copies, std::vector<std::string>{variant.Bytes});
      ++kept;
    } else {
      EXPECT_TRUE(copies.empty());
    }
    const std::string written = fs::exists(list) ? ReadText(list) : "";
    for (const std::string& name : names) {
      std::error_code error;
      // The link itself is examined, not its target, and a name the system rejects sets the error
      // code instead of throwing; such a name counts as having no file.
      if (!fs::exists(fs::symlink_status(fs::path(folder.Path()) / name, error))) continue;
      const bool inList = written.find(name + "\n") != std::string::npos;
      // The copy holds the raw bytes, where a CR or the end of the file may follow the name, so no
      // LF is required here.
      const bool inCopy = !copies.empty() && copies[0].find(name) != std::string::npos;
      EXPECT_TRUE(inList || inCopy) << "lost " << name;
    }
  }
  // Proves that the sweep reached the NUL branch at least once.
  EXPECT_GT(kept, 0);
}

TEST(UninstallListTest, RemovesALinkButNotWhatItPointsTo) {
  ScopedFolder folder("uninstall-link");
  const std::string target = folder.Write("user-data.txt", "keep me");
  fs::create_symlink(target, folder.File("link"));
  folder.Write(kUninstallListName, "link\n");

  EXPECT_EQ(ProcessUninstallList(folder.File(kUninstallListName)).Deleted,
            std::vector<std::string>{"link"});
  // Asks about the link itself; fs::exists would follow it and also report false for a link left
  // dangling.
  EXPECT_FALSE(fs::is_symlink(folder.File("link")));
  EXPECT_EQ(ReadText(target), "keep me");
}

// A file in a folder the user may not write to stays, and only its name stays in the list.
TEST(UninstallListTest, KeepsOnlyTheFileThatCouldNotBeDeleted) {
  ScopedFolder folder("uninstall-locked");
  fs::create_directory(folder.File("locked"));
  folder.Write("locked/held.dll", "x");
  folder.Write("free.dll", "x");
  const std::string list = folder.Write(kUninstallListName, "locked/held.dll\nfree.dll\n");
  // Reports by throwing, which both branches below can detect; a failed EXPECT in a child process
  // would be recorded only there.
  auto check = [&] {
    const TUninstallOutcome outcome = ProcessUninstallList(list);
    const std::vector<std::string> kept{"locked/held.dll"}, deleted{"free.dll"};
    if (outcome.Kept != kept || outcome.Deleted != deleted) throw std::runtime_error("outcome");
  };
  ::chmod(folder.File("locked").c_str(), 0555);
  if (::geteuid() == 0) {
    // Root deletes anywhere: the clean-up runs as an ordinary user who owns the install folder.
    ASSERT_TRUE(CanRunAsOtherUsers());
    const uid_t nobody = 65534;
    // Deleting needs write access to the containing folder. The "locked" folder is left to root
    // with mode 0555, so this user can neither delete in it nor change its mode.
    ASSERT_EQ(::chown(folder.Path().c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(list.c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chown(folder.File("free.dll").c_str(), nobody, nobody), 0);
    ScopedFolder runtime("uninstall-runtime");
    EXPECT_TRUE(ChildSucceeded(RunAsUser(nobody, nobody, runtime.Path(), check)));
  } else {
    EXPECT_NO_THROW(check());
  }
  ::chmod(folder.File("locked").c_str(), 0755);
  EXPECT_TRUE(fs::exists(folder.File("locked/held.dll")));
  EXPECT_FALSE(fs::exists(folder.File("free.dll")));
  EXPECT_EQ(ReadText(list), "locked/held.dll\n");
}

}  // namespace
}  // namespace halyard
