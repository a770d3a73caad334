// The processor base: which messages a processor accepts, its default answers, the sender's
// coding-system names in the reply, and the key number asked once.
#include "HL7PipelineFixture.h"
#include "HL7PipelineWorld.h"

#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// The "HL7UTIL" key-name service; the key look-up raises when told to.
class TKeyNames : public TebInterfacedObject, public virtual IHL7KeyNameService {
 public:
  void ReleaseConnection() override {}
  std::int32_t KeyNumberOf(const THL7Security&) override {
    // The look-up is counted before it can raise, so a failed one counts as well. The results
    // differ, 17 from the look-up and 23 from storing, so the number a test gets shows which path
    // supplied it.
    ++Lookups;
    if (FailLookup) throw EQDException("No key for user");
    return 17;
  }
  std::int32_t StoreKeyName(const std::string& userName, TEncryptionType type) override {
    // The encryption type is kept as its number, which gives entries such as "ROOT/0".
    Stored.push_back(userName + "/" + std::to_string(static_cast<int>(type)));
    return 23;
  }
  bool FailLookup = false;
  int Lookups = 0;
  std::vector<std::string> Stored;
};

using ProcessorBaseTest = HL7PipelineTest;

// Type and event must both match, whatever their case. An empty trigger is no wildcard: a
// processor without one accepts ADT with an empty event and refuses ADT^A08.
TEST_F(ProcessorBaseTest, AcceptsItsTypeAndTriggerInAnyCase) {
  struct Case {
    const char* Trigger;
    const char* Type;
    const char* Event;
    bool Accepted;
  };
  const Case cases[] = {
      {"A08", "adt", "a08", true},  {"A08", "ADT", "A08", true}, {"A08", "ADT", "A28", false},
      {"A08", "ORU", "A08", false}, {"", "ADT", "", true},       {"", "ADT", "A08", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Trigger) + " " + c.Type + "^" + c.Event);
    TRef<IProcessHL7> processor = MakeRef<TFixedProcessor>(DoIt.get(), "ADT", c.Trigger);
    EXPECT_EQ(processor->AcceptMessage(c.Type, c.Event), c.Accepted);
  }
}

// The test processor overrides little more than its type and trigger, so the answers here come
// from the base. The reply's event is the processor's own A08, not one read from a message, as
// none has been loaded.
TEST_F(ProcessorBaseTest, TheDefaultsAnswerWithAnAckOfTheOwnTriggerEvent) {
  TRef<IProcessHL7> processor = MakeRef<TFixedProcessor>(DoIt.get(), "ADT", "A08");
  EXPECT_EQ(processor->ReturnFileExtension(), "ACK");
  EXPECT_EQ(processor->ReturnTriggerEvent(), "A08");
  EXPECT_EQ(processor->TriggerEvent(), "A08");
  EXPECT_TRUE(processor->WantMSH());
  EXPECT_TRUE(processor->WantMSA());
  EXPECT_TRUE(processor->ProduceHL7Response());
  EXPECT_EQ(processor->ExtraText(), "");
  EXPECT_EQ(processor->GetHL7Map(), &Map);
  EXPECT_EQ(dynamic_cast<THL7ProcessorBase&>(*processor).MessageName(), "ADT");
}

TEST_F(ProcessorBaseTest, MakingOneNeedsAPipelineWithAMap) {
  EXPECT_THROW(TFixedProcessor(nullptr, "ADT", "A08"), EAssertionFailed);
  // The pipeline still exists here but has lost its map, which is enough for the constructor to
  // raise.
  DoIt->SetHL7Map(nullptr);
  EXPECT_THROW(TFixedProcessor(DoIt.get(), "ADT", "A08"), EAssertionFailed);
}

TEST_F(ProcessorBaseTest, TheReplyNamesSnomedAsTheSenderVersionExpects) {
  struct Case {
    const char* Sender;  // MSH-3's universal ID
    const char* Expected;
  };
  const Case cases[] = {
      {"CORRISH:3.1.7.9", "A^Long^SNOMED-CT||B^Short^SNOMED-CT"},
      {"CORRISH:3.1.8.0", "A^Long^SCT||B^Short^SCT"},
      {"CORRISH:3.2.0.0", "A^Long^SCT||B^Short^SCT"},
      {"LABSYSTEM", "A^Long^SNOMED-CT||B^Short^SCT"},
  };
  // The processor writes one OBX naming each form.
  Behaviour.Process = [](THL7ProcessorBase& processor) {
    // One segment holds both names, so a rewrite in either direction shows up, and so does the
    // absence of one.
    processor.OutTranslator()->AddNewSegmentFromString(
        "OBX|1|CE|A^Long^SNOMED-CT||B^Short^SCT");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Sender);
    // The ID goes into the second component of the sending application, for example
    // "LAB^LABSYSTEM^DNS".
    RunSynch(OruMessage("M1", std::string("LAB^") + c.Sender + "^DNS"));
    // The line end is part of the search, so extra text after the last field would fail the case.
    EXPECT_NE(Reply().find(std::string("OBX|1|CE|") + c.Expected + "\n"), std::string::npos)
        << Reply();
  }
}

TEST_F(ProcessorBaseTest, TheKeyNumberIsAskedOnceAndStoredWhenTheLookupFails) {
  for (const bool fail : {false, true}) {
    SCOPED_TRACE(fail);
    auto keys = MakeRef<TKeyNames>();
    keys->FailLookup = fail;
    // The first manager added under a name wins, so without this the second pass would still be
    // served by the first pass's key service.
    Params.ClearDataManagers();
    Params.SetDataManager("hl7util", TRef<IHL7DataManagerCore>(keys));
    // The key number is remembered by the processor, so each pass needs a new one.
    TRef<IProcessHL7> processor = MakeRef<TFixedProcessor>(DoIt.get(), "ADT", "A08");
    const std::int32_t expected = fail ? 23 : 17;
    EXPECT_EQ(processor->PGPKey(), expected);
    // The second request must be answered from memory: the look-up count stays at 1 even when the
    // first look-up failed and the number came from storing the name.
    EXPECT_EQ(processor->PGPKey(), expected);
    EXPECT_EQ(keys->Lookups, 1);
    EXPECT_EQ(keys->Stored, fail ? std::vector<std::string>{"ROOT/0"} : std::vector<std::string>{});
  }
  // Both passes share one log, so a single record means that the failing pass wrote it and the
  // successful one did not.
  EXPECT_EQ(Log->CallsWith(2, "Error saving this Keyname, saved as etNone").size(), 1u);
}

// The fixture adds no data managers, so the service is missing. That error must reach the caller,
// unlike a failed look-up, which falls back to storing the name.
TEST_F(ProcessorBaseTest, WithoutAKeyServiceTheKeyNumberRaises) {
  TRef<IProcessHL7> processor = MakeRef<TFixedProcessor>(DoIt.get(), "ADT", "A08");
  ExpectRaises<EDatamanagerNotFound>([&] { processor->PGPKey(); },
                                     "No Datamanager for table HL7UTIL");
}

}  // namespace
}  // namespace halyard
