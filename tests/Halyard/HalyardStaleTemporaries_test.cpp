// At start-up the program clears what writers killed in its last run left in the folders of its
// stores (the drug and terminology caches among them), the document folders and the folders of
// the message-source rules: only the writers' own temporary names, only when no live writer
// holds them, and only once old enough that another running copy's fresh file is left alone.
#include "Halyard/HalyardStaleTemporaries.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Halyard/HalyardServices.h"
#include "collections/HDValue.h"
#include "core/ebFrame.h"
#include "hl7client/registrar/HL7MessageSourceExceptions.h"
#include "platform/Paths.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

enum class TPlanted { File, HeldFile, Link };

struct TTemporaryCase {
  const char* Name;
  TPlanted Kind;
  int AgeSeconds;
  bool Kept;
};

// Sets the file's (not a link's target's) change time `ageSeconds` into the past.
void Age(const fs::path& path, int ageSeconds) {
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= ageSeconds;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Runs the start-up procedure the program registered, as the framework's start runs it.
void RunRegisteredSweep() {
  int found = 0;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == kStaleTemporariesUnit && proc.Startup) {
      proc.Startup();
      ++found;
    }
  ASSERT_EQ(found, 1) << "the sweep is not registered as a start-up procedure";
}

class HalyardStaleTemporariesTest : public ::testing::Test {
 protected:
  TUiFramework FFramework{[] { RegisterHalyardServices(); }};
};

TEST_F(HalyardStaleTemporariesTest, StartUpRemovesOnlyOldUnheldWriterTemporaries) {
  const int old = 10 * 60;
  const int fresh = 2;
  const std::vector<TTemporaryCase> cases = {
      {".report.hl7.0123456789ab.tmp", TPlanted::File, old, false},
      {".mims_42.bin.abcdef012345.tmp", TPlanted::File, old, false},
      {".report.pdf.fedcba987654.tmp", TPlanted::File, fresh, true},
      {".held.hl7.00112233aabb.tmp", TPlanted::HeldFile, old, true},
      {".link.hl7.445566778899.tmp", TPlanted::Link, old, true},
      // Other names, however old: not the writers' own.
      {".x.tmp", TPlanted::File, old, true},
      {"a.tmp", TPlanted::File, old, true},
      {".report.hl7.0123456789AG.tmp", TPlanted::File, old, true},
      {".report.hl7.0123456789a.tmp", TPlanted::File, old, true},
      {"report.hl7.0123456789ab.tmp", TPlanted::File, old, true},
      {".report.hl7.0123456789ab.tmp.bak", TPlanted::File, old, true},
      {"report.hl7", TPlanted::File, old, true},
  };
  // Two rules name a folder of their own (one written with blanks around it), one names none.
  const std::string labFolder = (FFramework.Root() / "from-lab").string();
  const std::string clinicFolder = (FFramework.Root() / "from-clinic").string();
  TRef<IMessageSourceExceptions> rules = MsgSrcExceptions();
  rules->AddRule(MakeRef<TDefaultHD>("LAB", "", ""), nullptr, labFolder, "", "lab_");
  rules->AddRule(MakeRef<TDefaultHD>("CLINIC", "", ""), nullptr, "  " + clinicFolder + " ", "", "");
  rules->AddRule(MakeRef<TDefaultHD>("NONE", "", ""), nullptr, "", "", "");
  const std::vector<std::string> folders = StaleTemporaryFolders();
  ASSERT_EQ(folders.size(), 10u);
  // Every store's folder of files written once, the terminology replies' among them.
  const std::string data = ExcludeTrailingPathDelimiter(Framework()->Base_Directory());
  EXPECT_EQ(folders[3], data);
  EXPECT_EQ(folders[4], data + "/cache/snomed");
  EXPECT_EQ(folders[5], data + "/cache/cds");
  EXPECT_EQ(folders[6], data + "/FILES");
  EXPECT_EQ(folders[7], data + "/EMAIL_OUT");
  EXPECT_EQ(folders[8], labFolder);
  EXPECT_EQ(folders[9], clinicFolder);
  std::vector<int> held;
  for (const std::string& folder : folders) {
    fs::create_directories(folder);
    const fs::path linkTarget = fs::path(folder) / "link-target.hl7";
    std::FILE* made = std::fopen(linkTarget.c_str(), "w");
    ASSERT_TRUE(made);
    std::fclose(made);
    Age(linkTarget, old);
    for (const TTemporaryCase& planted : cases) {
      const fs::path path = fs::path(folder) / planted.Name;
      if (planted.Kind == TPlanted::Link) {
        fs::create_symlink(linkTarget, path);
      } else {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::write(fd, "x", 1), 1);
        if (planted.Kind == TPlanted::HeldFile) {
          // A live writer's: it keeps the descriptor and the lock.
          ASSERT_EQ(::flock(fd, LOCK_EX), 0);
          held.push_back(fd);
        } else {
          ::close(fd);
        }
      }
      Age(path, planted.AgeSeconds);
    }
  }

  RunRegisteredSweep();

  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    for (const TTemporaryCase& planted : cases) {
      SCOPED_TRACE(planted.Name);
      EXPECT_EQ(fs::exists(fs::symlink_status(fs::path(folder) / planted.Name)), planted.Kept);
    }
    EXPECT_TRUE(fs::exists(fs::path(folder) / "link-target.hl7"));
  }
  for (int fd : held) ::close(fd);
}

}  // namespace
}  // namespace halyard
