// The reply cache against the loopback drug server, which counts the queries it answers: where an
// answer comes from, the edition checks, the file names, images and the failures that leave the
// cache as it was.
#include "medication/ebMimsCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MedicationTestSupport.h"
#include "core/Exception.h"
#include "core/StoreNotices.h"
#include "core/SysUtils.h"
#include "platform/SetAsideFiles.h"
#include "store/ebIniFiles.h"
#include "support/ByteSweep.h"
#include "support/TestHelpers.h"
#include "support/UntrustedFolders.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

using testnet::TFakeDrugServer;

// The tests pass these names both to the fake server's request counts and to its failure modes. A
// misspelt one would count nothing instead of failing to compile.
constexpr const char* kSeverityQuery = "Mims_Query_Severity_List";
constexpr const char* kAbbrevQuery = "Mims_Query_Abbrev_Product_By_prodcode_Ex";
constexpr const char* kTOCQuery = "MIMS_RETRIEVE_TOC";

// Reads in binary mode, so carriage returns and a byte-order mark take part in comparisons. A file
// that cannot be opened gives the same empty string as an empty one, so a caller that needs
// content has to check for it.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class MimsCacheTest : public TDrugServerTest {
 protected:
  std::string IniValue(const char* file, const char* section, const char* key) {
    TSafeMemIniFile ini(CacheFolder() + "/" + file);
    return ini.ReadString(section, key, "<none>");
  }
  // The contents of the copies of `name` kept beside it.
  std::vector<std::string> KeptCopies(const std::string& name) {
    // Collects contents rather than names, so a test can compare the copies byte for byte with
    // what it planted. An empty vector means that nothing was set aside.
    std::vector<std::string> kept;
    for (const std::string& file : CacheFiles())
      if (IsSetAsideNameOf(file, name)) kept.push_back(FileText(CacheFolder() + "/" + file));
    return kept;
  }
  // Whatever is not one of the two index files counts here, including images and copies set aside,
  // so an exact comparison also shows that no stray file was left.
  std::vector<std::string> ReplyFiles() {
    std::vector<std::string> names;
    for (const std::string& name : CacheFiles())
      if (name != kMimsCacheIni && name != kMimsCacheAMTIni) names.push_back(name);
    return names;
  }
};

// The server's count of severity queries tells the sources apart: it stays at 1 while memory and
// then the file answer, and reaches 2 only after both have been emptied.
TEST_F(MimsCacheTest, AnswersComeFromMemoryThenTheFolderThenTheServer) {
  TMimsDiskCache& cache = MimsDiskCache();
  EXPECT_EQ(cache.MaxMemElements(), 20);
  EXPECT_EQ(cache.GetMimsSeverityList()->GetCount(), 3);
  EXPECT_EQ(Server.Requests(kSeverityQuery), 1);
  EXPECT_EQ(Server.Requests("Mims_Query_AMTVersion"), 1) << "a reply with a header";
  EXPECT_EQ(ReplyFiles(), (std::vector<std::string>{"MIMS_INT_SEVERITY.hl7"}));

  EXPECT_EQ(cache.GetMimsSeverityList()->GetSafest()->GetID(), 3) << "from memory";
  // Drops the replies held in memory and leaves the files, so the next answer has to be read from
  // the folder.
  cache.ClearMemory();
  EXPECT_EQ(cache.GetMimsSeverityList()->GetCount(), 3) << "from the file";
  // The reference taken at the top belongs to the cache released here, so the calls below go
  // through MimsDiskCache() again instead of using it.
  ReleaseMimsDiskCache();
  EXPECT_EQ(MimsDiskCache().GetMimsSeverityList()->GetCount(), 3) << "a new cache, the file";
  EXPECT_EQ(Server.Requests(kSeverityQuery), 1);

  // Unlike ClearMemory, this empties the folder too, index files included: CacheFiles lists those
  // as well, and it must come back empty.
  MimsDiskCache().ClearAll();
  EXPECT_TRUE(CacheFiles().empty());
  MimsDiskCache().GetMimsSeverityList();
  EXPECT_EQ(Server.Requests(kSeverityQuery), 2);
  // The stored reply is the server's text, as UTF-8 without a byte-order mark.
  const std::string stored = FileText(CacheFolder() + "/MIMS_INT_SEVERITY.hl7");
  EXPECT_EQ(stored, Server.LastAnswer(kSeverityQuery));
}

