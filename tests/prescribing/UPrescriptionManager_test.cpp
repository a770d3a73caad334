// The prescription manager: the prescriber found for each status, what an operation keeps of the
// existing prescription, the checks of pack, prescriber and patient in their order, and the
// save as ORM^O01 on "DEFAULT" with a synchronous control ID.
#include "prescribing/UPrescriptionManager.h"

#include <gtest/gtest.h>

#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7DTDecoder.h"
#include "medication/DrugServerConnection.h"
#include "prescribing/PrescribingExceptions.h"
#include "prescribing/PrescriptionOrderTestSupport.h"
#include "prescribing/UPrescriptionMessageBuilder.h"
#include "support/FakeHL7Connection.h"
#include "support/net/Loopback.h"
#include "support/net/MllpPeer.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

#include <set>

namespace halyard {
namespace {


// A provider cache whose records of `MasterOnly` come only from the master file.
class TMasterRegistrar : public TFakeHL7Registrar {
 public:
  // A cache lookup of a number in MasterOnly misses, while the same lookup with `useMaster` goes
  // on to the base class, as does any lookup of another number.
  TRef<IInterface> STFFromProviderNo(const std::string& providerNumber,
                                     const std::string& identifierTypeCode, bool useMaster,
                                     bool returnNilOnUpstreamException) override {
    // Logged before the miss is decided, so failed lookups appear in the list too.
    Asked.push_back(providerNumber + (useMaster ? "/master" : "/cache"));
    if (!useMaster && MasterOnly.count(providerNumber)) return nullptr;
    return TFakeHL7Registrar::STFFromProviderNo(providerNumber, identifierTypeCode, useMaster,
                                                returnNilOnUpstreamException);
  }
  std::set<std::string> MasterOnly;
  // Lookups in call order, written as number and source, such as "0222222B/cache".
  std::vector<std::string> Asked;
};

// "DEFAULT" as an MLLP client of a loopback peer: no answer within the time-out, or a closed
// connection, is a connection failure, as for the program's own MLLP connection.
class TLoopbackMllpConnection : public TFakeHL7Connection {
 public:
  // Only the port is kept; the socket is opened anew for each message sent.
  explicit TLoopbackMllpConnection(int port) : TFakeHL7Connection("DEFAULT"), FPort(port) {}
  std::string SendHL7Message(const std::string& inMessage, THL7MessageType messageType) override {
    // This hands the request to the base class as the fake would do, but its result is dropped:
    // the reply comes from the socket.
    Answer("SendHL7Message", "", inMessage, messageType);
    TScopedFd fd = testnet::ConnectLoopback(FPort);
    // MLLP framing: a start byte 0x0b, the message, then 0x1c and a carriage return.
    if (!testnet::SendAll(fd.Get(), "\x0b" + inMessage + "\x1c\r"))
      throw EHL7ConnectException("Connection closed");
    const std::string frame =
        testnet::RecvUntil(fd.Get(), "\x1c\r", std::chrono::milliseconds(1000));
    // Three bytes are framing, so anything shorter cannot be a reply. A peer that closes without
    // answering ends up here.
    if (frame.size() < 3) throw EHL7ConnectException("No reply from the server");
    // Drops the start byte and the two end bytes: a frame of 10 bytes yields the 7 from index 1.
    return frame.substr(1, frame.size() - 3);
  }

 private:
  int FPort;
};

class PrescriptionManagerTest : public TPrescriptionOrderTest {
 protected:
  // The constructor runs before SetUp, so the base fixture already sees this registrar when it
  // sets itself up. Master itself is ready by then through its member initialiser.
  PrescriptionManagerTest() { Registrar = Master; }

  void SetUp() override {
    TPrescriptionOrderTest::SetUp();
    Connections->Servers["DEFAULT"] = Connection;
    // The accessor captures the fixture, so it must not outlive it; TearDown takes it away again.
    // It reads Connections at each call, and a test may therefore swap the server behind "DEFAULT"
    // after set-up.
    SetConnectionManagerAccessor([this] { return TRef<IConnectionManager>(Connections); });
  }
  void TearDown() override {
    // Cleared before the base tears down, in the reverse order of SetUp.
    SetConnectionManagerAccessor(nullptr);
    TPrescriptionOrderTest::TearDown();
  }

