// The practice-server double's answers, as the client's requests reach it over HTTP on the
// loopback: the ZDL and aliveness, the acknowledgements as set, the data repository's table list
// and rows with their pointer, the staff records and HL7 tables, the drug database's fixture
// (search, interaction, CMI), the patient history query, the upgrade check, and the demo
// program's bounded run.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/SetAsideFiles.h"
#include "support/ByteSweep.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "support/net/FakeDrugServer.h"
#include "support/net/Loopback.h"
#include "support/net/PracticeServer.h"

namespace halyard::testnet {
namespace {

std::string Message(const std::string& type, const std::string& control,
                    const std::string& segments) {
  return "MSH|^~\\&|Halyard|Clinic|Tolvane|Server|20260101||" + type + "|" + control +
         "|P|2.3.1\r" + segments;
}

// The segment lines of a reply that start with `name`.
std::vector<std::string> Lines(const std::string& reply, const std::string& name) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start < reply.size()) {
    const std::size_t end = std::min(reply.find('\r', start), reply.size());
    const std::string line = reply.substr(start, end - start);
    if (line.rfind(name + "|", 0) == 0) found.push_back(line);
    start = end + 1;
  }
  return found;
}

TEST(PracticeServer, AnswersTheZDLOfAPracticeWithTwoUsersAndAliveness) {
  TPracticeServer server;
  const auto zdl = server.Exchange("/hl7/admin?METHOD=SERVER_ZDL_MESSAGE", "x");
  ASSERT_TRUE(zdl);
  const std::vector<std::string> segment = Lines(*zdl, "ZDL");
  ASSERT_EQ(segment.size(), 1u) << *zdl;
  EXPECT_NE(segment[0].find("|Bay View Clinic|BAYVIEW^1.2.36.1^L|"), std::string::npos);
  EXPECT_NE(segment[0].find("|0487654A^Author^Alice~0498765B^Carter^Ben|"), std::string::npos)
      << segment[0];
  EXPECT_EQ(server.Exchange("/hl7/admin?METHOD=ALIVE&KeyName=k", "x"), "OK");
  EXPECT_EQ(server.Calls(),
            (std::vector<std::string>{"ADMIN SERVER_ZDL_MESSAGE", "ADMIN ALIVE"}));
}

TEST(PracticeServer, AcknowledgesAndKeepsEveryMessageAsSet) {
  TPracticeServer server;
  struct Case {
    const char* Name;
    TAcknowledgement Answer;
    const char* Text;
    const char* Only;
    const char* Body;
    std::optional<std::string> MSA;  // nullopt: no answer
  };
  const Case cases[] = {
      {"accepted", TAcknowledgement::Accept, "", "", "OBX|1|TX|||letter\r", "MSA|AA|C1"},
      {"refused with its text", TAcknowledgement::Error, "Referrer not registered", "",
       "OBX|1|TX|||letter\r", "MSA|AE|C2|Referrer not registered"},
      {"left unanswered", TAcknowledgement::Silent, "", "", "OBX|1|TX|||letter\r", std::nullopt},
      {"another message than the one chosen is accepted", TAcknowledgement::Silent, "",
       "Please see Jane", "OBX|1|TX|||user list\r", "MSA|AA|C4"},
      {"the chosen one is not", TAcknowledgement::Silent, "", "Please see Jane",
       "OBX|1|TX|||Please see Jane\r", std::nullopt},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string control = "C" + std::to_string(++number);
    server.Acknowledge(c.Answer, c.Text, c.Only);
    const auto reply = server.Exchange("/hl7/", Message("ORU^R01", control, c.Body));
    if (!c.MSA) {
      EXPECT_FALSE(reply) << *reply;
      continue;
    }
    ASSERT_TRUE(reply);
    ASSERT_EQ(Lines(*reply, "MSA").size(), 1u) << *reply;
    EXPECT_EQ(Lines(*reply, "MSA")[0], *c.MSA);
    EXPECT_EQ(Lines(*reply, "ERR").size(), c.Answer == TAcknowledgement::Error ? 1u : 0u);
  }
  server.Exchange("/hl7/", Message("OMG^O19", "O1", "ORC|NW\r"));
  // A query the double has no table for (the user messages): an empty result, kept as no message.
  const auto query = server.Exchange(
      "/hl7/", Message("SPQ^Z25", "Q1", "SPR|UserMessages||Retrieve\r"));
  ASSERT_TRUE(query);
  EXPECT_EQ(Lines(*query, "MSA"), (std::vector<std::string>{"MSA|AA|Q1"}));
  EXPECT_TRUE(Lines(*query, "RDT").empty());
  EXPECT_EQ(server.Calls().back(), "QUERY UserMessages Retrieve");
  const std::vector<TReceivedMessage> all = server.Messages();
  ASSERT_EQ(all.size(), std::size(cases) + 1) << "every message is kept, answered or not";
  EXPECT_EQ(all[1].ControlID, "C2");
  EXPECT_NE(all[1].Text.find("OBX|1|TX|||letter"), std::string::npos);
  EXPECT_EQ(server.Messages("ORU").size(), std::size(cases));
  ASSERT_EQ(server.Messages("OMG").size(), 1u);
  EXPECT_EQ(server.Messages("OMG")[0].Type, "OMG^O19");
  EXPECT_TRUE(server.WaitForMessages("OMG", 1, std::chrono::milliseconds(10)));
  EXPECT_FALSE(server.WaitForMessages("OMG", 2, std::chrono::milliseconds(50)));
}

// The patient history query as the client sends it: a batch of one QRY^R02, the patient in
// QRD-8 and the date of birth in QRF-4.
std::string HistoryQuery(const std::string& control, const std::string& who,
                         const std::string& born, const char* asked = kPatientHistoryQuery) {
  return "FHS|^~\\&|Halyard|1.2.36.1|||20270101\rBHS|^~\\&|Halyard|1.2.36.1|||20270101\r" +
         Message("QRY^R02", control,
                 "QRD|20270101|||||||" + who + "||" + asked + "\rQRF||||" + born + "\r") +
         "BTS|1\rFTS|1\r";
}

// The segments of a history as the health record sends it: the referral around it, the
// record's entry and one value, an allergy and a medication.
std::string HistorySegments(const std::string& patient, const std::string& note) {
  return "RF1|F\rPRD|RP|Carter^Ben\rPID|1||||" + patient +
         "\rPV1|1|O\rAL1|1|DA|764146007^Penicillin^SCT|SV\rORC|RE\r"
         "OBR|1||H1|417662000^Past Medical History^SCT\r"
         "OBX|1|RP|60572-5^^LN|1|HL7V2-VMR.v1^Checkup\rOBX|2|ST|at0004^Note|1.4|" +
         note + "\rORC|NW\rRXO|N02BE01^Paracetamol^WHO|500||mg\rRXR|PO\r";
}

