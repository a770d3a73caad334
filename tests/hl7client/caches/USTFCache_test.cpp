// The provider cache against fake servers, an injected clock and a dispatcher that keeps the
// background refresh in the test's hands: look-ups, the cache file across processes and kills,
// replacement and duplicate removal, batched refreshes, the routable checks and memory, XCN and
// PRD completion, and the cache's life.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "collections/ebPxaPool.h"
#include "core/DateUtils.h"
#include "core/StoreNotices.h"
#include "core/SysError.h"
#include "core/ebPxaThread.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPRDGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7STFMessageObjects.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7Validators.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/MFQTestSupport.h"
#include "hl7client/caches/USTFCache.h"
#include "platform/Paths.h"
#include "platform/SetAsideFiles.h"
#include "support/ByteSweep.h"
#include "support/FakeStorage.h"
#include "support/IoFaultLoop.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/SecondProgramName.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using namespace mfqtest;

constexpr const char* kRoutable = "1^^QD_ROUTABLE";

// A valid maker identifier for `serial` (0 to 9999): the check character found by trying them.
std::string MakerID(int serial) {
  std::string stem = "AB4000" + std::to_string(10000 + serial).substr(1);
  for (char check : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    if (IsValidQuandrelID(stem + check, false)) return stem + check;
  ADD_FAILURE() << "no check character for " << stem;
  return stem;
}

std::string ProviderCX(const std::string& number) { return number + "^^^AUSHICPR^UPIN"; }
std::string MakerCX(const std::string& id) { return id + "^^^HOMEAA&1.2.36.1&ISO^UPIN"; }

// An STF line: primary key, identifiers, name, the routable flag, a phone and an address.
std::string STFLine(const std::string& key, const std::string& ids,
                    const std::string& service = kRoutable, const std::string& family = "Family") {
  return "STF|" + key + "|" + ids + "|" + family + "^Given^^^Dr||||||" + service +
         "|^WPN^PH^^^^5551234|1 Main St^^Town^VIC^3000";
}


std::string CacheReply(const std::vector<std::string>& lines) {
  std::string reply = std::string(kReplyMSH) + "MSA|AA\r";
  for (const std::string& line : lines) reply += line + "\r";
  return reply;
}

std::string Key(const TRef<ISTF>& stf) { return stf->GetPrimary_Key_Value_STF()->GetIdentifier(); }

class TSTFCacheTest : public THL7ClientTest {
 protected:
  void SetUp() override {
    THL7ClientTest::SetUp();
    FFolder = MakeTestFolder("stfcache");
    RunningTestFramework().SetBaseDirectory(FFolder.string() + "/");
    RunningTestFramework().FLog = FLog;
    SetSTFCacheClock([this] { return FNow.load(); });
    SetSTFCacheDispatcher([this](const TRef<IPxaThreadHandler>&) {
      ++FDispatches;
      return false;
    });
    SetStoreNoticeHook(
        [this](const std::string& name, const std::string& title, const std::string& text) {
          std::lock_guard<std::mutex> guard(FNoticesLock);
          FNotices.push_back({name, title, text});
        });
    OpenSTFCache();
  }
  void TearDown() override {
    CloseSTFCache();
    SetStoreNoticeHook(nullptr);
    ForgetStoreNotices();
    SetSTFCacheClock(nullptr);
    SetSTFCacheDispatcher(nullptr);
    RunningTestFramework().FLog = nullptr;
    THL7ClientTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }
  TRef<TSTFCache> NewCache() {
    TRef<TSTFCache> cache = MakeRef<TSTFCache>();
    cache->Initialise();
    return cache;
  }
  std::string CacheFile() {
    return (FFolder / (ExecutableName() + ".STF")).string();
  }
  std::size_t Sent() { return Main->Requests().size(); }

  std::filesystem::path FFolder;
  TRef<TLinesLog> FLog = MakeRef<TLinesLog>();
  std::atomic<TDateTime> FNow{EncodeDate(2024, 6, 1) + EncodeTime(9, 0, 0, 0)};
  std::atomic<int> FDispatches{0};
  struct TNotice {
    std::string Name;
    std::string Title;
    std::string Text;
  };
  std::vector<TNotice> Notices() {
    std::lock_guard<std::mutex> guard(FNoticesLock);
    return FNotices;
  }
  std::mutex FNoticesLock;
  std::vector<TNotice> FNotices;
};

TEST_F(TSTFCacheTest, AMissAsksTheServerAndTheFileCarriesTheRecordToAnotherProcess) {
  TRef<TSTFCache> cache = NewCache();
  EXPECT_EQ(cache->STFFileName(), CacheFile());
  EXPECT_FALSE(std::filesystem::exists(CacheFile()));
  Main->QueueReply(CacheReply({STFLine("PK1", ProviderCX("1234W"))}));
  TRef<ISTF> stf = Supports<ISTF>(cache->STFFromProviderNo("0001234W", "UPIN", false, false));
  ASSERT_TRUE(stf);
  EXPECT_EQ(Key(stf), "PK1");
  ASSERT_EQ(Sent(), 1u);
  EXPECT_EQ(Main->Requests()[0].Type, THL7MessageType::mtSTF);
  EXPECT_NE(Main->Requests()[0].Body.find("QRD||||0001234W||||0001234W"), std::string::npos);
  cache->WaitForSaves();
  EXPECT_TRUE(std::filesystem::exists(CacheFile()));
  // Answered from memory now.
  EXPECT_EQ(Key(Supports<ISTF>(cache->STFFromProviderNo("0001234w", "UPIN", false, false))),
            "PK1");
  EXPECT_EQ(Sent(), 1u);
  // A process started afterwards finds it in the file.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(30);
    int status = 3;
    try {
      TRef<TSTFCache> reloaded = MakeRef<TSTFCache>();
      status = reloaded->Initialise() && reloaded->Count() == 1 &&
                       reloaded->HaveProviderinCache("0001234W") &&
                       Key(reloaded->GetSTF(0)) == "PK1"
                   ? 0
                   : 1;
    } catch (...) {
      status = 2;
    }
    ::_exit(status);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(TSTFCacheTest, NothingIsAskedForNoNumberAndServerFailuresAreLogged) {
  TRef<TSTFCache> cache = NewCache();
  EXPECT_FALSE(cache->STFFromProviderNo("", "UPIN", false, false));
  EXPECT_FALSE(cache->UserOnline(""));
  EXPECT_FALSE(cache->UserOnline("0000000Y"));
  EXPECT_EQ(cache->UserOnlineEx("0000000Y"), TisOnline::onFalse);
  EXPECT_EQ(Sent(), 0u);
  // No record: nil, nothing cached.
  Main->QueueReply(CacheReply({}));
  EXPECT_FALSE(cache->STFFromProviderNo("1234W", "UPIN", false, false));
  EXPECT_EQ(cache->Count(), 0);
  // A failing server: logged, raised or nil as asked.
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AE|down\r");
  EXPECT_THROW(cache->STFFromProviderNo("1234W", "UPIN", false, false), EHL7ResponseException);
  Main->QueueReply(std::string(kReplyMSH) + "MSA|AE|down\r");
  EXPECT_FALSE(cache->STFFromProviderNo("1234W", "UPIN", false, true));
  const std::vector<TLoggedCall> logged = FLog->CallsWith(2, "TSTFCache.STFFromProviderNo(1234W)");
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].Value.rfind("EHL7ResponseException: ", 0), 0u) << logged[0].Value;
}