TEST_F(MimsCacheTest, EveryFetchNamesItsFileAndSendsItsQuery) {
  TMimsDiskCache& cache = MimsDiskCache();
  // One row per kind of fetch: the call, the file it must leave in the folder, and the query and
  // criteria the server must have received.
  struct Case {
    const char* Name;
    std::function<void()> Fetch;
    std::string File;
    std::string Query;
    std::vector<std::string> Criteria;
  };
  const Case cases[] = {
      {"full by man code",
       [&] { cache.GetFullProductInfoByMancode("M100"); },
       "MIMSFULL_MM100.hl7",
       "MIMS_FULLPI_BY_MANCODE_QUERY",
       {"M100"}},
      {"full by product",
       [&] { cache.GetFullProductInfoByProdcode("P200"); },
       "MIMSFULL_PP200.hl7",
       "MIMS_FULL_PI_BY_PRODCODE_QUERY",
       {"P200"}},
      {"abbreviated",
       [&] { cache.GetMimsQueryAbbrevProductByProdCode("P100"); },
       "MIMSBRIEF_PP100.hl7",
       kAbbrevQuery,
       {"P100", "SuppFlagSupport"}},
      {"contents", [&] { cache.GetMimsTOC(); }, "MIMS_TOC.hl7", kTOCQuery, {}},
      {"sub-index",
       [&] { cache.GetMimsSubIndex("1", "2"); },
       "MIMS_TOC_1_2.hl7",
       "MIMS_LOOKUP_BY_FULL_TCI_SUBSECTION",
       {"1", "2"}},
      {"colours",
       [&] { cache.GetMimsImageColours(); },
       "MIMS_MANIDDAT_LIST.hl7",
       "Mims_Query_List_Image_Colours",
       {}},
      {"CMI list, one code",
       [&] { cache.GetMIMSCMIList("P100", ""); },
       // The empty form code is the query's trailing empty criterion.
       "MIMS_CMI_LIST_P100.hl7",
       "Mims_Query_CMI_List",
       {"P100"}},
      {"CMI list, two codes",
       [&] { cache.GetMIMSCMIList("P100", "F1"); },
       "MIMS_CMI_LIST_P100_F1.hl7",
       "Mims_Query_CMI_List",
       {"P100", "F1"}},
      {"CMI",
       [&] { cache.GetMIMSCMI("CMIP100", "pdf"); },
       "MIMS_CMI_CMIP100_pdf.hl7",
       "Mims_Query_CMI",
       {"CMIP100", "pdf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The count is taken per case because cases can share a query. The CMI list with one code
    // brings its query to 1, so the case with two codes starts at 1 and expects 2, which also
    // proves that P100 and P100 with F1 are separate entries.
    const int before = Server.Requests(c.Query);
    c.Fetch();
    EXPECT_EQ(Server.Requests(c.Query), before + 1);
    EXPECT_EQ(Server.LastCriteria(c.Query), c.Criteria);
    EXPECT_TRUE(std::filesystem::exists(CacheFolder() + "/" + c.File));
    c.Fetch();
    EXPECT_EQ(Server.Requests(c.Query), before + 1) << "the second from the cache";
  }
  // By now these three replies are in the cache, so the counts check that a reply served from
  // there still parses to its full content.
  EXPECT_EQ(cache.GetMIMSCMIList("P100", "")->GetMIMS_CMIList()->GetCount(), 2);
  EXPECT_EQ(cache.GetMimsSubIndex("1", "2")->GetDrug_Result_Count(), 2);
  EXPECT_EQ(cache.GetMimsTOC()->GetTOC_SECTMAN_Count(), 2);
}

// A new start date, end date or data version on the server empties memory and folder before the
// reply is stored, and records the new values.
TEST_F(MimsCacheTest, ANewEditionEmptiesTheCacheBeforeTheReplyIsStored) {
  struct Case {
    const char* Name;
    std::function<void(TFakeDrugServer::THeader&)> Change;
  };
  // Each row alters one field of a default header, so each of the three values is shown to be
  // enough by itself to mark a new edition.
  const Case cases[] = {
      {"start date", [](TFakeDrugServer::THeader& h) { h.StartDate = "20250101"; }},
      {"end date", [](TFakeDrugServer::THeader& h) { h.DeleteDate = "20300101"; }},
      {"data version", [](TFakeDrugServer::THeader& h) { h.DataVersion = "V2"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Puts the default edition back on the server and removes the files of the previous row, index
    // included. Without this the second row would start from the first row's changed start date.
    Server.SetHeader({});
    MimsDiskCache().ClearAll();
    MimsDiskCache().GetMimsQueryAbbrevProductByProdCode("P100");
    MimsDiskCache().GetMimsSeverityList();
    ASSERT_EQ(ReplyFiles().size(), 2u);
    const int abbreviated = Server.Requests(kAbbrevQuery);

    TFakeDrugServer::THeader header;
    c.Change(header);
    Server.SetHeader(header);
    // The contents are not among the two replies stored above, so this call has to reach the
    // server and brings back the changed header.
    MimsDiskCache().GetMimsTOC();
    // Finding exactly this one file proves the order of steps. If the folder were emptied after
    // storing, the new file would be gone too; if it were not emptied, there would be three files.
    EXPECT_EQ(ReplyFiles(), (std::vector<std::string>{"MIMS_TOC.hl7"}));
    EXPECT_EQ(IniValue(kMimsCacheIni, kMimsCacheSection, kStartDateKey), header.StartDate);
    EXPECT_EQ(IniValue(kMimsCacheIni, kMimsCacheSection, kEndDateKey), header.DeleteDate);
    EXPECT_EQ(IniValue(kMimsCacheIni, kMimsCacheSection, kDataVersionReadKey), header.DataVersion);
    // Searches the raw text, so the exact spelling and letter case of the key on disk are checked,
    // not just that a lookup finds its value.
    EXPECT_NE(FileText(CacheFolder() + "/" + kMimsCacheIni).find("dataVersion="),
              std::string::npos);
    MimsDiskCache().GetMimsQueryAbbrevProductByProdCode("P100");
    EXPECT_EQ(Server.Requests(kAbbrevQuery), abbreviated + 1) << "memory was emptied too";
  }
}

TEST_F(MimsCacheTest, TheSameEditionKeepsTheCacheAndAReplyWithoutHeaderLeavesTheIndexFiles) {
  MimsDiskCache().GetMimsQueryAbbrevProductByProdCode("P100");
  // Both index files are captured after the first reply has recorded its edition, to be compared
  // byte for byte at the end.
  const std::string index = FileText(CacheFolder() + "/" + kMimsCacheIni);
  const std::string amt = FileText(CacheFolder() + "/" + kMimsCacheAMTIni);
  EXPECT_EQ(IniValue(kMimsCacheAMTIni, kMimsCacheAMTSection, kAMTCodeSystemKey), "AMT");
  MimsDiskCache().GetMimsSeverityList();
  EXPECT_EQ(ReplyFiles().size(), 2u);

  // The server now holds a new edition and a new AMT version, but its replies no longer carry the
  // header that would announce them. The cache therefore has no reason to empty itself or to ask
  // for the AMT version.
  Server.SetHeaderInReplies(false);
  Server.SetAMT("AMT", "20990101", "V9");
  TFakeDrugServer::THeader other;
  other.DataVersion = "V7";
  Server.SetHeader(other);
  MimsDiskCache().GetMimsTOC();
  // Two earlier replies plus the contents make three, so nothing was removed.
  EXPECT_EQ(ReplyFiles().size(), 3u);
  EXPECT_EQ(FileText(CacheFolder() + "/" + kMimsCacheIni), index);
  EXPECT_EQ(FileText(CacheFolder() + "/" + kMimsCacheAMTIni), amt);
  std::string system, version, data;
  // Reports the recorded version, 20240601, and not the 20990101 the server has held since the
  // change above.
  MimsDiskCache().GetAMTVersion(system, version, data);
  EXPECT_EQ(version, "20240601");
}

// The index files keep what their reader leaves out: a file holding comments or lines before its
// section is kept beside itself when a new edition is recorded or the folder is emptied for one
// (the copy staying), a file as the cache writes it is replaced without a copy, and one that is
// there and cannot be read (a folder in its place: the tests run with every right) is never
// written over while the page is still answered.
TEST_F(MimsCacheTest, TheIndexFilesLoseNothingTheirReaderLeavesOut) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string guard = std::string(kSafeIniGuardLine) + "\r\n";
  // Held is planted as the index file before a fetch, and Kept says whether a copy with exactly
  // those bytes must be found beside the file afterwards.
  struct TCase {
    const char* Name;
    const char* File;
    std::string Held;  // empty: a folder in its place
    bool Kept;
    bool SameEdition = false;  // the edition index holds the server's: the folder is not emptied
  };
  // The rows come in contrasting pairs. Byte-order mark, guard line, section and keys are what the
  // cache writes itself and may be replaced without a copy; one added comment, even straight after
  // the guard line, makes a copy necessary.
  const TCase cases[] = {
      {"index with a comment", kMimsCacheIni,
       "; edition of the practice\r\n[MIMSCACHE]\r\nStartDate=19990101\r\n", true},
      {"index with a line before its section", kMimsCacheIni,
       "StartDate=19990101\r\n[MIMSCACHE]\r\nEndDate=19991231\r\n", true},
      {"index as the cache writes it", kMimsCacheIni,
       bom + guard + "[MIMSCACHE]\r\nStartDate=19990101\r\n", false},
      {"index with a comment after the guard line", kMimsCacheIni,
       bom + guard + "; by hand\r\n[MIMSCACHE]\r\nStartDate=19990101\r\n", true},
      {"AMT index with a comment", kMimsCacheAMTIni,
       "; by hand\r\n[MIMSCACHEAMT]\r\nAMTVersion=19990101\r\n", true},
      {"AMT index as the cache writes it", kMimsCacheAMTIni,
       bom + guard + "[MIMSCACHEAMT]\r\nAMTVersion=19990101\r\n", false},
      {"AMT index with a comment, same edition", kMimsCacheAMTIni,
       "; by hand\r\n[MIMSCACHEAMT]\r\nAMTVersion=19990101\r\n", true, true},
      {"AMT index as the cache writes it, same edition", kMimsCacheAMTIni,
       bom + guard + "[MIMSCACHEAMT]\r\nAMTVersion=19990101\r\n", false, true},
      {"index: a folder in its place", kMimsCacheIni, "", false},
      {"AMT index: a folder in its place", kMimsCacheAMTIni, "", false},
      {"AMT index: a folder in its place, same edition", kMimsCacheAMTIni, "", false, true},
  };
  const TFakeDrugServer::THeader edition;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Memory has to go along with the files. Otherwise the contents fetched for the previous row
    // would be answered from memory, no reply would be stored and the planted index would never be
    // met.
    MimsDiskCache().ClearMemory();
    std::filesystem::create_directories(CacheFolder());
    for (const auto& entry : std::filesystem::directory_iterator(CacheFolder()))
      std::filesystem::remove_all(entry.path());
    // With the server's own edition already recorded, the reply gives no cause to empty the
    // folder, so the AMT index is dealt with only by the recording of its own version. The stream
    // is a temporary and is closed, with its bytes written, at the end of this statement.
    if (c.SameEdition)
      std::ofstream(CacheFolder() + "/" + kMimsCacheIni, std::ios::binary)
          << bom << guard << "[MIMSCACHE]\r\nStartDate=" << edition.StartDate
          << "\r\nEndDate=" << edition.DeleteDate << "\r\ndataVersion=" << edition.DataVersion
          << "\r\n";
    const std::string file = CacheFolder() + "/" + c.File;
    if (c.Held.empty()) {
      std::filesystem::create_directory(file);
      // The file inside is a witness: if the folder were removed or replaced, its text could not
      // be read back below.
      std::ofstream(file + "/inside") << "kept";
    } else {
      std::ofstream(file, std::ios::binary) << c.Held;
    }
    EXPECT_NO_THROW(MimsDiskCache().GetMimsTOC());
    const std::vector<std::string> kept = KeptCopies(c.File);
    if (c.Held.empty()) {
      ASSERT_TRUE(std::filesystem::is_directory(file));
      EXPECT_EQ(FileText(file + "/inside"), "kept");
      EXPECT_TRUE(kept.empty());
      // No value can be recorded where a folder stands, so the checks of the new values do not
      // apply to these rows.
      continue;
    }
    // Wrapping the constant in a std::string compares the names as text; two plain character
    // pointers would be compared by address. The expected values are the server's, where the
    // planted files held 19990101.
    if (c.File == std::string(kMimsCacheIni))
      EXPECT_EQ(IniValue(kMimsCacheIni, kMimsCacheSection, kStartDateKey), "20240101");
    else
      EXPECT_EQ(IniValue(kMimsCacheAMTIni, kMimsCacheAMTSection, kAMTVersionKey), "20240601");
    if (c.Kept)
      EXPECT_EQ(kept, (std::vector<std::string>{c.Held}));
    else
      EXPECT_TRUE(kept.empty());
  }
}

// With 20 entries, finding Reply0 makes it the most recent and moves it to index 0. Pushing
// Reply20 then drops Reply1, the oldest entry not used since, and Reply0 survives although it was
// pushed first.
TEST_F(MimsCacheTest, TheMemoryQueueKeepsTheMostRecentlyUsed) {
  TNamedObjectQueue queue(20);
  for (int i = 0; i < 20; ++i)
    queue.Push("Reply" + std::to_string(i), std::make_shared<const std::string>("r"));
  TMimsBytes found;
  EXPECT_TRUE(queue.FindByName("REPLY0", found)) << "names ignore case";
  // Index 0 is the most recently used entry, and the name is held in lower case whatever case it
  // was pushed with.
  EXPECT_EQ(queue.Name(0), "reply0");
  queue.Push("Reply20", std::make_shared<const std::string>("r"));
  EXPECT_EQ(queue.Count(), 20);
  EXPECT_FALSE(queue.FindByName("Reply1", found)) << "the least recent left";
  EXPECT_TRUE(queue.FindByName("Reply0", found));
  // Pushing a name already present, here in another case, replaces its bytes, so a reader finds
  // the newer content and not the first match.
  queue.Push("reply0", std::make_shared<const std::string>("newer"));
  ASSERT_TRUE(queue.FindByName("Reply0", found));
  EXPECT_EQ(*found, "newer");
  // Lowering the limit drops entries at once, without waiting for the next push.
  queue.SetMaxSize(3);
  EXPECT_EQ(queue.Count(), 3);
  std::string name;
  EXPECT_TRUE(queue.Pop(name, found));
  EXPECT_EQ(queue.Count(), 2);

  // The cache's queue: the 21st reply pushes the least recent out, to be read from its file.
  TMimsDiskCache& cache = MimsDiskCache();
  for (int i = 0; i < 21; ++i) cache.Store("R" + std::to_string(i) + ".hl7", "x");
  std::filesystem::remove(CacheFolder() + "/R0.hl7");
  std::filesystem::remove(CacheFolder() + "/R1.hl7");
  TMimsBytes image;
  cache.PushImage("R1.hl7", "y");
  EXPECT_TRUE(cache.GetMimsImage("R1.hl7", image));
}

TEST_F(MimsCacheTest, ImagesKeepTheirNamesWithGifAddedOnlyWithoutAnExtension) {
  TMimsDiskCache& cache = MimsDiskCache();
  cache.PushImage("T0100", TFakeDrugServer::TinyGIF());
  cache.PushImage("N0200.png", TFakeDrugServer::TinyPNG());
  // T0100 has no extension and gets ".gif", while N0200.png keeps its own. The list is in order of
  // name, not in the order the images were pushed.
  EXPECT_EQ(ReplyFiles(), (std::vector<std::string>{"MIMS_N0200.png", "MIMS_T0100.gif"}));
  TMimsBytes image;
  ASSERT_TRUE(cache.GetMimsImage("n0200.PNG", image)) << "memory is found ignoring case";
  EXPECT_EQ(*image, TFakeDrugServer::TinyPNG());
  // From here T0100 must come from disk, so the lookup has to add the prefix and ".gif" in the
  // same way as the push did.
  cache.ClearMemory();
  ASSERT_TRUE(cache.GetMimsImage("T0100", image));
  EXPECT_EQ(*image, TFakeDrugServer::TinyGIF());
  EXPECT_FALSE(cache.GetMimsImage("T0999", image));
  // The variable still held the GIF from the lookup before, so a null here shows that a miss
  // clears it and a caller cannot go on to show the previous image.
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(Server.TotalRequests(), 0) << "images are never asked of the server";
  ExpectRaises<Exception>([&] { cache.PushImage("T0300", ""); },
                          "Saving null string to MIMS cache");
  // The refused push left neither an entry in memory nor an empty file that a later lookup would
  // take for an image.
  EXPECT_FALSE(cache.GetMimsImage("T0300", image));
}

TEST_F(MimsCacheTest, NamesFromRepliesAndPagesStayInsideTheFolder) {
  struct Case {
    std::string Argument;
    std::string FileArgument;
  };
  // Separators, colons and the percent sign are encoded, while dots are encoded only when the
  // whole argument is "." or "..". So "../x" becomes the single name "..%2Fx", and "a-b_c.d" stays
  // as it is.
  const Case cases[] = {
      {"P100", "P100"}, {"a-b_c.d", "a-b_c.d"}, {"../x", "..%2Fx"},
      {"..", "%2E%2E"}, {".", "%2E"},           {"a/b", "a%2Fb"},
      {"50%", "50%25"}, {"C:\\x", "C%3A%5Cx"},  {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MimsFileArgument(c.Argument), c.FileArgument);
  // The percent sign is itself encoded, so "%2E" turns into "%252E" and cannot share a file with
  // ".", which turns into "%2E". Two codes with one file name would answer for each other.
  EXPECT_NE(MimsFileArgument("%2E"), MimsFileArgument(".")) << "names stay distinct";

  TMimsDiskCache& cache = MimsDiskCache();
  cache.GetMimsQueryAbbrevProductByProdCode("../x");
  EXPECT_EQ(Server.LastCriteria(kAbbrevQuery).front(), "../x") << "the query has the code";
  cache.PushImage("a/b", TFakeDrugServer::TinyGIF());
  cache.PushImage("../../escape.gif", TFakeDrugServer::TinyGIF());
  // The walk starts at the test's own folder, two levels above the cache's, so a file that
  // "../../escape.gif" had placed outside the cache folder would still be found.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder.Path()))
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().parent_path().string(), CacheFolder()) << entry.path();
    }
  // Memory knows the images by name alone; clearing it makes the lookups below work out the
  // encoded file names again.
  cache.ClearMemory();
  TMimsBytes image;
  EXPECT_TRUE(cache.GetMimsImage("a/b", image));
  EXPECT_TRUE(cache.GetMimsImage("../../escape.gif", image));
  const int asked = Server.Requests(kAbbrevQuery);
  cache.GetMimsQueryAbbrevProductByProdCode("../x");
  EXPECT_EQ(Server.Requests(kAbbrevQuery), asked) << "found again in its file";
}

TEST_F(MimsCacheTest, ServerErrorsAndTransportFailuresLeaveTheCacheAsItWas) {
  TMimsDiskCache& cache = MimsDiskCache();
  cache.GetMimsTOC();
  // Taken after one successful fetch, so the list holds a reply and the index files that a failure
  // could damage.
  const std::vector<std::string> before = CacheFiles();
  Server.SetMode(kSeverityQuery, TFakeDrugServer::TMode::Error, "Drug data offline");
  ExpectRaises<EHL7ResponseException>([&] { cache.GetMimsSeverityList(); }, "Drug data offline");
  // An error reply without a text of its own must still reach the caller with a message.
  Server.SetMode(kSeverityQuery, TFakeDrugServer::TMode::Error);
  ExpectRaises<EHL7ResponseException>([&] { cache.GetMimsSeverityList(); },
                                      "Unspecified Server Error");
  Server.SetMode(kSeverityQuery, TFakeDrugServer::TMode::Drop);
  EXPECT_THROW(cache.GetMimsSeverityList(), EHL7ConnectException);
  // A reply held back for 2.5 seconds ends in the same connection exception as a dropped
  // connection, so callers handle both in one place.
  Server.SetStallFor(std::chrono::milliseconds(2500));
  Server.SetMode(kSeverityQuery, TFakeDrugServer::TMode::Stall);
  EXPECT_THROW(cache.GetMimsSeverityList(), EHL7ConnectException);
  EXPECT_EQ(CacheFiles(), before);
  // No failure is remembered: once the server answers again, the same call succeeds on the same
  // cache.
  Server.SetMode(kSeverityQuery, TFakeDrugServer::TMode::Answer);
  EXPECT_EQ(cache.GetMimsSeverityList()->GetCount(), 3);
}

TEST_F(MimsCacheTest, ACachedFileThatIsNoReplyIsFetchedAgain) {
  TMimsDiskCache& cache = MimsDiskCache();
  cache.GetMimsSeverityList();
  // Needed so that the damaged file is read at all; the good reply in memory would answer first.
  cache.ClearMemory();
  { std::ofstream(CacheFolder() + "/MIMS_INT_SEVERITY.hl7", std::ios::trunc) << "garbage\r"; }
  EXPECT_EQ(cache.GetMimsSeverityList()->GetCount(), 3);
  // One query for the first fetch and one because the file could not be used.
  EXPECT_EQ(Server.Requests(kSeverityQuery), 2);
  EXPECT_EQ(FileText(CacheFolder() + "/MIMS_INT_SEVERITY.hl7"),
            Server.LastAnswer(kSeverityQuery));
  // The damaged file is kept beside, not deleted.
  EXPECT_EQ(KeptCopies("MIMS_INT_SEVERITY.hl7"), std::vector<std::string>{"garbage\r"});
}

// The byte sweep of a stored reply: whatever a cut or a flipped byte did to its file, the fetch
// ends without an exception, every row the file still holds whole is in the stored file or in a
// copy kept beside, and a reply stored after it is read from the folder by the next cache.
TEST_F(MimsCacheTest, EveryDamageOfAStoredReplyAnswersTheFetchAndKeepsEveryWholeRow) {
  // Leaves behind the intact reply that the damaged variants are made from, and the index files
  // with the server's edition.
  MimsDiskCache().GetMimsSeverityList();
  const std::string name = "MIMS_INT_SEVERITY.hl7";
  const std::string valid = FileText(CacheFolder() + "/" + name);
  // A missing file would read as empty, and the sweep would then have no rows to lose.
  ASSERT_FALSE(valid.empty());
  const auto isRow = [](std::string_view line) { return line.starts_with("RDT|"); };
  int keptAside = 0;
  for (const TByteVariant& variant : ByteSweepVariants(valid, ER7Alphabet(), false)) {
    SCOPED_TRACE(variant.Name);
    // Ends the cache of the previous variant, whose memory would otherwise answer without looking
    // at the damaged file.
    ReleaseMimsDiskCache();
    // The index files stay so that the recorded edition still matches. Without them the next reply
    // would count as a new edition and empty the folder, along with the file under test.
    for (const std::string& file : CacheFiles())
      if (file != kMimsCacheIni && file != kMimsCacheAMTIni)
        std::filesystem::remove(CacheFolder() + "/" + file);
    std::ofstream(CacheFolder() + "/" + name, std::ios::binary) << variant.Bytes;
    try {
      (void)MimsDiskCache().GetMimsSeverityList();
      (void)MimsDiskCache().GetMimsImageColours();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      continue;
    }
    std::vector<std::string> copies = KeptCopies(name);
    // Adds one for each variant that led to a copy, however many copies there are.
    keptAside += !copies.empty();
    // A row may survive in the stored file itself, for example in a newly fetched reply, so that
    // file is searched together with the copies.
    copies.push_back(FileText(CacheFolder() + "/" + name));
    const std::vector<std::string> lost =
        LostRecords(WholeRecords(valid, variant.Bytes, '\r', isRow), {}, copies, '\r');
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(lost.empty()) << "lost " << lost.front();
    ReleaseMimsDiskCache();
    const int asked = Server.Requests("Mims_Query_List_Image_Colours");
    (void)MimsDiskCache().GetMimsImageColours();
    EXPECT_EQ(Server.Requests("Mims_Query_List_Image_Colours"), asked) << "read from the folder";
  }
  // Guards the sweep itself: if no variant had caused a copy, the checks above would have passed
  // without ever trying that path.
  EXPECT_GT(keptAside, 0);
}

TEST_F(MimsCacheTest, TheHeaderComesFromTheCachedContentsOrTheServer) {
  TMimsDiskCache& cache = MimsDiskCache();
  // With false the server is asked even if contents are cached; with true, further down, cached
  // contents are used and the count of queries stays where it was.
  TRef<IMims_Header> header = cache.GetMimsHeader(false);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->IssueDate(), "June 2024");
  EXPECT_EQ(header->DataVersion(), "V1");
  EXPECT_EQ(ReplyFiles(), std::vector<std::string>{}) << "the header's reply is not stored";
  cache.GetMimsTOC();
  const int asked = Server.Requests(kTOCQuery);
  EXPECT_EQ(cache.GetMimsHeader(true)->start_date(), "20240101");
  EXPECT_EQ(Server.Requests(kTOCQuery), asked) << "the cached contents";
}

