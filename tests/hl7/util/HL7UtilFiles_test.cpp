// Output file and folder names: numbering, the 259-byte path and 255-byte name cuts, names
// from message content kept inside their folder, exclusive creation, and the clean-up of what
// killed writers left.
#include "hl7/util/HL7UtilFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "platform/AtomicFile.h"
#include "platform/TempFiles.h"
#include "support/IoFaultLoop.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"
#include "util/ebString.h"

namespace halyard {

// Fixture for output file naming. The functions under test create the files they name, so a second
// call for the same name finds it taken; the tests rely on this and their calls cannot be
// reordered freely. Names made from a sequence number are expected to begin at 00012345, so the
// sequence has to start afresh for each test.
class OutputFiles : public THL7RegistrarTest {
 protected:
  std::string In(const std::string& name) const { return Folder.File(name); }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }
  // Names made from a sequence number also carry the process ID, so expected names are put
  // together at run time.
  static std::string Pid() { return std::to_string(::getpid()); }

  ScopedFolder Folder{"hl7files"};
};

TEST_F(OutputFiles, OutputNamesAreNumberedBeforeTheExtension) {
  // Both separators end the directory part, the backslash too, though it is an ordinary character
  // in a POSIX file name. The three calls reduce to the same lab.hl7, so the second and third get
  // _1 and _2. A trailing slash on the folder is not doubled.
  EXPECT_EQ(MakeOutputFileName("C:\\in\\lab.hl7", Folder.Path()), In("lab.hl7"));
  EXPECT_EQ(MakeOutputFileName("/data/in/lab.hl7", Folder.Path() + "/"), In("lab_1.hl7"));
  EXPECT_EQ(MakeOutputFileName("lab.hl7", Folder.Path()), In("lab_2.hl7"));
  // Each call has created its file, not just returned a free name.
  for (const char* name : {"lab.hl7", "lab_1.hl7", "lab_2.hl7"}) EXPECT_TRUE(Exists(In(name)));

  struct Case {
    const char* fileName;
    const char* created;
  };
  // The rows share one folder, so their order matters: ".hl7" takes HL7data.hl7 first, and the
  // later "..hl7" has to settle for a numbered HL7data_ name. A doubled extension is reduced to
  // one, and leading dots and parent steps are dropped.
  const Case cases[] = {
      {".hl7", "HL7data.hl7"},
      {"a.hl7.hl7", "a.hl7"},
      {"noext", "noext"},
      {"../../escape.txt", "escape.txt"},
      {"..\\..\\up.txt", "up.txt"},
      {"..hl7", "HL7data.hl7"},  // cut before ".hl7" leaves "." which is no name
      {"...hidden.txt", "hidden.txt"},
      {"..", "HL7data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    const std::string path = MakeOutputFileName(c.fileName, Folder.Path());
    // Everything up to the last slash must be the folder itself, so "../../escape.txt" neither
    // climbs out nor lands in a subfolder.
    EXPECT_EQ(path.substr(0, path.rfind('/') + 1), Folder.Path() + "/");
    // The second half accepts the numbered fallback for a row whose expected name an earlier row
    // has already used.
    EXPECT_TRUE(path == In(c.created) || path.starts_with(In("HL7data_"))) << path;
  }
  // An empty name takes a sequence number and the process ID.
  EXPECT_EQ(MakeOutputFileName("", Folder.Path()), In("00012345-" + Pid() + ".HL7"));
}

TEST_F(OutputFiles, AnExistingNameIsNeverTaken) {
  Folder.Write("lab.hl7", "old");
  // A dangling link is a taken name as well. std::filesystem::exists follows links and would
  // report false here, so a check of that kind would pick lab_1.hl7; exclusive creation refuses it
  // and moves on to lab_2.hl7.
  ASSERT_EQ(::symlink("/nonexistent/target", In("lab_1.hl7").c_str()), 0);
  EXPECT_EQ(MakeOutputFileName("lab.hl7", Folder.Path()), In("lab_2.hl7"));
  EXPECT_EQ(LoadFileToString(In("lab.hl7")), "old");
}

TEST_F(OutputFiles, TwoThreadsAtOnceGetDifferentFiles) {
  constexpr int kPerThread = 25;
  std::vector<std::string> first, second;
  // Each thread appends to its own vector, so no lock is needed; both are read only after the
  // joins.
  auto ask = [&](std::vector<std::string>& paths) {
    for (int call = 0; call < kPerThread; ++call)
      paths.push_back(MakeOutputFileName("lab.hl7", Folder.Path()));
  };
  std::thread one(ask, std::ref(first));
  std::thread two(ask, std::ref(second));
  one.join();
  two.join();
  // The set drops repeats, so it reaches 50 entries only if none of the 2 x 25 calls returned a
  // path that another had returned.
  std::set<std::string> all(first.begin(), first.end());
  all.insert(second.begin(), second.end());
  EXPECT_EQ(all.size(), 2u * kPerThread);
}

TEST_F(OutputFiles, LongPathsAreCutTo259Bytes) {
  const std::string folder = Folder.Path();
  // One byte is for the slash and four are for ".hl7", so the full path is 300 bytes whatever the
  // length of the temporary folder.
  const std::string base(300 - folder.size() - 1 - 4, 'n');
  const std::string longPath = folder + "/" + base + ".hl7";
  ASSERT_EQ(longPath.size(), 300u);
  const std::string first = MakeOutputFileName(base + ".hl7", folder);
  // The base is cut and the extension kept: 255 + 4 = 259 bytes.
  EXPECT_EQ(first, longPath.substr(0, 255) + ".hl7");
  const std::string second = MakeOutputFileName(base + ".hl7", folder);
  // The number takes its room from the base too: 253 bytes + "_1" + ".hl7" is 259 again.
  EXPECT_EQ(second, longPath.substr(0, 253) + "_1.hl7");
  EXPECT_EQ(second.size(), kMaxOutputPath);

  // Archive names keep the number after the extension.
  const std::string archived = MakeArchiveFileName(base + ".hl7", folder);
  // The unnumbered cut name was taken by the first call above, so this one needs a number: 253 + 6
  // for ".hl7_1" makes 259.
  EXPECT_EQ(archived, longPath.substr(0, 253) + ".hl7_1");
}

TEST_F(OutputFiles, NoNameIsLongerThan255Bytes) {
  // A short folder and a 256-byte name: the path is within 259 bytes, the name is not.
  ScopedCurrentDirectory here(Folder.Path());
  // The relative folder "d" keeps the path short: "d/" and the 256-byte name make 258 bytes, so
  // the name limit alone forces the cut.
  std::filesystem::create_directory("d");
  const std::string name(252, 'q');
  // 251 + 4 = 255 bytes for the name, one less than was asked for.
  EXPECT_EQ(MakeOutputFileName(name + ".hl7", "d"), "d/" + std::string(251, 'q') + ".hl7");
  std::string path;
  // The cut name now exists, so a number is added and the result is true. It costs two more bytes
  // of the base: 249 + 2 + 4 = 255.
  EXPECT_TRUE(MakeNumberedFileName(name + ".hl7", "d", path));
  EXPECT_EQ(path, "d/" + std::string(249, 'q') + "_1.hl7");
}

TEST_F(OutputFiles, AFolderWithNoRoomForANameIsRefused) {
  // The folder path alone is past 259 bytes, so no cut of the name could make it fit. The message
  // gives the whole uncut path.
  const std::string folder = Folder.Path() + "/" + std::string(270 - Folder.Path().size() - 1, 'f');
  ASSERT_EQ(folder.size(), 270u);
  ExpectRaises<EQDException>([&] { MakeOutputFileName("lab.hl7", folder); },
                             "Folder path too long to save output. " + folder + "/lab.hl7");
  ExpectRaises<EQDException>([&] { MakeArchiveFileName("lab.hl7", folder); },
                             "Folder path too long to save output. " + folder + "/lab.hl7");
  // A cut that would end exactly at the folder would name a file beside it.
  const std::string edge = Folder.Path() + "/" + std::string(255 - Folder.Path().size() - 1, 'e');
  ASSERT_EQ(edge.size(), 255u);
  ExpectRaises<EQDException>([&] { MakeOutputFileName("lab.hl7", edge); },
                             "Folder path too long to save output. " + edge + "/lab.hl7");
  // The refusals come before anything is created, so the parent folder is still empty.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()),
                          std::filesystem::directory_iterator()),
            0);
}