TEST_F(TSTFCacheTest, ARecordReceivedAgainReplacesItsCopyInPlace) {
  TRef<TSTFCache> cache = NewCache();
  cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
  cache->AddSTF(STF(STFLine("PK2", ProviderCX("2540617F"))));
  cache->AddSTF(STF(STFLine("PK1-NEW", ProviderCX("0001234W"), kRoutable, "Renamed")));
  ASSERT_EQ(cache->Count(), 2);
  EXPECT_EQ(Key(cache->GetSTF(0)), "PK1-NEW");
  EXPECT_EQ(cache->GetSTF(0)->GetStaff_Name()->GetFamilyName(), "Renamed");
  EXPECT_EQ(Key(cache->GetSTF(1)), "PK2");
  // The index keeps padded provider numbers; HaveProviderinCache does not normalise.
  EXPECT_TRUE(cache->HaveProviderinCache("0001234W"));
  EXPECT_FALSE(cache->HaveProviderinCache("1234W"));
  // A record carrying the identifiers of two cached ones takes the provider number's place and
  // the other copy goes.
  const std::string maker = MakerID(12);
  cache->AddSTF(STF(STFLine("PK3", MakerCX(maker))));
  ASSERT_EQ(cache->Count(), 3);
  cache->AddSTF(STF(STFLine("PK4", MakerCX(maker) + "~" + ProviderCX("2540617F"))));
  ASSERT_EQ(cache->Count(), 2);
  EXPECT_EQ(Key(cache->GetSTF(0)), "PK1-NEW");
  EXPECT_EQ(Key(cache->GetSTF(1)), "PK4");
  EXPECT_TRUE(cache->HaveProviderinCache(maker));
  // Refreshed again and again with the same identifiers, a record stays one record, found by
  // each of them; one that gains an identifier is found by the new one too.
  for (int round = 0; round < 3; ++round)
    cache->AddSTF(STF(STFLine("PK4", MakerCX(maker) + "~" + ProviderCX("2540617F"))));
  const std::string second = MakerID(13);
  cache->AddSTF(STF(STFLine("PK1-NEW", ProviderCX("0001234W") + "~" + MakerCX(second))));
  ASSERT_EQ(cache->Count(), 2);
  EXPECT_EQ(Key(cache->GetSTF(1)), "PK4");
  for (const std::string& id : {maker, std::string("2540617F"), second})
    EXPECT_TRUE(cache->HaveProviderinCache(id)) << id;
  EXPECT_TRUE(cache->HaveProviderinCache("0001234W"));
}

// A record refreshed under an identifier another record also holds drops that other copy,
// whatever case the copy's identifier is in.
TEST_F(TSTFCacheTest, AStaleCopyGoesUnderEitherKindOfIdentifier) {
  const std::string maker = MakerID(21);
  std::string lowerMaker = maker;
  for (char& c : lowerMaker) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct TCase {
    const char* Name;
    std::vector<std::string> Lines;  // added in turn
    std::vector<std::string> Keys;   // the records left, in order
    std::string Found;               // still found after the other copy went
  };
  const TCase cases[] = {
      // PK2 comes back under the maker identifier PK1 holds in lower case and the provider
      // number it holds itself: PK1 goes.
      {"maker identifier in another case",
       {STFLine("PK1", MakerCX(lowerMaker)), STFLine("PK2", ProviderCX("2540617F")),
        STFLine("PK2", MakerCX(maker) + "~" + ProviderCX("2540617F"))},
       {"PK2"},
       maker},
      // PK2 gains PK1's provider number, so both are indexed under it; PK1 refreshed drops PK2.
      {"provider number",
       {STFLine("PK1", ProviderCX("1234W")), STFLine("PK2", ProviderCX("2540617F")),
        STFLine("PK2", ProviderCX("2540617F") + "~" + ProviderCX("1234W")),
        STFLine("PK1", ProviderCX("1234W"))},
       {"PK1"},
       "0001234W"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TRef<TSTFCache> cache = MakeRef<TSTFCache>();
    for (const std::string& line : test.Lines) cache->AddSTF(STF(line));
    std::vector<std::string> keys;
    for (std::int32_t index = 0; index < cache->Count(); ++index)
      keys.push_back(Key(cache->GetSTF(index)));
    EXPECT_EQ(keys, test.Keys);
    EXPECT_TRUE(cache->HaveProviderinCache(test.Found));
  }
}

// New records, a refresh and a stale copy's removal in one batch: the records read, are found
// and are written to the file as added.
TEST_F(TSTFCacheTest, ABatchOfNewAndRefreshedRecordsIsStoredAsAdded) {
  const std::string maker = MakerID(30);
  const std::string kept1 = STFLine("PK2-NEW", ProviderCX("2540617F"), kRoutable, "Renamed");
  const std::string kept0 = STFLine("PK4", MakerCX(maker) + "~" + ProviderCX("1234W"));
  TRef<TSTFCache> cache = MakeRef<TSTFCache>();
  cache->BeginUpdate();
  for (const std::string& line :
       {STFLine("PK1", ProviderCX("1234W")), STFLine("PK2", ProviderCX("2540617F")),
        STFLine("PK3", MakerCX(maker)), kept1, kept0})
    cache->AddSTF(STF(line));
  ASSERT_EQ(cache->Count(), 2);
  EXPECT_EQ(Key(cache->GetSTF(0)), "PK4");
  EXPECT_EQ(cache->GetSTF(1)->GetStaff_Name()->GetFamilyName(), "Renamed");
  for (const std::string& id : {maker, std::string("0001234W"), std::string("2540617F")})
    EXPECT_TRUE(cache->HaveProviderinCache(id)) << id;
  cache->EndUpdate();
  cache->WaitForSaves();
  std::ifstream file(CacheFile(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t records = text.find('\r') + 1;
  EXPECT_EQ(text.substr(records), kept0 + "\r" + kept1 + "\r");
  EXPECT_EQ(NewCache()->Count(), 2);
}

// A staff record whose identifiers cannot be read: adding it fails half-way.
class TUnreadableSTF : public THL7STF {
 public:
  using THL7STF::THL7STF;
  std::int32_t Staff_ID_Code_count() override { throw EHL7Exception("unreadable record"); }
};

// The cache is emptied and saved empty, as before; but first the records it held are kept beside
// the file, and the person is told where.
TEST_F(TSTFCacheTest, ARecordThatCannotBeAddedLeavesAnEmptySavedCacheAndACopyOfWhatItHeld) {
  TRef<TSTFCache> cache = NewCache();
  cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
  cache->AddSTF(STF(STFLine("PK2", ProviderCX("2540617F"))));
  // The second is not in the file yet: the copy is made from what the cache holds.
  cache->SaveToFile(CacheFile());
  cache->AddSTF(STF(STFLine("PK3", MakerCX(MakerID(3)))));
  ASSERT_GE(NewCache()->Count(), 2);

  // Its line reads: the record fails at the addition's own steps.
  THL7ComboBase holder;
  holder.HL7Decoder().AddNewSegmentFromString("STF", STFLine("PK5", ProviderCX("2540617F")));
  const TRef<TUnreadableSTF> unreadable =
      MakeRef<TUnreadableSTF>(holder.HL7Decoder().GetHL7Message());
  unreadable->SetSegmentIndex(0);
  EXPECT_NO_THROW(cache->AddSTF(unreadable));
  const std::vector<TLoggedCall> logged = FLog->CallsWith(llError, "TSTFCache.InternalAddSTF");
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                          [](const TLoggedCall& call) {
                            return call.Value.rfind("EHL7Exception: unreadable record", 0) == 0;
                          }),
            1)
      << "the failure itself";
  EXPECT_EQ(cache->Count(), 0);
  EXPECT_FALSE(cache->HaveProviderinCache("0001234W"));
  EXPECT_TRUE(cache->WaitForSaves());
  EXPECT_EQ(NewCache()->Count(), 0);
  const std::vector<std::string> kept =
      KeptCopiesBeside(FFolder.string(), ExecutableName() + ".STF");
  ASSERT_EQ(kept.size(), 1u);
  for (const char* key : {"PK1", "PK2", "PK3"})
    EXPECT_NE(kept[0].find("\rSTF|" + std::string(key) + "|"), std::string::npos) << key;
  const std::vector<TNotice> notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Title, kSetAsideTitle);
  EXPECT_NE(notices[0].Text.find(CacheFile() + kSetAsideInfix), std::string::npos)
      << notices[0].Text;
  // The emptied cache goes on working.
  cache->AddSTF(STF(STFLine("PK4", ProviderCX("1234W"))));
  EXPECT_TRUE(cache->HaveProviderinCache("0001234W"));
}