TEST_F(MimsCacheTest, AServerErrorOnTheHeaderGivesNothingOrEmptiesTheFolder) {
  TMimsDiskCache& cache = MimsDiskCache();
  cache.GetMimsSeverityList();
  const std::vector<std::string> before = CacheFiles();
  Server.SetMode(kTOCQuery, TFakeDrugServer::TMode::Error, "No contents");
  // With false a server error is a plain answer of no header, and the folder is left alone. With
  // true, below, the same error raises and empties the folder.
  EXPECT_EQ(cache.GetMimsHeader(false), nullptr);
  EXPECT_EQ(CacheFiles(), before);

  ExpectRaises<Exception>([&] { cache.GetMimsHeader(true); }, kMimsDataUnreachable);
  EXPECT_TRUE(CacheFiles().empty());
  // Two calls have met the server error by now, but one entry is expected. The caller gets the
  // general message, so the log is where the server's own text can be found.
  const std::vector<TLoggedCall> logged = Log->CallsWith(2, "TMimsDiskCache.GetMimsHeader");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Value, "EHL7ResponseException: No contents");

  // A transport failure is no server error: it reaches the caller as it is.
  cache.ClearMemory();
  // The folder was emptied above, so a reply is stored again to show that the dropped connection
  // leaves it in place.
  cache.GetMimsSeverityList();
  Server.SetMode(kTOCQuery, TFakeDrugServer::TMode::Drop);
  EXPECT_THROW(cache.GetMimsHeader(false), EHL7ConnectException);
  EXPECT_EQ(ReplyFiles(), std::vector<std::string>{"MIMS_INT_SEVERITY.hl7"});
}

