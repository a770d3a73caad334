// The local SNOMED Lite database: building from ".rdt" files, staging RF2 files and exporting
// RF1 files, the text, child-of and identifier searches, their output forms and the relevance
// ordering, over the synthetic fixtures of data/snomedlite and data/rf2.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TerminologyTestSupport.h"
#include "core/Exception.h"
#include "hl7/IZSNGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "terminology/RegisterTerminology.h"
#include "terminology/ebSnomedLite.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// Hand-made messages begin with this, so segment 0 is the MSH and the concepts start at 1. The
// final \r ends the segment; without it the first ZSN would run into the header.
constexpr const char* kHeader = "MSH|^~\\&|TERMINOLOGY|FAKE||CLIENT|20240601||SNO|T1|P|2.3.1\r";

// A ZSN line: id, top level, descriptions ("~"-joined) and parents ("~"-joined).
std::string ZSN(const std::string& id, const std::string& top, const std::string& descriptions,
                const std::string& parents = "") {
  // The empty fields keep the positions: the id is field 1, the top level 3, the descriptions 5
  // and the parents 14. Dropping a bar would shift the parents into another field.
  return "ZSN|" + id + "||" + top + "||" + descriptions + "|||||||||" + parents + "\r";
}

// Binary mode keeps \r\n as written, so the exported line ends are compared too. A missing file
// reads as empty text.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives each test a database file of its own in the test's folder. A test fills it through the
// manager, by Store, BuildDatabase or an import, and looks at the outcome either through the
// searches or with plain SQL in Rows.
class TSnomedLiteTest : public TTerminologyTest {
 protected:
  void SetUp() override {
    TTerminologyTest::SetUp();
    RegisterTerminology();
    Storage->Set("SNOMED", "TablePath", DBFolder());
    fs::create_directories(DBFolder());
    // A new manager per test matters because it remembers its HaveData answer.
    Manager = MakeRef<TSnomedLiteManager>();
  }
  void TearDown() override {
    // The manager is let go before the base fixture ends, since its database lies in the folder
    // that fixture provides.
    Manager = nullptr;
    TTerminologyTest::TearDown();
  }

  std::string DBFolder() const { return Folder.Path() + "/db/"; }
  std::string DBFile() const { return DBFolder() + kSnomedLiteFile; }

  // Stores the concepts of one message.
  void Store(const std::string& segments) {
    // Everything passed in one call travels as one message and so is stored, or rolled back,
    // together.
    THL7ComboBase combo;
    combo.LoadFromString(kHeader + segments);
    Manager->ProcessZSNSegments(combo.HL7Decoder());
  }

  // Rows of a query on a connection of the test's own.
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    // A separate connection sees committed data only, so a change the manager left in an open
    // transaction would be missing here and fail the test.
    TSQLiteDatabase db(DBFile());
    TSQLiteStatement statement = db.Prepare(sql);
    std::vector<std::vector<std::string>> rows;
    while (statement.Step()) {
      std::vector<std::string> row;
      // 5 is SQLite's type code for NULL. It is spelled out so that a missing value can be told
      // from an empty text.
      for (int c = 0; c < statement.ColumnCount(); ++c)
        row.push_back(statement.ColumnType(c) == 5 ? "NULL" : statement.ColumnText(c));
      rows.push_back(row);
    }
    return rows;
  }
  // at() throws on a query without rows, which fails the test rather than reading past the end.
  std::string Scalar(const std::string& sql) { return Rows(sql).at(0).at(0); }

  // The concept ids of a reply, in order.
  static std::vector<std::string> IDs(THL7ComboBase& combo) {
    std::vector<std::string> ids;
    // Segments that are no ZSN, such as the MSH, give a null reference here and are passed over.
    for (std::int32_t i = 0; i < combo.HL7Decoder().Count(); ++i)
      if (TRef<IZSN> zsn = Supports<IZSN>(combo.HL7Decoder().GetSegment(i)))
        ids.push_back(zsn->getConceptID());
    return ids;
  }
  std::vector<std::string> Search(const std::string& text, std::int32_t topLevel = 0) {
    THL7ComboBase combo;
    TRef<ISnomedLiteProcessor> processor = Manager->Processor();
    processor->PerformDatabaseSearch(combo, text, topLevel);
    return IDs(combo);
  }

  TRef<TSnomedLiteManager> Manager;
};

