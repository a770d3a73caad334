// A practice's messaging server on the loopback over plain HTTP, for the walk tests and the demo
// program: it answers what the client asks of the practice's server on its roads. The
// administration requests ("/hl7/admin": the practice's ZDL message, "ALIVE" and the other
// checks answer "OK"); on "/hl7/" the log-in's security token (the rights of the user the
// log-in names, or a refusal for a name it does not know), the staff master file's queries by
// provider number and by name (the practice's users' and other practices' providers' STF
// records, with their prescriber numbers), the doctors' look-up (VTQ "PROVIDERS"), the HL7
// tables' query (VTQ "HL7_MASTER_TABLE": a few fixed tables, none for another number), the drug
// database's queries (answered by a TFakeDrugServer in process: searches, product information,
// interactions, CMI), the data repository's SPQ^Z22 exchange (the table list and each table's
// rows with their DSC pointer), the status window's server processes ("SERVER_STATUS") and GELLO
// execution log (MFQ^M06 "RETRIEVE_GELLO_LOG" and "RETRIEVE_GELLO_LOG_DATA"), the upgrade check's "Client_Version" call ("none" or a
// failure), any other stored procedure (the user messages) with an empty result, the patient
// history query (QRY^R02 "CURRENT_PATIENT_HISTORY", by name or by identifier and name, with the
// date of birth: the last history kept for that patient, or no patient), the script history
// query (QRY^R0R "CURRENT_SCRIPT_HISTORY_BY_ID": the prescription orders kept for that patient),
// and every other message, which is kept and acknowledged as set (AA, AE with a text, or no
// answer at all). Every message and query is recorded for the tests to read; the two history
// queries are kept like messages too, though the server's rules run only over the others.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/net/FakeDrugServer.h"
#include "support/net/FakeHttpServer.h"

