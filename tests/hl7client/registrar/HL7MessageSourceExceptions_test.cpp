// The message-source exception rules: stored one per source, looked up by exact HD, updated by
// instance ID with the update-number check, imported once from the data folder, made per
// framework, and used from several threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/segments/HL7ZMEMessageObjects.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/registrar/HL7MessageSourceExceptions.h"
#include "platform/SetAsideFiles.h"
#include "support/ByteSweep.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

TRef<IHL7HD> RuleHD(const std::string& ns, const std::string& id = "", const std::string& type = "") {
  return MakeRef<TDefaultHD>(ns, id, type);
}

// A free-standing rule from its ER7 line.
TRef<IZME> ZME(const std::string& line) {
  return Supports<IZME>(THL7ComboBase::SegmentFromString("ZME", line));
}

class MsgSrcExceptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.GlobalStorage = Global;
    services.Log = Log;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    services.BaseDirectory = Folder.Path() + "/";
    StartTestFramework(services);
    RegisterHL7();
  }
  void TearDown() override {
    ReleaseMsgSrcExceptions();
    StopTestFramework();
  }
  TRef<IMessageSourceExceptions> Fresh() {
    auto rules = MakeRef<TMessageSourceExceptions>(Framework());
    rules->LoadFromFramework();
    return rules;
  }
  std::map<std::string, std::string> Stored() {
    std::map<std::string, std::string> stored;
    std::string section = kMsgSrcExceptionsSection;
    section += '/';
    for (const auto& [key, value] : Global->Values())
      if (key.rfind(section, 0) == 0) stored[key.substr(section.size())] = value;
    return stored;
  }

  ScopedFolder Folder{"msgsrc"};
  TRef<TFakeStorage> Global = MakeRef<TFakeStorage>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
};

TEST_F(MsgSrcExceptionsTest, AnEmptyStoreGivesNoRules) {
  TRef<IMessageSourceExceptions> rules = MsgSrcExceptions();
  EXPECT_EQ(rules->Count(), 0);
  EXPECT_FALSE(rules->Rule(RuleHD("LAB", "2184", "NATA")));
  EXPECT_FALSE(rules->RuleExists(RuleHD("")));
  THL7ComboBase list;
  EXPECT_EQ(rules->RuleList(list.HL7Decoder()), 0);
  ExpectRaisesPrefix<EAssertionFailed>([&] { rules->Rule(nullptr); }, kRuleSourceHDNil);
  ExpectRaisesPrefix<EAssertionFailed>([] { MsgSrcExceptionsForFramework(nullptr); },
                                       kNoFrameworkForMsgSrc);
}

TEST_F(MsgSrcExceptionsTest, RulesAreStoredPerSourceAndTheLastWriteWinsAfterARestart) {
  TRef<IMessageSourceExceptions> rules = MsgSrcExceptions();
  rules->AddRule(RuleHD("LAB", "2184", "NATA"), RuleHD("QML"), "/in/first", "c", "p_");
  rules->AddRule(ZME("ZME|R2|4|LAB^2184^NATA|T^1^L|/in/second|||q_"));
  rules->AddRule(RuleHD("OTHER"), nullptr, "/in/other", "", "");
  EXPECT_EQ(rules->Count(), 3);

  TRef<IZME> first = rules->Rule(RuleHD("LAB", "2184", "NATA"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetSave_Path(), "/in/first") << "the earlier rule of the source is found";
  EXPECT_EQ(first->GetInstance_ID(), "");
  EXPECT_EQ(first->GetUpdate_No(), "");
  EXPECT_EQ(first->GetTarget_ID()->GetNameSpaceID(), "QML");
  EXPECT_EQ(first->GetUpdate_date().size(), 19u) << first->GetUpdate_date();
  // The copy handed out does not write back into the held rule.
  first->SetSave_Path("/changed");
  EXPECT_EQ(rules->Rule(RuleHD("LAB", "2184", "NATA"))->GetSave_Path(), "/in/first");

  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored.at("LAB^2184^NATA"), "ZME|R2|4|LAB^2184^NATA|T^1^L|/in/second|||q_");

  THL7ComboBase list;
  EXPECT_EQ(rules->RuleList(list.HL7Decoder()), 3);
  EXPECT_EQ(list.HL7Decoder().GetCount(), 3);

  TRef<IMessageSourceExceptions> restarted = Fresh();
  EXPECT_EQ(restarted->Count(), 2);
  EXPECT_EQ(restarted->Rule(RuleHD("LAB", "2184", "NATA"))->GetSave_Path(), "/in/second");
}