// A record its own load would leave out is refused at its addition, whichever road brings it:
// the records held stay, the file is never set aside, and each such record is told once.
TEST_F(TSTFCacheTest, ARecordTheLoadWouldLeaveOutIsRefusedAndTheFileNeverSetAside) {
  struct TCase {
    const char* Name;
    std::string Line;
  };
  const TCase cases[] = {
      {"an escape of hexadecimal bytes that holds none",
       STFLine("PK9", ProviderCX("2540617F"), kRoutable, "Pat\\Zq\\")},
      {"a hexadecimal escape of bytes that are not",
       STFLine("PK9", ProviderCX("2540617F"), kRoutable, "Bad\\XZZ\\")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(FFolder))
      std::filesystem::remove_all(entry.path(), ignored);
    {
      std::lock_guard<std::mutex> guard(FNoticesLock);
      FNotices.clear();
    }
    FLog->Clear();
    TRef<ISTF> record;
    ASSERT_TRUE(THL7ComboBase::SegmentFromString("STF", c.Line, record));
    TRef<TSTFCache> cache = NewCache();
    cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
    cache->AddSTF(STF(STFLine("PK2", MakerCX(MakerID(2)))));
    cache->AddSTF(record);
    EXPECT_EQ(cache->Count(), 2);
    EXPECT_FALSE(cache->HaveProviderinCache("2540617F"));
    // A look-up brings it again from the server: answered, not cached, not told again.
    const std::size_t sentBefore = Sent();
    Main->QueueReply(CacheReply({c.Line}));
    TRef<ISTF> found = Supports<ISTF>(cache->STFFromProviderNo("2540617F", "UPIN", false, false));
    ASSERT_TRUE(found);
    EXPECT_EQ(Key(found), "PK9");
    Main->QueueReply(CacheReply({c.Line}));
    EXPECT_TRUE(cache->STFFromProviderNo("2540617F", "UPIN", false, false));
    EXPECT_EQ(Sent(), sentBefore + 2) << "asked again, as for a provider the cache does not hold";
    Main->QueueReply(CacheReply({c.Line, STFLine("PK3", MakerCX(MakerID(3)))}));
    TStringList numbers;
    numbers.Add("2540617F");
    numbers.Add(MakerID(3));
    EXPECT_EQ(cache->RetrieveSTF(numbers), 2);
    EXPECT_TRUE(cache->WaitForSaves());
    EXPECT_EQ(cache->Count(), 3);
    TRef<TSTFCache> reloaded = NewCache();
    EXPECT_EQ(reloaded->Count(), 3);
    for (const std::string& number : {std::string("0001234W"), MakerID(2), MakerID(3)})
      EXPECT_TRUE(reloaded->HaveProviderinCache(number)) << number;
    EXPECT_TRUE(KeptCopiesBeside(FFolder.string(), ExecutableName() + ".STF").empty());
    const std::vector<TNotice> notices = Notices();
    ASSERT_EQ(notices.size(), 1u) << "told once";
    EXPECT_EQ(notices[0].Title, kSTFRecordRefusedTitle);
    EXPECT_NE(notices[0].Text.find(c.Line), std::string::npos) << notices[0].Text;
    EXPECT_TRUE(FLog->CallsWith(llError, "TSTFCache.InternalAddSTF").size() == 1u);
  }
}

// A header taken from a damaged file (bytes that are no UTF-8, which the next save writes
// otherwise) is no fault of a record added after it: the record is taken and saved. Found by
// fuzzing.
TEST_F(TSTFCacheTest, ARecordAddedUnderAHeaderFromADamagedFileIsTaken) {
  {
    std::ofstream file(CacheFile(), std::ios::binary | std::ios::trunc);
    file << "MSH|^~\\&|HALYARD|HOMEAF||||1012030054K1|000\xcf\xcd\xb2\xac\xb7\x83\xa1\xff\xff|H";
  }
  TRef<TSTFCache> cache = NewCache();
  EXPECT_EQ(cache->Count(), 0);
  cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
  EXPECT_TRUE(cache->HaveProviderinCache("0001234W"));
  ASSERT_TRUE(cache->WaitForSaves());
  EXPECT_TRUE(NewCache()->HaveProviderinCache("0001234W"));
}

// Every escape and stray byte put at the end of every value of a record: whatever the addition
// takes, the next load takes as it stands (nothing kept beside, the same records read), and
// whatever it refuses is told.
TEST_F(TSTFCacheTest, WhatAnAdditionTakesTheNextLoadTakesWhole) {
  const std::string good = STFLine("PK9", ProviderCX("2540617F"));
  const char* fragments[] = {"\\Zq\\",
                             "\\XZZ\\",
                             "\\X\\",
                             "\\Z\\",
                             "\\H",
                             "\\",
                             "\\E\\",
                             "\\.br\\",
                             "\\X41\\",
                             "\\C2842\\",
                             "\\M\\",
                             "\\S\\",
                             "\\T\\",
                             "\\R\\",
                             "\\F\\",
                             "\\.sp2\\",
                             "\\.in+\\",
                             "\\ZDE\\",
                             "\xff",
                             " ",
                             "\\X4\\",
                             "\\Zab\\",
                             "\\Xq1\\",
                             "\t",
                             "\x0b",
                             "\x7f",
                             ("\t\x0b"
                              "2|AB4^^O^UPIN|Oth")};
  std::vector<std::size_t> places;
  for (std::size_t at = 4; at < good.size(); ++at)
    if (good[at] == '|' || good[at] == '^') places.push_back(at);
  places.push_back(good.size());
  int refused = 0;
  int taken = 0;
  for (const std::size_t at : places)
    for (const char* fragment : fragments) {
      const std::string line = good.substr(0, at) + fragment + good.substr(at);
      SCOPED_TRACE(line);
      TRef<ISTF> record;
      if (!THL7ComboBase::SegmentFromString("STF", line, record)) continue;
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(FFolder))
        std::filesystem::remove_all(entry.path(), ignored);
      ForgetStoreNotices();
      {
        std::lock_guard<std::mutex> guard(FNoticesLock);
        FNotices.clear();
      }
      std::vector<std::string> held;
      {
        TRef<TSTFCache> cache = NewCache();
        cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
        cache->AddSTF(record);
        ASSERT_TRUE(cache->WaitForSaves());
        for (std::int32_t index = 0; index < cache->Count(); ++index)
          held.push_back(Supports<IHL7Segment>(cache->GetSTF(index))->GetSegmentString());
      }
      const bool told = !Notices().empty();
      (held.size() == 2 ? taken : refused) += 1;
      EXPECT_EQ(told, held.size() == 1) << "a refusal, and only a refusal, is told";
      TRef<TSTFCache> reloaded = NewCache();
      std::vector<std::string> read;
      for (std::int32_t index = 0; index < reloaded->Count(); ++index)
        read.push_back(Supports<IHL7Segment>(reloaded->GetSTF(index))->GetSegmentString());
      EXPECT_EQ(read, held);
      EXPECT_TRUE(KeptCopiesBeside(FFolder.string(), ExecutableName() + ".STF").empty());
    }
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0);
}

TEST_F(TSTFCacheTest, AMakerIdentifierWithBlanksIsFoundAgainInsteadOfAppended) {
  TRef<TSTFCache> cache = NewCache();
  const std::string maker = MakerID(7);
  cache->AddSTF(STF(STFLine("PK1", MakerCX(" " + maker + " "))));
  cache->AddSTF(STF(STFLine("PK1", MakerCX(" " + maker + " "))));
  EXPECT_EQ(cache->Count(), 1);
  EXPECT_TRUE(cache->HaveProviderinCache(maker));
  // The record keeps its text as received.
  EXPECT_EQ(cache->GetSTF(0)->getStaff_ID_Code(0)->GetIDNumber(), " " + maker + " ");
}