TEST_F(TSnomedLiteTest, ANewInstallationGetsItsFileAndTablesAndHasNoData) {
  ASSERT_FALSE(fs::exists(DBFile()));
  Manager->Checkdatabase();
  EXPECT_TRUE(fs::exists(DBFile()));
  const auto tables = Rows(
      "SELECT name FROM sqlite_master WHERE name IN ('CONCEPT_TEXT', 'CONCEPTS', 'SM_ANCESTORS') "
      "ORDER BY name");
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_FALSE(Manager->HaveData(TSnomedDBType::sdbMain));
}

TEST_F(TSnomedLiteTest, WithoutTheConfiguredFolderTheFileIsMadeUnderTheBaseFolder) {
  // A configured folder that is missing is not created: the name falls back to SMLOCAL below the
  // base folder, and the first store makes that one.
  Storage->Set("SNOMED", "TablePath", Folder.Path() + "/missing");
  const std::string fallback = Folder.Path() + "/SMLOCAL/" + kSnomedLiteFile;
  EXPECT_EQ(Manager->DatabaseFileName(), fallback);
  Store(ZSN("1000029", "404684003", "IHD"));
  EXPECT_TRUE(fs::exists(fallback));
  EXPECT_FALSE(fs::exists(Folder.Path() + "/missing"));
  EXPECT_TRUE(Manager->HaveData(TSnomedDBType::sdbMain));
}

TEST_F(TSnomedLiteTest, BuildingStoresEveryConceptOfTheFoldersRdtFiles) {
  Manager->BuildDatabase(TerminologyData("snomedlite"));
  // A status text precedes each file and gives the number of files already done: 0 of 2, then 1 of
  // 2.
  const auto texts = dynamic_cast<TStatusTexts&>(*Status).Texts();
  const std::string folder = TerminologyData("snomedlite") + "/";
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "0: Snomed File " + folder + "findings.rdt - 0 of 2",
                       "0: Snomed File " + folder + "more.rdt - 1 of 2",
                       "0: Finished building Snomed database"}));
  // CONCEPT_KEY ties a concept to its row in the text table. There the descriptions are joined
  // with a comma and a space, while the stored segment checked below keeps the "~".
  const auto concepts = Rows(
      "SELECT CONCEPTID, TOP_LEVEL_CONCEPT, Content, CTV3, SNOMEDID FROM CONCEPTS, CONCEPT_TEXT "
      "WHERE CONCEPT_TEXT.RowID = CONCEPT_KEY ORDER BY CONCEPTID");
  ASSERT_EQ(concepts.size(), 6u);
  EXPECT_EQ(concepts[0], (std::vector<std::string>{"1000011", "404684003",
                                                   "Asthma, Bronchial asthma", "XA001", "S-A001"}));
  // No alternate codes; and a first alternate code that is not CTV3.
  EXPECT_EQ(concepts[1][3], "NULL");
  EXPECT_EQ(concepts[1][4], "NULL");
  EXPECT_EQ(concepts[2][3], "NULL");
  EXPECT_EQ(concepts[2][4], "NULL");
  EXPECT_EQ(Rows("SELECT PARENT_CONCEPT FROM SM_ANCESTORS WHERE LEAF_CONCEPT = 1000011"),
            (std::vector<std::vector<std::string>>{{"404684003"}, {"1000039"}, {"1000047"}}));
  const std::string segment =
      Scalar("SELECT SEGMENT_STRING FROM CONCEPTS WHERE CONCEPTID = 1000011");
  // rfind with position 0 can match at the start only, so this is a starts-with test. The parents
  // are left out of the stored segment and are found in SM_ANCESTORS instead.
  EXPECT_EQ(segment.rfind("ZSN|1000011||404684003||Asthma~Bronchial asthma", 0), 0u) << segment;
  EXPECT_EQ(segment.find("1000039"), std::string::npos) << segment;
  EXPECT_TRUE(Manager->HaveData(TSnomedDBType::sdbMain));
}

