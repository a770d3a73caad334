// The e-prescribing queries against a fake stored-procedure server, the token in ORC-8, the
// order-notification entry, placer numbers, and authority script numbers drawn from a counter
// store on disk, also by two processes at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/ConfigObjects.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "prescribing/RegisterPrescribing.h"
#include "prescribing/UEPrescribing.h"
#include "support/DiskCounterStore.h"
#include "support/FakeStoredProcedureClient.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

// The fake registrar with new order identifiers of its own.
class TOrderIDRegistrar : public TFakeHL7Registrar {
 public:
  // The count goes up before it is used, so the first identifier is GRP1, and FOrders tells a test
  // how many were drawn.
  std::string NewOrderID() override { return "GRP" + std::to_string(++FOrders); }
  std::atomic<int> FOrders{0};
};

// Gives each test a counter store in a folder of its own, a registrar with predictable identifiers
// and a stored-procedure client that replays set answers and records its calls.
class EPrescribingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart. The folder is emptied first,
    // since an earlier process with the same id may have left a store whose counter would carry
    // on.
    FFolder = fs::temp_directory_path() / ("halyard-erx-" + std::to_string(::getpid()));
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
    RegisterHL7();
    RegisterPrescribing();
    // The store has to exist before the services are filled in, as they take both the store and
    // its global storage.
    Store = MakeRef<TDiskCounterStore>((FFolder / "Halyard.cnt.db3").string());
    TTestServices services;
    services.Store = Store;
    services.GlobalStorage = Store->Global();
    services.HL7Registrar = Registrar;
    StartTestFramework(services);
    // The lambda reads the Client member at every call, so a test that assigns a new client
    // redirects all later queries without installing the accessor again.
    SetStoredProcedureClientAccessor([this] { return TRef<IStoredProcedureClient>(Client); });
  }
  void TearDown() override {
    // The accessor holds a pointer to this fixture, so it is removed before anything else is taken
    // down.
    SetStoredProcedureClientAccessor(nullptr);
    ReleaseFrameworkConfig();
    StopTestFramework();
    // With an error code, a folder that cannot be removed does not throw and so does not fail the
    // test.
    std::error_code ignored;
    fs::remove_all(FFolder, ignored);
  }

  // Expects exactly one call since the client was made, which is why tests with several cases
  // assign a new client for each. The inputs are compared as a list, so their order counts too.
  void ExpectOneQuery(const std::string& procedure,
                      const std::vector<std::pair<std::string, std::string>>& inputs) {
    const auto calls = Client->Calls();
    // A failed ASSERT leaves this helper but not the calling test; it is here to protect the
    // access to calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].MessageType, THL7MessageType::mtORU_W);
    EXPECT_EQ(calls[0].ServerName, "DEFAULT");
    EXPECT_EQ(calls[0].TriggerEvent, "Z26");
    EXPECT_EQ(calls[0].QueryTag, "E_PRESCRIBING");
    EXPECT_EQ(calls[0].ProcedureName, procedure);
    std::vector<std::pair<std::string, std::string>> sent;
    for (const TStoredProcedureParam& p : calls[0].Parameters) {
      EXPECT_FALSE(p.IsList);
      // A parameter without values is compared as an empty text.
      sent.emplace_back(p.Name, p.Values.empty() ? "" : p.Values[0]);
    }
    EXPECT_EQ(sent, inputs);
  }

  // Scripts one row in which the status alone varies. The column names are in mixed case on
  // purpose of the lookup: "item_status" has to be found as well as "ORIGIN_GUID".
  void AnswerView(const std::string& status) {
    Client->Answer(kRetrievePrescriptionForView,
                   {{"item_status", "ST"}, {"ORIGIN_GUID", "ST"}, {"UPDATED_BY", "ST"},
                    {"UPDATED_DATE", "ST"}, {"INSTRUCTIONS", "ST"}},
                   {{status, "ORIGIN-1", "Dr Who", "20260101120000", "Take with food"}});
  }

  fs::path FFolder;
  TRef<TDiskCounterStore> Store;
  TRef<TOrderIDRegistrar> Registrar = MakeRef<TOrderIDRegistrar>();
  TRef<TFakeStoredProcedureClient> Client = MakeRef<TFakeStoredProcedureClient>();
};