TEST_F(TSTFCacheTest, GetSTFHandsOutACopy) {
  TRef<TSTFCache> cache = NewCache();
  cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
  TRef<ISTF> copy = cache->GetSTF(0);
  copy->GetStaff_Name()->SetFamilyName("Changed");
  EXPECT_EQ(cache->GetSTF(0)->GetStaff_Name()->GetFamilyName(), "Family");
  TRef<ISTF> found = Supports<ISTF>(cache->STFFromProviderNo("0001234W", "UPIN", false, false));
  found->GetStaff_Name()->SetFamilyName("Changed");
  EXPECT_EQ(cache->GetSTF(0)->GetStaff_Name()->GetFamilyName(), "Family");
}

TEST_F(TSTFCacheTest, ACopyReadsAsTheRecordParsedFromItsText) {
  // The second record ends in empty places, which a parsed copy drops when it is assembled.
  const std::string lines[] = {STFLine("PK1", ProviderCX("0001234W")),
                               STFLine("PK2", ProviderCX("2540617F")) + "|~^||"};
  {
    std::ofstream file(CacheFile(), std::ios::binary);
    file << "MSH|^~\\&|HALYARD|HOMEAF||||20240601090000+1000||||P|2.3.1\r" << lines[0] << "\r"
         << lines[1] << "\r";
  }
  TRef<TSTFCache> cache = NewCache();
  ASSERT_EQ(cache->Count(), 2);
  for (int index = 0; index < 2; ++index) {
    SCOPED_TRACE(lines[index]);
    // The first copy of a record and the next ones, made from the text the cache keeps.
    for (int round = 0; round < 2; ++round) {
      TRef<ISTF> parsed;
      ASSERT_TRUE(THL7ComboBase::SegmentFromString("STF", lines[index], parsed));
      TRef<ISTF> copy = cache->GetSTF(index);
      EXPECT_EQ(dynamic_cast<THL7STF&>(*copy).DebugText(),
                dynamic_cast<THL7STF&>(*parsed).DebugText());
      EXPECT_EQ(copy->Activation_Date_count(), parsed->Activation_Date_count());
      EXPECT_EQ(copy->Staff_ID_Code_count(), 1);
      EXPECT_EQ(Supports<IHL7Segment>(copy)->GetSegmentString(),
                Supports<IHL7Segment>(parsed)->GetSegmentString());
    }
  }
  EXPECT_EQ(Supports<IHL7Segment>(cache->GetSTF(0))->GetSegmentString(), lines[0]);
}

TEST_F(TSTFCacheTest, AFullRefreshAsksInBatchesOf500) {
  TRef<TSTFCache> cache = NewCache();
  Main->DefaultReply = CacheReply({});
  cache->BeginUpdate();
  for (int serial = 0; serial < 1000; ++serial)
    cache->AddSTF(STF(STFLine("PK" + std::to_string(serial), MakerCX(MakerID(serial)))));
  cache->WaitForSaves();
  EXPECT_FALSE(std::filesystem::exists(CacheFile())) << "no save inside a batch";
  cache->EndUpdate();
  cache->WaitForSaves();
  EXPECT_TRUE(std::filesystem::exists(CacheFile()));
  ASSERT_EQ(cache->Count(), 1000);
  // The first look-up after creation starts a refresh; the dispatcher has it now.
  EXPECT_TRUE(cache->STFFromProviderNo(MakerID(3), "UPIN", false, false));
  EXPECT_EQ(FDispatches.load(), 1);
  EXPECT_EQ(Sent(), 0u);
  cache->RunBackgroundRefresh();
  ASSERT_EQ(Sent(), 2u) << "two queries of 500 and no third";
  for (const TFakeHL7Request& request : Main->Requests()) {
    const std::size_t qrd = request.Body.find("\rQRD|");
    const std::string line = request.Body.substr(qrd + 1, request.Body.find('\r', qrd + 1) - qrd);
    // 500 QRD-8 repetitions, and QRD-11 "~MASTER".
    EXPECT_EQ(std::count(line.begin(), line.end(), '~'), 500);
    EXPECT_NE(line.find("|PROVIDERID|"), std::string::npos);
  }
  EXPECT_EQ(FLog->CallsWith(2, "TSTFCache.RefreshAllRecords").size(), 1u);
  // Fresh now: no refresh for the next hour, then one again.
  cache->STFFromProviderNo(MakerID(3), "UPIN", false, false);
  FNow = FNow.load() + 60.0 / 1440;
  cache->STFList(*std::make_unique<TStringList>());
  EXPECT_EQ(FDispatches.load(), 1);
  FNow = FNow.load() + 1.0 / 1440;
  cache->STFFromProviderNo(MakerID(3), "UPIN", false, false);
  EXPECT_EQ(FDispatches.load(), 2);
}

TEST_F(TSTFCacheTest, AFailedRefreshLeavesTheCacheDueForAnother) {
  TRef<TSTFCache> cache = NewCache();
  cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
  Main->QueueFailure([] { throw EHL7ConnectException("Server Connection Failed"); });
  cache->RunBackgroundRefresh();
  EXPECT_FALSE(cache->RefreshActive());
  EXPECT_EQ(FLog->CallsWith(2, "TSTFCache.RefreshAllRecords").size(), 0u);
  cache->RefreshIfNeeded(60);
  EXPECT_EQ(FDispatches.load(), 1);
}

TEST_F(TSTFCacheTest, UnroutableProvidersAreNotAskedForAgainFor30Minutes) {
  TRef<TSTFCache> cache = NewCache();
  Main->DefaultReply = CacheReply({});
  EXPECT_FALSE(cache->UserOnline("1234W"));
  ASSERT_EQ(Sent(), 1u);
  EXPECT_NE(Main->Requests()[0].Body.find("|0001234W|"), std::string::npos);
  FNow = FNow.load() + 29.0 / 1440;
  EXPECT_FALSE(cache->UserOnline("0001234W"));
  EXPECT_EQ(cache->UserOnlineEx("1234W"), TisOnline::onFalse);
  EXPECT_EQ(Sent(), 1u);
  FNow = FNow.load() + 1.0 / 1440;
  Main->QueueReply(CacheReply({STFLine("PK1", ProviderCX("1234W"))}));
  EXPECT_EQ(cache->UserOnlineEx("1234W"), TisOnline::onTrue);
  EXPECT_EQ(Sent(), 2u);
  EXPECT_TRUE(cache->UserOnline("1234W"));
  EXPECT_EQ(Sent(), 2u) << "from the cache";
}

TEST_F(TSTFCacheTest, TheRoutableFlag) {
  struct Case {
    const char* services;
    bool routable;
  } cases[] = {
      {"1^^QD_ROUTABLE", true},         {"TRUE^^QD_ROUTABLE", true},
      {"true^^qd_routable", true},      {"7^^QD_ROUTABLE", true},
      {"0^^QD_ROUTABLE", false},        {"no^^QD_ROUTABLE", false},
      {"^^QD_ROUTABLE", false},         {"1^^OTHER", false},
      {"", false},                      {"0^^QD_ROUTABLE~1^^QD_ROUTABLE", false},
      {"1^^OTHER~1^^QD_ROUTABLE", true}, {"yes^^QD_ROUTABLE~1^^QD_ROUTABLE", false},
  };
  TRef<TSTFCache> cache = NewCache();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.services);
    TRef<ISTF> stf = STF(STFLine("PK", ProviderCX("1234W"), c.services));
    EXPECT_EQ(STFIsRoutable(stf), c.routable);
    EXPECT_EQ(cache->UserOnline(stf), c.routable);
  }
}

