// The virtual-file registry against the fake messaging server and a data folder of the test's
// own: what an update stores where, the names it refuses, downloads it throws away, the registry
// as stored, the data repository in place of the server, and a store that fails or is killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "collections/ebPxaPool.h"
#include "core/IoFaultInjection.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebFrame.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "support/IoFaultLoop.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"
#include "util/ebMD5.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// A row of strings, as the repository hands them out.
class TTextRow : public TebInterfacedObject, public virtual IRDT {
 public:
  explicit TTextRow(std::vector<std::string> values) : FValues(std::move(values)) {}
  std::int32_t GetField_Count() override { return static_cast<std::int32_t>(FValues.size()); }
  // An index outside the row gives an empty string, so the one-value row Short.txt reads as a file
  // without content.
  std::string GetField_Value(std::int32_t index) override {
    return index >= 0 && index < GetField_Count() ? FValues[index] : std::string();
  }
  void SetField_Value(std::int32_t, const std::string&) override {}

 private:
  std::vector<std::string> FValues;
};

// Only the table "Virtual Files" exists, and the arguments of Rows are ignored, so the tests see
// every row whatever the caller selects. Left without rows it is a repository with no files: an
// update then fetches nothing but still saves the registry.
class TFakeRepository : public TebInterfacedObject, public virtual IDataRepositoryFiles {
 public:
  std::vector<std::vector<std::string>> Rows_;
  bool TableExists(const std::string& tableName) override { return tableName == "Virtual Files"; }
  std::vector<TRef<IRDT>> Rows(const std::string&, const std::string&) override {
    std::vector<TRef<IRDT>> rows;
    for (const auto& values : Rows_) rows.push_back(MakeRef<TTextRow>(values));
    return rows;
  }
};

// Binary mode keeps carriage returns as they are. A missing file gives an empty string, so absence
// has to be checked with fs::exists.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string FileParameter(const std::string& body) {
  const std::size_t at = body.find("Filename^");
  if (at == std::string::npos) return {};
  // The marker "Filename^" is 9 characters long. The value ends at the next repetition, field or
  // segment separator, or at the end of the text if there is none.
  const std::size_t start = at + 9;
  return body.substr(start, body.find_first_of("~|\r", start) - start);
}

class VirtualFilesTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    // The threaded update runs on the global pool; an earlier test of this program may have shut
    // it down with its framework.
    RegisterGlobalThreadPool();
    THL7LoopbackTest::SetUp();
    FData = FFolder / "data";
    fs::create_directories(FData);
    RunningTestFramework().SetBaseDirectory(FData.string() + "/");
    // The registry outlives a single test, so it is released here and in TearDown. The next
    // GetClientHL7Files then starts from this test's folder and storage.
    ReleaseClientHL7Files();
    // CURRENTFILES answers with one name and digest a row. LOADFILE counts the request by file
    // name and returns the prepared rows, or a reply without rows for a name that has no download.
    // The counts let the tests prove that a file was fetched again or left alone.
    FResponder = [this](const std::string& key, const std::string& body) -> std::string {
      if (key == "CURRENTFILES") {
        std::string rows;
        for (const auto& [name, digest] : FPublished) rows += "RDT|" + name + "|" + digest + "\r";
        return Reply(rows);
      }
      if (key == "LOADFILE") {
        ++FLoads[FileParameter(body)];
        auto found = FDownloads.find(FileParameter(body));
        return Reply(found == FDownloads.end() ? "" : found->second);
      }
      return {};
    };
  }
  void TearDown() override {
    ReleaseClientHL7Files();
    // A repository left in place would replace the server in the next test as well.
    SetDataRepositoryFiles(nullptr);
    THL7LoopbackTest::TearDown();
  }
  static std::string Reply(const std::string& rows) {
    return std::string(kLoopbackReplyHeader) + "QAK||OK\rRDF|2|NAME^ST~HASH^ST\r" + rows;
  }
  // Publishes `content` under `name` with its digest and its download.
  void Publish(const std::string& name, const std::string& content) {
    // The responder reads these maps while it answers a request, so they are changed under the
    // lock.
    std::lock_guard<std::mutex> guard(FLock);
    // Digest and download come from the same content and so agree. A test that needs them to
    // disagree fills the maps itself.
    FPublished[name] = MD5HexOfString(content);
    FDownloads[name] = "RDT|" + Base64EncodeString(content) + "\r";
  }
  int Loads(const std::string& name) {
    std::lock_guard<std::mutex> guard(FLock);
    // A name that was never requested is added here with a count of 0.
    return FLoads[name];
  }
  TRef<IFileManager> Files() {
    TRef<IFileManager> files = GetClientHL7Files();
    return files;
  }
  std::string Stored(const std::string& name) {
    return FGlobal->ReadString(kVirtualFilesSection, name, "<none>");
  }

  fs::path FData;
  std::map<std::string, std::string> FPublished;
  std::map<std::string, std::string> FDownloads;
  std::map<std::string, int> FLoads;
};