std::string History(const std::string& type, const std::string& control,
                    const std::string& patient, const std::string& note) {
  return Message(type, control, HistorySegments(patient, note));
}

// Every segment line of a reply after its header and acknowledgement.
std::string AfterAcknowledgement(const std::string& reply) {
  const std::size_t msa = reply.find("\rMSA|");
  if (msa == std::string::npos) return std::string();
  const std::size_t end = reply.find('\r', msa + 1);
  return end == std::string::npos ? std::string() : reply.substr(end + 1);
}

TEST(PracticeServer, PatientHistoryQueryAnswersTheLastHistoryKeptForThePatient) {
  TPracticeServer server;
  // Nothing kept yet: the acknowledgement without a patient.
  const auto before = server.Exchange("/hl7/", HistoryQuery("Q0", "^Citizen^Jane", "19600201"));
  ASSERT_TRUE(before);
  EXPECT_EQ(Lines(*before, "MSA"), (std::vector<std::string>{"MSA|AA|Q0"}));
  EXPECT_TRUE(Lines(*before, "PID").empty()) << *before;
  constexpr const char* kJane = "Citizen^Jane^^^^^L||19600201";
  constexpr const char* kJohn = "Smith^John||19500303";
  server.Exchange("/hl7/", History("REF^I12^REF_I12", "H1", kJane, "first"));
  server.Exchange("/hl7/", History("ORU^R01^ORU_R01", "H2", kJane, "second"));
  server.Exchange("/hl7/", History("ORU^R01^ORU_R01", "H3", kJohn, "his"));
  constexpr const char* kKim = "Carter^Kim||19700707";
  server.Exchange("/hl7/", History("REF^I12^REF_I12", "H4", kKim, "referred"));
  // A later letter for her is no history.
  server.Exchange("/hl7/", Message("ORU^R01", "L1",
                                   "PID|1||||Citizen^Jane||19600201\rOBX|1|TX|||letter\r"));
  struct Case {
    const char* Name;
    const char* Who;
    const char* Born;
    const char* Asked;
    const char* Note;  // null: no history
    const char* Call;
    const char* Kept = "";  // the kept history's patient
    const char* Type = "ORF^R04";  // the answer's MSH-9
  } const cases[] = {
      {"by name and date of birth, the last one", "^Citizen^Jane", "19600201",
       kPatientHistoryQuery, "second", "HISTORY Citizen Jane", kJane, "ORU^R01^ORU_R01"},
      {"by the group's identifier and the name, case ignored", "77^CITIZEN^jane", "19600201",
       kPatientHistoryByIDQuery, "second", "HISTORY CITIZEN jane", kJane, "ORU^R01^ORU_R01"},
      {"another patient", "^Smith^John", "19500303", kPatientHistoryQuery, "his",
       "HISTORY Smith John", kJohn, "ORU^R01^ORU_R01"},
      {"a referral kept last", "^Carter^Kim", "19700707", kPatientHistoryQuery, "referred",
       "HISTORY Carter Kim", kKim, "REF^I12^REF_I12"},
      {"another date of birth", "^Citizen^Jane", "19700101", kPatientHistoryQuery, nullptr,
       "HISTORY Citizen Jane"},
      {"a patient with no history", "^Nobody^Here", "", kPatientHistoryQuery, nullptr,
       "HISTORY Nobody Here"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string control = "Q" + std::to_string(++number);
    const auto reply = server.Exchange("/hl7/", HistoryQuery(control, c.Who, c.Born, c.Asked));
    ASSERT_TRUE(reply);
    ASSERT_EQ(Lines(*reply, "MSH").size(), 1u) << *reply;
    // The history answered as the message it was kept as; without one, the query's answer.
    EXPECT_NE(Lines(*reply, "MSH")[0].find(std::string("|") + c.Type + "|R" + control + "|"),
              std::string::npos)
        << Lines(*reply, "MSH")[0];
    EXPECT_EQ(Lines(*reply, "MSA"), (std::vector<std::string>{"MSA|AA|" + control}));
    const std::vector<std::string> calls = server.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "MESSAGE QRY^R02");
    EXPECT_EQ(calls.back(), c.Call);
    if (!c.Note) {
      EXPECT_TRUE(Lines(*reply, "PID").empty()) << *reply;
      EXPECT_TRUE(Lines(*reply, "OBX").empty()) << *reply;
      continue;
    }
    // Every segment of that history as it was kept, in its order: the allergy, the
    // medication and the provider come back with the results.
    EXPECT_EQ(AfterAcknowledgement(*reply), HistorySegments(c.Kept, c.Note));
  }
  // Each query is kept, so that the log shows what was asked; another query of that type is
  // acknowledged as a message.
  EXPECT_EQ(server.Messages("QRY^R02").size(), std::size(cases) + 1);
  const auto other = server.Exchange("/hl7/", HistoryQuery("Q9", "^Citizen^Jane", "", "OTHER"));
  ASSERT_TRUE(other);
  EXPECT_NE(Lines(*other, "MSH")[0].find("|ACK|"), std::string::npos) << *other;
  EXPECT_EQ(server.Calls().back(), "MESSAGE QRY^R02");
}

// The script history query as the client sends it: a batch of one QRY^R0R, the patient's
// identifier in QRD-8, the quantity in QRD-7 and the range's first day in QRF-2.
std::string ScriptHistoryQuery(const std::string& control, const std::string& key,
                               const std::string& from, const std::string& quantity = "1000") {
  return "FHS|^~\\&|Halyard|1.2.36.1|||20270101\rBHS|^~\\&|Halyard|1.2.36.1|||20270101\r" +
         Message("QRY^R0R", control,
                 "QRD|20270101120000+1000||||||" + quantity + "|" + key +
                     "||CURRENT_SCRIPT_HISTORY_BY_ID^^L\rQRF||" + from + "|||ZAVID\r") +
         "BTS|1\rFTS|1\r";
}

// A prescription order as the prescription writer sends it: the patient, the order (placer
// number, effective day) and its item with the route; an order without RXO is a request.
std::string ScriptOrder(const std::string& pid, const std::string& placer, const std::string& day,
                        bool prescription = true) {
  const std::string item = prescription
                               ? "RXO|P100:F1:K1^TESTOPROFEN 200 MG TABLETS^MIMS|1000||IU\r"
                                 "RXR|PO^Oral^HL70162\r"
                               : "OBR|1|" + placer + "||FBC^Full blood count^L\r";
  return "PID|1|" + pid + "\rPV1|1|O\rORC|NW|" + placer + "|||||^^^" + day +
         "||" + day + "|||2233445^Author^Alice|||" + day + "\r" + item;
}

