/*
 * Runs TMFQSnomed against fake terminology servers and checks both directions: the request an
 * operation sends, and the rows, values or exceptions it makes of the reply. Server answers calls
 * made with an empty server name or none, and Other answers those made with OTHER. Replies are
 * kept in a cache that outlives the single query object, so the tests tell a cached answer from a
 * fresh one by counting the servers' calls and the files in the cache folder. Before its first
 * look-up the cache asks for the release, so tests that count or queue replies get that request
 * out of the way first. Tests that need a cold cache release it before they clear its files.
 */
#include "terminology/HL7MFQSnomed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "TerminologyTestSupport.h"
#include "core/Exception.h"
#include "core/StoreNotices.h"
#include "core/SysError.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/VQQTestSupport.h"
#include "platform/SetAsideFiles.h"
#include "support/ByteSweep.h"
#include "support/IoFaultLoop.h"
#include "support/ServerAnswer.h"
#include "support/TestHelpers.h"
#include "terminology/TerminologyExceptions.h"
#include "terminology/ebSMQueries.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

// Lets a table entry pass several codes in one expression. The order is kept: 363698007 and
// 116676008 are expected in the request as 363698007~116676008.
TStringList Codes(std::initializer_list<const char*> codes) {
  TStringList list;
  for (const char* code : codes) list.Add(code);
  return list;
}

}  // namespace

// Both helpers read the newest request of one server, so they must be called straight after the
// operation under test, before anything else is sent there.
class MFQSnomedTest : public TTerminologyServerTest {
 protected:
  // MSH-10 of the last request `connection` received.
  static std::string LastControlID(TFakeTerminologyServer& connection) {
    // MSH-1 is the field separator itself, so splitting the line puts MSH-10 at index 9 and not
    // 10. At least one request must have arrived, as back() on an empty list is undefined.
    return serveranswer::LineField(SegmentLine(connection.Requests().back().Body, "MSH"), 9);
  }
  // The QRD line of the last request `connection` received.
  static std::string LastQRD(TFakeTerminologyServer& connection) {
    // The local copy lets the emptiness test and back() look at the same list. A server that got
    // nothing yields an empty string, which fails the comparison instead of the process.
    const std::vector<TFakeHL7Request> requests = connection.Requests();
    return requests.empty() ? std::string() : SegmentLine(requests.back().Body, "QRD");
  }
};