namespace halyard::testnet {

// The fields of a ZDL segment that the client reads.
struct TZDLFields {
  std::string PracticeName;
  std::string PracticeID;  // an HD: "BAYVIEW^1.2.36.1^L"
  std::string Doctors;     // repeating XCN
  std::string UnicodeAware;
  std::string UnicodeDetectionDisabled;
};

// The MFN message holding one ZDL segment, as the server answers "METHOD=SERVER_ZDL_MESSAGE".
std::string ZDLMessage(const TZDLFields& zdl);

// The capability numbers of a user's rights (the program's permission catalogue): a doctor of
// the practice posts and views results, marks them reviewed, edits the client's configuration,
// sends reports of every type, looks up staff records, reads the drug database and prescribes.
inline constexpr int kRightPostResults = 0;
inline constexpr int kRightViewMIMS = 17;
inline constexpr int kRightPrescribe = 18;
std::vector<int> DoctorRights();
// The same without prescribing.
std::vector<int> NonPrescriberRights();
// The stored text form of a user level with those capabilities ("v1=<mask>;v2=41,$XX,...").
std::string UserLevelText(const std::vector<int>& capabilities);

// One user (a provider) of the practice; the prescriber number and degree go into the staff
// record the server answers for the provider number. The log-in name is the user name the
// server knows the user by (compared without regard to case), the rights what its security
// token gives.
struct TPracticeUser {
  std::string ProviderNumber;
  std::string Family;
  std::string Given;
  std::string PrescriberNumber;
  std::string Degree = "MBBS";
  std::string LoginName = {};
  std::vector<int> Rights = DoctorRights();
  // The staff record's job title (STF-18), which the provider look-up lists.
  std::string JobTitle = "General practitioner";
};

// The practice's office, as each user's staff record gives it.
struct TPracticeOffice {
  std::string Street = "1 Harbour Street";
  std::string Suburb = "Bayview";
  std::string State = "NSW";
  std::string Postcode = "2000";
  std::string Phone = "0298761234";
};

// A provider of another practice the server's directory holds: an addressee.
struct TPracticeAddressee {
  TPracticeUser Provider;
  std::string PracticeName;
  TPracticeOffice Office;
};

struct TPracticeSetup {
  std::string PracticeName = "Bay View Clinic";
  std::string PracticeID = "BAYVIEW^1.2.36.1^L";
  // Alice Author is a doctor with every right; Ben Carter may not prescribe.
  std::vector<TPracticeUser> Users = {
      {"0487654A", "Author", "Alice", "2233445", "MBBS", "alice", DoctorRights()},
      {"0498765B", "Carter", "Ben", "2233446", "MBBS", "ben", NonPrescriberRights()}};
  TPracticeOffice Office;
  // Providers of other practices, found by the staff and doctor look-ups with the users. Every
  // provider number passes the Medicare check, as those of a real directory do: the client
  // addresses no one by a number that fails it.
  std::vector<TPracticeAddressee> Addressees = {
      {{"0412345A", "Specialist", "Sam", "", "FRACP", {}, DoctorRights(), "Consultant physician"},
       "Harbour Specialists",
       {"20 Quay Street", "Harbourside", "NSW", "2001", "0298760001"}},
      {{"0423456B", "Cardiologist", "Carla", "", "FRACP", {}, DoctorRights(), "Cardiologist"},
       "Heart Centre",
       {"5 Pulse Avenue", "Newtown", "NSW", "2042", "0295550002"}}};
  // MSH-14 of the data repository's replies: the server's repository the workstation copies.
  std::string RepositoryIdentifier = "BAYVIEW-REPOSITORY";
};

// A data repository table as the server holds it: the columns after "Key" and "DeleteDate"
// ("name^type" as the RDF writes them) and the rows' values (key and delete date first).
struct TRepositoryTable {
  std::vector<std::string> Columns;
  std::vector<std::vector<std::string>> Rows;
  bool FullText = true;
  // The continuation pointer the server's current state has; a client holding it is up to date.
  std::string Pointer = "1";
};

// A message the server received that was not a query.
struct TReceivedMessage {
  std::string Type;  // MSH-9 with its components: "ORU^R01"
  std::string ControlID;
  std::string Text;  // the whole ER7 text as it came
};

// A concept of the terminology server: its id, preferred term, top-level concept and parent.
struct TDemoConcept {
  std::string ID;
  std::string Title;
  std::string TopLevel;
  std::string Parent;
};

// The practice's history archetype, the record's entry in a history the server keeps.
inline constexpr const char* kDemoHistoryArchetypeID = "HL7V2-VMR.v1";
// What the patient history query asks for (QRD-10), by name or by the group's identifier.
inline constexpr const char* kPatientHistoryQuery = "CURRENT_PATIENT_HISTORY";
inline constexpr const char* kPatientHistoryByIDQuery = "CURRENT_PATIENT_HISTORY_BY_ID";
// What the script history query asks for (QRD-10), by the patient's identifier.
inline constexpr const char* kScriptHistoryQuery = "CURRENT_SCRIPT_HISTORY_BY_ID";

enum class TAcknowledgement { Accept, Error, Silent };
enum class TUpgradeAnswer { None, Failure };

class TPracticeServer {
 public:
  explicit TPracticeServer(TPracticeSetup setup = {});
  ~TPracticeServer();
  TPracticeServer(const TPracticeServer&) = delete;
  TPracticeServer& operator=(const TPracticeServer&) = delete;

  int Port() const { return FHttp.Port(); }
  const TPracticeSetup& Setup() const { return FSetup; }
  // The ZDL message the server answers.
  std::string ZDL() const;
  // The staff record (STF segment) of a user of the practice.
  std::string StaffRecord(const TPracticeUser& user) const;
  // The staff record of a provider of another practice.
  std::string StaffRecord(const TPracticeAddressee& addressee) const;

  // How messages are acknowledged from now on: AA, AE with `errorText` in MSA-3 and ERR, or no
  // answer (the connection closes). With `onlyContaining`, only messages holding that text are
  // answered so; every other message is accepted.
  void Acknowledge(TAcknowledgement answer, std::string errorText = {},
                   std::string onlyContaining = {});
  // What the upgrade check hears: no release for the client, or an AE with `failureText`.
  void SetUpgradeAnswer(TUpgradeAnswer answer, std::string failureText = {});
  // A data repository table the server offers (replacing one of that name).
  void SetTable(const std::string& name, TRepositoryTable table);
  // The rows ("code", "text", "coding system") of an HL7 table the server offers, replacing the
  // table of that number; the VTQ query "HL7_MASTER_TABLE" reads them.
  void SetHL7Table(int number, std::vector<std::vector<std::string>> rows);
  // The drug database behind the server; its modes, rows and REST replies may be set.
  TFakeDrugServer& Drugs() { return *FDrugs; }