TEST_F(OutputFiles, ArchiveNames) {
  // The directory part is dropped as for output files, but a repeat becomes report.hl7_1 rather
  // than report_1.hl7.
  EXPECT_EQ(MakeArchiveFileName("C:\\In\\report.hl7", Folder.Path()), In("report.hl7"));
  EXPECT_EQ(MakeArchiveFileName("/in/report.hl7", Folder.Path()), In("report.hl7_1"));
  EXPECT_EQ(MakeArchiveFileName(".hl7", Folder.Path()), In("HL7data.hl7"));
  EXPECT_EQ(MakeArchiveFileName("", Folder.Path()), In("00012345-" + Pid() + ".HL7"));
}

TEST_F(OutputFiles, NumberedNames) {
  std::string path;
  EXPECT_FALSE(MakeNumberedFileName(".hl7", Folder.Path(), path));
  EXPECT_EQ(path, In("NoFilenameSupplied.hl7"));
  EXPECT_TRUE(MakeNumberedFileName(".hl7", Folder.Path(), path));
  EXPECT_EQ(path, In("NoFilenameSupplied_1.hl7"));
  // An empty name draws a fresh sequence number on each call, so the result stays false even the
  // second time, when the path moves on to 00012346.
  EXPECT_FALSE(MakeNumberedFileName("", Folder.Path(), path));
  EXPECT_EQ(path, In("00012345-" + Pid() + ".HL7"));
  EXPECT_FALSE(MakeNumberedFileName("", Folder.Path(), path));
  EXPECT_EQ(path, In("00012346-" + Pid() + ".HL7"));
}