TEST_F(TSTFCacheTest, XCNAndPRDAreCompletedFromTheRecord) {
  TRef<TSTFCache> cache = NewCache();
  cache->AddSTF(STF(STFLine("PK1", MakerCX(MakerID(5)) + "~" + ProviderCX("0001234W"))));
  auto xcn = MakeRef<TDefaultXCN>();
  xcn->SetIDNumber("0001234W");
  EXPECT_TRUE(cache->CompleteXCN(xcn, true));
  EXPECT_EQ(xcn->GetFamilyName(), "Family");
  EXPECT_EQ(xcn->GetIDNumber(), "0001234W");
  auto other = MakeRef<TDefaultXCN>();
  other->SetIDNumber("0001234W");
  EXPECT_TRUE(cache->CompleteXCN(other, false));
  EXPECT_EQ(other->GetIDNumber(), cache->GetSTF(0)->GetAsXCN()->GetIDNumber())
      << "the record's default view";
  auto unknown = MakeRef<TDefaultXCN>();
  unknown->SetIDNumber("not a number");
  EXPECT_FALSE(cache->CompleteXCN(unknown, false));
  ExpectRaisesPrefix<EAssertionFailed>([&] { cache->CompleteXCN(nullptr, false); },
                                       "Nil XCN passed to Complete XCN");
  TRef<IHL7XCN> retrieved;
  EXPECT_TRUE(cache->RetrieveXCN("0001234W", retrieved));
  EXPECT_EQ(retrieved->GetGivenName(), "Given");
  EXPECT_EQ(Sent(), 0u);

  TRef<IPRD> prd;
  ASSERT_TRUE(THL7ComboBase::SegmentFromString("PRD", "PRD|RP||||||nothing~0001234W", prd));
  cache->CompletePRD(prd);
  EXPECT_EQ(prd->Provider_Communication_Information_count(), 1);
  EXPECT_EQ(prd->Provider_Address_count(), 1);
  EXPECT_EQ(prd->getProvider_Address(0)->GetStreetAddress(), "1 Main St");
  cache->CompletePRD(prd);
  EXPECT_EQ(prd->Provider_Communication_Information_count(), 2) << "appended again";
  EXPECT_EQ(prd->Provider_Address_count(), 2);
}

TEST_F(TSTFCacheTest, ListsAndPresenceChecks) {
  TRef<TSTFCache> cache = NewCache();
  cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
  TStringList names;
  names.Add("kept");
  cache->STFList(names);
  EXPECT_EQ(names.CommaText(), "kept,\"Dr Given Family\"");
  // Present entries count; the rest go to the server unchanged.
  Main->QueueReply(CacheReply({STFLine("PK2", ProviderCX("2540617F"))}));
  TStringList wanted;
  for (const char* entry : {"1234W", "", "0000000Y", "2540617F", "1234w"}) wanted.Add(entry);
  EXPECT_EQ(cache->RetrieveSTFifAbsent(wanted), 3);
  ASSERT_EQ(Sent(), 1u);
  EXPECT_NE(Main->Requests()[0].Body.find("|2540617F||PROVIDERID|"), std::string::npos);
  EXPECT_EQ(cache->Count(), 2);
  EXPECT_EQ(cache->RetrieveSTF(TStringList()), 0);
  EXPECT_EQ(Sent(), 1u);
  // Always asked: the refreshed copy replaces the cached one.
  Main->QueueReply(CacheReply({STFLine("PK1", ProviderCX("1234W"), kRoutable, "Newer")}));
  TRef<ISTF> refreshed = cache->RetrieveRefreshedSTF("0001234W", THL7MessageType::mtORU_W);
  ASSERT_TRUE(refreshed);
  EXPECT_EQ(Main->Requests().back().Type, THL7MessageType::mtORU_W);
  EXPECT_EQ(cache->GetSTF(0)->GetStaff_Name()->GetFamilyName(), "Newer");
  EXPECT_FALSE(cache->RetrieveRefreshedSTF("", THL7MessageType::mtSTF));
}

TEST_F(TSTFCacheTest, ACacheFileThatIsNotHL7StartsAFreshCache) {
  const std::string record = "\r" + STFLine("PK1", ProviderCX("1234W")) + "\r";
  const std::string cases[] = {
      "this is no message\r",
      "STF|PK1\r",
      // Found by fuzzing: other delimiters did not read back the same after a save.
      "MSH|\xffMSH|\xff\xff|HA" + record,
      "MSH#^~\\&#HALYARD" + record,
  };
  for (const std::string& content : cases) {
    SCOPED_TRACE(content);
    FLog->Clear();
    {
      std::ofstream file(CacheFile(), std::ios::binary | std::ios::trunc);
      file << content;
    }
    TRef<TSTFCache> cache = MakeRef<TSTFCache>();
    EXPECT_TRUE(cache->Initialise());
    EXPECT_EQ(cache->Count(), 0);
    const std::vector<TLoggedCall> logged = FLog->CallsWith(2, "TSTFCache.LoadFromFile(");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].Message, "TSTFCache.LoadFromFile(" + CacheFile() +
                                     ") failed. Starting again with fresh STF Cache.");
    EXPECT_EQ(logged[0].Value.rfind("Reason: ", 0), 0u);
    cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
    cache->WaitForSaves();
    EXPECT_EQ(NewCache()->Count(), 1) << "the next save replaced the file";
  }
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Whatever a cache file holds, nothing in it is lost and it never stops the saves after it:
// either the cache took every staff record of the file, or the file is kept beside, byte for
// byte, under a name the log gives. Either way the next change is saved, and so is the one after.
TEST_F(TSTFCacheTest, ACacheFileThatCannotBeReadWholeIsSetAsideAndTheSavesGoOn) {
  const std::string header = "MSH|^~\\&|HALYARD|HOMEAF||||20240601090000+1000||||P|2.3.1";
  const std::string records =
      STFLine("PK1", ProviderCX("1234W")) + "\r" + STFLine("PK2", ProviderCX("2540617F")) + "\r";
  struct TRow {
    std::string Content;
    int Records;  // the staff records the file holds
  };
  std::vector<TRow> rows = {
      {header + "\r" + records, 2},
      // The 66-byte header of the report: an escape that never ends.
      {"MSH|^~\\&|HALYARD\\Hx|HOMEAF||||20240601090000+1000||||P|2.3.1\r" + records, 2},
      {"MSH|^~\\&|HALYARD|HOMEAF||||20240601090000+1000||||P|2.3.1\\", 0},
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR" + records, 2},
      {std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + records, 2},
      {"\xef\xbb\xbf" + header + "\r" + records, 2},
      {"", 0},
  };
  // An escape of every kind left open at the end of each field of the header.
  for (const char* escape : {"\\Hx", "\\H", "\\N", "\\F", "\\S", "\\T", "\\R", "\\E", "\\X4", "\\Z",
                             "\\C", "\\M", "\\.br", "\\", "\\\\"}) {
    const std::string longHeader = header + "|||||8859/1|en||";
    for (std::size_t bar = longHeader.find('|', 9); bar != std::string::npos;
         bar = longHeader.find('|', bar + 1)) {
      const std::string bad = longHeader.substr(0, bar) + escape + longHeader.substr(bar);
      rows.push_back({bad + "\r" + records, 2});
      rows.push_back({bad, 0});
    }
    rows.push_back({header + escape + "\r" + records, 2});
    rows.push_back({header + escape, 0});
    rows.push_back({header.substr(0, 8) + escape + header.substr(8) + "\r" + records, 2});
    rows.push_back({header.substr(0, 4) + escape + header.substr(4) + "\r" + records, 2});
  }
  // The header cut at every byte up to its first field, with and without the records after it.
  for (std::size_t length = 1; length <= 9; ++length) {
    rows.push_back({header.substr(0, length), 0});
    rows.push_back({header.substr(0, length) + "\r" + records, 2});
  }
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Content);
    FLog->Clear();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(FFolder))
      std::filesystem::remove_all(entry.path(), ignored);
    {
      std::ofstream file(CacheFile(), std::ios::binary | std::ios::trunc);
      file << row.Content;
    }
    TRef<TSTFCache> cache = MakeRef<TSTFCache>();
    cache->Initialise();
    const int taken = cache->Count();
    std::vector<std::string> besides;
    for (const auto& entry : std::filesystem::directory_iterator(FFolder))
      if (entry.path().string() != CacheFile()) besides.push_back(entry.path().string());
    if (taken != row.Records) {
      EXPECT_EQ(taken, 0);
      EXPECT_EQ(besides.size(), 1u) << "the file that could not be read is kept beside";
      const std::vector<TLoggedCall> logged = FLog->CallsWith(2, "TSTFCache.LoadFromFile(");
      EXPECT_EQ(logged.size(), 1u);
      if (besides.size() == 1 && logged.size() == 1) {
        EXPECT_EQ(ReadWhole(besides[0]), row.Content);
        EXPECT_NE(logged[0].Value.find(besides[0]), std::string::npos) << logged[0].Value;
      }
    }
    cache->AddSTF(STF(STFLine("PK3", MakerCX(MakerID(3)))));
    cache->WaitForSaves();
    EXPECT_EQ(NewCache()->Count(), taken + 1) << "the change after the load is saved";
    cache->AddSTF(STF(STFLine("PK4", MakerCX(MakerID(4)))));
    cache->WaitForSaves();
    EXPECT_EQ(NewCache()->Count(), taken + 2) << "and so is the one after it";
    EXPECT_TRUE(FLog->CallsWith(llError, "TSTFCache.SaveCache").empty());
  }
}