TEST_F(MsgSrcExceptionsTest, LookUpsCompareHDsExactlyAndDeleteTakesTheFirstOnly) {
  TRef<IMessageSourceExceptions> rules = MsgSrcExceptions();
  rules->AddRule(RuleHD("LAB", "2184", "NATA"), nullptr, "/a", "", "");
  rules->AddRule(RuleHD("LAB", "2184", "NATA"), nullptr, "/b", "", "");
  EXPECT_FALSE(rules->RuleExists(RuleHD("lab", "2184", "NATA")));
  EXPECT_FALSE(rules->Rule(RuleHD("LAB", "2184", "")));
  rules->DeleteRule(RuleHD("lab", "2184", "NATA"));
  EXPECT_EQ(rules->Count(), 2) << "no rule of that text: nothing changes";
  rules->DeleteRule(RuleHD("LAB", "2184", "NATA"));
  EXPECT_EQ(rules->Count(), 1);
  EXPECT_EQ(rules->Rule(RuleHD("LAB", "2184", "NATA"))->GetSave_Path(), "/b");
  EXPECT_TRUE(Stored().empty()) << "the one stored entry of that source is gone";
}

TEST_F(MsgSrcExceptionsTest, UpdateRuleMatchesTheInstanceAndChecksTheUpdateNumber) {
  TRef<IMessageSourceExceptions> rules = MsgSrcExceptions();
  rules->AddRule(RuleHD("A"), nullptr, "/a", "", "");
  rules->AddRule(ZME("ZME|Inst-1|2|B||/b"));
  // An empty instance ID and update number 1 (empty counts as 1) replace the rule built from
  // parts.
  rules->UpdateRule(ZME("ZME||1|A||/a2"));
  EXPECT_EQ(rules->Rule(RuleHD("A"))->GetSave_Path(), "/a2");
  EXPECT_EQ(rules->Rule(RuleHD("A"))->GetUpdate_No(), "1") << "the number is taken, not advanced";
  // The instance ID in any case; a changed source keeps the old key in the store.
  rules->UpdateRule(ZME("ZME|INST-1|2|C||/c"));
  EXPECT_FALSE(rules->RuleExists(RuleHD("B")));
  EXPECT_EQ(rules->Rule(RuleHD("C"))->GetSave_Path(), "/c");
  const auto stored = Stored();
  EXPECT_EQ(stored.count("B"), 1u);
  EXPECT_EQ(stored.count("C"), 1u);
  EXPECT_EQ(Fresh()->Count(), 3) << "both entries load at the next start";

  ExpectRaises<EHL7ParameterError>([&] { rules->UpdateRule(ZME("ZME|inst-1|3|C||/x")); },
                                   kMultiuserConflict);
  ExpectRaises<EHL7ParameterError>([&] { rules->UpdateRule(ZME("ZME|none|1|C||/x")); },
                                   kRuleNotFound);
  EXPECT_EQ(rules->Rule(RuleHD("C"))->GetSave_Path(), "/c");
}

TEST_F(MsgSrcExceptionsTest, TheImportFileIsStoredRenamedAndHeld) {
  Folder.Write(kMsgSrcImportFile,
               "MSH|^~\\&|X|Y||Z|20240101||ZME|1|P|2.3.1\r"
               "ZME|1|1|S1^1^L||/one\rZME|2|1|S2^2^L||/two\rZME|3|1|S3^3^L||/three\r");
  // Stored values that are no rule, or whose fields do not read, are logged and left out.
  Global->Set(kMsgSrcExceptionsSection, "BAD", "PID|1\rZME|x");
  Global->Set(kMsgSrcExceptionsSection, "ESC", "ZME|I|1|S9^9\\^L");
  TRef<IMessageSourceExceptions> rules = MsgSrcExceptions();
  EXPECT_EQ(rules->Count(), 3);
  EXPECT_EQ(rules->Rule(RuleHD("S2", "2", "L"))->GetSave_Path(), "/two");
  EXPECT_EQ(Stored().size(), 5u);
  EXPECT_FALSE(std::filesystem::exists(Folder.File(kMsgSrcImportFile)));
  EXPECT_TRUE(std::filesystem::exists(Folder.File(std::string(kMsgSrcImportFile) + ".imported")));
  EXPECT_EQ(Log->LinesWith("is not a readable ZME segment").size(), 2u);
  // Every look-up reads the sources of all rules; a broken one held would make them raise.
  EXPECT_FALSE(rules->RuleExists(RuleHD("S9", "9", "L")));
}