TEST_F(TSnomedLiteTest, BuildingTwiceReplacesTheConceptsInsteadOfDoublingThem) {
  Manager->BuildDatabase(TerminologyData("snomedlite"));
  const std::vector<std::string> first = Search("asthma");
  Manager->BuildDatabase(TerminologyData("snomedlite"));
  EXPECT_EQ(Scalar("SELECT count(*) FROM CONCEPTS"), "6");
  EXPECT_EQ(Scalar("SELECT count(*) FROM CONCEPT_TEXT"), "6");
  // Ancestor rows have to be replaced as well, or each rebuild would add another eight.
  EXPECT_EQ(Scalar("SELECT count(*) FROM SM_ANCESTORS"), "8");
  EXPECT_EQ(Search("asthma"), first);
  // A concept sent again with new descriptions is found by them only.
  Store(ZSN("1000029", "404684003", "Coronary disease", "404684003"));
  EXPECT_TRUE(Search("IHD").empty());
  EXPECT_EQ(Search("coronary"), (std::vector<std::string>{"1000029"}));
}

TEST_F(TSnomedLiteTest, AConceptIdThatIsNoIntegerRollsBackTheWholeMessage) {
  Store(ZSN("1000011", "404684003", "Asthma"));
  try {
    // The valid 1000029 stands ahead of "12ab" in the same message. The count of 1 afterwards
    // shows that it was not kept either, and that the earlier message stayed.
    Store(ZSN("1000029", "404684003", "IHD") + ZSN("12ab", "404684003", "Broken"));
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "'12ab' is not a valid integer value");
  }
  EXPECT_EQ(Scalar("SELECT count(*) FROM CONCEPTS"), "1");
  EXPECT_EQ(Scalar("SELECT count(*) FROM CONCEPT_TEXT"), "1");
  // A top level that is not a number is stored as 0.
  Store(ZSN("1000029", "n/a", "IHD"));
  EXPECT_EQ(Scalar("SELECT TOP_LEVEL_CONCEPT FROM CONCEPTS WHERE CONCEPTID = 1000029"), "0");
}

TEST_F(TSnomedLiteTest, AFileThatCannotBeOpenedRaisesAndIsLeftAsItIs) {
  fs::create_directories(DBFolder());
  { std::ofstream(DBFile(), std::ios::binary) << "this is no database, but somebody's file\n"; }
  const std::string before = ReadFile(DBFile());
  // The open fails, and must do so without writing: the file may hold somebody's data, so its
  // bytes are compared before and after.
  EXPECT_THROW(Manager->Checkdatabase(), ESQLite3);
  EXPECT_EQ(ReadFile(DBFile()), before);
  // HaveData logs the failure and answers false, and tries again next time.
  EXPECT_FALSE(Manager->HaveData(TSnomedDBType::sdbMain));
  const auto logged = Log->CallsWith(2, kErrorOpeningSnomedDatabase);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].Value.find("ESQLite3:"), std::string::npos) << logged[0].Value;
  EXPECT_FALSE(Manager->HaveData(TSnomedDBType::sdbMain));
  // Two entries for two calls: a failure is not remembered, unlike the answer of a test that
  // worked.
  EXPECT_EQ(Log->CallsWith(2, kErrorOpeningSnomedDatabase).size(), 2u);
}