TEST_F(OutputFiles, UniqueNamesSkipTakenSequenceNumbers) {
  // Takes the first number the sequence will offer, so the call has to go on to the next.
  Folder.Write("00012345-" + Pid() + ".HL7", "");
  EXPECT_EQ(MakeUniqueFileName(Folder.Path(), ".HL7"), In("00012346-" + Pid() + ".HL7"));
  // A missing folder is an error and not a taken name: the call must raise instead of trying
  // number after number. The message shows that the sequence has moved on to 12347.
  ExpectRaises<EQDException>(
      [&] { MakeUniqueFileName(In("missing"), ".HL7"); },
      "Cannot create file \"" + In("missing") + "/00012347-" + Pid() +
          ".HL7\": No such file or directory");
}

TEST_F(OutputFiles, TemporaryFilesAreTheOwnersAlone) {
  RegisterTempBaseDirectoryFunction([this] { return Folder.Path(); });
  const std::string path = MakeUniqueTempFileName(".tmp");
  // The registered function captures this fixture, so it is removed before the first ASSERT, which
  // could leave the test early with the function still in place.
  UnregisterTempBaseDirectoryFunction();
  EXPECT_EQ(path, Folder.Path() + "/Temp/00012345-" + Pid() + ".tmp");
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  // The mask drops the file type bits and leaves the permissions: 0600 for the file, and 0700
  // below for the Temp folder.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((Folder.Path() + "/Temp").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(OutputFiles, GUIDNamedTemporaryFilesAndWhatAKilledRunLeftOfThem) {
  RegisterTempBaseDirectoryFunction([this] { return Folder.Path(); });
  const std::string made = MakeGUIDTempFileName();
  const std::string temp = Folder.Path() + "/Temp/";
  ASSERT_TRUE(made.starts_with(temp));
  // A GUID in text form is 32 hex digits and 4 dashes; no braces or extension are added.
  EXPECT_EQ(made.size() - temp.size(), 36u);
  struct stat status {};
  ASSERT_EQ(::stat(made.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_NE(MakeGUIDTempFileName(), made);

  struct Case {
    const char* Name;
    bool Old;
    bool Kept;
  };
  // Removal needs both age and an exact GUID name, in either letter case. The kept old names each
  // miss the form: one digit short, an extension added, an X where a dash belongs, or a sequence
  // number name.
  const Case cases[] = {
      {"0F8FAD5B-D9CB-469F-A165-70867728950E", true, false},
      {"0f8fad5b-d9cb-469f-a165-70867728950f", true, false},
      {"1F8FAD5B-D9CB-469F-A165-70867728950E", false, true},
      {"0F8FAD5B-D9CB-469F-A165-70867728950", true, true},
      {"0F8FAD5B-D9CB-469F-A165-70867728950E.html", true, true},
      {"0F8FAD5BXD9CB-469F-A165-70867728950E", true, true},
      {"00000001-1.tmp", true, true},
  };
  // 36 hours is past the 24-hour limit passed to the clean-up below.
  const auto dayAndAHalfAgo =
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(36);
  for (const Case& c : cases) {
    std::filesystem::path path = temp + c.Name;
    Folder.Write("Temp/" + std::string(c.Name), "patient data");
    // Writing sets the time to now, so it can be put back only after the write.
    if (c.Old) std::filesystem::last_write_time(path, dayAndAHalfAgo);
  }
  // Old and named like a GUID, so only its being a folder can keep it.
  std::filesystem::create_directory(temp + "2F8FAD5B-D9CB-469F-A165-70867728950E");
  std::filesystem::last_write_time(temp + "2F8FAD5B-D9CB-469F-A165-70867728950E", dayAndAHalfAgo);
  // Takes just an age, so the base directory function must still be registered for it to find the
  // Temp folder.
  RemoveStaleGUIDTempFiles(std::chrono::hours(24));
  UnregisterTempBaseDirectoryFunction();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Exists(temp + c.Name), c.Kept);
  }
  EXPECT_TRUE(Exists(made)) << "made just now";
  EXPECT_TRUE(Exists(temp + "2F8FAD5B-D9CB-469F-A165-70867728950E")) << "a folder is no copy";
}