// The byte sweep of the import file: whatever a cut, a flipped byte or a stray escape did to it,
// the load ends normally, a rule added after it is held after a second load, and every rule
// line the damaged file still holds whole is stored or in a copy of the file kept beside (the
// imported file, or the one set aside when it is no message).
TEST_F(MsgSrcExceptionsTest, EveryDamageOfTheImportFileKeepsEveryWholeRuleAndTheNextOne) {
  const std::string valid =
      "MSH|^~\\&|X|Y||Z|20240101||ZME|1|P|2.3.1\r"
      "ZME|1|1|S1^1^L||/one\rZME|2|1|S2^2^L||/two|Note\r";
  const auto isRule = [](std::string_view line) { return line.starts_with("ZME|"); };
  int keptAside = 0;
  for (const TByteVariant& variant : ByteSweepVariants(valid, ER7Alphabet())) {
    SCOPED_TRACE(variant.Name);
    Global->Clear();
    for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
      std::filesystem::remove_all(entry.path());
    Folder.Write(kMsgSrcImportFile, variant.Bytes);
    try {
      Fresh()->AddRule(RuleHD("ADDED", "9", "L"), RuleHD("T", "1", "L"), "/added", "", "");
      EXPECT_TRUE(Fresh()->RuleExists(RuleHD("ADDED", "9", "L")));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      continue;
    }
    std::vector<std::string> stored;
    for (const auto& [key, value] : Stored()) stored.push_back(value);
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(Folder.Path())) {
      std::ifstream file(entry.path(), std::ios::binary);
      copies.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      keptAside += IsSetAsideNameOf(entry.path().filename().string(), kMsgSrcImportFile);
    }
    const std::vector<std::string> lost =
        LostRecords(WholeRecords(valid, variant.Bytes, '\r', isRule), stored, copies, '\r');
    EXPECT_TRUE(lost.empty()) << "lost " << lost.front();
    EXPECT_FALSE(std::filesystem::exists(Folder.File(kMsgSrcImportFile)))
        << "imported or set aside, never read again";
  }
  EXPECT_GT(keptAside, 0);
}

TEST_F(MsgSrcExceptionsTest, AStoredRuleThatDoesNotReadWhereItIsHeldIsDropped) {
  // A NUL ends the text of a segment parsed alone, not of one set into the rules' message,
  // where the lone escape character before it breaks the field.
  Global->Set(kMsgSrcExceptionsSection, "NUL", std::string("ZME|A||S^1^L|\\\0\0", 16));
  Global->Set(kMsgSrcExceptionsSection, "GOOD", "ZME|B||G^2^L||/good");
  TRef<IMessageSourceExceptions> rules = MsgSrcExceptions();
  EXPECT_EQ(rules->Count(), 1);
  THL7ComboBase list;
  EXPECT_EQ(rules->RuleList(list.HL7Decoder()), 1);
  EXPECT_EQ(rules->Rule(RuleHD("G", "2", "L"))->GetSave_Path(), "/good");
}

TEST_F(MsgSrcExceptionsTest, AnotherFrameworkReplacesTheInstance) {
  TRef<IMessageSourceExceptions> first = MsgSrcExceptions();
  EXPECT_EQ(MsgSrcExceptions().get(), first.get());
  first->AddRule(RuleHD("A"), nullptr, "/a", "", "");

  TTestServices services;
  services.ID = "second";
  services.GlobalStorage = MakeRef<TFakeStorage>();
  services.BaseDirectory = Folder.Path() + "/";
  TRef<TTestFramework> other = MakeTestFramework(services);
  TRef<IMessageSourceExceptions> second = MsgSrcExceptionsForFramework(other);
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(second->Count(), 0);
  EXPECT_EQ(Supports<IFrameworkID>(second)->FrameworkID(), "second");

  TRef<IMessageSourceExceptions> again = MsgSrcExceptions();
  EXPECT_NE(again.get(), first.get()) << "made and loaded afresh";
  EXPECT_EQ(again->Count(), 1);
}

TEST_F(MsgSrcExceptionsTest, FourThreadsAddAndReadRules) {
  TRef<IMessageSourceExceptions> rules = MsgSrcExceptions();
  constexpr int kPerThread = 25;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < 4; ++thread)
    threads.emplace_back([&, thread] {
      for (int item = 0; item < kPerThread; ++item) {
        const std::string ns = "T" + std::to_string(thread) + "-" + std::to_string(item);
        MsgSrcExceptions()->AddRule(RuleHD(ns), nullptr, "/" + ns, "", "");
        TRef<IZME> rule = rules->Rule(RuleHD(ns));
        EXPECT_TRUE(rule && rule->GetSave_Path() == "/" + ns);
        rules->Count();
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(rules->Count(), 4 * kPerThread);
  EXPECT_EQ(Stored().size(), 4u * kPerThread);
}

}  // namespace
}  // namespace halyard