TEST_F(VirtualFilesTest, AnUpdateStoresEachChangedFileUnderFILESAndRecordsItsDigest) {
  Publish("Roget.adt", "thesaurus");
  Publish("PrivateHealthFunds.txt", "funds\r\nlist");
  Files()->Init();
  Files()->CheckFilesareUptodate();

  const fs::path roget = FData / "FILES" / "Roget.adt";
  EXPECT_EQ(ReadWhole(roget), "thesaurus");
  EXPECT_EQ(ReadWhole(FData / "FILES" / "PrivateHealthFunds.txt"), "funds\r\nlist");
  // The stored file must be readable and writable by its owner and closed to group and others.
  EXPECT_EQ(fs::status(roget).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // An entry is the full disc name, a bar and the MD5 digest in hexadecimal. A later update
  // compares that digest with the published one to decide on a download.
  EXPECT_EQ(Stored("Roget.adt"), roget.string() + "|" + MD5HexOfString("thesaurus"));
  // Names are looked up without regard to case, though the file keeps the spelling the server gave
  // it.
  EXPECT_EQ(Files()->LoadFileAsString("roget.ADT"), "thesaurus");
  EXPECT_EQ(Files()->LoadFileAsBytes("PrivateHealthFunds.txt"), Bytes("funds\r\nlist"));
  EXPECT_TRUE(Files()->VirtualFileExists("Roget.adt"));
  // The built-in names without content are kept with an empty entry.
  EXPECT_EQ(Stored("AUSPATH"), "|");
  EXPECT_FALSE(Files()->VirtualFileExists("AUSPATH"));
  EXPECT_EQ(Files()->LoadFileAsString("Unknown.txt"), "");

  // Nothing changed: the second update downloads nothing.
  Files()->CheckFilesareUptodate();
  EXPECT_EQ(Loads("Roget.adt"), 1);
  // The first update asks for the list and then once for each of the two files. The second ends
  // after the list.
  EXPECT_EQ(Called(), (std::vector<std::string>{"CURRENTFILES", "LOADFILE", "LOADFILE",
                                                "CURRENTFILES"}));
}

TEST_F(VirtualFilesTest, OnlyPlainFileNamesThatAreNoProgramCodeAreAccepted) {
  // The rows sit on both sides of each limit. A name of 255 characters passes and one of 256 does
  // not, and three dots are an ordinary name while one or two mean a directory. Program extensions
  // are refused in any case. The name with a NUL is given its length of 5, since it would
  // otherwise end at the NUL and read "nul".
  struct Case {
    std::string Name;
    bool Safe;
  } cases[] = {
      {"Roget.adt", true},        {"NEHTAPATH", true},       {"a b.txt", true},
      {"...", true},              {std::string(255, 'a'), true},
      {"", false},                {".", false},              {"..", false},
      {"../x", false},            {"a/b", false},            {"a\\b", false},
      {"X.DLL", false},           {"y.Exe", false},          {"tab\there", false},
      {std::string("nul\0x", 5), false},                     {std::string(256, 'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(IsSafeVirtualFileName(c.Name), c.Safe);
  }
}

TEST_F(VirtualFilesTest, HostileServerNamesAreSkippedAndNothingIsWrittenOutsideFILES) {
  const char* hostile[] = {"../x", "a/b", "X.DLL", "y.Exe", ".."};
  // These names get proper digests and downloads, so nothing but the check of the name can stop
  // them.
  for (const char* name : hostile) Publish(name, "payload");
  {
    // A backslash travels escaped.
    std::lock_guard<std::mutex> guard(FLock);
    FPublished["a\\E\\b"] = MD5HexOfString("payload");
  }
  Publish("Roget.adt", "thesaurus");
  Files()->Init();
  Files()->CheckFilesareUptodate();

  // The single LOADFILE belongs to Roget.adt: a refused name is dropped before its content is
  // requested.
  EXPECT_EQ(Called(), (std::vector<std::string>{"CURRENTFILES", "LOADFILE"}));
  std::vector<std::string> entries;
  // The walk starts at the parent of the data folder, so a file written one or two levels above
  // FILES would show up too.
  for (const auto& entry : fs::recursive_directory_iterator(FFolder))
    entries.push_back(fs::relative(entry.path(), FFolder).string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"data", "data/FILES", "data/FILES/Roget.adt"}));
  for (const char* name : {"../x", "a/b", "a\\b", "X.DLL", "y.Exe", ".."}) {
    SCOPED_TRACE(name);
    int refusals = 0;
    for (const TLoggedCall& call : FLog->CallsWith(2, "Refused virtual file name "))
      refusals += call.Message == std::string("Refused virtual file name ") + name;
    // Each refused name is logged exactly once and gets no place in the registry.
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(Files()->Indexof(name), -1);
  }
}

TEST_F(VirtualFilesTest, ADownloadThatIsEmptyOrDoesNotMatchItsDigestStoresNothing) {
  // In the two-row case the first row alone would match the digest, so the number of rows must be
  // what refuses it. In the case of other content the base64 is valid and only the digest differs.
  struct Case {
    const char* Name;
    std::string Download;
  } cases[] = {
      {"no rows", ""},
      {"two rows", "RDT|" + Base64EncodeString("thesaurus") + "\rRDT|eA==\r"},
      {"other content", "RDT|" + Base64EncodeString("tampered") + "\r"},
      {"empty content", "RDT|\r"},
      {"not base64", "RDT|#!\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts with a new registry and cleared counters, so the two loads expected at the
    // end belong to this case alone.
    ReleaseClientHL7Files();
    {
      std::lock_guard<std::mutex> guard(FLock);
      FLoads.clear();
      FPublished = {{"Roget.adt", MD5HexOfString("thesaurus")}};
      FDownloads = {{"Roget.adt", c.Download}};
    }
    Files()->Init();
    Files()->CheckFilesareUptodate();
    EXPECT_FALSE(fs::exists(FData / "FILES" / "Roget.adt"));
    // The published digest must not be recorded for a failed download, because the next update
    // would then take the file for current and not ask again.
    EXPECT_EQ(Stored("Roget.adt"), "|");
    // The digest was kept, so the next update asks again.
    Files()->CheckFilesareUptodate();
    EXPECT_EQ(Loads("Roget.adt"), 2);
  }
}

TEST_F(VirtualFilesTest, AFileDeletedByHandLosesItsDigestAndIsFetchedAgain) {
  Publish("Roget.adt", "thesaurus");
  Files()->Init();
  Files()->CheckFilesareUptodate();
  const fs::path roget = FData / "FILES" / "Roget.adt";
  // The entry still holds the old digest, which equals the published one. Without a look at the
  // disc the update would therefore find nothing to do.
  fs::remove(roget);
  // The local re-hash alone empties the digest.
  dynamic_cast<TClientHL7Files*>(Files().get())->THL7Files::CheckFilesareUptodate();
  // The disc name stays and only the digest goes. An empty digest differs from the published one,
  // which is what makes the update below fetch the file a second time.
  EXPECT_EQ(Stored("Roget.adt"), roget.string() + "|");
  EXPECT_FALSE(Files()->VirtualFileExists("Roget.adt"));
  Files()->CheckFilesareUptodate();
  EXPECT_EQ(ReadWhole(roget), "thesaurus");
  EXPECT_EQ(Loads("Roget.adt"), 2);
}

TEST_F(VirtualFilesTest, TheRegistryLoadsStoredEntriesOncePerNameAndTheBuiltInNames) {
  // The blanks around the path and the digest are trimmed on loading, as the checks on Extra.txt
  // show.
  FGlobal->Set(kVirtualFilesSection, "Extra.txt", " /srv/extra.txt | abc ");
  FGlobal->Set(kVirtualFilesSection, "Bare", "/bare");
  FGlobal->Set(kVirtualFilesSection, "../evil", "/etc/passwd|x");
  FGlobal->Set(kVirtualFilesSection, "roget.ADT", "/r|1");
  Files()->Init();
  TStringList names;
  Files()->FileList(names);
  // The ten names are the eight built-in ones plus Bare and Extra.txt. The stored roget.ADT takes
  // the place of the built-in name that differs only in case, and it keeps the stored spelling.
  EXPECT_EQ(names.CommaText(),
            "AUSPATH,aussie.adm,Bare,CLINICAL,Extra.txt,medical.adm,NEHTAPATH,PKI_DLL,RADIOLOGY,"
            "roget.ADT");
  TVirtualFile* extra = Files()->GetVirtualFileProperties(Files()->Indexof("extra.txt"));
  EXPECT_EQ(extra->DiscFileName(), "/srv/extra.txt");
  EXPECT_EQ(extra->Hash(), "abc");
  TVirtualFile* bare = Files()->GetVirtualFileProperties(Files()->Indexof("Bare"));
  // A stored value without a bar is all disc name. Written out again it gains the bar, followed by
  // an empty digest.
  EXPECT_EQ(bare->INIString(), "/bare|");
  EXPECT_TRUE(Files()->CheckHash("Extra.txt", "abc"));
  EXPECT_TRUE(Files()->CheckHash("EXTRA.TXT", "abc"));
  // Case is ignored in the file name but counts in the digest.
  EXPECT_FALSE(Files()->CheckHash("Extra.txt", "ABC"));
  EXPECT_EQ(FLog->CallsWith(2, "Refused virtual file name ../evil").size(), 1u);

  ExpectRaises<EListError>([&] { Files()->AddVirtualFile("EXTRA.txt", "/x", ""); },
                           "Duplicate Value:EXTRA.txt");
  Files()->AddVirtualFile("New.txt", "/new", "h");
  EXPECT_EQ(Files()->Count(), 11);
  ExpectRaisesPrefix<EAssertionFailed>([] { TVirtualFile blank(""); }, kVirtualFilenameBlank);
  ExpectRaisesPrefix<EAssertionFailed>([] { TVirtualFile slash("a\\b"); }, "Assertion failure");
  // CheckHash expects a registry name, so a name with a path separator fails an assertion and is
  // not merely reported as a mismatch.
  ExpectRaisesPrefix<EAssertionFailed>([&] { Files()->CheckHash("a\\b", ""); },
                                       kRealFilenameAsVirtual);
  // Reload drops what was not saved.
  Files()->Reload();
  EXPECT_EQ(Files()->Indexof("New.txt"), -1);
}

// Every stored line, of every kind of name and value the registry meets, survives a load and a
// save: a line the load takes comes back as its disc name and digest, trimmed, and a line it
// refuses comes back as it was stored.
TEST_F(VirtualFilesTest, ALoadAndASaveKeepEveryStoredLine) {
  struct TName {
    std::string Name;
    bool Taken;  // a plain file name that is no program code
  };
  const TName names[] = {{"plain.txt", true},
                         {"../up", false},
                         {"a/b", false},
                         {"tool.exe", false},
                         {"lib.DLL", false},
                         {".", false},
                         {"..", false},
                         {"ctl\x01", false},
                         {"ok", true},
                         {"roget.adt", true},
                         {std::string(256, 'n'), false},
                         {"back\\slash", false}};
  // A taken name's disc file is missing and its digest empty, as the update finds them.
  const std::string values[] = {"", " /d | ", "/d", "|", "a=b|", "/d|h"};
  std::vector<std::pair<TName, std::string>> stored;
  std::size_t next = 0;
  for (const TName& name : names) {
    // Names that are taken cycle through the first five values and refused names through all six.
    // The last value, "/d|h", is kept from the taken names because its disc file does not exist:
    // the update would empty the digest and the line would come back changed. For example, "ok" is
    // the ninth name, and 8 modulo 5 gives it "|".
    const std::string& value = values[next++ % (std::size(values) - (name.Taken ? 1 : 0))];
    FGlobal->Set(kVirtualFilesSection, name.Name, value);
    stored.emplace_back(name, value);
  }
  // An update from an empty data repository: nothing fetched, and the registry saved.
  SetDataRepositoryFiles(MakeRef<TFakeRepository>());
  Files()->Init();
  Files()->CheckFilesareUptodate();
  TStringList lines;
  FGlobal->ReadSectionValues(kVirtualFilesSection, lines);
  for (const auto& [name, value] : stored) {
    SCOPED_TRACE(name.Name);
    // A refused name has no entry in the registry, so a save that rewrote the section from the
    // registry alone would lose its line.
    const std::string saved = lines.Values(name.Name);
    if (!name.Taken) {
      EXPECT_EQ(saved, value) << "refused, kept as it was";
      continue;
    }
    // For " /d | " the bar is at 4, and both sides trimmed give "/d|". For "/d" there is no bar,
    // so the whole value is the disc name and the expected line gains one.
    const std::size_t bar = value.find('|');
    EXPECT_EQ(saved, Trim(value.substr(0, bar)) + "|" +
                         (bar == std::string::npos ? "" : Trim(value.substr(bar + 1))));
  }
}

TEST_F(VirtualFilesTest, TheDataRepositoryReplacesTheServerList) {
  TRef<TFakeRepository> repository = MakeRef<TFakeRepository>();
  // The repository hands out a name and base64 content but no digest, so the registry has to
  // compute the digest it stores.
  repository->Rows_ = {
      {"Roget.adt", Base64EncodeString("from repository")},
      {"Empty.txt", ""},
      {"", Base64EncodeString("no name")},
      {"Short.txt"},
      {"Bad.txt", "#!"},
      {"../up.txt", Base64EncodeString("escape")},
  };
  SetDataRepositoryFiles(repository);
  Files()->Init();
  Files()->CheckFilesareUptodate();
  // With a repository set, the update must not contact the server at all, not even for the list.
  EXPECT_TRUE(Called().empty());
  EXPECT_EQ(ReadWhole(FData / "FILES" / "Roget.adt"), "from repository");
  EXPECT_EQ(Stored("Roget.adt"), (FData / "FILES" / "Roget.adt").string() + "|" +
                                     MD5HexOfString("from repository"));
  // A row that cannot be used leaves no entry behind, not even an empty one. The nameless row has
  // no key to look up here.
  for (const char* name : {"Empty.txt", "Short.txt", "Bad.txt", "../up.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Stored(name), "<none>");
  }
  EXPECT_FALSE(fs::exists(FFolder / "up.txt"));
}

TEST_F(VirtualFilesTest, AFailedWriteKeepsTheOldFileAndDigestAndTheNextUpdateRetries) {
  Publish("Roget.adt", "first");
  Files()->Init();
  Files()->CheckFilesareUptodate();
  const fs::path roget = FData / "FILES" / "Roget.adt";
  Publish("Roget.adt", "second edition");
  auto* client = dynamic_cast<TClientHL7Files*>(Files().get());
  ASSERT_TRUE(client);
  const int failedRuns = ForEachIoFault(
      [&] {
        client->StoreVirtualFile("Roget.adt", MD5HexOfString("second edition"),
                                 Bytes("second edition"));
      },
      [&](int) {
        const std::string content = ReadWhole(roget);
        TVirtualFile* entry = Files()->GetVirtualFileProperties(Files()->Indexof("Roget.adt"));
        // A fault may strike before or after the new file takes its place, so either content is
        // allowed, but never a mixture or a part. The entry's digest must belong to whichever file
        // is on disc, or later updates would judge the file wrongly.
        ASSERT_TRUE(content == "first" || content == "second edition") << content;
        EXPECT_EQ(entry->Hash(), MD5HexOfString(content));
        EXPECT_EQ(entry->DiscFileName(), roget.string());
        if (content == "first") {
          EXPECT_FALSE(FLog->LinesWith("Unable to write virtual file").empty());
          client->StoreVirtualFile("Roget.adt", MD5HexOfString("first"), Bytes("first"));
        }
      });
  // The checks above run only after a failed run, so without one the test would pass having proved
  // nothing.
  EXPECT_GT(failedRuns, 0);
}

TEST_F(VirtualFilesTest, AStoreKilledHalfWayLeavesTheOldFileOrTheNewOne) {
  const std::string small = "old";
  // Four megabytes make a store last long enough for the kill to have a fair chance of landing
  // inside one.
  const std::string large(4 << 20, 'n');
  Files()->Init();
  auto* client = dynamic_cast<TClientHL7Files*>(Files().get());
  ASSERT_TRUE(client);
  ASSERT_TRUE(client->StoreVirtualFile("Roget.adt", MD5HexOfString(small), Bytes(small)));
  const fs::path roget = FData / "FILES" / "Roget.adt";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The child writes one byte once its data and digest are ready. The parent waits for it, so
    // the delay below is counted from the start of the storing and not from the fork.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      const std::vector<std::uint8_t> bytes = Bytes(large);
      const std::string digest = MD5HexOfString(large);
      (void)!::write(ready[1], "x", 1);
      // The loop has no exit. SIGKILL cannot be caught, so the child gets no chance to tidy up or
      // finish a write.
      for (;;) client->StoreVirtualFile("Roget.adt", digest, bytes);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // The delays are 5, 12 and 19 milliseconds, which moves the kill to a different point of the
    // storing in each round.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child has been reaped by now, so nothing can still be writing while the file is read.
    const std::string content = ReadWhole(roget);
    EXPECT_TRUE(content == small || content == large) << content.size();
  }
  // The next store sweeps what the killed writers left.
  ASSERT_TRUE(client->StoreVirtualFile("Roget.adt", MD5HexOfString(small), Bytes(small)));
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(FData / "FILES"))
    entries.push_back(entry.path().filename().string());
  // Anything beside Roget.adt would be a partial file of a killed writer that the last store
  // failed to remove.
  EXPECT_EQ(entries, std::vector<std::string>{"Roget.adt"});
  EXPECT_EQ(ReadWhole(roget), small);
}

TEST_F(VirtualFilesTest, AThreadedUpdateRunsOnTheGlobalPool) {
  Publish("Roget.adt", "thesaurus");
  Files()->Init();
  Files()->DoThreadedUpdate();
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(FData / "FILES" / "Roget.adt"); }));
  // The file can appear before the update has finished its work. Waiting for the flag as well
  // keeps TearDown from releasing the registry under a running update.
  EXPECT_TRUE(WaitUntil([&] { return !dynamic_cast<TClientHL7Files*>(Files().get())->Updating(); }));
  EXPECT_EQ(ReadWhole(FData / "FILES" / "Roget.adt"), "thesaurus");
}