// The byte sweep of a cache file the cache wrote: whatever a cut, a flipped byte or a stray
// escape did to it, the load, one addition, its save and a second load end normally, the added
// record reads back, and every record the damaged file still holds whole reads back or is in a
// copy kept beside the file; a file taken without a copy kept is read back whole.
TEST_F(TSTFCacheTest, EveryDamageOfACacheFileKeepsEveryWholeRecordAndTheNextOne) {
  std::string valid;
  {
    TRef<TSTFCache> writer = NewCache();
    writer->AddSTF(STF("STF|PK1|" + ProviderCX("1234W") + "|Fam^Giv"));
    writer->AddSTF(STF("STF|PK2|" + MakerCX(MakerID(2)) + "~" + ProviderCX("2540617F") + "|Oth"));
    writer->AddSTF(STF("STF|PK3|" + ProviderCX("0001235H") + "|Thi^R||||||1^^QD_ROUTABLE"));
    writer->WaitForSaves();
    valid = ReadWhole(CacheFile());
  }
  ASSERT_EQ(std::count(valid.begin(), valid.end(), '\r'), 4) << valid;
  {
    // The file the cache wrote is taken as it stands.
    TRef<TSTFCache> reader = NewCache();
    EXPECT_EQ(reader->Count(), 3);
    EXPECT_TRUE(KeptCopiesBeside(FFolder.string(), ExecutableName() + ".STF").empty());
  }
  const auto isRecord = [](std::string_view line) { return line.starts_with("STF|"); };
  const std::string name = ExecutableName() + ".STF";
  const std::string added = MakerID(9);
  int setAside = 0;
  const std::vector<TByteVariant> variants = ByteSweepVariants(valid, ER7Alphabet());
  for (const TByteVariant& variant : variants) {
    SCOPED_TRACE(variant.Name);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(FFolder))
      std::filesystem::remove_all(entry.path(), ignored);
    {
      std::ofstream file(CacheFile(), std::ios::binary | std::ios::trunc);
      file << variant.Bytes;
    }
    std::vector<std::string> readBack;
    try {
      TRef<TSTFCache> cache = NewCache();
      cache->AddSTF(STF("STF|PK9|" + MakerCX(added) + "|Added"));
      cache->WaitForSaves();
      TRef<TSTFCache> reloaded = NewCache();
      ASSERT_TRUE(reloaded->HaveProviderinCache(added)) << "the added record reads back";
      for (std::int32_t index = 0; index < reloaded->Count(); ++index)
        readBack.push_back(Supports<IHL7Segment>(reloaded->GetSTF(index))->GetSegmentString());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      continue;
    }
    const std::vector<std::string> kept = KeptCopiesBeside(FFolder.string(), name);
    const std::vector<std::string> lost =
        LostRecords(WholeRecords(valid, variant.Bytes, '\r', isRecord), readBack, kept, '\r');
    EXPECT_TRUE(lost.empty()) << "lost " << lost.front();
    if (!kept.empty()) {
      ++setAside;
      EXPECT_EQ(kept, std::vector<std::string>{variant.Bytes}) << "one copy, byte for byte";
      continue;
    }
    // Nothing set aside: the save wrote every record of the file as it stands.
    const std::string saved = ReadWhole(CacheFile());
    for (const std::string& line : WholeRecords(variant.Bytes, variant.Bytes, '\r', isRecord))
      EXPECT_NE(saved.find("\r" + line + "\r"), std::string::npos)
          << "dropped without a copy: " << line;
  }
  EXPECT_GT(setAside, 0);
  EXPECT_LT(setAside, static_cast<int>(variants.size()));
}