// The script history: the prescription orders kept under the identifier the query names (their
// PID-2, which the client sends), from the range's first day on, the latest first and no more
// than the quantity asked, each with its patient; requests, results and orders filed under
// another identifier are not among them. An order for a patient without one is filed under none,
// and a query naming none finds it (the client keeps what its patient rule ties to its patient).
// The query is kept (the log shows it) and not run by the rules.
TEST(PracticeServer, ScriptHistoryQueryAnswersThePatientsPrescriptionOrders) {
  TPracticeServer server;
  constexpr const char* kJane = "J123||||Citizen^Jane||19600201";
  constexpr const char* kJohn = "S456||||Smith^John||19500303";
  // Known to the practice by a record number only, which is not what the client asks by.
  constexpr const char* kKim = "|J123^^^BAYVIEW^MR||Carter^Kim||19700707";
  server.Exchange("/hl7/", Message("ORM^O01", "O1", ScriptOrder(kJane, "RX1", "20250110")));
  server.Exchange("/hl7/", Message("ORM^O01", "O2", ScriptOrder(kJohn, "RX9", "20260105")));
  server.Exchange("/hl7/", Message("ORM^O01", "O3", ScriptOrder(kJane, "LAB1", "20260110", false)));
  server.Exchange("/hl7/", Message("ORU^R01", "O4", std::string("PID|1|") + kJane + "\rOBX|1|TX|||x\r"));
  server.Exchange("/hl7/", Message("ORM^O01", "O5", ScriptOrder(kJane, "RX2", "20260301")));
  server.Exchange("/hl7/", Message("ORM^O01", "O6", ScriptOrder(kKim, "RX5", "20260302")));
  const struct {
    const char* Name;
    const char* Key;
    const char* From;
    const char* Quantity;
    std::vector<std::string> Placers;
    const char* Patient;
  } cases[] = {
      {"all of hers, the latest first", "J123", "", "1000", {"RX2", "RX1"}, "Citizen^Jane"},
      {"from a day on", "J123", "20260101", "1000", {"RX2"}, "Citizen^Jane"},
      {"no more than asked", "J123", "", "1", {"RX2"}, "Citizen^Jane"},
      {"another patient", "S456", "20250101", "1000", {"RX9"}, "Smith^John"},
      {"an identifier with none", "Z999", "", "1000", {}, ""},
      {"none names those filed under none", "", "", "1000", {"RX5"}, "Carter^Kim"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string control = "S" + std::to_string(++number);
    const auto reply =
        server.Exchange("/hl7/", ScriptHistoryQuery(control, c.Key, c.From, c.Quantity));
    ASSERT_TRUE(reply);
    EXPECT_EQ(Lines(*reply, "MSA"), (std::vector<std::string>{"MSA|AA|" + control}));
    std::vector<std::string> placers;
    for (const std::string& orc : Lines(*reply, "ORC"))
      placers.push_back(orc.substr(7, orc.find('|', 7) - 7));  // after "ORC|NW|"
    EXPECT_EQ(placers, c.Placers);
    // Each order with the patient it was written for, and its item.
    const std::vector<std::string> patients = Lines(*reply, "PID");
    EXPECT_EQ(patients.size(), c.Placers.size()) << *reply;
    for (const std::string& pid : patients)
      EXPECT_NE(pid.find(c.Patient), std::string::npos) << pid;
    EXPECT_EQ(Lines(*reply, "RXO").size(), c.Placers.size());
    EXPECT_EQ(Lines(*reply, "RXR").size(), c.Placers.size());
    const std::vector<std::string> calls = server.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "MESSAGE QRY^R0R");
    EXPECT_EQ(calls.back(), "SCRIPTS " + std::string(c.Key) + " " + std::to_string(c.Placers.size()));
  }
  EXPECT_EQ(server.Messages("QRY^R0R").size(), std::size(cases));
  EXPECT_EQ(server.GelloLogEntries().size(), 6u) << "the orders and the result, not the queries";
}

TEST(PracticeServer, DataRepositoryListsItsTablesAndSendsRowsUpToThePointer) {
  TPracticeServer server;
  server.SetTable("Clinics", {{"Name^ST"}, {{"1", "", "North"}, {"2", "", "South"}}, false, "7"});
  const auto meta = server.Exchange("/hl7/",
      Message("SPQ^Z22", "M1", "SPR|DATA_REPOSITORY||RETRIEVE_TABLE_META_DATA^^L|Version^V2\r"));
  ASSERT_TRUE(meta);
  EXPECT_EQ(Lines(*meta, "MSH")[0].substr(Lines(*meta, "MSH")[0].rfind('|') + 1),
            "BAYVIEW-REPOSITORY")
      << "MSH-14 names the server's repository";
  const TRepositoryTable orders = TPracticeServer::DemoOrderCodes();
  EXPECT_EQ(Lines(*meta, "RDT"),
            (std::vector<std::string>{"RDT|Clinics|7|2|False|GUID-Clinics",
                                      "RDT|Order Codes|" + orders.Pointer + "|" +
                                          std::to_string(orders.Rows.size()) +
                                          "|True|GUID-Order Codes",
                                      "RDT|PrintCaptureFFD|1|1|False|GUID-PrintCaptureFFD"}));

  // A table not held yet (an empty pointer) gets its columns, every row and the pointer.
  const auto first = server.Exchange("/hl7/",
                          Message("SPQ^Z22", "U1",
                                  "SPR|DATA_REPOSITORY||DATA_UPDATE^^L|TableName^Order Codes~DSC\r"));
  ASSERT_TRUE(first);
  EXPECT_EQ(Lines(*first, "QAK"), (std::vector<std::string>{"QAK|RU1$True$GUID-Order Codes|OK"}));
  ASSERT_EQ(Lines(*first, "RDF").size(), 1u);
  EXPECT_EQ(Lines(*first, "RDF")[0].rfind("RDF|14|Key^ST~DeleteDate^TS~Text^ST~", 0), 0u)
      << Lines(*first, "RDF")[0];
  ASSERT_EQ(Lines(*first, "RDT").size(), orders.Rows.size());
  EXPECT_EQ(Lines(*first, "RDT")[0],
            "RDT|1||Full blood count|Haematology||||AUSPATH|LN||||58410-2|FBE");
  EXPECT_EQ(Lines(*first, "DSC"), (std::vector<std::string>{"DSC|" + orders.Pointer}))
      << "without a DSC the client refuses the whole reply";

  // A client holding the pointer is up to date: the pointer again, no rows.
  const auto again = server.Exchange("/hl7/",
      Message("SPQ^Z22", "U2", "SPR|DATA_REPOSITORY||DATA_UPDATE^^L|TableName^Clinics~DSC^7\r"));
  ASSERT_TRUE(again);
  EXPECT_TRUE(Lines(*again, "RDT").empty()) << *again;
  EXPECT_EQ(Lines(*again, "DSC"), (std::vector<std::string>{"DSC|7"}));

  const auto unknown = server.Exchange("/hl7/",
      Message("SPQ^Z22", "U3", "SPR|DATA_REPOSITORY||DATA_UPDATE^^L|TableName^Nowhere~DSC\r"));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(Lines(*unknown, "MSA")[0].rfind("MSA|AE|U3|", 0), 0u) << *unknown;
  EXPECT_TRUE(server.Messages().empty()) << "queries are not kept as messages";
  EXPECT_EQ(server.Calls().back(), "REPOSITORY DATA_UPDATE Nowhere");
}