// The ID of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and buffered output that the child copied from the test process.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // The child has been waited for by now. Until then it would be a zombie, whose ID still counts
  // as existing.
  return child;
}

TEST_F(OutputFiles, WhatKilledWritersLeftOfUniqueNamesIsRemovedAndNothingElse) {
  const std::string ended = std::to_string(EndedProcess());
  // A writer still at work, in this process.
  TAtomicFileWriter live(In("00000002-" + Pid() + ".HL7"));
  struct Case {
    std::string Name;
    const char* Content;
    bool Kept;
  };
  // A hidden temporary of an ended writer goes even with content, as it never got its name. A file
  // under its final name goes only if it is empty, its process has ended, it starts with a
  // sequence number and its extension matches, in either case.
  const Case cases[] = {
      {".00000001-" + ended + ".HL7.0123456789ab.tmp", "whole message", false},
      {"00000003-" + ended + ".HL7", "", false},
      {"00000004-" + ended + ".hl7", "", false},
      {"00000005-" + ended + ".HL7", "a message written whole", true},
      {"00000006-" + Pid() + ".HL7", "", true},  // its maker may still write it
      {"00000007-" + ended + ".txt", "", true},
      {".other.txt.0123456789ab.tmp", "another target's", true},
      {"report-" + ended + ".HL7", "", true},
  };
  for (const Case& c : cases) Folder.Write(c.Name, c.Content);
  RemoveAbandonedUniqueFiles(Folder.Path(), ".HL7");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Exists(In(c.Name)), c.Kept);
  }
  // The writer belongs to this running process, so its temporary must survive.
  EXPECT_TRUE(Exists(live.TempFileName()));
}

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string.
std::string OutputFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The names of `folder`'s files other than writers' hidden temporaries.
std::vector<std::string> NamedFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // An empty target means that the name is not of the temporary form, so the file counts as a
    // named one.
    if (TemporaryFileTarget(name).empty()) names.push_back(name);
  }
  // Directory order is unspecified, and callers compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(OutputFiles, NewOutputFilesHaveTheirNameOnlyWhenWhole) {
  Folder.Write("lab.hl7", "an earlier message");
  EXPECT_EQ(WriteNewOutputFile("lab.hl7", Folder.Path(), "MSH|new"), In("lab_1.hl7"));
  EXPECT_EQ(OutputFileBytes(In("lab_1.hl7")), "MSH|new");
  EXPECT_EQ(OutputFileBytes(In("lab.hl7")), "an earlier message");
  std::string numbered;
  EXPECT_TRUE(WriteNewNumberedFile("lab.hl7", Folder.Path(), "side", numbered));
  EXPECT_EQ(numbered, In("lab_2.hl7"));
  EXPECT_EQ(WriteNewOutputFile("", Folder.Path(), "unnamed"), In("00012345-" + Pid() + ".HL7"));

  // A write that fails at any step leaves no file under any name, and the earlier ones whole.
  const std::string payload(200000, 'p');
  const std::vector<std::string> before = NamedFiles(Folder.Path());
  // After each run there are two allowed states: the listing is unchanged, or there is one more
  // file, lab_3.hl7, with the full payload. The names up to lab_2.hl7 are taken by the calls
  // above.
  ForEachIoFault([&] { WriteNewOutputFile("lab.hl7", Folder.Path(), payload); },
                 [&](int) {
                   const std::vector<std::string> now = NamedFiles(Folder.Path());
                   if (now == before) return;
                   ASSERT_EQ(now.size(), before.size() + 1);
                   EXPECT_EQ(OutputFileBytes(In("lab_3.hl7")), payload);
                 });
  EXPECT_EQ(OutputFileBytes(In("lab.hl7")), "an earlier message");
}