  // A staff record for `upin`; an empty prescriber number leaves the prescriber identifier out.
  void Provide(const std::string& upin, const std::string& prescriberNumber,
               bool withAddress = true) {
    // `upin` serves both as the provider number inside the record and as the key it is found by.
    std::string text = "STF||" + upin + "^^^AUSHICPR^UPIN";
    if (!prescriberNumber.empty()) text += "~" + prescriberNumber + "^^^AUSHIC^PRES";
    text += "|Smith^Ann^^^^MBBS|||||||^WPN^PH^^^03^99990000|";
    // Without this part the record has no office address, which is how a test gets a prescriber
    // whose mandatory details are incomplete.
    if (withAddress) text += "1 Main St^Carlton Clinic^Carlton^VIC^3053";
    // A second call for the same `upin` replaces the earlier record.
    Master->FProviders[upin] = THL7ComboBase::SegmentFromString("STF", text);
  }

  static TRef<IPID> Patient(const std::string& text) {
    return Supports<IPID>(THL7ComboBase::SegmentFromString("PID", text));
  }
  // Passes each patient check of the manager: both names, a birth date, an address with a state,
  // and no sign of death. The failing rows of the IsValid table vary this kind of text one part at
  // a time.
  static TRef<IPID> GoodPatient() {
    return Patient("PID|||MRN1^^^HOMEAF^MR||Citizen^Jane||19800101|F|||2 High St^^Carlton^VIC^3053");
  }

  static TRef<IHL7XCNList> Candidates(std::initializer_list<const char*> ids) {
    TRef<IHL7XCNList> list = MakeRef<TXCNDecoder>();
    // Asking for the item at index GetCount(), one past the end, adds it. Two ids thus fill index
    // 0 and then index 1.
    for (const char* id : ids) list->GetItem(list->GetCount())->SetIDNumber(id);
    return list;
  }

  // An existing item of a prescription by prescriber `prescriberNumber`, with placer numbers,
  // a token and the values an operation keeps.
  TRef<IQDMedicationItem> ExistingItem(const std::string& prescriberNumber) {
    // The prescription is stored in the fixture because the item gets only a plain pointer to it
    // below; holding it here keeps it alive while the item is in use. A second call replaces it,
    // so an item from an earlier call should no longer be used.
    Existing = NewPrescription(TabletPack());
    // For an operation on an existing item, this is the number by which the manager looks for a
    // provider.
    Existing->GetPrescriber()->SetPrescriberNumber(prescriberNumber);
    Existing->GetPrescriptionToken()->SetToken("TOKEN77");
    Existing->GetPrescriptionToken()->SetMobileNumber("0412345678");
    Existing->SetPrescriptionSelection(TPrescriptionSelectionType::psltElectronic);
    Existing->SetSendToPharmacyString("Corner");
    Existing->SetOriginGUID("ORIGIN-1");
    Existing->SetHospitalProvider(TextToXCN("H77^Ward^Wendy"));
    const TRef<IQDMedicationItem> item = Item(Existing);
    item->SetPrescriptionData(Existing.get());
    // The cancel test expects this value back as the script number of the new prescription.
    item->SetAuthorityFormNumber("12345678");
    return item;
  }