TEST_F(MFQSnomedTest, EachKindSendsItsQRD) {
  // The release check the cache makes before its first look-up goes first.
  {
    TMFQSnomed warmUp;
    // Asks for another concept than the GetSMChildren case below. With 22298006 here, that case
    // could be answered from the cache and send no request at all.
    warmUp.GetSMChildren("404684003", "");
  }
  TRef<TsmQuery> search = MakeRef<TsmQuery>();
  // The expected lines hold asthma in lower case, so the text is folded before it is sent. The
  // object serves two cases: the concept search sends 500, which nobody sets here, while the
  // ICD-10 search sends the 30 passed as its argument.
  search->SetSearchString("Asthma");
  search->SetParentTopLevelConcept("404684003");
  TRef<TsmAttributeQuery> attributes = MakeRef<TsmAttributeQuery>();
  attributes->SetConcept("22298006");
  attributes->SetRecursive(true);
  // Taken once before the table is built, because the MBSChildren line carries it in QRD-1. The
  // other expected lines leave that field empty.
  const std::string today = NowAsHL7TS(2, true);
  struct Case {
    const char* name;
    std::function<void(TMFQSnomed&)> run;
    const char* server;  // where it must go
    // Compared as a whole line, so a superfluous trailing separator fails the case just as a wrong
    // value does.
    std::string qrd;
  };
  // Counting separators, the kind stands in QRD-4, a maximum in QRD-7, the text or code in QRD-9
  // and further arguments from QRD-10 on. MBS_SEARCH|||5||consult thus has 5 in QRD-7 and consult
  // in QRD-9.
  const Case cases[] = {
      {"LOINCtoSNOMED", [](TMFQSnomed& q) { q.LOINCtoSNOMED("11488-4", "OTHER"); }, "OTHER",
       "QRD||||LOINC_TO_SNOMED|||||11488-4^^LOINC"},
      {"BuildTreeForConcept",
       [](TMFQSnomed& q) { q.BuildTreeForConcept("22298006", true, "OTHER"); }, "OTHER",
       "QRD||||BUILD_TREE_FOR_CONCEPT|||||22298006||True"},
      {"DoConceptSearch", [&](TMFQSnomed& q) { q.DoConceptSearch(search, "OTHER"); }, "OTHER",
       "QRD||||CONCEPT_SEARCH|||500||asthma|404684003^ROOT|WANT_PRIMITIVE=True~"
       "WANT_OUTDATED=False|T"},
      {"DoICD10Search", [](TMFQSnomed& q) { q.DoICD10Search(20, "asthma", "OTHER"); }, "OTHER",
       "QRD||||ICD10_SEARCH|||20||asthma"},
      {"DoICD10Search query", [&](TMFQSnomed& q) { q.DoICD10Search(30, search); }, "DEFAULT",
       "QRD||||ICD10_SEARCH|||30||asthma|404684003^ROOT|WANT_PRIMITIVE=True~"
       "WANT_OUTDATED=False|T"},
      {"DoICD10ByCode", [](TMFQSnomed& q) { q.DoICD10ByCode("J45.9"); }, "DEFAULT",
       "QRD||||ICD10_CODE|||||J45.9"},
      {"DoICD10Children", [](TMFQSnomed& q) { q.DoICD10Children("J45"); }, "DEFAULT",
       "QRD||||ICD10_CHILDREN|||||J45"},
      {"DoICD10ProcedureChildren", [](TMFQSnomed& q) { q.DoICD10ProcedureChildren("1820"); },
       "DEFAULT", "QRD||||ICD10_PROCEDURE_CHILDREN|||||1820"},
      {"DoICDTopLevelConcepts", [](TMFQSnomed& q) { q.DoICDTopLevelConcepts(); }, "DEFAULT",
       "QRD||||ICD10_TOP_LEVEL"},
      {"DoICDTopLevelProcedures", [](TMFQSnomed& q) { q.DoICDTopLevelProcedures(); }, "DEFAULT",
       "QRD||||ICD10_PROCEDURE_TOP_LEVEL"},
      {"MBSSearch", [](TMFQSnomed& q) { q.MBSSearch(5, "consult", "OTHER"); }, "OTHER",
       "QRD||||MBS_SEARCH|||5||consult"},
      {"MBSTopLevelConcepts", [](TMFQSnomed& q) { q.MBSTopLevelConcepts(); }, "DEFAULT",
       "QRD||||MBS_TOP_LEVEL"},
      {"MBSChildren", [](TMFQSnomed& q) { q.MBSChildren("23", "2"); }, "DEFAULT",
       "QRD|" + today + "|||MBS_CHILDREN|||||23||2"},
      {"DoRealtionshipSearch",
       [](TMFQSnomed& q) {
         q.DoRealtionshipSearch("22298006", Codes({"363698007", "116676008"}), 9, "OTHER");
       },
       "OTHER", "QRD||||FIND_RELATIONSHIPS|||9||22298006||363698007~116676008"},
      {"DoRealtionshipTypeSearch",
       [](TMFQSnomed& q) { q.DoRealtionshipTypeSearch("22298006", "363698007", nullptr, "OTHER"); },
       "OTHER", "QRD||||RELATIONSHIP_TYPE|||||22298006|363698007"},
      {"DoSnomedCanonicalForm",
       [](TMFQSnomed& q) { q.DoSnomedCanonicalForm("22298006", false, "OTHER"); }, "OTHER",
       "QRD||||SNOMED_CANONICAL_FORM|||||22298006||False"},
      {"DoSnomedToICD10", [](TMFQSnomed& q) { q.DoSnomedToICD10("22298006"); }, "DEFAULT",
       "QRD||||SNOMED-ICD10|||||22298006"},
      {"DoWordEqivalents",
       [](TMFQSnomed& q) {
         TStringList words;
         q.DoWordEqivalents("heart", words);
       },
       "DEFAULT", "QRD||||WORD_EQUIVALENTS|||||heart"},
      {"GetSMChildren", [](TMFQSnomed& q) { q.GetSMChildren("22298006", "OTHER"); }, "OTHER",
       "QRD||||CHILDREN|||||22298006"},
      {"GetAttributes", [&](TMFQSnomed& q) { q.GetAttributes(attributes, "OTHER"); }, "OTHER",
       "QRD||||FIND_ATTRIBUTES|||||22298006|||RECURSIVE"},
      {"ImmediateParents", [](TMFQSnomed& q) { q.ImmediateParents("22298006", "OTHER"); }, "OTHER",
       "QRD||||IMMEDIATE_PARENTS|||||22298006"},
      {"RetrieveConcept SNOMEDCT",
       [](TMFQSnomed& q) { q.RetrieveConcept("22298006", TsmCodingScheme::SNOMEDCT, "OTHER"); },
       "OTHER", "QRD||||CONCEPT_BY_ID|||||22298006^^SNOMEDCT"},
      {"RetrieveConcept SNOMEDID",
       [](TMFQSnomed& q) { q.RetrieveConcept("S-22298006", TsmCodingScheme::SNOMEDID, "OTHER"); },
       "OTHER", "QRD||||CONCEPT_BY_ID|||||S-22298006^^SNOMED_ID"},
      {"RetrieveConcept CTV3ID",
       [](TMFQSnomed& q) { q.RetrieveConcept("X98006", TsmCodingScheme::CTV3ID, "OTHER"); },
       "OTHER", "QRD||||CONCEPT_BY_ID|||||X98006^^CTV3_ID"},
      {"RetrieveParents",
       [](TMFQSnomed& q) {
         TStringList parents;
         q.RetrieveParents("22298006", &parents, "OTHER");
       },
       "OTHER", "QRD||||PARENT_IDS|||||22298006"},
      {"SnomedVersion", [](TMFQSnomed& q) { q.SnomedVersion("OTHER"); }, "OTHER",
       "QRD||||VERSIONID"},
      {"SynonymOf", [](TMFQSnomed& q) { q.SynonymOf("22298006", "OTHER"); }, "OTHER",
       "QRD||||SYNONYM_OF|||||22298006"},
      {"SynonymOf types",
       [](TMFQSnomed& q) {
         // Passing types changes the kind from SYNONYM_OF to SYNONYM_OF_SPECIFIC and adds them,
         // joined by ~, in QRD-11.
         q.SynonymOf("22298006", Codes({"1", "2"}), "OTHER");
       },
       "OTHER", "QRD||||SYNONYM_OF_SPECIFIC|||||22298006||1~2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sum over both servers shows that exactly one request went out, wherever it went. That it
    // reached the right server follows from reading it back at the target.
    const std::size_t before = Server->Requests().size() + Other->Requests().size();
    TMFQSnomed query;
    c.run(query);
    TFakeTerminologyServer& target = std::string(c.server) == "OTHER" ? *Other : *Server;
    // Has to stop the test on a mismatch: without a new request, back() below would read an older
    // one or an empty list.
    ASSERT_EQ(Server->Requests().size() + Other->Requests().size(), before + 1);
    const TFakeHL7Request request = target.Requests().back();
    EXPECT_EQ(request.Type, THL7MessageType::mtMASTER);
    EXPECT_EQ(SegmentLine(request.Body, "MSH").find("|MFQ^M03|") != std::string::npos, true)
        << SegmentLine(request.Body, "MSH");
    EXPECT_EQ(LastQRD(target), c.qrd);
  }
}

TEST_F(MFQSnomedTest, AllTopLevelConceptsAsksForTheRegisteredCodes) {
  TMFQSnomed query;
  EXPECT_EQ(query.AllTopLevelConcepts(""), 23);
  const std::string qrd = Server->LastQuery("CONCEPT_BY_ID");
  // The ~ on both sides makes this match a complete repetition inside the list, not the tail of a
  // longer code.
  EXPECT_NE(qrd.find("~257495001^^SNOMEDCT~"), std::string::npos) << qrd;
  EXPECT_EQ(qrd.find("410607006"), std::string::npos) << qrd;
  // 22 separators join 23 codes, the same number as the rows returned above.
  EXPECT_EQ(std::count(qrd.begin(), qrd.end(), '~'), 22);
  // Every row is a concept row of a top-level concept.
  for (std::int32_t row = 0; row < query.RDTCount(); ++row)
    EXPECT_EQ(query.GetRDT(row)->GetField_Value(0), "CONCEPT");
}

TEST_F(MFQSnomedTest, RowsReadByTheOperations) {
  TMFQSnomed query;
  TRef<IRDT> row = query.RetrieveConcept("22298006", TsmCodingScheme::SNOMEDCT, "");
  // The reference is dereferenced next, so an empty one must end the test here. For an unknown
  // concept an empty reference is the regular result, as the look-up of code 1 below shows;
  // nothing is raised.
  ASSERT_TRUE(row);
  EXPECT_EQ(row->GetField_Value(1), "22298006");
  EXPECT_EQ(row->GetField_Value(3), "Test heart muscle infarction (disorder)");
  EXPECT_EQ(row->GetField_Value(8), "404684003");
  EXPECT_FALSE(query.RetrieveConcept("1", TsmCodingScheme::SNOMEDCT, ""));

  TStringList parents;
  // An entry that is there beforehand shows that RetrieveParents appends to the caller's list and
  // does not clear it.
  parents.Add("kept");
  query.RetrieveParents("22298006", &parents, "");
  EXPECT_EQ(parents.CommaText(), "kept,90005007,404684003,138875005");

  // The same object is used again, and its rows are now those of this reply alone: two rows, so
  // indexes 0 and 1 are valid and GetRDT(2) raises EListError.
  EXPECT_EQ(query.GetSMChildren("22298006", ""), 2);
  TStringList names;
  query.ReadFullyDefinedNames(names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(query.GetRDT(0)->GetField_Value(9), "Test acute heart attack");
  EXPECT_THROW(query.GetRDT(2), EListError);

  EXPECT_EQ(query.SnomedVersion(""), "20240131");
  // The second call sees the change at once, so the version is asked of the server and not taken
  // from the first answer. A server without a version is reported as UNKNOWN.
  Server->Version.clear();
  EXPECT_EQ(query.SnomedVersion(""), "UNKNOWN");
}

TEST_F(MFQSnomedTest, RelationshipTypesComeFromColumnFourOfEveryRow) {
  // The release check the cache makes first is over before the reply is queued.
  SMFileCache()->CheckSnomedVersion();
  // The rows differ in their fourth column only. Reading the first column by mistake would give
  // a,a,a, and stopping after one row would give just first.
  Server->QueueReply(std::string(TFakeTerminologyServer::kReplyHeader) + "MSA|AA\r" +
                     "RDT|a|b|c|first\rRDT|a|b|c|second\rRDT|a|b|c|third\r");
  TMFQSnomed query;
  TStringList list;
  query.DoRealtionshipTypeSearch("22298006", "363698007", &list, "");
  EXPECT_EQ(list.CommaText(), "first,second,third");
}

TEST_F(MFQSnomedTest, ReplyChecks) {
  const std::string header = TFakeTerminologyServer::kReplyHeader;
  struct Case {
    const char* name;
    std::string reply;
    const char* className;  // null: passes
    const char* message;
    // Used only by the cases that pass; a case with a class name ends in the exception before rows
    // are counted.
    int rows;
  };
  // An ERR segment decides first: it raises EHL7ResponseException with its own text, even after an
  // AA and even if MSA-6 holds another text. Without an ERR, AE and AR raise EHL7FailedMethod with
  // the second component of MSA-6, so ^No such concept gives No such concept. Segment names match
  // in either case.
  const Case cases[] = {
      {"rows", header + "MSA|AA\rRDT|1\rRDT|2\r", nullptr, "", 2},
      {"no rows", header + "MSA|AA\r", nullptr, "", 0},
      // Every RDT is a row, wherever it stands: a note between rows, a batch of two messages.
      {"rows around a note", header + "MSA|AA\rRDT|1\rNTE|1||x\rRDT|2\r", nullptr, "", 2},
      {"rows of a batch",
       "FHS|^~\\&|A|B||C|20240601||F1\rBHS|^~\\&|A|B||C|20240601||B1\r" + header +
           "MSA|AA\rRDT|1\r" + header + "MSA|AA\rRDT|2\rBTS|2\rFTS|1\r",
       nullptr, "", 2},
      {"AE then ERR", header + "MSA|AE|Q1||||^Ignored\rERR|^^^207&Refused&HL70357\r",
       "EHL7ResponseException", "Refused", 0},
      {"AE without ERR", header + "MSA|AE|Q1||||^No such concept\r", "EHL7FailedMethod",
       "No such concept", 0},
      {"AR then NTE", header + "MSA|AR|Q1||||^Not today\rNTE|1||x\r", "EHL7FailedMethod",
       "Not today", 0},
      {"AA and a later ERR", header + "MSA|AA\rRDT|1\rERR|^^^207&Late&HL70357\r",
       "EHL7ResponseException", "Late", 0},
      {"lower-case msa", header + "msa|AR|Q1||||^Lower\r", "EHL7FailedMethod", "Lower", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tied to the kind and not queued, because the cache was released after the previous case and
    // its release check would take a queued reply.
    Server->SetReplyFor("CHILDREN", c.reply);
    TMFQSnomed query;
    if (!c.className) {
      EXPECT_EQ(query.GetSMChildren("22298006", ""), c.rows);
      // The rows carry 1 and 2, so this checks their order as well: row 0 must hold 1 and row 1
      // must hold 2, also when they come from two messages of a batch.
      for (std::int32_t row = 0; row < c.rows; ++row)
        EXPECT_EQ(query.GetRDT(row)->GetField_Value(0), std::to_string(row + 1));
    } else {
      ExpectRaisesClass([&] { query.GetSMChildren("22298006", ""); }, c.className, c.message);
    }
    // The check leaves the selection as the load made it.
    EXPECT_FALSE(query.HL7Decoder().IndividualMessages());
    // All cases ask the same question. Unless both the cache in memory and its files go, the next
    // case would be answered with this case's reply.
    ReleaseSMFileCache();
    for (const std::string& name : CacheFiles())
      std::filesystem::remove(Folder.Path() + "/" + kSMFileCacheFolder + name);
  }
}

TEST_F(MFQSnomedTest, FailedRepliesAreNeverCached) {
  const std::string header = TFakeTerminologyServer::kReplyHeader;
  // One reply for each way to fail: a refusal with an ERR, a refusal without one, an ERR behind an
  // acceptance, and text that does not parse as a message.
  const std::string replies[] = {
      header + "MSA|AE|Q1||||^Refused\rERR|^^^207&Refused&HL70357\r",
      header + "MSA|AE|Q1||||^Refused\r",
      header + "MSA|AA\rERR|^^^207&Late&HL70357\r",
      "this is no message",
  };
  for (const std::string& reply : replies) {
    SCOPED_TRACE(reply);
    Server->SetReplyFor("CHILDREN", reply);
    TMFQSnomed query;
    // The replies raise different classes, so only the common base is expected here; ReplyChecks
    // pins the classes.
    EXPECT_THROW(query.GetSMChildren("22298006", ""), Exception);
    EXPECT_TRUE(CacheFiles().empty());
  }
  Server->SetReplyFor("CHILDREN", "");
  // The count is read after the failures. One more call below shows that none of them left an
  // entry in memory either, and the good reply then makes the first file.
  const int before = Server->Calls("CHILDREN");
  TMFQSnomed query;
  EXPECT_EQ(query.GetSMChildren("22298006", ""), 2);
  EXPECT_EQ(Server->Calls("CHILDREN"), before + 1);
  EXPECT_EQ(CacheFiles().size(), 1u);
}

TEST_F(MFQSnomedTest, AReplyToAnotherQueryIsRefusedAndNeverCached) {
  const std::string header = TFakeTerminologyServer::kReplyHeader;
  TMFQSnomed query;
  // The cache's release check has been made and one reply kept.
  EXPECT_EQ(query.GetSMChildren("22298006", ""), 2);
  ASSERT_EQ(CacheFiles().size(), 1u);
  // The reply is acceptable in every other way, an AA with two rows, so the foreign ID in MSA-2
  // alone gets it refused.
  Server->QueueStrayReply(header + "MSA|AA|OTHER-1\rRDT|1\rRDT|2\r");
  try {
    // Another concept than the one already cached; repeating 22298006 would never reach the queued
    // reply.
    query.GetSMChildren(TFakeTerminologyServer::kRootConcept, "");
    ADD_FAILURE() << "the reply was read";
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), "EHL7QueryReplyMismatch");
    EXPECT_EQ(e.Message(), "The server's reply acknowledges the message \"OTHER-1\", not the query \"" +
                               LastControlID(*Server) + "\" that was sent");
  }
  EXPECT_EQ(CacheFiles().size(), 1u);
}

TEST_F(MFQSnomedTest, ARepeatedSearchIsAnsweredFromTheCacheAndStillChecked) {
  // Builds a new object on each call, so a hit in the cache must come from equal content and not
  // from the same query object.
  auto search = [] {
    TRef<TsmQuery> query = MakeRef<TsmQuery>();
    query->SetSearchString("heart attack");
    return query;
  };
  {
    TMFQSnomed first;
    // The old heart attack is outdated.
    EXPECT_EQ(first.DoConceptSearch(search(), ""), 2);
  }
  EXPECT_EQ(Server->Calls("CONCEPT_SEARCH"), 1);
  // Another connection, the same question: the same entry.
  TMFQSnomed second;
  // The server name is no part of the cache key: a reply fetched from Server also answers a
  // question put to Other.
  EXPECT_EQ(second.DoConceptSearch(search(), "OTHER"), 2);
  EXPECT_EQ(Server->Calls("CONCEPT_SEARCH") + Other->Calls("CONCEPT_SEARCH"), 1);
  EXPECT_EQ(second.GetRDT(1)->GetField_Value(9), "Test history of heart attack");

  // A cached reply is checked like a fresh one. The cache keeps only replies that passed, so one
  // that no longer does was damaged on the disk: it is kept beside, and the server answers.
  ASSERT_EQ(CacheFiles().size(), 1u);
  const std::string cached = CacheFiles()[0];
  const std::string damaged = TFakeTerminologyServer::ErrorReply("Stale", true);
  // The stream is a temporary, closed at the end of this statement, so the damaged text is
  // complete on the disk before the next look-up reads it.
  std::ofstream(Folder.Path() + "/" + kSMFileCacheFolder + cached, std::ios::trunc) << damaged;
  TMFQSnomed third;
  EXPECT_EQ(third.DoConceptSearch(search(), ""), 2);
  EXPECT_EQ(Server->Calls("CONCEPT_SEARCH"), 2);
  const std::vector<std::string> files = CacheFiles();
  // Two files are needed before files[1] is read. The first is the entry stored anew under its old
  // name, the second the damaged copy that was set aside.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(IsSetAsideNameOf(files[1], cached)) << files[1];
  std::ifstream kept(Folder.Path() + "/" + kSMFileCacheFolder + files[1], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
            damaged);
}

// A full disk: the look-up is answered all the same, the reply kept in memory (a repeated look-up
// does not ask again), and the person told once however many replies the folder cannot take.
// Once the folder takes replies again, they are written.
TEST_F(MFQSnomedTest, OnAFullDiskTheLookUpIsAnsweredAndTheCacheFailureToldOnce) {
  std::vector<std::string> notices;
  // Collects the notices by reference, so the hook must be taken out again before the vector is
  // destroyed.
  SetStoreNoticeHook([&](const std::string&, const std::string&, const std::string& text) {
    notices.push_back(text);
  });
  const auto search = [](const char* text) {
    TRef<TsmQuery> query = MakeRef<TsmQuery>();
    query->SetSearchString(text);
    return query;
  };
  // From here until Mend, writes fail with ENOSPC. The look-ups in the block below all run in that
  // state.
  TFailingDisk full(ENOSPC);
  {
    TMFQSnomed first;
    EXPECT_EQ(first.DoConceptSearch(search("heart attack"), ""), 2);
    TMFQSnomed second;
    // The number of rows is of no interest here. This second question only makes a second reply
    // that cannot be stored.
    EXPECT_GE(second.DoConceptSearch(search("asthma"), ""), 0);
    TMFQSnomed again;
    EXPECT_EQ(again.DoConceptSearch(search("heart attack"), ""), 2);
  }
  EXPECT_TRUE(full.Mend());
  // Three look-ups with two different texts make two calls; a third would mean that the unstored
  // reply was forgotten.
  EXPECT_EQ(Server->Calls("CONCEPT_SEARCH"), 2) << "the repeated look-up came from memory";
  EXPECT_TRUE(CacheFiles().empty());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find(ErrnoText(ENOSPC)), std::string::npos) << notices[0];
  EXPECT_EQ(Log->LinesWith("replies are kept in memory only").size(), 1u);
  TMFQSnomed later;
  later.DoConceptSearch(search("fracture"), "");
  // Only the new reply is on the disk. The two kept in memory during the failure are not written
  // afterwards by this look-up.
  EXPECT_EQ(CacheFiles().size(), 1u);
  SetStoreNoticeHook(nullptr);
  ForgetStoreNotices();
}