TEST_F(TSnomedLiteTest, HaveDataTestsOnceInAHundredMinutes) {
  Manager->Checkdatabase();
  EXPECT_FALSE(Manager->HaveData(TSnomedDBType::sdbMain));
  Store(ZSN("1000029", "404684003", "IHD"));
  // The answer of the first test stands.
  EXPECT_FALSE(Manager->HaveData(TSnomedDBType::sdbMain));
  // A new manager tests afresh. Code that asks HaveData before filling the database keeps getting
  // false from the same manager until the time is up.
  TRef<TSnomedLiteManager> fresh = MakeRef<TSnomedLiteManager>();
  EXPECT_TRUE(fresh->HaveData(TSnomedDBType::sdbMain));
  EXPECT_FALSE(MakeRef<TSnomedLiteManager>()->HaveData(TSnomedDBType::sdbAMT));
}

// ---------------------------------------------------------------------------------------------
// RF2 staging and the RF1 export

TEST_F(TSnomedLiteTest, RF2FilesAreStagedAndExportedAsRF1) {
  const std::string rf2 = TerminologyData("rf2") + "/";
  // Every row counts once; the blank line in the concepts file neither counts nor ends it.
  EXPECT_EQ(Manager->ImportRF2(rf2 + "concepts.txt", rf2 + "descriptions.txt",
                               rf2 + "relationships.txt", rf2 + "language.txt"),
            3 + 4 + 3 + 2);
  EXPECT_EQ(Scalar("SELECT count(*) FROM RF2CONCEPTS"), "3");
  // The id of a description is kept as text, and the concept it belongs to as an integer.
  EXPECT_EQ(Scalar("SELECT typeof(id) || typeof(conceptId) FROM RF2DESCRIPTIONS LIMIT 1"),
            "textinteger");
  const std::string out = Folder.Path() + "/rf1/";
  fs::create_directories(out);
  Manager->ExportRF1(out);
  // The name column is filled from the fully specified name: 2000001 takes the term of description
  // 3000001. 2000002 has just a synonym and 2000003 no description, so theirs stay blank.
  EXPECT_EQ(ReadFile(out + kRF1ConceptsFile),
            "CONCEPTID\tCONCEPTSTATUS\tFULLYSPECIFIEDNAME\tCTV3ID\tSNOMEDID\tISPRIMITIVE\r\n"
            "2000001\t0\tWidget disorder (disorder)\t\t\t1\r\n"
            "2000002\t10\t\t\t\t0\r\n"
            "2000003\t0\t\t\t\t1\r\n");
  // Type 3 is the fully specified name, 1 the preferred term and 2 a synonym. The language file
  // decides between 1 and 2, as the next test shows by leaving it out.
  EXPECT_EQ(ReadFile(out + kRF1DescriptionsFile),
            "DESCRIPTIONID\tDESCRIPTIONSTATUS\tCONCEPTID\tTERM\tINITIALCAPITALSTATUS\t"
            "DESCRIPTIONTYPE\tLANGUAGECODE\r\n"
            "3000001\t1\t2000001\tWidget disorder (disorder)\t0\t3\ten\r\n"
            "3000002\t1\t2000001\tWidget disorder\t1\t1\ten\r\n"
            "3000003\t1\t2000001\tWidget trouble\t0\t2\ten\r\n"
            "3000004\t0\t2000002\tGadget finding\t0\t2\ten\r\n");
  EXPECT_EQ(ReadFile(out + kRF1RelationshipsFile),
            "RELATIONSHIPID\tCONCEPTID1\tRELATIONSHIPTYPE\tCONCEPTID2\tCHARACTERISTICTYPE\t"
            "REFINABILITY\tRELATIONSHIPGROUP\r\n"
            "4000001\t2000001\t116680003\t2000003\t1\t1\t0\r\n"
            "4000002\t2000002\t116680003\t2000003\t0\t1\t1\r\n"
            "4000003\t2000002\t363698007\t2000001\t3\t1\t2\r\n");
}

