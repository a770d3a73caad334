/*
 * Tests the cache that keeps the terminology server's replies as files, one for each query hash,
 * from one run to the next. ReadDirectory lists the folder once, so files have to be planted
 * before OpenCache to be seen. HaveQuery first compares the server's release with the stored one
 * and may empty the cache before it looks up the hash. Tests that need their files to survive this
 * store the current release beforehand with ReleaseChecked.
 */
#include "terminology/ebSMFileCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TerminologyTestSupport.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/model/HL7ComboBase.h"
#include "platform/TempFiles.h"
#include "support/TestHelpers.h"
#include "platform/Paths.h"
#include "support/UntrustedFolders.h"
#include "terminology/HL7MFQSnomed.h"
#include "terminology/ebSMQueries.h"
#include "util/ebMD5.h"

namespace halyard {

namespace {

// Names of the form that SMFileCacheKey gives: the MD5 of a text in hex.
const std::string kHashA = MD5HexOfString("a");
const std::string kHashB = MD5HexOfString("b");

std::string ReadBytes(const std::string& fileName) {
  // Read as binary, so the comparison sees the bytes as they are on disk.
  std::ifstream file(fileName, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TRef<IQRD> QRD(const std::string& text) {
  return Supports<IQRD>(THL7ComboBase::SegmentFromString("QRD", text));
}

}  // namespace

class SMFileCacheTest : public TTerminologyServerTest {
 protected:
  std::string CacheFolder() const { return Folder.Path() + "/" + kSMFileCacheFolder; }
  // No separator is added, because the folder constant already ends in one.
  std::string CacheFile(const std::string& hash) const {
    return CacheFolder() + hash + kSMFileExtension;
  }
  // Files left in the folder by an earlier run.
  void EarlierRun(std::initializer_list<std::string> hashes) {
    std::filesystem::create_directories(CacheFolder());
    // Each stream is a temporary, closed at the end of the statement, so the file is complete
    // before a cache reads the folder.
    for (const std::string& hash : hashes) std::ofstream(CacheFile(hash)) << "MSH|^~\\&\rMSA|AA\r";
  }
  // A new object over the same folder stands for a new run: its list of files and its release
  // check both start afresh.
  TRef<TSMFileCache> OpenCache() {
    TRef<TSMFileCache> cache = MakeRef<TSMFileCache>();
    cache->ReadDirectory(CacheFolder());
    return cache;
  }
  // The server's release, as a run that checked it earlier stored it.
  void ReleaseChecked() { Storage->Set(kSnomedReleaseSection, kSnomedReleaseKey, Server->Version); }
  // The default text tells a release that was never stored from one stored as empty.
  std::string StoredRelease() {
    return Storage->ReadString(kSnomedReleaseSection, kSnomedReleaseKey, "<none>");
  }
};

// The cache is emptied when the server's release is newer than the stored one, or when none is
// stored, and only then is the release written. An older server, 20240131 against 20250101,
// changes nothing.
TEST_F(SMFileCacheTest, ReleaseCheckAgainstTheStoredRelease) {
  struct Case {
    const char* stored;  // null: nothing stored
    const char* server;  // "": the server answers no release row
    bool emptied;
    const char* storedAfter;
  };
  const Case cases[] = {
      {nullptr, "20240131", true, "20240131"},
      {"20230101", "20240131", true, "20240131"},
      {"20250101", "20240131", false, "20250101"},
      {"20240131", "20240131", false, "20240131"},
      // A server that cannot tell keeps the cache and what is stored.
      {"20240131", "", false, "20240131"},
      {nullptr, "", false, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "-") + " / " + c.server);
    Storage->Clear();
    // From here on the count covers what the cache stores; the Set below does not add to it, as
    // the cases that expect 0 show.
    Storage->UpdateCount = 0;
    if (c.stored) Storage->Set(kSnomedReleaseSection, kSnomedReleaseKey, c.stored);
    Server->Version = c.server;
    EarlierRun({kHashA});
    TRef<TSMFileCache> cache = OpenCache();
    std::string reply;
    // The check runs inside this call and before the look-up, so in the emptied cases the planted
    // file is already gone.
    EXPECT_EQ(cache->HaveQuery(kHashA, reply), !c.emptied);
    EXPECT_EQ(std::filesystem::exists(CacheFile(kHashA)), !c.emptied);
    EXPECT_EQ(StoredRelease(), c.storedAfter);
    EXPECT_EQ(Storage->UpdateCount, c.emptied ? 1 : 0);
    // An answer without a release row ends the check as well; only a failed query leaves it open,
    // as the next test shows.
    EXPECT_TRUE(cache->VersionChecked());
    // Checked once a run, whatever the answer.
    const int asked = Server->Calls("VERSIONID");
    cache->HaveQuery(kHashB, reply);
    EXPECT_EQ(Server->Calls("VERSIONID"), asked);
    // Clears the folder so that the next case starts with its own files only.
    std::filesystem::remove_all(CacheFolder());
  }
}

TEST_F(SMFileCacheTest, AFailedReleaseQueryIsLoggedKeepsTheCacheAndIsTriedAgain) {
  Storage->Set(kSnomedReleaseSection, kSnomedReleaseKey, "20230101");
  EarlierRun({kHashA});
  TRef<TSMFileCache> cache = OpenCache();
  Server->SetReplyFor("VERSIONID", TFakeTerminologyServer::ErrorReply("Release unknown", true));
  std::string reply;
  // The stored release is older than the server's, yet the reply is still served: a failed check
  // must not cost the cache its files.
  EXPECT_TRUE(cache->HaveQuery(kHashA, reply));
  EXPECT_FALSE(cache->VersionChecked());
  EXPECT_EQ(Log->CallsWith(llError, kCheckSnomedVersionLocation).size(), 1u);
  EXPECT_TRUE(cache->HaveQuery(kHashA, reply));
  EXPECT_EQ(Server->Calls("VERSIONID"), 2);

  // Once the server answers, the newer release empties the cache.
  Server->SetReplyFor("VERSIONID", "");
  EXPECT_FALSE(cache->HaveQuery(kHashA, reply));
  EXPECT_TRUE(cache->VersionChecked());
  EXPECT_EQ(StoredRelease(), "20240131");
}

TEST_F(SMFileCacheTest, RepliesRoundTripThroughTheirFiles) {
  // Holds characters of two and three bytes, so a conversion on the way to the file or back would
  // show in the comparisons.
  const std::string text =
      "MSH|^~\\&|A|B||C|20240601||MFR^M03|R1|P|2.3.1\rMSA|AA\rRDT|CONCEPT|1|Caf\xC3\xA9 "
      "\xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC\r";
  ReleaseChecked();
  {
    TRef<TSMFileCache> cache = OpenCache();
    cache->AddFile(kHashA, text);
    // Already listed: a second reply of the same hash is not written.
    cache->AddFile(kHashA, "MSH|other\r");
    std::string reply;
    EXPECT_TRUE(cache->HaveQuery(kHashA, reply));
    EXPECT_EQ(reply, text);
  }
  // UTF-8 without a byte-order mark, read back unchanged in the next run.
  EXPECT_EQ(ReadBytes(CacheFile(kHashA)), text);
  TRef<TSMFileCache> nextRun = OpenCache();
  std::string reply;
  EXPECT_TRUE(nextRun->HaveQuery(kHashA, reply));
  EXPECT_EQ(reply, text);
  // A miss also clears the argument, which still held the text of the hit before it.
  EXPECT_FALSE(nextRun->HaveQuery(kHashB, reply));
  EXPECT_EQ(reply, "");
}

TEST_F(SMFileCacheTest, FilesChangedBehindTheCachesBack) {
  ReleaseChecked();
  TRef<TSMFileCache> cache = OpenCache();
  cache->AddFile(kHashA, "MSH|^~\\&\rMSA|AA\r");
  // The hash stays listed while its file is gone, and the look-up has to treat that as a miss and
  // not as an error.
  std::filesystem::remove(CacheFile(kHashA));
  std::string reply;
  EXPECT_FALSE(cache->HaveQuery(kHashA, reply));
  // A file another process wrote after the folder was read is not seen, nor deleted.
  EarlierRun({kHashB});
  EXPECT_FALSE(cache->HaveQuery(kHashB, reply));
  cache->AddFile(MD5HexOfString("c"), "MSH|^~\\&\rMSA|AA\r");
  cache->ClearCache();
  EXPECT_FALSE(std::filesystem::exists(CacheFile(MD5HexOfString("c"))));
  EXPECT_TRUE(std::filesystem::exists(CacheFile(kHashB)));
  // Only the cache's own files are listed, and so emptied.
  std::ofstream(CacheFolder() + "notes.txt") << "x";
  // The same hash in capitals is not taken for the file of kHashA: a name has to match the form
  // the cache writes, case included.
  std::ofstream(CacheFolder() + UpperCase(kHashA) + ".SMC") << "MSH|^~\\&\rMSA|AA\r";
  TRef<TSMFileCache> reread = OpenCache();
  EXPECT_FALSE(reread->HaveQuery(kHashA, reply));
  EXPECT_TRUE(reread->HaveQuery(kHashB, reply));
  reread->ClearCache();
  EXPECT_FALSE(std::filesystem::exists(CacheFile(kHashB)));
  EXPECT_TRUE(std::filesystem::exists(CacheFolder() + "notes.txt"));
  EXPECT_TRUE(std::filesystem::exists(CacheFolder() + UpperCase(kHashA) + ".SMC"));
}

TEST_F(SMFileCacheTest, ThreadsAddingAndLookingUpShareOneFilePerHash) {
  // Without a stored release the first check would empty the cache while other threads were
  // filling it, and the count of hits would no longer be certain.
  ReleaseChecked();
  TRef<TSMFileCache> cache = OpenCache();
  std::vector<std::thread> threads;
  std::atomic<int> hits{0};
  for (int thread = 0; thread < 8; ++thread)
    threads.emplace_back([&, thread] {
      for (int round = 0; round < 20; ++round) {
        // Twenty rounds over four hashes bring each thread to each hash five times, so all eight
        // compete for the same four files, each with a text of its own.
        const std::string hash = MD5HexOfString(std::to_string(round % 4));
        cache->AddFile(hash, "MSH|^~\\&\rMSA|AA\rRDT|" + std::to_string(thread) + "\r");
        std::string reply;
        // The thread has just added this hash, so the look-up must hit, whoever wrote the file.
        // The check of the first characters rejects an empty reply or one cut off at its start.
        if (cache->HaveQuery(hash, reply) && reply.rfind("MSH|", 0) == 0) ++hits;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(hits.load(), 8 * 20);
  EXPECT_EQ(CacheFiles().size(), 4u);
  // Threads that look up before any check has ended each check; the others do not.
  EXPECT_GE(Server->Calls("VERSIONID"), 1);
  EXPECT_LE(Server->Calls("VERSIONID"), 8);
}

TEST_F(SMFileCacheTest, AHashNamesAFileInsideTheFolderOnly) {
  TRef<TSMFileCache> cache = OpenCache();
  std::string reply;
  for (const char* hash : {"../escape", "", "a/b", "a.b"}) {
    SCOPED_TRACE(hash);
    // The hash becomes part of a path, so a separator, a dot or an empty name raises in both
    // calls. Otherwise ../escape would name a file one folder up, where the last check looks for
    // it.
    EXPECT_THROW(cache->AddFile(hash, "x"), EAssertionFailed);
    EXPECT_THROW(cache->HaveQuery(std::string(hash), reply), EAssertionFailed);
  }
  EXPECT_FALSE(std::filesystem::exists(Folder.Path() + "/cache/escape.smc"));
}

TEST_F(SMFileCacheTest, TheKeyIsTheWholeQRDButItsTime) {
  const std::string base = SMFileCacheKey(QRD("QRD||||CONCEPT_BY_ID|||||22298006^^SNOMEDCT"));
  // The key is the MD5 of the segment's text with the time field left empty, so the same question
  // asked at another time finds the same file.
  EXPECT_EQ(base, MD5HexOfString("QRD||||CONCEPT_BY_ID|||||22298006^^SNOMEDCT"));
  EXPECT_EQ(SMFileCacheKey(QRD("QRD|20240601120000|||CONCEPT_BY_ID|||||22298006^^SNOMEDCT")), base);
  // Each of these differs from the base in one respect: the coding system, a second concept, a
  // later field or a quantity. A key that left one out would give one query the reply of another.
  for (const char* other : {"QRD||||CONCEPT_BY_ID|||||22298006^^CTV3_ID",
                            "QRD||||CONCEPT_BY_ID|||||22298006^^SNOMEDCT~1^^SNOMEDCT",
                            "QRD||||CONCEPT_BY_ID|||||22298006^^SNOMEDCT|||RECURSIVE",
                            "QRD||||CONCEPT_BY_ID|||7||22298006^^SNOMEDCT"}) {
    SCOPED_TRACE(other);
    EXPECT_NE(SMFileCacheKey(QRD(other)), base);
  }
}

TEST_F(SMFileCacheTest, TheProcessCacheLivesUnderTheBaseFolder) {
  TRef<ISMFileCache> cache = SMFileCache();
  EXPECT_EQ(SMFileCache().get(), cache.get());
  EXPECT_TRUE(std::filesystem::is_directory(CacheFolder()));
  EXPECT_EQ(dynamic_cast<TSMFileCache&>(*cache).SaveFolder(), CacheFolder());
  ReleaseSMFileCache();
  // The first cache is still held by the local reference, so its address cannot be reused and the
  // two pointers must differ.
  EXPECT_NE(SMFileCache().get(), cache.get());

  EXPECT_EQ(SMFileCacheFolder([](const std::string&) { return false; }), CacheFolder());
  // True for the base folder alone. The cache then moves under the local temporary folder, which
  // is chosen with the same predicate.
  auto removableBase = [](const std::string& path) {
    return path == RunningTestFramework().Base_Directory();
  };
  EXPECT_EQ(SMFileCacheFolder(removableBase),
            GetLocalTempDirectory(removableBase) + "/" + kSMFileCacheFolder);
}

// A folder another user could fill is not used: its replies are not taken for the server's,
// nothing is written into it or removed from it, and the log names the folder refused. Private,
// the earlier run's reply is read from it.
TEST_F(SMFileCacheTest, AFolderAnotherUserMayChangeIsNotUsedAndLeftAsItIs) {
  ReleaseChecked();
  EarlierRun({kHashA});
  const std::string folder = Folder.Path() + "/" + ExcludeTrailingPathDelimiter(kSMFileCacheFolder);
  for (const TUntrustedFolderCase& c : UntrustedFolderCases(folder)) {
    SCOPED_TRACE(c.Name);
    // Cases marked this way run only when the effective user is root.
    if (c.RootOnly && ::geteuid() != 0) continue;
    // Each refused case expects exactly one line in the log, so the lines of the case before it
    // must go.
    Log->Clear();
    c.Plant();
    TRef<TSMFileCache> cache = OpenCache();
    // An empty refusal means that the folder is used, and the earlier run's reply is then expected
    // from it.
    EXPECT_EQ(cache->FolderRefusal(), c.Refusal);
    std::string reply;
    EXPECT_EQ(cache->HaveQuery(kHashA, reply), c.Refusal.empty());
    if (!c.Refusal.empty()) {
      EXPECT_EQ(Log->LinesWith(Format(kSMFileCacheFolderRefused, {CacheFolder(), c.Refusal})).size(),
                1u);
      // On a refused folder adding and clearing raise nothing and have no effect; the file checks
      // below prove this on disk and not just through the cache.
      cache->AddFile(kHashB, "MSH|^~\\&\rMSA|AA\r");
      EXPECT_FALSE(cache->HaveQuery(kHashB, reply));
      cache->ClearCache();
      EXPECT_FALSE(std::filesystem::exists(CacheFile(kHashB))) << "nothing written";
      EXPECT_TRUE(std::filesystem::exists(CacheFile(kHashA))) << "nothing removed";
    }
    // Puts the folder back for the next case. The earlier run's file is planted once, before the
    // loop, so it has to survive all the cases.
    c.Undo();
  }
}

}  // namespace halyard