  // Messages kept by an earlier run of the server, placed before any received since; the
  // history query answers from them as from its own.
  void KeepEarlierMessages(const std::vector<TReceivedMessage>& earlier);
  // The messages as a records file keeps them, each a line "<type> TAB <control ID> TAB <length
  // of the text>" followed by the text as it came and a line end; and read back from that
  // form. Reading stops at the first record that does not parse (a file cut short keeps the
  // records before it).
  static std::string RecordsText(const std::vector<TReceivedMessage>& messages);
  static std::vector<TReceivedMessage> ReadRecordsText(const std::string& text);
  // The same, with where the reading stopped: the text's size when it read whole.
  static std::vector<TReceivedMessage> ReadRecordsText(const std::string& text,
                                                       std::size_t& readTo);
  // The records file of an earlier run taken for this one: its records read, then the file
  // written again whole with them, so that what this run appends follows a whole record. A file
  // that does not read whole to its end is first kept beside itself under a name of its own,
  // given in `keptAs`, so that no record after a damaged one is lost. No file is no records.
  static std::vector<TReceivedMessage> TakeRecordsFile(const std::string& fileName,
                                                       std::string& keptAs);
  // The messages kept so far, all or those whose MSH-9 starts with `typePrefix` ("ORU", "OMG").
  std::vector<TReceivedMessage> Messages(const std::string& typePrefix = {}) const;
  // Waits (bounded) until `count` messages of that type have come.
  bool WaitForMessages(const std::string& typePrefix, std::size_t count,
                       std::chrono::milliseconds timeout) const;
  // Posts `body` to `target` ("/hl7/" or "/hl7/admin?METHOD=...", or sends another `method`) on a
  // connection of its own, as
  // the client's HTTP connection does, and gives the reply's body; nullopt when the server closed
  // the connection without answering. Raises std::runtime_error when no HTTP reply can be read.
  std::optional<std::string> Exchange(const std::string& target, const std::string& body,
                                      const std::string& method = "POST") const;

  // The calls made, in order: "ADMIN <METHOD>", "STAFF <provider numbers>" (blank-separated),
  // "STAFF NAME <family> <given>", "PROVIDERS <surname> <first name>", "RIGHTS <user name>",
  // "TERMINOLOGY [CHILD_OF] <top level or parents> <text>", "ARCHETYPE <id>",
  // "HISTORY <family> <given>" (after the query's "MESSAGE QRY^R02"), "SCRIPTS <patient
  // identifier> <orders answered>" (after the query's "MESSAGE QRY^R0R"),
  // "TABLE <number>", "STATUS" (the server's processes), "GELLO LOG <after>" and
  // "GELLO DATA <number>" (its GELLO execution log), "DRUGS <query name>",
  // "REPOSITORY <procedure> <table>", "UPGRADE <client name>", "QUERY <tag> <procedure>", "MESSAGE <MSH-9>".
  std::vector<std::string> Calls() const;
  void Stop() { FHttp.Stop(); }

  // Whether the server's rules run over a message it kept: every one but the queries (a result,
  // a referral, an order, a patient's details).
  static bool RunByTheRules(const TReceivedMessage& kept);
  // The server's GELLO execution log: its rules run once over each message they run over, in the
  // order kept. Entry n (from 1) is the run over the n-th such message: the
  // front end's text for a run that returned nothing, the message's own time (MSH-7), and as the
  // run's data its variables, the message's type, control ID and patient (PID-5), as JSON.
  struct TGelloLogEntry {
    int Id = 0;
    std::string Message;
    std::string Timestamp;
    std::string DataJSON;
  };
  std::vector<TGelloLogEntry> GelloLogEntries() const;