TEST_F(OutputFiles, AWriterKilledAtAnyMomentLeavesNoEmptyOrTornFile) {
  const std::string payload(4 << 20, 'k');
  for (int round = 0; round < 40; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        // Writes file after file until the kill arrives. An exception must not leave the child's
        // branch, or the child would carry on as a second copy of the test run.
        for (;;) WriteNewOutputFile("report.pdf", Folder.Path(), payload);
      } catch (...) {
      }
      ::_exit(0);
    }
    // Spreads the kills over different moments of a write: round 0 waits 500 microseconds, round 1
    // waits 1497, round 20 waits 20440 and round 21 wraps to 1437.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + round * 997 % 20000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  const std::vector<std::string> names = NamedFiles(Folder.Path());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // A kill may leave a hidden temporary, which NamedFiles passes over, but a file with a real
    // name must have all 4 MiB.
    EXPECT_EQ(std::filesystem::file_size(In(name)), payload.size());
  }
}

TEST_F(OutputFiles, UniqueDirectories) {
  const std::string x = In("x");
  // The first directory comes back with a closing slash, the numbered ones without.
  EXPECT_EQ(MakeUniqueDirectory(x), x + "/");
  EXPECT_EQ(MakeUniqueDirectory(x), x + "_1");
  EXPECT_EQ(MakeUniqueDirectory(x + "/"), x + "/_1");  // the path as passed, then the number
  // A plain file takes the name as a directory would, so x_2 is skipped.
  Folder.Write("x_2", "a file, not a folder");
  EXPECT_EQ(MakeUniqueDirectory(x), x + "_3");
  EXPECT_TRUE(std::filesystem::is_directory(x + "_3"));
  // The parent folder is missing, which no number can cure, so the call raises.
  ExpectRaises<EQDException>([&] { MakeUniqueDirectory(In("no/such")); },
                             "Cannot create directory \"" + In("no/such") + "/\"");
}

TEST_F(OutputFiles, MessageFileNames) {
  struct Case {
    std::string name;
    std::string fileName;
  };
  // Angle brackets become square ones, and other characters unfit for file names are dropped. A
  // name with nothing left gets CTRL and a running number, so the two such rows depend on their
  // order. The NUL row passes its length, 8, because the text would otherwise end at the NUL. The
  // last row is cut to 251 + 4 = 255 bytes.
  const Case cases[] = {
      {"<ORU>R01", "[ORU]R01.hl7"},
      {"a:b|c?d*e\"f", "abcdef.hl7"},
      {"../../etc/passwd", "etcpasswd.hl7"},
      {std::string("nul\0byte", 8), "nulbyte.hl7"},
      {"  ", "CTRL1.hl7"},
      {"...", "CTRL2.hl7"},
      {std::string(300, 'm'), std::string(251, 'm') + ".hl7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    EXPECT_EQ(MakeMessageFileName(c.name, ".hl7"), c.fileName);
  }
}

}  // namespace halyard