// A file the next save would write otherwise than it stands is kept as it was, though every
// record of it is taken. Found by fuzzing: bytes that are no UTF-8 were saved as U+FFFD.
TEST_F(TSTFCacheTest, AFileThatASaveWouldChangeIsKeptAsItWasBesideTheRecordsTaken) {
  const std::string header = "MSH|^~\\&|HALYARD|HOMEAF||||20240601090000+1000||||P|2.3.1\r";
  const std::string first = STFLine("PK1", ProviderCX("1234W"));
  const std::string second = STFLine("PK2", MakerCX(MakerID(2)), kRoutable, "Fam\xff\xffily");
  struct TCase {
    const char* Name;
    std::string Content;
  };
  const TCase cases[] = {
      {"bytes that are no UTF-8", header + first + "\r" + second + "\r"},
      {"the last record cut short", header + first + "\r" + first.substr(0, 20)},
      {"line feeds", header + first + "\n" + STFLine("PK2", ProviderCX("2540617F")) + "\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(FFolder))
      std::filesystem::remove_all(entry.path(), ignored);
    {
      std::ofstream file(CacheFile(), std::ios::binary | std::ios::trunc);
      file << c.Content;
    }
    TRef<TSTFCache> cache = NewCache();
    EXPECT_EQ(cache->Count(), 2);
    cache->AddSTF(STF(STFLine("PK3", MakerCX(MakerID(3)))));
    EXPECT_TRUE(cache->WaitForSaves());
    EXPECT_EQ(NewCache()->Count(), 3);
    EXPECT_EQ(KeptCopiesBeside(FFolder.string(), ExecutableName() + ".STF"),
              std::vector<std::string>{c.Content});
  }
}

// A record is read as the copies handed out read it (parsed from its line alone, bytes that are
// no UTF-8 taken in the system's code page): one whose copy would not read is left out, and the
// file kept beside. Found by fuzzing: an open escape before such bytes read where it was held and
// raised in every copy.
TEST_F(TSTFCacheTest, ARecordWhoseCopyWouldNotReadIsLeftOutAndTheFileKeptBeside) {
  const std::string content =
      "MSH|^~\\&|HALYARD|HOMEAF||||20240601090000+1000||||P|2.3.1\r"
      "STF|PK1|D\\ROUT\xbb\x83\xa1\xab"
      "0\t\t\r" +
      STFLine("PK2", ProviderCX("2540617F")) + "\r";
  {
    std::ofstream file(CacheFile(), std::ios::binary | std::ios::trunc);
    file << content;
  }
  TRef<TSTFCache> cache = NewCache();
  ASSERT_EQ(cache->Count(), 1);
  EXPECT_EQ(Key(cache->GetSTF(0)), "PK2");
  EXPECT_NO_THROW(cache->GetSTF(0)->getStaff_ID_Code(0)->GetIDNumber());
  EXPECT_EQ(KeptCopiesBeside(FFolder.string(), ExecutableName() + ".STF"),
            std::vector<std::string>{content});
}

TEST_F(TSTFCacheTest, ASaveThatFailsIsLoggedAndMadeAgainAtTheNextChange) {
  TRef<TSTFCache> cache = NewCache();
  // A folder in the file's place: no save can replace it.
  std::filesystem::create_directory(CacheFile());
  cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
  cache->WaitForSaves();
  EXPECT_EQ(FLog->CallsWith(llError, "TSTFCache.SaveCache").size(), 1u);
  std::filesystem::remove(CacheFile());
  cache->AddSTF(STF(STFLine("PK2", ProviderCX("2540617F"))));
  cache->WaitForSaves();
  EXPECT_EQ(NewCache()->Count(), 2);
}

// A full disk fails every save: the records stay in memory and are looked up as before, no
// caller sees an exception, the person is told once however many saves fail (one log line, one
// notice), and the first save after the disk has room again writes every record. A failure after
// that success is told again.
TEST_F(TSTFCacheTest, OnAFullDiskTheRecordsStayInMemoryTheFailureIsToldOnceAndTheNextChangeSaves) {
  TRef<TSTFCache> cache = NewCache();
  cache->AddSTF(STF(STFLine("PK0", MakerCX(MakerID(0)))));
  ASSERT_TRUE(cache->WaitForSaves());
  auto full = std::make_unique<TFailingDisk>(ENOSPC);
  for (int serial = 1; serial <= 20; ++serial) {
    EXPECT_NO_THROW(
        cache->AddSTF(STF(STFLine("PK" + std::to_string(serial), MakerCX(MakerID(serial))))));
    EXPECT_FALSE(cache->WaitForSaves()) << serial;
  }
  EXPECT_TRUE(full->Mend());
  EXPECT_EQ(cache->Count(), 21);
  EXPECT_TRUE(cache->HaveProviderinCache(MakerID(20)));
  EXPECT_EQ(NewCache()->Count(), 1) << "the file as the last save that reached it left it";
  std::vector<TNotice> notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].Title, kSTFSaveFailedTitle);
  EXPECT_NE(notices[0].Text.find(CacheFile()), std::string::npos) << notices[0].Text;
  EXPECT_NE(notices[0].Text.find(ErrnoText(ENOSPC)), std::string::npos) << notices[0].Text;
  EXPECT_EQ(FLog->CallsWith(llError, "TSTFCache.SaveCache").size(), 1u);

  cache->AddSTF(STF(STFLine("PK21", MakerCX(MakerID(21)))));
  EXPECT_TRUE(cache->WaitForSaves());
  EXPECT_EQ(NewCache()->Count(), 22);
  full = std::make_unique<TFailingDisk>(ENOSPC);
  cache->AddSTF(STF(STFLine("PK22", MakerCX(MakerID(22)))));
  EXPECT_FALSE(cache->WaitForSaves());
  full->Mend();
  EXPECT_EQ(Notices().size(), 2u) << "told again after a save that went through";
}

// At close a failed save is tried once more: with room on the disk by then the file holds every
// change; without, the log says that the last save did not reach the file.
TEST_F(TSTFCacheTest, TheCloseTriesAFailedSaveAgainAndLogsALastSaveThatDidNotReachTheFile) {
  for (const bool roomAtClose : {true, false}) {
    SCOPED_TRACE(roomAtClose ? "room at close" : "still full at close");
    FLog->Clear();
    std::filesystem::remove(CacheFile());
    OpenSTFCache();
    TRef<ISTFCache> cache = GetSTFCache();
    cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
    ASSERT_TRUE(dynamic_cast<TSTFCache&>(*cache).WaitForSaves());
    TFailingDisk full(ENOSPC);
    EXPECT_NO_THROW(cache->AddSTF(STF(STFLine("PK2", ProviderCX("2540617F")))));
    EXPECT_FALSE(dynamic_cast<TSTFCache&>(*cache).WaitForSaves());
    if (roomAtClose) full.Mend();
    CloseSTFCache();
    full.Mend();
    const std::vector<TLoggedCall> lost = FLog->CallsWith(llError, "CloseSTFCache");
    if (roomAtClose) {
      EXPECT_TRUE(lost.empty());
      EXPECT_EQ(NewCache()->Count(), 2);
    } else {
      ASSERT_EQ(lost.size(), 1u);
      EXPECT_EQ(lost[0].Value.rfind(
                    "The last save of the provider cache did not reach " + CacheFile(), 0),
                0u)
          << lost[0].Value;
      EXPECT_EQ(NewCache()->Count(), 1);
    }
  }
}

// The process's cache is handed out only once its file is read: a thread that asks for it while
// the first caller's load is under way (here when the load tells of the segment it left out)
// waits until the load has ended, and then gets the cache that load made.
TEST_F(TSTFCacheTest, TheProcessCacheIsHandedOutOnlyOnceItsFileIsRead) {
  {
    std::ofstream file(CacheFile(), std::ios::binary);
    file << "MSH|^~\\&|HALYARD|HOMEAF||||20240601090000+1000||||P|2.3.1\r"
         << STFLine("PK1", ProviderCX("0001234W")) << "\rZZZ|x\r"
         << STFLine("PK2", ProviderCX("2540617F")) << "\r";
  }
  std::future<TRef<ISTFCache>> other;
  bool handedOutDuringTheLoad = false;
  SetStoreNoticeHook([&](const std::string&, const std::string&, const std::string&) {
    if (other.valid()) return;
    other = std::async(std::launch::async, [] { return GetSTFCache(); });
    handedOutDuringTheLoad =
        other.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
  });
  TRef<ISTFCache> cache = GetSTFCache();
  ASSERT_TRUE(other.valid()) << "the load told of the segment";
  EXPECT_FALSE(handedOutDuringTheLoad);
  EXPECT_EQ(other.get().get(), cache.get());
  EXPECT_EQ(cache->Count(), 2);
}

TEST_F(TSTFCacheTest, OnlyTheStaffRecordsOfACacheFileAreTaken) {
  // Found by fuzzing: a segment of another name was counted as a record, GetSTF could not hand
  // it out, and a text byte that is no UTF-8 in its name made the saved file unreadable.
  {
    std::ofstream file(CacheFile(), std::ios::binary);
    file << "MSH|^~\\&|HALYARD|HOMEAF||||20240601090000+1000||||P|2.3.1\r"
         << STFLine("PK1", ProviderCX("0001234W")) << "\r\x8b|2^\xf8^QD\rZZZ|x\r"
         << STFLine("PK2", ProviderCX("2540617F")) << "\r";
  }
  TRef<TSTFCache> cache = NewCache();
  ASSERT_EQ(cache->Count(), 2);
  EXPECT_EQ(Key(cache->GetSTF(1)), "PK2");
  EXPECT_TRUE(cache->HaveProviderinCache("2540617F"));
  EXPECT_EQ(FLog->CallsWith(2, "TSTFCache.LoadFromFile(").size(), 1u);
  cache->AddSTF(STF(STFLine("PK3", MakerCX(MakerID(3)))));
  cache->WaitForSaves();
  EXPECT_EQ(NewCache()->Count(), 3);
}

// The child of the test below, run from a second name of this test program: a cache over the
// folder the environment names takes a record after an upgrade has installed a new program file
// over the running one; a second cache of the same run reads it back.
constexpr const char* kUpgradedChildFolderVariable = "HALYARD_STF_CHILD_FOLDER";