// A drug database query as the client's VQQ^Q01 carries it: the query name in VTQ-3 and each
// criterion's value in the third component of a VTQ-5 repetition.
std::string DrugQuery(const std::string& name, const std::vector<std::string>& values) {
  std::string criteria;
  for (const std::string& value : values)
    criteria += (criteria.empty() ? "" : "~") + std::string("PK^EQ^") + value;
  return Message("VQQ^Q01", "D1", "VTQ|T1|I|" + name + "^^L||" + criteria + "\r");
}

TEST(PracticeServer, DrugDatabaseAnswersTheDemoFixture) {
  TPracticeServer server;
  struct Case {
    const char* Name;
    std::string Query;
    std::string Holds;     // a text the reply holds
    std::string HoldsNot;  // and one it does not
  };
  const Case cases[] = {
      {"the interaction with the current medication", DrugQuery("MIMS_Interactions", {"A200:1:1", "P100:F1:K2"}),
       "MIMS_INTERACTION_DETAILS|A200|P100|may raise testoprofen levels", ""},
      {"no interaction between other products", DrugQuery("MIMS_Interactions", {"A200:1:1", "P300:F3:K1"}),
       "MSA|AA", "MIMS_INTERACTION"},
      {"the CMI list of the product", DrugQuery("Mims_Query_CMI_List", {"P100"}),
       "CMI_LIST|P100|Testoprofen 200 mg tablets", ""},
      {"its abbreviated product information", DrugQuery("Mims_Query_Abbrev_Product_By_prodcode_Ex", {"P100"}),
       "PRODDAT|P100|Testoprofen", ""},
      {"the search", Message("SPQ^Z11", "R1",
                             "SPR|REST_VIA_HL7||REST^^L|url^prescribable/lookup/search~Concept^"
                             "testoprofen~searchType^any\r"),
       TFakeDrugServer::Base64(R"({"PrescribableItems":[{"Id":51,"Description":"Testoprofen"}]})"),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto reply = server.Exchange("/hl7/", c.Query);
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->find(c.Holds), std::string::npos) << *reply;
    if (!c.HoldsNot.empty()) {
      EXPECT_EQ(reply->find(c.HoldsNot), std::string::npos) << *reply;
    }
  }
  EXPECT_EQ(server.Drugs().Requests("MIMS_Interactions"), 2);
  EXPECT_EQ(server.Calls().front(), "DRUGS MIMS_Interactions");
  EXPECT_TRUE(server.Messages().empty());

  // A failure the test sets comes back as the database's own error.
  server.Drugs().SetMode("Mims_Query_CMI_List", TFakeDrugServer::TMode::Error, "CMI offline");
  const auto failed = server.Exchange("/hl7/", DrugQuery("Mims_Query_CMI_List", {"P100"}));
  ASSERT_TRUE(failed);
  EXPECT_NE(failed->find("CMI offline"), std::string::npos) << *failed;
}