TEST(VirtualFilesStartup, TheRegistryIsLoadedByStartUpProcedure90) {
  // The list of procedures is shared by the whole program. It is saved, emptied so that only this
  // registration shows, and put back before the first assertion, so a failing check cannot leave
  // later tests without it.
  const std::vector<TFrameworkStartShutProc> saved = FrameworkReg().Procedures();
  FrameworkReg().Clear();
  RegisterVirtualFiles();
  const std::vector<TFrameworkStartShutProc> procedures = FrameworkReg().Procedures();
  FrameworkReg().Clear();
  for (const TFrameworkStartShutProc& proc : saved)
    FrameworkReg().RegisterStartupShutDownProcedure(proc.Priority, proc.UnitName, proc.Startup,
                                                    proc.Shutdown);
  ASSERT_EQ(procedures.size(), 1u);
  // The key is the priority, padded to five digits, and the unit name.
  EXPECT_EQ(StartShutKey(procedures[0]), "00090-HL7VirtualFiles");
  EXPECT_FALSE(procedures[0].Shutdown);
  ReleaseClientHL7Files();
  // This test does not use the fixture, so it starts and stops the framework itself, and it drops
  // the registry before the framework goes.
  StartTestFramework();
  procedures[0].Startup();
  // With no stored entries only the built-in names are loaded, and there are eight of them.
  EXPECT_EQ(GetClientHL7Files()->Count(), 8);
  ReleaseClientHL7Files();
  StopTestFramework();
}

}  // namespace
}  // namespace halyard