TEST_F(TSnomedLiteTest, WithoutALanguageFileSynonymsExportAsAcceptable) {
  const std::string rf2 = TerminologyData("rf2") + "/";
  // A language file that does not exist is no error: it adds no rows, so the total is 10, and
  // 3000002 turns from type 1 into type 2.
  EXPECT_EQ(Manager->ImportRF2(rf2 + "concepts.txt", rf2 + "descriptions.txt",
                               rf2 + "relationships.txt", rf2 + "missing.txt"),
            3 + 4 + 3);
  const std::string out = Folder.Path() + "/";
  Manager->ExportRF1(out);
  const std::string descriptions = ReadFile(out + kRF1DescriptionsFile);
  EXPECT_NE(descriptions.find("3000001\t1\t2000001\tWidget disorder (disorder)\t0\t3\ten\r\n"),
            std::string::npos);
  EXPECT_NE(descriptions.find("3000002\t1\t2000001\tWidget disorder\t1\t2\ten\r\n"),
            std::string::npos);
  EXPECT_NE(descriptions.find("3000004\t0\t2000002\tGadget finding\t0\t2\ten\r\n"),
            std::string::npos);
}

// Runs its handler once, from inside the first status message.
class TReentrantStatus : public TStatusTexts {
 public:
  std::function<void()> OnText;
  void SetStatusText(const std::string& format, const TArgs& args, int panel) override {
    TStatusTexts::SetStatusText(format, args, panel);
    // The handler is moved out and cleared before it runs, because what it calls may report a
    // status itself and land here again; with OnText still set it would start over. A moved-from
    // std::function has an unspecified state, hence the explicit nullptr.
    const std::function<void()> handler = std::move(OnText);
    OnText = nullptr;
    if (handler) handler();
  }
};

class TSnomedLiteBusyTest : public TSnomedLiteTest {
 protected:
  void SetUp() override {
    // Put in place before the base SetUp, so that whatever is set up there already meets this
    // status object.
    Status = Reentrant;
    TSnomedLiteTest::SetUp();
  }
  TRef<TReentrantStatus> Reentrant = MakeRef<TReentrantStatus>();
};

TEST_F(TSnomedLiteBusyTest, NoSecondBuildImportOrExportWhileOneRuns) {
  std::vector<std::string> refused;
  const std::string rf2 = TerminologyData("rf2") + "/";
  // Runs in the middle of the build below, at its first status text, while the busy flag is up.
  // Each operation must raise, and the handler catches that so the outer build can go on; "ran"
  // would mark one that was let through.
  Reentrant->OnText = [&] {
    const std::vector<std::function<void()>> others = {
        [&] { Manager->ExportRF1(Folder.Path()); },
        [&] { Manager->ImportRF2(rf2 + "concepts.txt", rf2 + "descriptions.txt",
                                 rf2 + "relationships.txt", ""); },
        [&] { Manager->BuildDatabase(TerminologyData("snomedlite")); }};
    for (const auto& other : others) {
      try {
        other();
        refused.push_back("ran");
      } catch (const EHL7FailedMethod& e) {
        refused.push_back(e.Message());
      }
    }
  };
  Manager->BuildDatabase(TerminologyData("snomedlite"));
  EXPECT_EQ(refused, (std::vector<std::string>{kDatabaseBeingBuiltOrExported, kDatabaseBeingBuilt,
                                               kDatabaseBeingBuilt}));
  // The flag is down again once the build is over: the export runs, and stops at the staging
  // table nothing was imported into.
  EXPECT_THROW(Manager->ExportRF1(Folder.Path()), ESQLite3);
}

// ---------------------------------------------------------------------------------------------
// Searches