  TRef<TMasterRegistrar> Master = MakeRef<TMasterRegistrar>();
  TRef<TDrugConnections> Connections = MakeRef<TDrugConnections>();
  // Replies and failures are queued on this fake by the tests, which then read the requests it
  // recorded.
  TRef<TFakeHL7Connection> Connection = MakeRef<TFakeHL7Connection>("DEFAULT");
  TRef<IQDPrescriptionData> Existing;
};

TEST_F(PrescriptionManagerTest, CreationKeepsTheProviderAsTheLastCandidate) {
  // The own ID goes after the candidates: A and B at 0 and 1, P1 at 2. The reissue test relies on
  // this order, since lookups follow the list.
  const auto manager = MakeRef<TPrescriptionManager>("P1", Candidates({"A", "B"}));
  const TRef<IHL7XCNList> candidates = manager->OtherProvidersXCNList();
  ASSERT_EQ(candidates->GetCount(), 3);
  EXPECT_EQ(candidates->GetItem(0)->GetIDNumber(), "A");
  EXPECT_EQ(candidates->GetItem(2)->GetIDNumber(), "P1");
  // A null candidate list is allowed and leaves the own ID as the single entry.
  EXPECT_EQ(MakeRef<TPrescriptionManager>("P1", nullptr)->OtherProvidersXCNList()->GetCount(), 1);

  manager->SetPID(GoodPatient());
  manager->SetPrescriptionStatusType(TPrescriptionStatusType::pstCease);
  manager->SetPrescriptionMedication(MakeRef<TQDMedicationItem>());
  // Clear resets what belongs to one operation (patient, item, status) and keeps who is
  // prescribing: the provider ID and the three candidates.
  manager->Clear();
  EXPECT_FALSE(manager->GetPID());
  EXPECT_FALSE(manager->GetPrescriptionMedication());
  EXPECT_EQ(manager->GetPrescriptionStatusType(), TPrescriptionStatusType::pstNew);
  EXPECT_EQ(manager->ProviderID(), "P1");
  EXPECT_EQ(manager->OtherProvidersXCNList()->GetCount(), 3);
}

TEST_F(PrescriptionManagerTest, NewPrescriptionTakesTheProvidersOwnRecordElseACandidates) {
  Provide("0123456A", "998877");
  TRef<IPrescriptionManager> manager = NewPrescriptionManager("0123456A", nullptr);
  manager->SetPID(GoodPatient());
  // The validity check is also what builds the prescription, so it has to come before
  // GetPrescriptionData.
  ASSERT_TRUE(manager->IsValid()) << manager->GetError();
  const TRef<IQDPrescriptionData> prescription = manager->GetPrescriptionData();
  EXPECT_EQ(prescription->GetPrescriptionStatusType(), TPrescriptionStatusType::pstNew);
  EXPECT_EQ(prescription->GetPrescriber()->GetPrescriberNumber(), "998877");
  EXPECT_EQ(prescription->GetPatientSurname(), "Citizen");
  // Reading the patient leaves the caller's PID as it was.
  EXPECT_EQ(THL7ComboBase::SegmentString("PID", manager->GetPID()),
            "PID|||MRN1^^^HOMEAF^MR||Citizen^Jane||19800101|F|||2 High St^^Carlton^VIC^3053");
  // No item given: the prescription makes its own, of the prescriber's state.
  EXPECT_EQ(prescription->GetMedicationList()->GetCount(), 1);

  // The provider's own record has no prescriber number; a candidate's has.
  Provide("0765432B", "");
  // The provider has a record but no prescriber number in it, so the search moves on to the
  // candidate 0123456A and takes the number 998877 from there.
  manager = NewPrescriptionManager("0765432B", Candidates({"0123456A"}));
  EXPECT_TRUE(manager->IsValid());
  EXPECT_EQ(manager->GetPrescriptionData()->GetPrescriber()->GetPrescriberNumber(), "998877");

  // Here the provider has no record and the candidate's lacks a prescriber number. For a new
  // prescription that raises, whereas an edit with no matching provider returns false with an
  // error text.
  manager = NewPrescriptionManager("0000000X", Candidates({"0765432B"}));
  ExpectRaises<EPrescriptionManagerNoPrescriber>([&] { manager->IsValid(); },
                                                 "Unable to find a prescriber for \"0000000X\".");
  // Caught through the base class, the exception still reports the name of its own class.
  try {
    manager->IsValid();
  } catch (const EPrescriptionManager& e) {
    EXPECT_EQ(e.ClassName(), "EPrescriptionManagerNoPrescriber");
  }
}

// Each row is one path through the checks. They run as pack, prescriber, patient, and the first
// failure decides the error text.
TEST_F(PrescriptionManagerTest, IsValidOutcomes) {
  Provide("0123456A", "998877");
  // This record does have a prescriber number, so the prescriber is found and the failure comes
  // from the missing details.
  Provide("0222222C", "555555", false);  // no practice address
  struct Case {
    const char* name;
    const char* provider;
    TPrescriptionStatusType status;
    const char* itemPrescriber;  // null: no item
    // Looked at only when the row has an item, that is when `itemPrescriber` is not null.
    bool itemHasPack;
    const char* pid;             // null: no PID
    bool valid;
    const char* error;
  };
  using S = TPrescriptionStatusType;
  // The rows that pass this text must get their result from the provider, the item or the status.
  const char* good = "PID|||MRN1||Citizen^Jane||19800101|F|||2 High St^^Carlton^VIC^3053";
  // A lowercase y counts as deceased and N does not, while a death date is enough without any
  // indicator. The row "an item without a pack, before the prescriber" uses the provider without
  // an address on purpose: both checks would fail, and the pack message shows which one runs
  // first.
  const Case cases[] = {
      {"a new prescription", "0123456A", S::pstNew, nullptr, true, good, true, ""},
      {"no PID: the patient is not checked", "0123456A", S::pstNew, nullptr, true, nullptr, true,
       ""},
      {"no date of birth", "0123456A", S::pstNew, nullptr, true,
       "PID|||MRN1||Citizen^Jane|||F|||2 High St^^Carlton^VIC^3053", false,
       "Patient requires a date of birth for prescriptions."},
      {"no first name", "0123456A", S::pstNew, nullptr, true,
       "PID|||MRN1||Citizen||19800101|F|||2 High St^^Carlton^VIC^3053", false,
       "Patient requires a first name and a surname for prescriptions."},
      {"an address without a state", "0123456A", S::pstNew, nullptr, true,
       "PID|||MRN1||Citizen^Jane||19800101|F|||2 High St^^Carlton^^3053", false,
       "Patient requires an address and state for prescriptions."},
      {"no address", "0123456A", S::pstNew, nullptr, true,
       "PID|||MRN1||Citizen^Jane||19800101|F", false,
       "Patient requires an address and state for prescriptions."},
      {"death indicator y", "0123456A", S::pstNew, nullptr, true,
       "PID|||MRN1||Citizen^Jane||19800101|F|||2 High St^^Carlton^VIC^3053"
       "|||||||||||||||||||y",
       false, "Unable to prescribe medication for a deceased patient."},
      {"death indicator N", "0123456A", S::pstNew, nullptr, true,
       "PID|||MRN1||Citizen^Jane||19800101|F|||2 High St^^Carlton^VIC^3053"
       "|||||||||||||||||||N",
       true, ""},
      {"a death date", "0123456A", S::pstNew, nullptr, true,
       "PID|||MRN1||Citizen^Jane||19800101|F|||2 High St^^Carlton^VIC^3053"
       "||||||||||||||||||20240101",
       false, "Unable to prescribe medication for a deceased patient."},
      {"incomplete prescriber", "0222222C", S::pstNew, nullptr, true, good, false,
       "Please update mandatory information in prescriber's configuration: "
       "Address,Suburb,State,Postcode"},
      {"an item without a pack, before the prescriber", "0222222C", S::pstNew, "555555", false,
       good, false, "[Widgetol 500 mg tablet] pack(7001) is not found in this MIMS version"},
      {"an edit whose prescriber no provider carries", "0123456A", S::pstEdit, "111111", true,
       good, false,
       "A provider with a prescriber number does not exist. Please check staff configuration."},
      {"an edit of an item without a prescriber number", "0123456A", S::pstEdit, "", true, good,
       false,
       "A provider with a prescriber number does not exist. Please check staff configuration."},
      {"an edit by the provider", "0123456A", S::pstEdit, "998877", true, good, true, ""},
      {"a cease of an item without a pack", "0123456A", S::pstCease, "998877", false, good, false,
       "[Widgetol 500 mg tablet] pack(7001) is not found in this MIMS version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new manager for each row, so no error text or prescription is carried over from the row
    // before.
    const TRef<IPrescriptionManager> manager = NewPrescriptionManager(c.provider, nullptr);
    manager->SetPrescriptionStatusType(c.status);
    if (c.pid) manager->SetPID(Patient(c.pid));
    TRef<IQDMedicationItem> item;
    if (c.itemPrescriber) {
      item = ExistingItem(c.itemPrescriber);
      // The pack is removed after the item has been built with one, so its name and pack number
      // remain for the error text.
      if (!c.itemHasPack) item->SetPack(nullptr);
    }
    // For rows without an item the reference is null, which is accepted for a new prescription.
    EXPECT_EQ(manager->IsValid(item), c.valid);
    EXPECT_EQ(manager->GetError(), c.error);
    // The prescription made before a failure stays.
    if (c.valid || c.itemPrescriber == nullptr || std::string(c.error).rfind("A provider", 0) != 0) {
      // Reached by the rows that are valid, those without an item, and those whose error does not
      // begin with "A provider". When no provider matches the existing item, nothing is claimed
      // about the prescription.
      EXPECT_TRUE(manager->GetPrescriptionData());
    }
  }
}

// A missing item is a mistake of the caller and raises an assertion, not a false result. No
// provider is set up in this test, so the assertion has to come before any search for a
// prescriber.
TEST_F(PrescriptionManagerTest, AnOperationOnAnExistingItemNeedsTheItem) {
  const TRef<IPrescriptionManager> manager = NewPrescriptionManager("0123456A", nullptr);
  for (const auto status : {TPrescriptionStatusType::pstEdit, TPrescriptionStatusType::pstCancel,
                            TPrescriptionStatusType::pstCease,
                            TPrescriptionStatusType::pstReissue}) {
    manager->SetPrescriptionStatusType(status);
    ExpectRaises<EAssertionFailed>(
        [&] { manager->IsValid(); },
        "Medication item must be provider for pstEdit, pstCancel, pstCease, pstReissue");
  }
}

TEST_F(PrescriptionManagerTest, CancelKeepsTheOrderAndTokenOfTheExistingPrescription) {
  Provide("0123456A", "998877");
  const TRef<IPrescriptionManager> manager = NewPrescriptionManager("0123456A", nullptr);
  manager->SetPrescriptionStatusType(TPrescriptionStatusType::pstCancel);
  manager->SetPID(GoodPatient());
  // The number matches the record provided above, so the provider 0123456A is found for the
  // cancellation.
  const TRef<IQDMedicationItem> item = ExistingItem("998877");
  ASSERT_TRUE(manager->IsValid(item)) << manager->GetError();
  const TRef<IQDPrescriptionData> prescription = manager->GetPrescriptionData();
  EXPECT_EQ(prescription->GetPrescriptionStatusType(), TPrescriptionStatusType::pstCancel);
  // The order is identified by the numbers it already had; a cancel with new ones would not point
  // at the order it is meant to stop.
  EXPECT_EQ(prescription->GetPrescriptionPlacerGroupNumberID(), "GRP9");
  EXPECT_EQ(prescription->GetPrescriptionPlacerOrderNumberID(), "GRP9-1");
  EXPECT_EQ(prescription->GetPrescriptionToken()->GetToken(), "TOKEN77");
  EXPECT_EQ(prescription->GetPrescriptionToken()->GetMobileNumber(), "0412345678");
  // This is the authority form number that ExistingItem put on the item.
  EXPECT_EQ(prescription->GetScriptNumber(), "12345678");
  EXPECT_EQ(prescription->GetDate(), Existing->GetDate());
  EXPECT_EQ(prescription->GetPrescriptionSelection(), TPrescriptionSelectionType::psltElectronic);
  EXPECT_EQ(prescription->GetSendToPharmacyString(), "Corner");
  EXPECT_EQ(prescription->GetOriginGUID(), "ORIGIN-1");
  // The provider number comes from the provider found, while the prescriber is carried over: the
  // staff record of 0123456A says Smith, yet the name stays Prescott.
  EXPECT_EQ(prescription->GetProviderNumber(), "0123456A");
  EXPECT_EQ(prescription->GetPrescriber()->GetFamilyName(), "Prescott");
  ASSERT_TRUE(prescription->GetHospitalProvider());
  EXPECT_EQ(prescription->GetHospitalProvider()->GetIDNumber(), "H77");
  // The prescription holds a copy of the item, not the item.
  ASSERT_EQ(prescription->GetMedicationList()->GetCount(), 1);
  // A separate object with the same content, so changes to the prescription's item do not reach
  // the caller's.
  const TRef<IQDMedicationItem> copy = prescription->GetMedicationList()->GetMedication(0);
  EXPECT_NE(copy.get(), item.get());
  EXPECT_EQ(copy->GetName(), item->GetName());

  // Building the message from the result checks that the kept values reach the order segment: CA
  // as the control code, the old placer order number, and the token.
  const std::string message = MakeRef<TPrescriptionMessageBuilder>(prescription)->Execute();
  EXPECT_EQ(ER7Field(message, "ORC", 1), "CA");
  EXPECT_EQ(ER7Field(message, "ORC", 2), "GRP9-1^HOMEAF");
  EXPECT_EQ(ER7Field(message, "ORC", 8), "TOKEN77&PRESCRIPTION_EPRESCRIBING&&L");
}

TEST_F(PrescriptionManagerTest, ReissueFindsTheProviderCarryingThePrescriberNumber) {
  // Both candidates have complete records, so only the prescriber number 222222 decides between
  // them.
  Provide("0111111A", "111111");
  Provide("0222222B", "222222");
  // Its record is hidden from the cache lookup, which forces the search on to the master file.
  Master->MasterOnly = {"0222222B"};
  const TRef<IPrescriptionManager> manager =
      NewPrescriptionManager("0999999Z", Candidates({"0111111A", "0222222B"}));
  manager->SetPrescriptionStatusType(TPrescriptionStatusType::pstReissue);
  ASSERT_TRUE(manager->IsValid(ExistingItem("222222"))) << manager->GetError();
  EXPECT_EQ(manager->GetPrescriptionData()->GetProviderNumber(), "0222222B");
  // Each candidate is asked for in the cache and then in the master file before the next one is
  // tried. 0111111A is found at once but carries 111111, so its master record is read as well. The
  // search ends at the match, and the manager's own 0999999Z, last in the list, is not asked for.
  EXPECT_EQ(Master->Asked, (std::vector<std::string>{"0111111A/cache", "0111111A/master",
                                                     "0222222B/cache", "0222222B/master"}));
}

TEST_F(PrescriptionManagerTest, SaveSendsTheOrderSynchronouslyOnDefault) {
  Provide("0123456A", "998877");
  const TRef<IPrescriptionManager> manager = NewPrescriptionManager("0123456A", nullptr);
  // Saving before any successful validation raises, and the reply queue is still empty at this
  // point.
  ExpectRaises<EPrescriptionManager>([&] { manager->SavePrescription(); },
                                     "There is no validated prescription to save.");
  manager->SetPID(GoodPatient());
  ASSERT_TRUE(manager->IsValid());
  // The reply must be queued before the save, because the save waits for its answer within the
  // same call.
  Connection->QueueReply("MSH|^~\\&|SRV||||20240101||ACK|SYNC_CTRL1|P|2.3.1\rMSA|AA|SYNC_CTRL1");
  manager->SavePrescription();
  const auto requests = Connection->Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The order travels under the message type mtORU_W although its body is an ORM^O01.
  EXPECT_EQ(requests[0].Type, THL7MessageType::mtORU_W);
  EXPECT_EQ(ER7Field(requests[0].Body, "MSH", 9), "ORM^O01^ORM_O01");
  // Only the prefix is compared; the rest of the control ID is not fixed by the test.
  EXPECT_EQ(ER7Field(requests[0].Body, "MSH", 10).substr(0, 5), "SYNC_");
  EXPECT_EQ(ER7Field(requests[0].Body, "ORC", 1), "NW");

  // The same validated prescription is saved a second time without another IsValid. An AE
  // acknowledgement makes the save raise.
  Connection->QueueReply(
      "MSH|^~\\&|SRV||||20240101||ACK|SYNC_CTRL2|P|2.3.1\rMSA|AE|SYNC_CTRL2|Order refused");
  EXPECT_THROW(manager->SavePrescription(), Exception);
}

TEST_F(PrescriptionManagerTest, AServerThatStoresAndDropsTheReplyLeavesTheOutcomeUnknown) {
  // The peer takes in the message and returns no reply, so from the client's side storing and
  // losing the script look alike.
  testnet::TMllpPeer server([](const std::string&) { return std::optional<std::string>(); });
  // Replaces the fake set in SetUp; the manager reaches it through the accessor when it saves.
  Connections->Servers["DEFAULT"] = MakeRef<TLoopbackMllpConnection>(server.Port());
  Provide("0123456A", "998877");
  const TRef<IPrescriptionManager> manager = NewPrescriptionManager("0123456A", nullptr);
  manager->SetPID(GoodPatient());
  ASSERT_TRUE(manager->IsValid());
  // The connection raises its own connect exception; the save turns it into the outcome-unknown
  // class and keeps the text.
  ExpectRaises<EPrescriptionOutcomeUnknown>([&] { manager->SavePrescription(); },
                                            "No reply from the server");
  // One payload also shows that the save does not send again by itself, which could duplicate the
  // script. The check is fatal because the next line reads the first payload.
  ASSERT_EQ(server.Payloads().size(), 1u) << "the server holds the script";
  EXPECT_EQ(ER7Field(server.Payloads()[0], "ORC", 1), "NW");
}

// Three classes tell the caller what may be done next: outcome unknown when the message was handed
// over without an answer, the response exception when the server refused it, and not sent when it
// had no connection to go to.
TEST_F(PrescriptionManagerTest, AFailedSaveSaysWhetherTheScriptCanHaveLeft) {
  Provide("0123456A", "998877");
  const TRef<IPrescriptionManager> manager = NewPrescriptionManager("0123456A", nullptr);
  manager->SetPID(GoodPatient());
  ASSERT_TRUE(manager->IsValid());
  // Handed to the connection, then no answer: the server may hold it.
  Connection->QueueFailure([] { throw EHL7ConnectException("Read timed out"); });
  ExpectRaises<EPrescriptionOutcomeUnknown>([&] { manager->SavePrescription(); },
                                            "Read timed out");
  // An empty reply is treated like a lost one, since it neither accepts nor refuses the order.
  Connection->QueueReply("");
  ExpectRaises<EPrescriptionOutcomeUnknown>([&] { manager->SavePrescription(); },
                                            kNoSaveReply);
  // The server's own refusal keeps its class.
  Connection->QueueReply(
      "MSH|^~\\&|SRV||||20240101||ACK|SYNC_C3|P|2.3.1\rMSA|AE|SYNC_C3|Order refused");
  // A refusal is a definite answer, so it must not be turned into an unknown outcome.
  EXPECT_THROW(manager->SavePrescription(), EHL7ResponseException);
  // Three saves, three requests: none of the failures led to a resend.
  EXPECT_EQ(Connection->Requests().size(), 3u);
  // No connection to hand it to: it never left.
  SetConnectionManagerAccessor(nullptr);
  ExpectRaises<EPrescriptionNotSent>([&] { manager->SavePrescription(); },
                                     "No connection manager available");
  // The count has not moved, which bears out the not-sent class: this save did not reach the
  // connection.
  EXPECT_EQ(Connection->Requests().size(), 3u);
}

}  // namespace
}  // namespace halyard