// A barcode counts when the reply has exactly one row. Two rows give an empty text rather than the
// first value, and so does a reply without rows.
TEST_F(EPrescribingTest, TheBarcodeIsTheValueOfASingleRow) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    const char* expected;
  };
  const Case cases[] = {
      {{{"ETP-123"}}, "ETP-123"},
      {{{"ETP-123"}, {"ETP-456"}}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows.size());
    // A new client starts with no recorded calls, which ExpectOneQuery below needs in each round.
    Client = MakeRef<TFakeStoredProcedureClient>();
    Client->Answer(kGenerateETPBarcode, {{"BARCODE", "ST"}}, c.rows);
    EXPECT_EQ(GenerateETPBarcode(), c.expected);
    ExpectOneQuery("GENERATE_ETP_BARCODE", {});
  }
}

// The status is matched without regard to case, and an empty or unfamiliar one gives psUnknown.
// The other columns are still handed out then, so an unknown state does not mean that nothing was
// read.
TEST_F(EPrescribingTest, APrescriptionsStateIsReadByColumnName) {
  struct Case {
    const char* status;
    TPrescribingItemState expected;
  };
  const Case cases[] = {
      {"dispensed", TPrescribingItemState::psDispensed},
      {"CANCELLED", TPrescribingItemState::psCancelled},
      {"", TPrescribingItemState::psUnknown},
      {"Lost", TPrescribingItemState::psUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Client = MakeRef<TFakeStoredProcedureClient>();
    AnswerView(c.status);
    // The outputs start as "x", so one that the call leaves untouched shows up.
    std::string origin = "x", by = "x", date = "x", instructions = "x";
    EXPECT_EQ(RetrievePrescriptionForView("SCID-9", origin, by, date, instructions), c.expected);
    EXPECT_EQ(origin, "ORIGIN-1");
    EXPECT_EQ(by, "Dr Who");
    EXPECT_EQ(date, "20260101120000");
    EXPECT_EQ(instructions, "Take with food");
    ExpectOneQuery("RETRIEVE_PRESCRIPTION_FOR_VIEW", {{"SCID", "SCID-9"}});
  }

  // No rows: every output empty.
  Client = MakeRef<TFakeStoredProcedureClient>();
  std::string origin = "x", by = "x", date = "x", instructions = "x";
  EXPECT_EQ(RetrievePrescriptionForView("SCID-9", origin, by, date, instructions),
            TPrescribingItemState::psUnknown);
  // The joined text is empty only if all four outputs were cleared.
  EXPECT_EQ(origin + by + date + instructions, "");
}

TEST_F(EPrescribingTest, ARefreshSetsTheRecordAndItsFirstItemOnly) {
  // A record without medications: the refresh must still fill the record's own fields and not
  // reach for a first item.
  const TRef<IQDPrescriptionData> empty = MakeRef<TQDPrescriptionData>();
  empty->GetPrescriptionToken()->SetToken("SCID-1");
  AnswerView("Dispensed");
  RefreshPrescriptionState(empty);
  EXPECT_EQ(empty->GetOriginGUID(), "ORIGIN-1");
  EXPECT_EQ(empty->GetUpdatedBy(), "Dr Who");
  EXPECT_EQ(empty->GetUpdatedDate(), "20260101120000");
  // Checked before the second refresh, because that one adds another call to the same client. The
  // record's token is what goes out as SCID.
  ExpectOneQuery("RETRIEVE_PRESCRIPTION_FOR_VIEW", {{"SCID", "SCID-1"}});

  const TRef<IQDPrescriptionData> data = MakeRef<TQDPrescriptionData>();
  const TRef<IQDMedicationItem> first = MakeRef<TQDMedicationItem>();
  const TRef<IQDMedicationItem> second = MakeRef<TQDMedicationItem>();
  // Gives the second item a text the reply does not contain, so an update reaching it would be
  // noticed.
  second->SetInstructions("unchanged");
  data->AddMedication(first);
  data->AddMedication(second);
  RefreshPrescriptionState(data);
  EXPECT_EQ(first->GetePrescriptionState(), TPrescribingItemState::psDispensed);
  EXPECT_EQ(first->GetInstructions(), "Take with food");
  EXPECT_EQ(second->GetePrescriptionState(), TPrescribingItemState::psUnknown);
  EXPECT_EQ(second->GetInstructions(), "unchanged");

  // A failed query raises and sets nothing.
  Client->Fail(kRetrievePrescriptionForView, Exception(kServerRejectedCall));
  // Both the record and its item get a marker value; finding both unchanged shows that the query
  // runs before anything is assigned.
  first->SetInstructions("before");
  data->SetOriginGUID("before");
  EXPECT_THROW(RefreshPrescriptionState(data), Exception);
  EXPECT_EQ(data->GetOriginGUID(), "before");
  EXPECT_EQ(first->GetInstructions(), "before");
}

TEST_F(EPrescribingTest, ThePatientsStatusReadsItsFlagsAndMissingColumnsAsFalse) {
  // The reply leaves out EPRESCRIBING_ONLINE, which must read as false rather than raise. Its IHI
  // differs from the one asked for, so the result is shown to come from the reply and not from the
  // argument.
  Client->Answer(kQueryEPrescribingStatus, {{"IHI", "ST"}, {"ihi_status", "ST"}},
                 {{"8003608166690503", "True"}});
  const TEPrescribingStatus status = QueryEPrescribingStatus("8003608166690000", "P100");
  EXPECT_EQ(status.IHI, "8003608166690503");
  EXPECT_TRUE(status.IHIStatus);
  EXPECT_FALSE(status.EPrescribingOnline);
  ExpectOneQuery("QUERY_EPRESCRIBING_STATUS",
                 {{"IHI", "8003608166690000"}, {"PatientID", "P100"}});

  Client = MakeRef<TFakeStoredProcedureClient>();
  // Here all the columns are declared but no row follows, the other way for a value to be absent.
  Client->Answer(kQueryEPrescribingStatus,
                 {{"IHI", "ST"}, {"IHI_STATUS", "ST"}, {"EPRESCRIBING_ONLINE", "ST"}}, {});
  const TEPrescribingStatus none = QueryEPrescribingStatus("8003608166690000", "P100");
  EXPECT_EQ(none.IHI, "") << "a reply without rows gives an empty IHI";
  EXPECT_FALSE(none.IHIStatus);
  EXPECT_FALSE(none.EPrescribingOnline);

  // A failed query raises, so a caller can tell it from a patient whose flags are all false.
  Client->Fail(kQueryEPrescribingStatus, Exception(kServerRejectedCall));
  EXPECT_THROW(QueryEPrescribingStatus("1", "2"), Exception);
}

// ORC-8 holds the token in its first subcomponent and the kind of prescription in the second. The
// token is returned when the kind is exactly one of the two known names: "prescription_paper" in
// lower case gives an empty token. A segment that ends before ORC-8 reads as empty as well.
TEST_F(EPrescribingTest, TheTokenTravelsInORC8) {
  struct Case {
    const char* orc;
    const char* expectedToken;
    bool electronic;
  };
  const Case reads[] = {
      {"ORC|NW|1||||||SCID-1&PRESCRIPTION_EPRESCRIBING&&L", "SCID-1", true},
      {"ORC|NW|1||||||SCID-2&PRESCRIPTION_PAPER&&L", "SCID-2", false},
      {"ORC|NW|1||||||SCID-3&prescription_paper&&L", "", false},
      {"ORC|NW|1||||||SCID-4&OTHER", "", false},
      {"ORC|NW|1", "", false},
  };
  for (const Case& c : reads) {
    SCOPED_TRACE(c.orc);
    const TRef<IORC> orc = Supports<IORC>(THL7ComboBase::SegmentFromString("ORC", c.orc));
    // A segment that could not be parsed stops the test here instead of being used as null below.
    ASSERT_TRUE(orc);
    EXPECT_EQ(ReadERXTokenFromORC(orc), c.expectedToken);
    EXPECT_EQ(IsElectronicPrescriptionORC(orc), c.electronic);
  }

  const TRef<IORC> orc =
      Supports<IORC>(THL7ComboBase::SegmentFromString("ORC", "ORC|NW|1||||||OLD&OTHER&2.16&ISO"));
  // Writing over a filled field replaces the first, second and fourth subcomponents and leaves the
  // third: OLD, OTHER and ISO change, while 2.16 stays.
  WriteERXTokenToORC(orc, "SCID-5", TPrescriptionSelectionType::psltElectronic);
  EXPECT_EQ(THL7ComboBase::SegmentString("ORC", orc),
            "ORC|NW|1||||||SCID-5&PRESCRIPTION_EPRESCRIBING&2.16&L");
  EXPECT_TRUE(IsElectronicPrescriptionORC(orc));
  // A second write changes the kind too, so the same segment turns from electronic to paper.
  WriteERXTokenToORC(orc, "SCID-6", TPrescriptionSelectionType::psltPaper);
  EXPECT_EQ(ReadERXTokenFromORC(orc), "SCID-6");
  EXPECT_FALSE(IsElectronicPrescriptionORC(orc));
}

TEST_F(EPrescribingTest, TheOrderNotificationCarriesTheToken) {
  THL7ComboBase combo;
  combo.LoadFromString("MSH|^~\\&|HALYARD|TEST|||20260101||ORM^O01|1|P|2.3.1\rORC|NW|1\r");
  const TRef<IPrescriptionToken> token = MakeRef<TPrescriptionToken>();
  token->SetToken("SCID-7");
  token->SetMobileNumber("0412 345 678");
  token->SetEmailAddress("pat@example.org");
  // The entry is added through the decoder to the message that `combo` holds, so the text has to
  // be taken after this call.
  AddSendOrderNotification(combo.HL7Decoder(), token);
  const std::string text = combo.AsString();
  // Each line is searched for on its own; the running numbers 1 to 5 and 1.1 to 1.5 inside the
  // lines fix their sequence. The token goes into the fourth, the third is sent without a value,
  // and the last is given without its closing \r, so it may end the message.
  for (const char* line :
       {"OBX|1|ST|428481002^Telephone Number^SCT|1.1|0412 345 678||||||F\r",
        "OBX|2|ST|424966008^Email Address^SCT|1.2|pat@example.org||||||F\r",
        "OBX|3|ST|at0004^Data Access Key^99A-2C1CFB9208470058|1.3|||||||F\r",
        "OBX|4|ST|at0005^Retrieval Key^99A-2C1CFB9208470058|1.4|SCID-7||||||F\r",
        "OBX|5|CE|at0006^Order Type^99A-2C1CFB9208470058|1.5|761938008^Medicinal Prescription "
        "Record^SCT||||||F"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
  }
}

// Both numbers come from one identifier: the group takes GRP1 and the order takes GRP1-1. A second
// call must leave them alone, since a prescription has to keep the numbers it was given.
TEST_F(EPrescribingTest, PlacerNumbersAreGivenOnceAndOnlyToNewPrescriptions) {
  const TRef<IQDPrescriptionData> data = MakeRef<TQDPrescriptionData>();
  AssignPlacerNumbers(data);
  EXPECT_EQ(data->GetPrescriptionPlacerGroupNumberID(), "GRP1");
  EXPECT_EQ(data->GetPrescriptionPlacerOrderNumberID(), "GRP1-1");
  AssignPlacerNumbers(data);
  EXPECT_EQ(data->GetPrescriptionPlacerGroupNumberID(), "GRP1");
  EXPECT_EQ(data->GetPrescriptionPlacerOrderNumberID(), "GRP1-1");

  const TRef<IQDPrescriptionData> edited = MakeRef<TQDPrescriptionData>();
  // With the edit status no numbers are assigned, although both fields are empty.
  edited->SetPrescriptionStatusType(TPrescriptionStatusType::pstEdit);
  AssignPlacerNumbers(edited);
  EXPECT_EQ(edited->GetPrescriptionPlacerGroupNumberID(), "");
  EXPECT_EQ(edited->GetPrescriptionPlacerOrderNumberID(), "");

  const TRef<IQDPrescriptionData> half = MakeRef<TQDPrescriptionData>();
  // One number already present is enough to stop the assignment, so the group stays empty instead
  // of getting one that does not fit KEPT-1.
  half->SetPrescriptionPlacerOrderNumberID("KEPT-1");
  AssignPlacerNumbers(half);
  EXPECT_EQ(half->GetPrescriptionPlacerGroupNumberID(), "");
  // Four calls drew a single identifier, so the skipped ones did not use any up.
  EXPECT_EQ(Registrar->FOrders.load(), 1);
}

// The digit is appended on the right: 123 has the sum 6 and gives 1236, and 1234567 has the sum
// 28, which leaves 1 and gives 12345671. A sum divisible by nine, as 63 for 9999999, gives 0.
TEST(AuthorityScriptNumber, TheCheckDigitIsTheDigitSumModuloNine) {
  const std::pair<std::int32_t, std::int64_t> cases[] = {
      {0, 0}, {99, 990}, {5, 55}, {123, 1236}, {9999999, 99999990}, {1234567, 12345671}};
  for (const auto& [n, expected] : cases) EXPECT_EQ(AppendCheckDigit(n), expected) << n;
}

// The stored value is the last number used. Drawing adds one, stores it, appends the check digit
// and pads to eight characters: 122 becomes 123, then 1236, then "00001236". After 9999999, the
// largest that leaves room for the check digit, counting starts again at 1, as it does from a
// missing or negative value.
TEST_F(EPrescribingTest, ScriptNumbersCountOnInTheStoreAndWrapAfterSevenDigits) {
  struct Case {
    int stored;  // -1: no value yet
    const char* expected;
    int storedAfter;
  };
  const Case cases[] = {
      {-1, "00000011", 1},        {1, "00000022", 2},
      {122, "00001236", 123},     {9999998, "99999990", 9999999},
      {9999999, "00000011", 1},   {-5, "00000011", 1},
  };
  const TRef<IebCounterStorage> counters = Store->CounterStore();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Here -1 deletes the key instead of being stored; the row with -5 covers a negative value in
    // the store.
    if (c.stored == -1)
      counters->DeleteKey(kAuthorityScriptSection, kAuthorityScriptSequenceKey);
    else
      counters->WriteInteger(kAuthorityScriptSection, kAuthorityScriptSequenceKey, c.stored);
    EXPECT_EQ(NewAuthorityScriptNumber(), c.expected);
    EXPECT_EQ(counters->ReadInteger(kAuthorityScriptSection, kAuthorityScriptSequenceKey, 0),
              c.storedAfter)
        << "the number handed out is the one stored";
  }
}

// Writes every byte of `data` to `fd`.
bool WriteAllScriptNumbers(int fd, const std::string& data) {
  const char* at = data.data();
  size_t size = data.size();
  // A write to a pipe may take fewer bytes than offered, so the loop goes on from where the last
  // one stopped.
  while (size > 0) {
    const ssize_t done = ::write(fd, at, size);
    if (done <= 0) return false;
    at += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

// Reads until the stream ends, which happens once every copy of the pipe's write end is closed. A
// copy left open in the parent would keep this waiting forever.
std::vector<std::string> ReadScriptNumbers(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  std::vector<std::string> numbers;
  // A record is eight digits and a line break, so 18 bytes give the numbers at 0 and 9. An
  // incomplete record at the end is dropped and shows up as a wrong count in the test.
  for (size_t at = 0; at + 9 <= text.size(); at += 9) numbers.push_back(text.substr(at, 8));
  return numbers;
}

TEST_F(EPrescribingTest, TwoProcessesDrawingAtOnceNeverGetTheSameNumber) {
  constexpr int kEach = 150;
  // Both children wait on this pipe until the parent writes to it, so that their draws overlap
  // instead of the first finishing before the second is started.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  std::vector<int> readEnds;
  for (int child = 0; child < 2; ++child) {
    // Each child reports through a pipe of its own. The parent closes its write end before the
    // next fork; otherwise the second child would inherit it and hold the first stream open.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      ::close(gate[1]);
      ::alarm(60);
      char go;
      // The child has closed its own write end of the gate, so if the parent goes away the read
      // ends without a byte and the child exits with 3 instead of hanging.
      if (::read(gate[0], &go, 1) != 1) ::_exit(3);
      int status = 0;
      try {
        // The exit code tells what went wrong: 4 for a failed write, 2 for an exception while
        // drawing. Leaving by _exit keeps the child from running the parent's teardown, which
        // would delete the shared folder.
        for (int i = 0; i < kEach; ++i)
          if (!WriteAllScriptNumbers(fds[1], NewAuthorityScriptNumber() + "\n")) ::_exit(4);
      } catch (...) {
        status = 2;
      }
      ::close(fds[1]);
      ::_exit(status);
    }
    ::close(fds[1]);
    children.push_back(pid);
    readEnds.push_back(fds[0]);
  }
  ::close(gate[0]);
  // One byte for each child; each reads exactly one.
  ASSERT_TRUE(WriteAllScriptNumbers(gate[1], "gg"));
  ::close(gate[1]);
  std::vector<std::string> first;
  // The two pipes are drained at the same time, so neither child is held up by a full pipe while
  // the other is being read.
  std::thread reader([&] { first = ReadScriptNumbers(readEnds[0]); });
  const std::vector<std::string> second = ReadScriptNumbers(readEnds[1]);
  reader.join();
  for (int fd : readEnds) ::close(fd);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child ended by its alarm did not exit normally and fails here, as does one with a nonzero
    // code.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  ASSERT_EQ(first.size(), size_t{kEach});
  ASSERT_EQ(second.size(), size_t{kEach});
  // Repeats within the first child's numbers vanish here and show as a total below 300; a number
  // that both children drew fails at the insertion.
  std::set<std::string> seen(first.begin(), first.end());
  for (const std::string& number : second) EXPECT_TRUE(seen.insert(number).second) << number;
  EXPECT_EQ(seen.size(), size_t{2 * kEach});
  // The sequence ran on without a gap: the numbers are those of 1 to 300.
  EXPECT_EQ(*seen.begin(), "00000011");
  // The counter stands at 300 after 300 draws, so no draw was lost or counted twice. Reading it in
  // the parent also shows that the children's changes reached the store on disk.
  EXPECT_EQ(Store->CounterStore()->ReadInteger(kAuthorityScriptSection,
                                               kAuthorityScriptSequenceKey, 0),
            2 * kEach);
}

}  // namespace
}  // namespace halyard