  // The fixtures the demo and the walks use: an "Order Codes" table of a few laboratory and
  // imaging requests, and a drug database whose search for "testoprofen" finds one prescribable
  // item with two packs of product P100, which interacts with the current medication product
  // A200 ("Alphaprin 100 mg tablets", a salicylate, which also meets a recorded aspirin
  // allergy). Every name is made up.
  static TRepositoryTable DemoOrderCodes();
  // The HL7 tables the patient's details and the medication screens list: sex (1), marital
  // status (2), address type (190), route of administration (162) and country (399).
  static std::map<int, std::vector<std::vector<std::string>>> DemoHL7Tables();
  static void LoadDemoDrugs(TFakeDrugServer& drugs);
  // The writer's search as a drug database answers it: every beginning of "testoprofen" from
  // three letters on, in either case of its first letter, finds the demo's prescribable.
  static void LoadDemoDrugPrefixes(TFakeDrugServer& drugs);
  // The concepts the terminology server's SNOMED Lite search and concept tree answer from:
  // a few findings (asthma, hypertension, myocardial infarction, diabetes and their parents),
  // a procedure, a food allergen (peanut) and a drug allergen (aspirin).
  static const std::vector<TDemoConcept>& DemoConcepts();
  // The practice's history archetype "HL7V2-VMR.v1" as its template server holds it: a count,
  // a weight to one decimal place, a note and a score the archetype's rule calculates from the
  // count.
  static const char* DemoHistoryArchetype();
  // The demo's prescribable item (its two packs) and the current medication's pack that
  // interacts with it, as the catalogue's JSON.
  static const char* DemoPrescribableItemJSON();
  static const char* DemoCurrentMedicationJSON();

 private:
  THttpReply Admin(const THttpRequest& request);
  THttpReply HL7(const THttpRequest& request);
  THttpReply Template(const THttpRequest& request);
  std::string Terminology(const std::string& message);
  std::string Repository(const std::string& message);
  // The status window's "SERVER_STATUS" query: the server's processes as a table.
  std::string ServerStatus(const std::string& message);
  // The GELLO log's master-file queries: "RETRIEVE_GELLO_LOG", the entries after the number in
  // QRD-11, and "RETRIEVE_GELLO_LOG_DATA", the data of the entry numbered there.
  std::string GelloLog(const std::string& message, const std::string& asked);
  std::string Upgrade(const std::string& message);
  std::string Staff(const std::string& message, const std::vector<std::string>& numbers);
  std::string StaffByName(const std::string& message, const std::string& family,
                          const std::string& given);
  std::string Providers(const std::string& message);
  std::string Rights(const std::string& message);
  static bool IsPatientHistoryQuery(const std::string& message);
  // The ORF^R04 answer: the patient's segments and those of the history's results, from the
  // last history message kept for the patient; only the acknowledgement when there is none.
  std::string PatientHistory(const std::string& message);
  static bool IsScriptHistoryQuery(const std::string& message);
  // The answer to the script history query (QRY^R0R "CURRENT_SCRIPT_HISTORY_BY_ID"): the
  // prescription orders kept (ORM^O01 with an RXO) under the identifier QRD-8 names (their
  // PID-2; none for none), in the date range from QRF-2, latest first and at most QRD-7's
  // quantity, each as its patient and order segments; only the acknowledgement when there are
  // none.
  std::string ScriptHistory(const std::string& message);
  struct TOfficeOf {
    std::string PracticeName;
    TPracticeOffice Office;
  };
  std::string StaffRecordAt(const TPracticeUser& provider, const TOfficeOf& at) const;
  std::string HL7Table(const std::string& message, int number);
  void Record(std::string call);

  TPracticeSetup FSetup;
  std::unique_ptr<TFakeDrugServer> FDrugs;
  mutable std::mutex FLock;
  TAcknowledgement FAnswer = TAcknowledgement::Accept;
  std::string FErrorText;
  std::string FOnlyContaining;
  TUpgradeAnswer FUpgrade = TUpgradeAnswer::None;
  std::string FUpgradeFailure;
  std::map<std::string, TRepositoryTable> FTables;
  std::map<int, std::vector<std::vector<std::string>>> FHL7Tables;
  std::vector<TReceivedMessage> FMessages;
  std::vector<std::string> FCalls;
  TFakeHttpServer FHttp;
};

}  // namespace halyard::testnet