TEST_F(MimsCacheTest, VersionsAreAskedOfTheServerEveryTime) {
  TMimsDiskCache& cache = MimsDiskCache();
  std::string start, end, issue, version;
  cache.GetServerDataVersion(start, end, issue, version);
  EXPECT_EQ(start, "20240101");
  EXPECT_EQ(end, "20991231");
  EXPECT_EQ(issue, "June 2024");
  EXPECT_EQ(version, "V1");
  cache.GetServerAMTVersion(start, end, version);
  EXPECT_EQ(start, "AMT");
  // The two variables are reused: here the first receives the code system and the second the AMT
  // version, not a start and an end date.
  EXPECT_EQ(end, "20240601");
  cache.GetServerAMTVersion(start, end, version);
  // Two calls, two queries: the answer is not kept between them, and fetching the data version did
  // not ask for the AMT version.
  EXPECT_EQ(Server.Requests("Mims_Query_AMTVersion"), 2);

  cache.ValidateDataVersion();
  EXPECT_EQ(IniValue(kMimsCacheIni, kMimsCacheSection, kStartDateKey), "20240101");
  Server.SetAMT("AMT", "20250101", "V3");
  cache.ValidateAMTVersion();
  EXPECT_EQ(IniValue(kMimsCacheAMTIni, kMimsCacheAMTSection, kAMTVersionKey), "20250101");
  EXPECT_EQ(IniValue(kMimsCacheAMTIni, kMimsCacheAMTSection, kDataVersionReadKey), "V3");
  Server.SetHeaderInReplies(false);
  cache.GetServerDataVersion(start, end, issue, version);
  // All four still held values from the calls above. Joining them checks at once that a reply
  // without a header clears every one, so old dates cannot pass for the server's.
  EXPECT_EQ(start + end + issue + version, "");
}

}  // namespace
TEST_F(MimsCacheTest, AFolderThatCannotBeWrittenIsLoggedOnceAndRepliesStayInMemory) {
  std::vector<std::string> notices;
  // The hook holds a reference to the local vector, so it has to be taken out again before the
  // test ends.
  SetStoreNoticeHook([&](const std::string&, const std::string&, const std::string& text) {
    notices.push_back(text);
  });
  TMimsDiskCache& cache = MimsDiskCache();
  // A file where the folder was: every write fails, whoever runs the test.
  std::filesystem::remove_all(CacheFolder());
  std::ofstream(CacheFolder()) << "not a folder";
  cache.Store("MIMS_A.hl7", "first");
  cache.Store("MIMS_B.hl7", "second");
  cache.PushImage("T1", "picture");
  // Three writes failed, two replies and an image, yet one line is logged.
  EXPECT_EQ(Log->LinesWith("cannot be written").size(), 1u);
  EXPECT_EQ(notices.size(), 1u) << "and in the notification area";
  SetStoreNoticeHook(nullptr);
  ForgetStoreNotices();
  TMimsBytes image;
  ASSERT_TRUE(cache.GetMimsImage("T1", image));
  EXPECT_EQ(*image, "picture");
  std::filesystem::remove(CacheFolder());
}