TEST_F(TSnomedLiteTest, TextSearchesOrderByContentThenByRelevance) {
  // The space sorts before the comma, hence "Asthma review" ahead of "Asthma, Bronchial asthma".
  // The relevance step then lifts 1000011, which has a description equal to the key, to the front
  // and leaves "Allergic asthma", which merely contains the word, last.
  Manager->BuildDatabase(TerminologyData("snomedlite"));
  // By content: Allergic asthma, Asthma attack, Asthma review, Asthma, Bronchial asthma; then
  // the exact match first and the prefix matches after it.
  EXPECT_EQ(Search("asthma"),
            (std::vector<std::string>{"1000011", "1000053", "1000061", "1000045"}));
  EXPECT_EQ(Search("asthma", 71388002), (std::vector<std::string>{"1000061"}));
  // The key of a prefix search has no exact match: the prefix matches keep their order.
  EXPECT_EQ(Search("asth*"),
            (std::vector<std::string>{"1000053", "1000061", "1000011", "1000045"}));
  EXPECT_EQ(Search("heart attack"), (std::vector<std::string>{"1000037"}));
  EXPECT_TRUE(Search("nothing").empty());
  TRef<ISnomedLiteProcessor> processor = Manager->Processor();
  const std::string xml = processor->SimpleSearch("asthma", 0, "XML");
  // The count belongs to the processor's latest search, so it is read before the next one.
  EXPECT_EQ(processor->GetCount(), 4);
  EXPECT_NE(xml.find("totalResultsAvailable=\"4\""), std::string::npos) << xml;
  EXPECT_LT(xml.find("<ConceptID>1000011</ConceptID>"), xml.find("<ConceptID>1000045</ConceptID>"));
  const std::string none = processor->SimpleSearch("nothing", 0, "xml");
  EXPECT_EQ(processor->GetCount(), 0);
  EXPECT_NE(none.find("totalResultsAvailable=\"0\""), std::string::npos) << none;
  EXPECT_EQ(none.find("<Result>"), std::string::npos) << none;
}

TEST_F(TSnomedLiteTest, TheOutputFormIsChosenWithoutRegardToCase) {
  Manager->BuildDatabase(TerminologyData("snomedlite"));
  TRef<ISnomedLiteProcessor> processor = Manager->Processor();
  struct TCase {
    const char* Format;
    const char* Starts;
    const char* Holds;
  };
  // The empty form and HL7 give the message itself. "csv" has no form of its own and comes out as
  // XML.
  const TCase cases[] = {
      {"", "MSH|", "\rZSN|1000037||404684003||Heart attack"},
      {"HL7", "MSH|", "|SNO|"},
      {"json", "{", "\"conceptID\":\"1000037\""},
      {"Html", "<", "<td>Heart attack</td>"},
      {"csv", "<", "<Title>Heart attack</Title>"},
      {"xml", "<", "<MimeType>text/html</MimeType>"},
  };
  for (const TCase& c : cases) {
    const std::string text = processor->SimpleSearch("heart", 0, c.Format);
    EXPECT_EQ(text.rfind(c.Starts, 0), 0u) << c.Format << "\n" << text;
    EXPECT_NE(text.find(c.Holds), std::string::npos) << c.Format << "\n" << text;
  }
  EXPECT_EQ(processor->SimpleSearch("heart attack", 0, "JSON"),
            "{\"totalResultsAvailable\":1, \"results\":[{\"title\":\"Heart attack\", "
            "\"conceptID\":\"1000037\", \"mimeType\":\"text/plain\"}]}");
  const std::string html = processor->SimpleSearch("heart", 0, "HTML");
  for (const char* line : {"body { background-color: #FFFFF0; }", ".abnormal { color: red; }",
                           "<th>Concept ID</th>", "<th>Preferred term</th>"})
    EXPECT_NE(html.find(line), std::string::npos) << line << "\n" << html;
}

TEST_F(TSnomedLiteTest, ChildOfSearchesHaveNoLimitAndBindEachParent) {
  // 150 children are more than the 100 rows a text search returns. The build afterwards adds to
  // them and does not clear the database: 150 children of 9000001 and two of 1000011 make 152.
  std::string segments;
  for (int i = 0; i < 150; ++i)
    segments += ZSN(std::to_string(5000000 + i), "404684003", "Child " + std::to_string(i),
                    "9000001");
  Store(segments);
  Manager->BuildDatabase(TerminologyData("snomedlite"));
  TRef<ISnomedLiteProcessor> processor = Manager->Processor();
  processor->ChildofSearch("", "9000001, 1000011", "hl7");
  EXPECT_EQ(processor->GetCount(), 152);
  processor->ChildofSearch("attack", "9000001,1000011", "hl7");
  EXPECT_EQ(processor->GetCount(), 1);
  // A key is a value, never SQL.
  processor->ChildofSearch("", "9000001) OR (1=1", "hl7");
  EXPECT_EQ(processor->GetCount(), 0);
  processor->ChildofSearch("", "", "hl7");
  EXPECT_EQ(processor->GetCount(), 0);
}