// The byte sweep of a stored reply: whatever a cut or a flipped byte did to its file, the look-up
// is answered without an exception, every row the file still holds whole is in the answer or in
// the copy kept beside, and a later look-up is stored and read by the cache of the next run.
TEST_F(MFQSnomedTest, EveryDamageOfAStoredReplyAnswersTheLookUpAndKeepsEveryWholeRow) {
  const auto search = [](const char* text) {
    TRef<TsmQuery> query = MakeRef<TsmQuery>();
    query->SetSearchString(text);
    return query;
  };
  {
    TMFQSnomed first;
    ASSERT_EQ(first.DoConceptSearch(search("heart attack"), ""), 2);
  }
  ASSERT_EQ(CacheFiles().size(), 1u);
  const std::string folder = Folder.Path() + "/" + kSMFileCacheFolder;
  const std::string name = CacheFiles()[0];
  std::string valid;
  {
    std::ifstream file(folder + name, std::ios::binary);
    valid.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Only RDT lines count as rows to be preserved; damage to the header or the MSA is allowed to
  // cost those lines.
  const auto isRow = [](std::string_view line) { return line.starts_with("RDT|"); };
  // Counts the variants that led to a set-aside copy. The check after the loop uses it to show
  // that the sweep reached that path at all.
  int keptAside = 0;
  for (const TByteVariant& variant : ByteSweepVariants(valid, ER7Alphabet(), false)) {
    SCOPED_TRACE(variant.Name);
    // The cache is released before its folder is replaced, so that this variant is read from the
    // disk and not answered from what the previous round left in memory.
    ReleaseSMFileCache();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Written under the name the cache itself chose for this search; under another name the
    // look-up would not find the damage.
    std::ofstream(folder + name, std::ios::binary) << variant.Bytes;
    std::string answer;
    try {
      TMFQSnomed lookUp;
      lookUp.DoConceptSearch(search("heart attack"), "");
      answer = lookUp.AsString();
      // A second question after the damaged one: its reply must be stored as usual, which the end
      // of the round checks.
      TMFQSnomed other;
      other.DoConceptSearch(search("asthma"), "");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      // Without an answer the comparison below would report each surviving row as lost, on top of
      // the real failure.
      continue;
    }
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (IsSetAsideNameOf(entry.path().filename().string(), name)) {
        std::ifstream file(entry.path(), std::ios::binary);
        kept.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      }
    keptAside += !kept.empty();
    // Only rows still intact in the damaged bytes are demanded back. If a cut falls inside the
    // second of two rows, just the first must turn up, either in a copy set aside or in the
    // answer.
    const std::vector<std::string> lost = LostRecords(
        WholeRecords(valid, variant.Bytes, '\r', isRow), {},
        [&] {
          std::vector<std::string> all = kept;
          all.push_back(answer);
          return all;
        }(),
        '\r');
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(lost.empty()) << "lost " << lost.front();
    // Dropping the cache in memory stands for a restart: the asthma reply can now come only from
    // its file, and an unchanged call count proves that it did.
    ReleaseSMFileCache();
    const int asked = Server->Calls("CONCEPT_SEARCH");
    TMFQSnomed nextRun;
    nextRun.DoConceptSearch(search("asthma"), "");
    EXPECT_EQ(Server->Calls("CONCEPT_SEARCH"), asked) << "stored and read by the next run";
  }
  EXPECT_GT(keptAside, 0);
}

TEST_F(MFQSnomedTest, CacheEntriesTellApartWhatTheServerReads) {
  struct Case {
    const char* name;
    std::function<void(TMFQSnomed&)> first;
    std::function<void(TMFQSnomed&)> second;
    const char* kind;
  };
  // The concept stays the same and only the recursive flag differs, so that flag alone has to
  // separate the two entries.
  auto attributes = [](bool recursive) {
    TRef<TsmAttributeQuery> query = MakeRef<TsmAttributeQuery>();
    query->SetConcept("90013008");
    query->SetRecursive(recursive);
    return query;
  };
  // The text is the same throughout, so entries differ only by flag, maximum or parent. Distinct
  // maxima (500, then 5 and 6, then 7) keep one case from finding the entries of another. A null
  // parentOf leaves that criterion out.
  auto search = [](bool wanted, std::int32_t maxMatches, const char* parentOf) {
    TRef<TsmQuery> query = MakeRef<TsmQuery>();
    query->SetSearchString("test");
    query->AddQualifierCriteria(wanted, "363698007", "90001003");
    query->SetMaxMatches(maxMatches);
    if (parentOf) query->AddParentof(parentOf, false);
    return query;
  };
  const Case cases[] = {
      {"CTV3 and SNOMED CT look-ups of one code",
       [](TMFQSnomed& q) { q.RetrieveConcept("22298006", TsmCodingScheme::SNOMEDCT, ""); },
       [](TMFQSnomed& q) { q.RetrieveConcept("22298006", TsmCodingScheme::CTV3ID, ""); },
       "CONCEPT_BY_ID"},
      {"recursive and flat attribute queries",
       [&](TMFQSnomed& q) { q.GetAttributes(attributes(false), ""); },
       [&](TMFQSnomed& q) { q.GetAttributes(attributes(true), ""); }, "FIND_ATTRIBUTES"},
      {"wanted and not wanted qualifiers",
       [&](TMFQSnomed& q) { q.DoConceptSearch(search(true, 500, nullptr), ""); },
       [&](TMFQSnomed& q) { q.DoConceptSearch(search(false, 500, nullptr), ""); },
       "CONCEPT_SEARCH"},
      {"another maximum", [&](TMFQSnomed& q) { q.DoConceptSearch(search(true, 5, nullptr), ""); },
       [&](TMFQSnomed& q) { q.DoConceptSearch(search(true, 6, nullptr), ""); }, "CONCEPT_SEARCH"},
      {"parent-of criteria",
       [&](TMFQSnomed& q) { q.DoConceptSearch(search(true, 7, "90013008"), ""); },
       [&](TMFQSnomed& q) { q.DoConceptSearch(search(true, 7, "90012003"), ""); },
       "CONCEPT_SEARCH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cache is not emptied between cases, so files and calls are compared with their state at
    // the start of each case.
    const std::size_t files = CacheFiles().size();
    const int calls = Server->Calls(c.kind);
    TMFQSnomed query;
    c.first(query);
    c.second(query);
    // Two more calls mean that the second question was not answered with the first one's reply;
    // with a shared key there would be only one.
    EXPECT_EQ(Server->Calls(c.kind), calls + 2);
    EXPECT_EQ(CacheFiles().size(), files + 2);
    // Each is answered from its own entry from now on.
    c.first(query);
    c.second(query);
    EXPECT_EQ(Server->Calls(c.kind), calls + 2);
  }
  // The recursive query's reply holds the ancestors' attributes too.
  TMFQSnomed query;
  // Both questions were stored by the attribute case above, so the counts of 2 and 3 also show
  // that each entry gives back its own reply.
  EXPECT_EQ(query.GetAttributes(attributes(false), ""), 2);
  EXPECT_EQ(query.GetAttributes(attributes(true), ""), 3);
}

TEST_F(MFQSnomedTest, PreconditionsAndUnknownSchemes) {
  TRef<TsmQuery> empty = MakeRef<TsmQuery>();
  // Zero maxima, empty texts or codes, null queries, a null result list and a query without search
  // text each break a precondition and raise EAssertionFailed.
  const std::function<void(TMFQSnomed&)> calls[] = {
      [](TMFQSnomed& q) { q.DoICD10Search(0, "asthma", ""); },
      [](TMFQSnomed& q) { q.DoICD10Search(5, "", ""); },
      [&](TMFQSnomed& q) { q.DoICD10Search(0, empty); },
      [&](TMFQSnomed& q) { q.DoICD10Search(5, empty); },
      [](TMFQSnomed& q) { q.DoICD10Search(5, nullptr); },
      [](TMFQSnomed& q) { q.MBSSearch(0, "consult", ""); },
      [](TMFQSnomed& q) { q.MBSSearch(5, "", ""); },
      [](TMFQSnomed& q) { q.DoRealtionshipSearch("22298006", TStringList(), 0, ""); },
      [](TMFQSnomed& q) { q.DoICD10ByCode(""); },
      [](TMFQSnomed& q) { q.DoICD10Children(""); },
      [](TMFQSnomed& q) { q.DoICD10ProcedureChildren(""); },
      [](TMFQSnomed& q) { q.RetrieveParents("22298006", nullptr, ""); },
      [](TMFQSnomed& q) { q.DoConceptSearch(nullptr, ""); },
      [](TMFQSnomed& q) { q.GetAttributes(nullptr, ""); },
  };
  for (const auto& call : calls) {
    TMFQSnomed query;
    EXPECT_THROW(call(query), EAssertionFailed);
  }
  TMFQSnomed query;
  ExpectRaisesPrefix<EAssertionFailed>([&] { query.SynonymOf("22298006", TStringList(), ""); },
                                       "Must pass in at least one description type");
  // An unknown scheme is a domain error with its own class, not a failed assertion like the calls
  // above.
  ExpectRaises<ESNOMEDException>(
      [&] { query.RetrieveConcept("22298006", static_cast<TsmCodingScheme>(3), ""); },
      "Unknown Coding Scheme");
  // Not one request was sent, not even the cache's release check, so arguments are checked before
  // any traffic.
  EXPECT_EQ(Server->TotalCalls(), 0);
}

TEST_F(MFQSnomedTest, TransportFailuresPassUnchanged) {
  TMFQSnomed query;
  // The connection error arrives with its own class and text, not wrapped in a terminology
  // exception, and leaves no cache file behind.
  ExpectRaises<EHL7ConnectException>([&] { query.GetSMChildren("22298006", "NOWHERE"); },
                                     "Invalid server or Group: NOWHERE");
  EXPECT_TRUE(CacheFiles().empty());
}

}  // namespace halyard