// A folder another user could fill is not used: what it holds is neither read (the server is
// asked), overwritten nor removed, and the log names the folder refused. Private, the earlier
// run's reply is read from it.
TEST_F(MimsCacheTest, AFolderAnotherUserMayChangeIsNotUsedAndLeftAsItIs) {
  // Fills the folder while it is still private, so the cases below have a reply that could be read
  // and files that could be harmed.
  MimsDiskCache().GetMimsSeverityList();
  ReleaseMimsDiskCache();
  const std::vector<std::string> earlier = CacheFiles();
  ASSERT_FALSE(earlier.empty());
  const std::string folder = Folder.Path() + "/cache/mims";
  const std::string index = FileText(folder + "/" + kMimsCacheIni);
  for (const TUntrustedFolderCase& c : UntrustedFolderCases(folder)) {
    SCOPED_TRACE(c.Name);
    // Skips before planting, so there is nothing to undo for a case that needs root.
    if (c.RootOnly && ::geteuid() != 0) continue;
    Log->Clear();
    c.Plant();
    // The folder is altered before this pass's cache is created, so the new cache meets it in that
    // state. The count is taken per pass because refused cases add queries.
    const int asked = Server.Requests(kSeverityQuery);
    TMimsDiskCache& cache = MimsDiskCache();
    EXPECT_EQ(cache.GetMimsSeverityList()->GetCount(), 3);
    // An empty refusal means the folder is in use, and the same text decides below which behaviour
    // is expected. The checks in this loop are EXPECTs: an ASSERT would leave the test before Undo
    // and the folder would stay altered.
    EXPECT_EQ(cache.FolderRefusal(), c.Refusal);
    if (c.Refusal.empty()) {
      EXPECT_EQ(Server.Requests(kSeverityQuery), asked) << "read from the folder";
      EXPECT_TRUE(Log->LinesWith("is not used").empty());
    } else {
      EXPECT_EQ(Server.Requests(kSeverityQuery), asked + 1) << "asked of the server";
      const std::vector<std::string> logged = Log->LinesWith(
          Format(kMimsCacheFolderRefused, {folder + "/", c.Refusal}));
      EXPECT_EQ(logged.size(), 1u);
      EXPECT_EQ(cache.GetMimsSeverityList()->GetCount(), 3);
      EXPECT_EQ(Server.Requests(kSeverityQuery), asked + 1) << "kept in memory";
      cache.GetMimsTOC();
      cache.PushImage("T1", "picture");
      // Storing a reply, storing an image and emptying the cache are three ways to change the
      // folder, and the file list must be the same after all of them.
      cache.ClearAll();
      EXPECT_EQ(CacheFiles(), earlier) << "nothing written or removed";
      EXPECT_EQ(FileText(folder + "/" + kMimsCacheIni), index) << "its index unchanged";
    }
    // Released before the folder is restored, so the next pass does not carry on with this one's
    // refusal and memory.
    ReleaseMimsDiskCache();
    c.Undo();
  }
}

}  // namespace halyard