// The status window's server list: a table in the seven columns of a client's own threads,
// one row a process of the server, a status the window translates ("0" active, "1" waiting),
// not a drug query nor a bare acknowledgement.
TEST(PracticeServer, ServerStatusListsItsProcessesAsATable) {
  TPracticeServer server;
  server.Exchange("/hl7/", History("ORU^R01^ORU_R01", "H1", "Citizen^Jane||19600201", "kept"));
  server.Exchange("/hl7/", HistoryQuery("Q1", "^Citizen^Jane", "19600201"));
  const auto reply = server.Exchange(
      "/hl7/", Message("VQQ^Q01", "V1", "VTQ|V1|T|SERVER_STATUS^^L\r"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(Lines(*reply, "MSA"), (std::vector<std::string>{"MSA|AA|V1"}));
  EXPECT_EQ(Lines(*reply, "RDF"),
            (std::vector<std::string>{
                "RDF|7|ThreadID^ST^10~Status^NM^12~Task^ST^40~Info^^40~Start Execution^TS^20~"
                "End Execution^TS^20~Execution Time^NM^6"}));
  const std::vector<std::string> rows = Lines(*reply, "RDT");
  ASSERT_EQ(rows.size(), 2u) << *reply;
  EXPECT_EQ(rows[0], "RDT|1|0|HL7 listener|127.0.0.1:" + std::to_string(server.Port()) +
                         "|20260101120000||0");
  EXPECT_EQ(rows[1],
            "RDT|2|1|Message store|2 messages kept, 1 run by the rules|20260101120000||0");
  EXPECT_EQ(server.Calls().back(), "STATUS");
}

// The status window's GELLO log: one run of the server's rules over each message it kept that is
// not a query, listed after the number asked for (all for none), each with the front end's text
// for a run that returned nothing and the message's own time; a run's data is its variables as
// JSON, the message's type, control ID and patient; a number the log does not hold has none.
TEST(PracticeServer, GelloLogListsARunPerMessageKeptAndGivesEachRunsData) {
  TPracticeServer server;
  const auto gello = [&](const std::string& asked, const std::string& number) {
    const auto reply = server.Exchange(
        "/hl7/", Message("MFQ^M06", "G1",
                         "QRD||R|I|Q1||||||" + asked + "|" + number + "\rQRF\r"));
    EXPECT_TRUE(reply);
    if (reply) {
      EXPECT_EQ(Lines(*reply, "MSA"), (std::vector<std::string>{"MSA|AA|G1"}));
    }
    return reply ? Lines(*reply, "RDT") : std::vector<std::string>{};
  };
  EXPECT_TRUE(gello("RETRIEVE_GELLO_LOG", "0").empty()) << "nothing kept, nothing run";
  server.Exchange("/hl7/", History("ORU^R01^ORU_R01", "H1", "Citizen^Jane||19600201", "kept"));
  server.Exchange("/hl7/",
                  Message("QRY^R02", "Q7", "QRD||R|I|Q7||||Citizen^Jane|CURRENT_PATIENT_HISTORY\r"));
  server.Exchange("/hl7/", Message("REF^I12", "R2", "PID|1||||O'Neil^Ann\\E\\x\r"));
  const auto header = server.Exchange(
      "/hl7/", Message("MFQ^M06", "G0", "QRD||R|I|Q1||||||RETRIEVE_GELLO_LOG|0\rQRF\r"));
  ASSERT_TRUE(header);
  EXPECT_EQ(Lines(*header, "RDF"),
            (std::vector<std::string>{"RDF|3|Id^NM^10~Message^ST^200~Timestamp^TS^26"}));
  const struct {
    std::string After;
    std::vector<std::string> Rows;
  } lists[] = {
      {"0",
       {"RDT|1|gello completed - returned null|20260101",
        "RDT|2|gello completed - returned null|20260101"}},
      {"", {"RDT|1|gello completed - returned null|20260101",
            "RDT|2|gello completed - returned null|20260101"}},
      {"1", {"RDT|2|gello completed - returned null|20260101"}},
      {"2", {}},
      {"99", {}},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE("after " + list.After);
    EXPECT_EQ(gello("RETRIEVE_GELLO_LOG", list.After), list.Rows);
  }
  const struct {
    std::string Number;
    std::vector<std::string> Rows;
  } data[] = {
      {"1",
       {"RDT|1|{\"messageType\":\"ORU\\S\\R01\\S\\ORU_R01\",\"controlID\":\"H1\","
        "\"patient\":\"Citizen\\S\\Jane\"}"}},
      // The patient's name as it came (a backslash in it), the JSON's backslash escaped in the
      // JSON, and the JSON's text escaped on the wire.
      {"2",
       {"RDT|2|{\"messageType\":\"REF\\S\\I12\",\"controlID\":\"R2\","
        "\"patient\":\"O'Neil\\S\\Ann\\E\\\\E\\x\"}"}},
      {"3", {}},
      {"0", {}},
      {"", {}},
      {"x", {}},
  };
  for (const auto& one : data) {
    SCOPED_TRACE("data of " + one.Number);
    EXPECT_EQ(gello("RETRIEVE_GELLO_LOG_DATA", one.Number), one.Rows);
  }
  EXPECT_EQ(server.Calls().back(), "GELLO DATA x");
  EXPECT_EQ(server.Messages("MFQ").size(), 0u) << "queries, not messages kept";
}

// The records file: what is written reads back the same, line ends and tabs inside a text
// included; a record cut short or with a bad head ends the reading, the records before it kept.
TEST(PracticeServer, RecordsTextReadsBackWhatWasWrittenAndStopsAtACutRecord) {
  const std::vector<TReceivedMessage> messages = {
      {"ORU^R01^ORU_R01", "H1", "MSH|^~\\&|A\rPID|1\rOBX|1|ST|X||a\tb\nc\r"},
      {"REF^I12", "", ""},
      {"ACK", "A9", "MSH|^~\\&|B\r"},
  };
  const std::string text = TPracticeServer::RecordsText(messages);
  const auto same = [](const std::vector<TReceivedMessage>& read,
                       const std::vector<TReceivedMessage>& expected) {
    if (read.size() != expected.size()) return false;
    for (std::size_t i = 0; i < read.size(); ++i)
      if (read[i].Type != expected[i].Type || read[i].ControlID != expected[i].ControlID ||
          read[i].Text != expected[i].Text)
        return false;
    return true;
  };
  EXPECT_TRUE(same(TPracticeServer::ReadRecordsText(text), messages));
  const std::vector<TReceivedMessage> firstTwo(messages.begin(), messages.begin() + 2);
  const std::string firstTwoText = TPracticeServer::RecordsText(firstTwo);
  const struct {
    const char* Name;
    std::string Text;
    std::vector<TReceivedMessage> Read;
  } cases[] = {
      {"empty", "", {}},
      {"the last record cut in its text", text.substr(0, text.size() - 3), firstTwo},
      {"the last record without its line end", text.substr(0, text.size() - 1), firstTwo},
      {"the last head cut", firstTwoText + "ACK\tA9", firstTwo},
      {"a length that is not a number", firstTwoText + "ACK\tA9\tx\nabc\n", firstTwo},
      {"a length past the end", firstTwoText + "ACK\tA9\t999\nabc\n", firstTwo},
      {"a head of two fields", firstTwoText + "ACK\t3\nabc\n", firstTwo},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(same(TPracticeServer::ReadRecordsText(c.Text), c.Read)) << c.Name;
}

// The byte sweep of a records file: whatever a cut or a flipped byte did to it, taking it and
// appending one record, then taking it again, keeps the appended record and every message the
// damaged file still holds whole (its head, text and line end as written), read back or in the
// copy kept beside.
TEST(PracticeServer, EveryDamageOfARecordsFileKeepsEveryWholeMessageAndTheNextOne) {
  const std::vector<TReceivedMessage> messages = {
      {"ORU^R01^ORU_R01", "H1", "MSH|^~\\&|A|||||||H1\rPID|1"},
      {"ACK", "A9", "MSH|^~\\&|B|||||||A9"},
      {"REF^I12", "R2", "MSH|^~\\&|C|||||||R2\rRF1|1"},
  };
  const std::string valid = TPracticeServer::RecordsText(messages);
  const TReceivedMessage added{"ORU^R01", "NEW", "MSH|^~\\&|N|||||||NEW"};
  int keptAside = 0;
  for (const TByteVariant& variant : ByteSweepVariants(valid, {"\t\n", 0})) {
    SCOPED_TRACE(variant.Name);
    ScopedFolder folder("halyard-records");
    const std::string file = folder.Write("records.txt", variant.Bytes);
    std::vector<std::string> readBack;
    try {
      std::string keptAs;
      TPracticeServer::TakeRecordsFile(file, keptAs);
      std::ofstream(file, std::ios::binary | std::ios::app)
          << TPracticeServer::RecordsText({added});
      std::string again;
      for (const TReceivedMessage& message : TPracticeServer::TakeRecordsFile(file, again))
        readBack.push_back(message.Text);
      EXPECT_TRUE(again.empty()) << "what was written reads whole";
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      continue;
    }
    EXPECT_NE(std::find(readBack.begin(), readBack.end(), added.Text), readBack.end());
    std::string copies;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      if (IsSetAsideNameOf(entry.path().filename().string(), "records.txt")) {
        std::ifstream in(entry.path(), std::ios::binary);
        copies.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ++keptAside;
      }
    for (const TReceivedMessage& message : messages) {
      const std::string record = TPracticeServer::RecordsText({message});
      if (variant.Bytes.find(record) == std::string::npos) continue;
      const bool readAgain =
          std::find(readBack.begin(), readBack.end(), message.Text) != readBack.end();
      EXPECT_TRUE(readAgain || copies.find(record) != std::string::npos)
          << "lost " << message.ControlID;
    }
  }
  EXPECT_GT(keptAside, 0);
}

TEST(PracticeServer, AnswersTheStaffRecordsAndTheHL7TablesItHolds) {
  TPracticeServer server;
  const auto staffQuery = [](const std::string& who) {
    return Message("MFQ^M02", "S1", "QRD|20260101|R|I|Q1||||" + who + "|||MASTER\r");
  };
  const auto tableQuery = [](const std::string& table) {
    return Message("VQQ^Q07", "T1", "VTQ|T9|T|HL7_MASTER_TABLE^^L|" + table + "^^L\r");
  };
  const auto doctorQuery = [](const std::string& criteria) {
    return Message("VQQ^Q01", "P1", "VTQ|P9|T|PROVIDERS^^L||" + criteria + "\r");
  };
  const std::string ben =
      "STF|0498765B|0498765B^^^AUSHICPR^UPIN~2233446^^^AUSHIC^PRES|Carter^Ben^^^Dr^MBBS||||A||1^^QD_ROUTABLE|"
      "^WPN^PH^^^^0298761234|1 Harbour Street^Bay View Clinic^Bayview^NSW^2000^AUS^O"
      "|||||||General practitioner";
  const std::string sam =
      "STF|0412345A|0412345A^^^AUSHICPR^UPIN|Specialist^Sam^^^Dr^FRACP||||A||1^^QD_ROUTABLE|^WPN^PH^^^^0298760001"
      "|20 Quay Street^Harbour Specialists^Harbourside^NSW^2001^AUS^O|||||||Consultant physician";
  const std::string alice =
      "STF|0487654A|0487654A^^^AUSHICPR^UPIN~2233445^^^AUSHIC^PRES|Author^Alice^^^Dr^MBBS||||A||1^^QD_ROUTABLE|"
      "^WPN^PH^^^^0298761234|1 Harbour Street^Bay View Clinic^Bayview^NSW^2000^AUS^O"
      "|||||||General practitioner";
  struct Case {
    const char* Name;
    std::string Query;
    std::vector<std::string> Rows;  // the reply's STF or RDT segments
    const char* RowName;
  };
  const Case cases[] = {
      {"a user by provider number", staffQuery("0487654A"), {alice}, "STF"},
      {"the practice's list, as the start-up asks", staffQuery("0487654A=UPIN~0498765B=UPIN"),
       {alice, ben}, "STF"},
      {"a provider the practice does not have", staffQuery("0000000X"), {}, "STF"},
      {"a user by name, as typed", staffQuery("^carter"), {ben}, "STF"},
      {"a user by number", staffQuery("0498765B"), {ben}, "STF"},
      {"another practice's provider by name and given name", staffQuery("^Spec^S"), {sam}, "STF"},
      {"another practice's provider by number", staffQuery("0412345A"), {sam}, "STF"},
      {"each with the job title the look-up lists", staffQuery("0423456B"),
       {"STF|0423456B|0423456B^^^AUSHICPR^UPIN|Cardiologist^Carla^^^Dr^FRACP||||A||1^^QD_ROUTABLE|"
        "^WPN^PH^^^^0295550002|5 Pulse Avenue^Heart Centre^Newtown^NSW^2042^AUS^O|||||||Cardiologist"},
       "STF"},
      {"a name nobody has", staffQuery("^Nobody"), {}, "STF"},
      {"existing doctors by surname", doctorQuery("SURNAME^^Carter"),
       {"RDT|0498765B|Carter|Ben||Dr|MBBS|"}, "RDT"},
      {"existing doctors by surname and first name",
       doctorQuery("SURNAME^^c~FIRSTNAME^^Ca"), {"RDT|0423456B|Cardiologist|Carla||Dr|FRACP|"},
       "RDT"},
      {"the address types",
       tableQuery("190"),
       {"RDT|H|Home|HL70190", "RDT|M|Mailing|HL70190", "RDT|O|Office|HL70190",
        "RDT|C|Current or temporary|HL70190"},
       "RDT"},
      {"a table the server does not hold", tableQuery("9999"), {}, "RDT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto reply = server.Exchange("/hl7/", c.Query);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Lines(*reply, "MSA").size(), 1u) << *reply;
    EXPECT_NE(reply->find("MSA|AA|"), std::string::npos) << *reply;
    EXPECT_EQ(Lines(*reply, c.RowName), c.Rows);
  }
  EXPECT_EQ(server.Calls(),
            (std::vector<std::string>{"STAFF 0487654A", "STAFF 0487654A 0498765B",
                                      "STAFF 0000000X", "STAFF NAME carter", "STAFF 0498765B",
                                      "STAFF NAME Spec S", "STAFF 0412345A", "STAFF 0423456B",
                                      "STAFF NAME Nobody",
                                      "PROVIDERS Carter", "PROVIDERS c Ca", "TABLE 190",
                                      "TABLE 9999"}));
  // Queries are answered, not kept as messages.
  EXPECT_TRUE(server.Messages().empty());
}

// The Medicare provider number's check: a six-digit stem, the practice location and the check
// character the weighted sum of both picks.
bool PassesTheMedicareCheck(const std::string& number) {
  static const std::string kLocations = "0123456789ABCDEFGHJKLMNPQRTUVWXY";
  static const std::string kChecks = "YXWTLKJHFBA";
  static const int kWeights[6] = {3, 5, 8, 4, 2, 1};
  if (number.size() != 8) return false;
  int sum = 0;
  for (int i = 0; i < 6; ++i) {
    if (number[i] < '0' || number[i] > '9') return false;
    sum += (number[i] - '0') * kWeights[i];
  }
  const std::size_t location = kLocations.find(number[6]);
  if (location == std::string::npos) return false;
  return kChecks[(sum + 6 * static_cast<int>(location)) % 11] == number[7];
}

// A real directory holds no provider number that fails the check, and the client addresses no
// one by such a number: every provider the double knows, of the practice or another one, has a
// number that passes, and the staff look-up answers it where the client takes it from.
TEST(PracticeServer, EveryProviderItKnowsHasANumberThatPassesTheMedicareCheck) {
  TPracticeServer server;
  std::vector<std::string> numbers;
  for (const TPracticeUser& user : server.Setup().Users) numbers.push_back(user.ProviderNumber);
  for (const TPracticeAddressee& addressee : server.Setup().Addressees)
    numbers.push_back(addressee.Provider.ProviderNumber);
  ASSERT_EQ(numbers.size(), 4u);
  EXPECT_FALSE(PassesTheMedicareCheck("0412345B")) << "the check bites";
  for (const std::string& number : numbers) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(PassesTheMedicareCheck(number));
    const auto reply = server.Exchange(
        "/hl7/", Message("MFQ^M02", "S1", "QRD|20260101|R|I|Q1||||" + number + "|||MASTER\r"));
    ASSERT_TRUE(reply);
    const std::vector<std::string> records = Lines(*reply, "STF");
    ASSERT_EQ(records.size(), 1u) << *reply;
    EXPECT_NE(records[0].find("|" + number + "^^^AUSHICPR^UPIN"), std::string::npos)
        << records[0];
  }
}

// The log-in's security token: the rights of the user the log-in names, as the token's line
// and the level's stored form; a name the practice does not know, or none, is refused.
TEST(PracticeServer, SecurityTokenGivesEachUserTheirRightsAndRefusesOthers) {
  TPracticeServer server;
  const auto tokenQuery = [](const std::string& params) {
    return Message("SPQ^Z01", "L1", "SPR|LOGIN|T|Security_Token^^L|" + params + "\r");
  };
  struct Case {
    const char* Name;
    std::string Params;
    std::vector<std::string> Rows;
    const char* Refusal;  // null: answered with the rows
  };
  // Capabilities 0-6, 8, 9, 12, 17, 18, 25 and 26; without 18 (prescribing) for Ben Carter.
  const Case cases[] = {
      {"the doctor", "UserName^ALICE", {"RDT|0487654A=Author\\S\\Alice|v1=101061503;v2=41,$7F,$13,$06,$06"},
       nullptr},
      {"the user without prescribing", "UserName^ben",
       {"RDT|0498765B=Carter\\S\\Ben|v1=100799359;v2=41,$7F,$13,$02,$06"}, nullptr},
      {"a name the practice does not know", "UserName^MALLORY", {}, "Unknown user MALLORY"},
      {"no name", "", {}, "The log-in names no user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto reply = server.Exchange("/hl7/", tokenQuery(c.Params));
    ASSERT_TRUE(reply);
    EXPECT_EQ(Lines(*reply, "RDT"), c.Rows);
    if (c.Refusal) {
      EXPECT_NE(reply->find("MSA|AE|L1|" + std::string(c.Refusal)), std::string::npos) << *reply;
    } else {
      EXPECT_EQ(Lines(*reply, "MSA"), std::vector<std::string>{"MSA|AA|L1"});
      EXPECT_EQ(Lines(*reply, "QAK"), std::vector<std::string>{"QAK|LOGIN|OK"});
    }
  }
  EXPECT_EQ(server.Calls(), (std::vector<std::string>{"RIGHTS ALICE", "RIGHTS ben",
                                                      "RIGHTS MALLORY", "RIGHTS "}));
  EXPECT_TRUE(server.Messages().empty());
}

// The terminology server's SNOMED Lite search (by text within a top-level concept) and its
// concept tree (the children of a parent), each one RDT holding the result set's XML.
TEST(PracticeServer, TerminologyAnswersTheSearchAndTheConceptTree) {
  TPracticeServer server;
  const auto query = [](const std::string& filter, const std::string& within) {
    return Message("MFQ^Z06", "C1", "QRD||||SNOMED_LITE|||||" + filter + "||" + within + "\r");
  };
  const auto ids = [](const std::string& reply) {
    std::vector<std::string> found;
    for (std::size_t at = reply.find("<ConceptID>"); at != std::string::npos;
         at = reply.find("<ConceptID>", at + 1))
      found.push_back(reply.substr(at + 11, reply.find('<', at + 11) - at - 11));
    return found;
  };
  struct Case {
    const char* Name;
    std::string Query;
    std::vector<std::string> Concepts;
  };
  const Case cases[] = {
      {"a finding by the start of its term", query("^asth", "404684003"), {"195967001"}},
      {"a word inside the term, as the search sends it", query("^infarct*", "404684003"),
       {"22298006"}},
      {"another hierarchy finds nothing", query("^asthma", "71388002"), {}},
      {"the children of a parent", query("CHILD_OF^", "49601007"), {"38341003", "22298006"}},
      {"the children of a parent that match", query("CHILD_OF^hyper", "49601007"), {"38341003"}},
      {"a food allergen", query("CHILD_OF^pean", "414284002"), {"256349002"}},
      {"a substance is no finding", query("^pean", "404684003"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto reply = server.Exchange("/hl7/", c.Query);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Lines(*reply, "MSA"), std::vector<std::string>{"MSA|AA|C1"});
    EXPECT_EQ(Lines(*reply, "QAK"), std::vector<std::string>{"QAK|SNOMED_LITE|OK"});
    EXPECT_EQ(Lines(*reply, "RDT").size(), 1u) << *reply;
    EXPECT_EQ(ids(*reply), c.Concepts) << *reply;
  }
  EXPECT_TRUE(server.Messages().empty()) << "queries are not kept as messages";
}

// The template server holds the practice's history archetype and nothing else.
TEST(PracticeServer, TemplateServerServesTheHistoryArchetype) {
  TPracticeServer server;
  const auto found = server.Exchange("/rest/template/byname?ARCHETYPEID=HL7V2-VMR.v1", "", "GET");
  ASSERT_TRUE(found);
  EXPECT_NE(found->find("<identifier>HL7V2-VMR.v1</identifier>"), std::string::npos) << *found;
  EXPECT_EQ(server.Exchange("/rest/template/byname?ARCHETYPEID=OTHER.v1", "", "GET"), "");
  EXPECT_EQ(server.Calls(),
            (std::vector<std::string>{"ARCHETYPE HL7V2-VMR.v1", "ARCHETYPE OTHER.v1"}));
}

TEST(PracticeServer, UpgradeCheckHearsNoReleaseOrAFailure) {
  TPracticeServer server;
  const std::string check =
      Message("SPQ^", "V1", "SPR|CLIENTS||Client_Version^^L|ClientName^HALYARD:LINUX-X86_64\\F\\\r");
  const auto none = server.Exchange("/hl7/", check);
  ASSERT_TRUE(none);
  ASSERT_EQ(Lines(*none, "RDT").size(), 1u) << "exactly one row, as the check asks";
  EXPECT_EQ(Lines(*none, "RDT")[0].rfind("RDT|HALYARD:LINUX-X86_64\\F\\|||||||", 0), 0u)
      << "the client's own row (its name escaped again) without a version: no release";
  ASSERT_EQ(Lines(*none, "RDF").size(), 1u);
  EXPECT_EQ(Lines(*none, "RDF")[0].rfind("RDF|17|", 0), 0u);

  server.SetUpgradeAnswer(TUpgradeAnswer::Failure, "Upgrade store offline");
  const auto failed = server.Exchange("/hl7/", check);
  ASSERT_TRUE(failed);
  EXPECT_EQ(Lines(*failed, "MSA"),
            (std::vector<std::string>{"MSA|AE|V1|Upgrade store offline"}));
  EXPECT_TRUE(Lines(*failed, "RDT").empty());
  EXPECT_EQ(server.Calls(), (std::vector<std::string>{"UPGRADE HALYARD:LINUX-X86_64|",
                                                      "UPGRADE HALYARD:LINUX-X86_64|"}));
}

#ifdef HALYARD_PRACTICE_SERVER
// The demo program: started with a profile folder, it names itself in the key store, answers
// on the port it wrote, and ends with status 0 on SIGTERM or when its run time is over.
TEST(PracticeServerProgram, RunsBoundedAndWritesTheProfile) {
  ScopedFolder home("practice-demo");
  const std::string portFile = home.File("port");
  const std::string config = home.File("config");
  const std::string records = home.File("records");
  const auto start = [&](const char* runFor) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("HOME", home.Path().c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      // Its log, as run.sh keeps it.
      if (std::FILE* log = std::fopen(home.File("practice-server.log").c_str(), "w"))
        ::dup2(::fileno(log), 1);
      ::execl(HALYARD_PRACTICE_SERVER, HALYARD_PRACTICE_SERVER, "--run-for", runFor,
              "--write-profile", "--port-file", portFile.c_str(), "--records", records.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return child;
  };
  const auto port = [&] {
    for (int wait = 0; wait < 200; ++wait) {
      std::ifstream in(portFile);
      int value = 0;
      if (in >> value) return value;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return 0;
  };
  const auto status = [](pid_t child) {
    int raw = 0;
    for (int wait = 0; wait < 400; ++wait) {
      if (::waitpid(child, &raw, WNOHANG) == child) return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &raw, 0);
    return -2;
  };

  const pid_t first = start("60");
  const int listening = port();
  ASSERT_GT(listening, 0);
  // The program's server answers as the double does (its port asked through a client of its own).
  TScopedFd fd = ConnectLoopback(listening);
  SendAll(fd.Get(), "POST /hl7/admin?METHOD=SERVER_ZDL_MESSAGE HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Content-Length: 1\r\nConnection: close\r\n\r\nx");
  EXPECT_NE(RecvAll(fd.Get(), TestTimeouts::Short()).find("ZDL|Bay View Clinic"), std::string::npos);
  std::ifstream registry(config + "/halyard/registry");
  const std::string profile((std::istreambuf_iterator<char>(registry)), {});
  EXPECT_NE(profile.find("StaticServers]"), std::string::npos) << profile;
  EXPECT_NE(profile.find("127.0.0.1:" + std::to_string(listening)), std::string::npos) << profile;
  // A message it keeps is logged with its content, a segment an indented line.
  TScopedFd sender = ConnectLoopback(listening);
  const std::string message = Message("ORU^R01", "M1", "PID|1||||CITIZEN^Jane\rOBX|1|ST|X||Walks daily\r");
  const auto post = [](int to, const std::string& body) {
    TScopedFd connection = ConnectLoopback(to);
    SendAll(connection.Get(), "POST /hl7/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                                  body);
    return RecvAll(connection.Get(), TestTimeouts::Short());
  };
  EXPECT_NE(post(listening, message).find("MSA|AA|M1"), std::string::npos);
  const std::string history =
      History("ORU^R01^ORU_R01", "H1", "Citizen^Jane||19600201", "kept across runs");
  EXPECT_NE(post(listening, history).find("MSA|AA|H1"), std::string::npos);
  const auto logged = [&] {
    std::ifstream in(home.File("practice-server.log"));
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  // The later message logged: the first is whole (an empty line ends each).
  for (int wait = 0; wait < 200 && logged().find("kept across runs") == std::string::npos; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_NE(logged().find("MESSAGE ORU^R01\n    MSH|"), std::string::npos) << logged();
  EXPECT_NE(logged().find("\n    PID|1||||CITIZEN^Jane\n    OBX|1|ST|X||Walks daily\n\n"),
            std::string::npos)
      << logged();
  ::kill(first, SIGTERM);
  EXPECT_EQ(status(first), 0) << "a signal ends it cleanly";

  // Started again with its records: the messages of the first run are kept, and the history
  // query answers from them.
  std::remove(portFile.c_str());
  const pid_t second = start("2");
  const int again = port();
  ASSERT_GT(again, 0);
  const std::string answer = post(again, HistoryQuery("Q1", "^Citizen^Jane", "19600201"));
  EXPECT_NE(answer.find(HistorySegments("Citizen^Jane||19600201", "kept across runs")),
            std::string::npos)
      << answer;
  EXPECT_EQ(status(second), 0) << "its run time ends it";
  std::ifstream kept(records, std::ios::binary);
  const std::vector<TReceivedMessage> keptMessages = TPracticeServer::ReadRecordsText(
      std::string((std::istreambuf_iterator<char>(kept)), {}));
  ASSERT_EQ(keptMessages.size(), 3u) << "both messages and the query";
  EXPECT_EQ(keptMessages[0].Text, message);
  EXPECT_EQ(keptMessages[1].Text, history);
  EXPECT_EQ(keptMessages[2].Type, "QRY^R02");
  EXPECT_EQ(std::system((std::string(HALYARD_PRACTICE_SERVER) + " --run-for 0 2>/dev/null").c_str()) >> 8, 2)
      << "an unbounded run is refused";
}
#endif

}  // namespace
}  // namespace halyard::testnet