TEST_F(TSTFCacheTest, ChildSavesAfterItsProgramFileWasReplaced) {
  const char* folder = std::getenv(kUpgradedChildFolderVariable);
  if (!folder)
    GTEST_SKIP() << "runs as the child of ASaveAfterAnUpgradeGoesToTheFileTheNextStartReads";
  RunningTestFramework().SetBaseDirectory(std::string(folder) + "/");
  TRef<TSTFCache> cache = NewCache();
  cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
  cache->WaitForSaves();
  ReplaceOwnProgramFile();
  cache->AddSTF(STF(STFLine("PK2", ProviderCX("2540617F"))));
  cache->WaitForSaves();
  EXPECT_EQ(NewCache()->Count(), 2);
}

TEST_F(TSTFCacheTest, ASaveAfterAnUpgradeGoesToTheFileTheNextStartReads) {
  ScopedFolder program("halyard-stf-program");
  const auto child = StartUnderSecondName(
      program.File(ExecutableName()), "TSTFCacheTest.ChildSavesAfterItsProgramFileWasReplaced",
      {std::string(kUpgradedChildFolderVariable) + "=" + FFolder.string()});
  ASSERT_EQ(child->Wait(60000), TWaitOutcome::Ended);
  EXPECT_EQ(child->ExitCode(), 0) << child->Output();
  TRef<TSTFCache> next = NewCache();
  EXPECT_EQ(next->Count(), 2);
  EXPECT_TRUE(next->HaveProviderinCache("2540617F"));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(FFolder))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{ExecutableName() + ".STF"});
}

// Saves go to the cache's own thread; a burst of changes is coalesced, and a cache let go of
// before its saver caught up still leaves every change in the file.
TEST_F(TSTFCacheTest, ABurstOfChangesIsInTheFileOnceTheCacheIsGone) {
  {
    TRef<TSTFCache> cache = NewCache();
    for (int serial = 0; serial < 200; ++serial)
      cache->AddSTF(STF(STFLine("PK" + std::to_string(serial), MakerCX(MakerID(serial)))));
  }
  TRef<TSTFCache> reloaded = NewCache();
  EXPECT_EQ(reloaded->Count(), 200);
  EXPECT_TRUE(reloaded->HaveProviderinCache(MakerID(199)));
}

TEST_F(TSTFCacheTest, AKilledSaveLeavesTheOldOrTheNewFile) {
  TRef<TSTFCache> cache = NewCache();
  cache->AddSTF(STF(STFLine("PK0", MakerCX(MakerID(0)))));
  cache->WaitForSaves();
  for (int round = 0; round < 3; ++round) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(30);
      // A cache of the child's own: the parent's saver thread did not come along with the fork.
      TRef<TSTFCache> child = NewCache();
      for (int serial = 1;; ++serial)
        child->AddSTF(STF(STFLine("PK" + std::to_string(serial), MakerCX(MakerID(serial % 9000)))));
    }
    ::usleep(20000 + 15000 * round);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    TRef<TSTFCache> reloaded = NewCache();
    EXPECT_GE(reloaded->Count(), 1);
    EXPECT_TRUE(reloaded->HaveProviderinCache(MakerID(0)));
    EXPECT_TRUE(FLog->CallsWith(2, "TSTFCache.LoadFromFile(").empty());
  }
}

TEST_F(TSTFCacheTest, TheProcessCacheLivesBetweenStartUpAndShutDown) {
  TRef<ISTFCache> cache = GetSTFCache();
  EXPECT_EQ(GetSTFCache().get(), cache.get());
  cache->AddSTF(STF(STFLine("PK1", ProviderCX("1234W"))));
  CloseSTFCache();
  ExpectRaises<ESTFCacheShutdown>([] { GetSTFCache(); }, "STF Cache is in shutdown state");
  OpenSTFCache();
  TRef<ISTFCache> again = GetSTFCache();
  EXPECT_NE(again.get(), cache.get());
  EXPECT_EQ(again->Count(), 1) << "initialised from the file";
  // A cleared cache stays empty and leaves the file alone.
  again->Clear();
  EXPECT_EQ(again->Count(), 0);
  EXPECT_EQ(NewCache()->Count(), 1);
}

TEST_F(TSTFCacheTest, LookUpsFromFourThreadsWhileARefreshRuns) {
  TRef<TSTFCache> cache = NewCache();
  cache->BeginUpdate();
  for (int serial = 0; serial < 600; ++serial)
    cache->AddSTF(STF(STFLine("PK" + std::to_string(serial), MakerCX(MakerID(serial)))));
  cache->EndUpdate();
  // The refresh gets every record back, so each batch replaces records under the readers.
  std::vector<std::string> lines;
  for (int serial = 0; serial < 600; ++serial)
    lines.push_back(STFLine("PK" + std::to_string(serial), MakerCX(MakerID(serial))));
  Main->DefaultReply = CacheReply(lines);
  std::atomic<bool> stop{false};
  std::atomic<int> misses{0};
  std::vector<std::thread> readers;
  for (int reader = 0; reader < 4; ++reader)
    readers.emplace_back([&, reader] {
      for (int round = 0; !stop.load(); ++round) {
        const std::string id = MakerID((round * 7 + reader * 131) % 600);
        if (!cache->HaveProviderinCache(id) ||
            !cache->STFFromProviderNo(id, "UPIN", false, true))
          ++misses;
      }
    });
  std::thread refresher([&] { cache->RunBackgroundRefresh(); });
  refresher.join();
  stop = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(misses.load(), 0);
  EXPECT_EQ(cache->Count(), 600);
  EXPECT_EQ(Sent(), 2u);
}

TEST_F(TSTFCacheTest, APRDLookUpAtTheServerDoesNotHoldUpReaders) {
  TRef<TSTFCache> cache = NewCache();
  cache->AddSTF(STF(STFLine("PK1", ProviderCX("0001234W"))));
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false, released = false, timedOut = false;
  Main->QueueFailure([&] {
    std::unique_lock<std::mutex> guard(lock);
    entered = true;
    changed.notify_all();
    timedOut = !changed.wait_for(guard, std::chrono::seconds(10), [&] { return released; });
    throw EHL7ConnectException("Server Connection Failed");
  });
  TRef<IPRD> prd;
  ASSERT_TRUE(THL7ComboBase::SegmentFromString("PRD", "PRD|RP||||||2540617F", prd));
  std::thread completing([&] { cache->CompletePRD(prd); });
  {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait_for(guard, std::chrono::seconds(10), [&] { return entered; });
  }
  // The cache answers while the server is still being asked.
  EXPECT_TRUE(cache->HaveProviderinCache("0001234W"));
  EXPECT_TRUE(cache->STFFromProviderNo("0001234W", "UPIN", false, false));
  {
    std::lock_guard<std::mutex> guard(lock);
    released = true;
  }
  changed.notify_all();
  completing.join();
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(prd->Provider_Address_count(), 0);
}

TEST_F(TSTFCacheTest, TheConfiguredPostcodesFillTheCache) {
  auto settings = MakeRef<TFakeStorage>();
  settings->Set("STF_RECORDS", "STF_POSTCODES", "3000,3001");
  RunningTestFramework().FGlobalStorage = settings;
  TRef<TSTFCache> cache = NewCache();
  Main->QueueReply(CacheReply({STFLine("PK1", ProviderCX("1234W")),
                               STFLine("PK2", ProviderCX("2540617F")), "DSC|NEXT"}));
  cache->RefreshSTFFromServer();
  RunningTestFramework().FGlobalStorage = nullptr;
  ASSERT_EQ(Sent(), 1u);
  EXPECT_EQ(Main->Requests()[0].Type, THL7MessageType::mtORU_W);
  EXPECT_NE(Main->Requests()[0].Body.find("|3000~3001|POSTCODE|"), std::string::npos);
  EXPECT_EQ(cache->Count(), 2);
  cache->WaitForSaves();
  EXPECT_EQ(NewCache()->Count(), 2) << "saved";
}

}  // namespace
}  // namespace halyard