TEST_F(TSnomedLiteTest, SearchByIdentifier) {
  Manager->BuildDatabase(TerminologyData("snomedlite"));
  TRef<ISnomedLiteProcessor> processor = Manager->Processor();
  THL7ComboBase unknown;
  EXPECT_EQ(processor->PerformDatabaseSearchByID(unknown, "123456789", 0), 0);
  // A reply without a hit still carries its MSH, which the returned number leaves out.
  EXPECT_EQ(unknown.HL7Decoder().Count(), 1);
  EXPECT_EQ(unknown.HL7Decoder().GetSegmentName(0), "MSH");
  THL7ComboBase known;
  EXPECT_EQ(processor->PerformDatabaseSearchByID(known, "1000037", 0), 1);
  EXPECT_EQ(IDs(known), (std::vector<std::string>{"1000037"}));
  THL7ComboBase quoted;
  EXPECT_EQ(processor->PerformDatabaseSearchByID(quoted, "1' OR '1'='1", 0), 0);
}

// The search text is words to look for: the index's query syntax in it is no syntax, so every
// text gives rows or none, and the connections all come back.
TEST_F(TSnomedLiteTest, HostileSearchTextsGiveRowsOrNone) {
  Manager->BuildDatabase(TerminologyData("snomedlite"));
  const std::vector<std::string> asthma = Search("asthma");
  // Guards the cases below: with an empty baseline, a search that finds nothing would pass as
  // equal.
  ASSERT_EQ(asthma.size(), 4u);
  struct TCase {
    const char* Text;
    std::vector<std::string> Expected;
  };
  // Punctuation is dropped, and the words that remain all have to occur. So "-asthma" finds the
  // same as "asthma", whereas "NOT asthma" also looks for the word "not" and finds nothing, and
  // "heart-attack" becomes two words.
  const TCase cases[] = {
      {"\"", {}},
      {"(asthma", asthma},
      {"asthma)", asthma},
      {"\"asthma", asthma},
      {"NOT asthma", {}},
      {"asthma OR", {}},
      {"1000001) OR (1=1", {}},
      {"content:asthma", {}},
      {"-asthma", asthma},
      {"asthma NEAR/2 attack", {}},
      {"*", {}},
      {"\"heart attack\"", {"1000037"}},
      {"heart-attack", {"1000037"}},
  };
  TRef<ISnomedLiteProcessor> processor = Manager->Processor();
  // More searches than the pool has connections.
  for (int round = 0; round < kSnomedLitePoolSize + 1; ++round) {
    // Each text runs once more often than there are connections, so one that failed to give its
    // connection back would run the pool dry by the last round.
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Text);
      // The order among the rows follows the text as typed; which rows come does not.
      std::vector<std::string> found = Search(c.Text);
      std::vector<std::string> expected = c.Expected;
      std::sort(found.begin(), found.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(found, expected);
      EXPECT_NO_THROW(processor->ChildofSearch(c.Text, "1000011", "hl7"));
    }
  }
  processor->ChildofSearch("(allergic", "1000011", "hl7");
  EXPECT_EQ(processor->GetCount(), 1);
  // A text with no word in it finds no children, while an empty text, as in the child-of test
  // above, lists them all.
  processor->ChildofSearch("\"", "1000011", "hl7");
  EXPECT_EQ(processor->GetCount(), 0);
}

TEST_F(TSnomedLiteTest, LargeMatchesGiveTheSameFirstHundredAsSortingEveryMatch) {
  // 4,200 concepts sharing a word (more than are sorted by key), in an order unlike their
  // content order; "shared 5" matches a few hundred of them.
  std::string segments;
  for (int i = 0; i < 4200; ++i) {
    // 7919 shares no factor with 4200, so each number from 0 to 4199 comes up once: i = 1 gives
    // 3719 and i = 2 gives 3238. The contents are thus unique and the order by content has no
    // ties.
    const int scrambled = (i * 7919) % 4200;
    segments += ZSN(std::to_string(6000000 + i), i % 3 == 0 ? "71388002" : "404684003",
                    "Shared term " + std::to_string(scrambled) + "~Shared " +
                        std::to_string(i % 17));
  }
  Store(segments);
  // The reference answer: SQLite sorts the complete match by content and cuts it at 100, on the
  // test's own connection and without the manager.
  const auto expected = [&](const std::string& match, const std::string& topFilter) {
    std::vector<std::string> ids;
    for (const auto& row :
         Rows("SELECT CONCEPTID FROM CONCEPT_TEXT, CONCEPTS WHERE CONCEPT_TEXT.RowID = "
              "CONCEPT_KEY AND CONCEPT_TEXT MATCH '" + match + "' " + topFilter +
              " ORDER BY Content LIMIT 100"))
      ids.push_back(row[0]);
    return ids;
  };
  for (const char* match : {"shared", "shared 5", "shar* term"}) {
    EXPECT_EQ(Search(match), expected(match, "")) << match;
    EXPECT_EQ(Search(match, 71388002), expected(match, "AND TOP_LEVEL_CONCEPT = 71388002"))
        << match;
  }
}

// The relevance ordering on replies made by hand: rows of descriptions ("~"-joined), the key,
// the order expected (letters are the rows' ids).
TEST(SnomedLiteRelevanceTest, ExactAndPrefixMatchesMoveUp) {
  struct TCase {
    std::vector<std::string> Rows;
    const char* Key;
    const char* Expected;
  };
  // In the first case B is the first exact match and moves to the top, A and D follow in their old
  // order, and C, which does not start with the key, is last; D is exact too but is not lifted
  // over A. The reply of two rows stays as it is. A later description can match as well, as
  // "Bronchitis~Asthma" shows.
  const TCase cases[] = {
      {{"Asthma attack", "Asthma", "Allergic asthma", "Asthma"}, "asthma", "BADC"},
      {{"Asthma", "Asthma attack", "Allergic asthma", "Dyspnoea"}, "asthma", "ABCD"},
      {{"Allergic asthma", "Asthma attack", "Asthma", "Dyspnoea"}, "asthma", "CBAD"},
      {{"Asthma attack", "Asthma"}, "asthma", "AB"},
      {{"Wheeze", "Bronchitis~Asthma", "Cough"}, "ASTH*", "BAC"},
      {{"Dyspnoea", "Cough", "Wheeze"}, "asthma", "ABC"},
  };
  // No fixture does the registration for this plain TEST.
  RegisterHL7();
  for (const TCase& c : cases) {
    std::string text = kHeader;
    for (std::size_t i = 0; i < c.Rows.size(); ++i)
      text += ZSN(std::string(1, static_cast<char>('A' + i)), "", c.Rows[i]);
    THL7ComboBase combo;
    combo.LoadFromString(text);
    SnomedLiteRelevanceOrder(combo, c.Key);
    std::string order;
    // Starts at 1 to skip the MSH; the rest were written as ZSN segments, so the result is used
    // without a null test.
    for (std::int32_t i = 1; i < combo.HL7Decoder().Count(); ++i)
      order += Supports<IZSN>(combo.HL7Decoder().GetSegment(i))->getConceptID();
    EXPECT_EQ(order, c.Expected) << c.Key << " " << c.Rows.size();
  }
}

}  // namespace
}  // namespace halyard
