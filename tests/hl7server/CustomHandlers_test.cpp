// Custom message handlers and custom handlers in the global settings.
#include <gtest/gtest.h>

#include <thread>

#include "HL7PipelineFixture.h"
#include "hl7server/CustomHandlers.h"

namespace halyard {
namespace {

// Fills the global settings with handler sections and checks how the two handler lists load, look
// up and save them. Section writes the keys, a list reads them with LoadFromINI, and
// SectionsStartingWith shows what SaveToINI left behind. Some tests use the list that the whole
// process shares; it is built from the settings on first use, so a test must write its sections
// before anything asks for it.
class CustomHandlersTest : public HL7PipelineTest {
 protected:
  // The shared handlers are released once the base fixture is ready, so the next use loads from
  // this test's settings and not from an earlier test's.
  void SetUp() override {
    HL7PipelineTest::SetUp();
    ReleaseCustomHandlers();
  }
  // Released again before the base fixture goes, so nothing loaded from this test's settings is
  // left for the next one.
  void TearDown() override {
    ReleaseCustomHandlers();
    HL7PipelineTest::TearDown();
  }
  void Section(const std::string& section,
               const std::vector<std::pair<std::string, std::string>>& keys) {
    for (const auto& [key, value] : keys) Global->Set(section, key, value);
  }
  // Names come back in the order the settings list them, and the save tests compare them in that
  // order.
  std::vector<std::string> SectionsStartingWith(const std::string& prefix) {
    TStringList sections;
    Global->ReadSections(sections);
    std::vector<std::string> names;
    for (int index = 0; index < sections.Count(); ++index)
      if (sections[index].rfind(prefix, 0) == 0) names.push_back(sections[index]);
    return names;
  }
  // The two flags switch the handler on for input and off for output; the save test uses the first
  // to see whether flags survive a round trip.
  static TRef<ICustomMessageHandler> MessageHandler(const std::string& id, const std::string& type,
                                                    const std::string& trigger,
                                                    const std::string& user = "") {
    return MakeRef<TCustomMessageHandler>(id, type, trigger, user, true, false);
  }
};

TEST_F(CustomHandlersTest, MessageHandlersLoadFromTheirSections) {
  Section("CustomMessageHandler/7D0A", {{"MessageType", "ORU"},
                                        {"TriggerEvent", "R01"},
                                        {"Username", "drsmith"},
                                        {"ApplyToInput", "1"}});
  // This section and the next each lack one half of the key, an empty trigger or no type, and are
  // skipped. The Other section is complete but has the wrong prefix.
  Section("CustomMessageHandler/NOTRIGGER", {{"MessageType", "ADT"}, {"TriggerEvent", ""}});
  Section("CustomMessageHandler/NOTYPE", {{"TriggerEvent", "A08"}});
  Section("Other/ORU", {{"MessageType", "ORU"}, {"TriggerEvent", "R01"}});
  auto list = MakeRef<TCustomMessageHandlerList>();
  list->LoadFromINI();
  ASSERT_EQ(list->Count(), 1);
  TRef<ICustomMessageHandler> found;
  // The settings hold ORU and R01 in capitals, so this lookup also shows that case is ignored.
  ASSERT_TRUE(list->HaveHandlerForMessage("oru", "r01", found));
  EXPECT_EQ(found->ID(), "7D0A");
  EXPECT_EQ(found->Username(), "drsmith");
  EXPECT_TRUE(found->ApplyToInput());
  EXPECT_FALSE(found->ApplyToOutput());
  // A failed lookup also clears the result, so the handler found above is not left in it.
  EXPECT_FALSE(list->HaveHandlerForMessage("ADT", "", found));
  EXPECT_FALSE(found);
  list->LoadFromINI();  // not emptied first
  EXPECT_EQ(list->Count(), 2);
}

TEST_F(CustomHandlersTest, MessageHandlersSaveReplacesEveryOtherSection) {
  // This section has no counterpart in the list. Saving must remove it, or a deleted handler would
  // come back at the next load.
  Section("CustomMessageHandler/OLD", {{"MessageType", "ADT"}, {"TriggerEvent", "A08"}});
  auto list = MakeRef<TCustomMessageHandlerList>();
  list->Add(MessageHandler("A1", "ORU", "R01", "u1"));
  list->Add(MessageHandler("B2", "ORM", "O01", "u2"));
  list->SaveToINI();
  EXPECT_EQ(SectionsStartingWith("CustomMessageHandler/"),
            (std::vector<std::string>{"CustomMessageHandler/A1", "CustomMessageHandler/B2"}));
  // A fresh list is used because loading adds to what a list already holds.
  auto reloaded = MakeRef<TCustomMessageHandlerList>();
  reloaded->LoadFromINI();
  ASSERT_EQ(reloaded->Count(), 2);
  TRef<ICustomMessageHandler> found;
  ASSERT_TRUE(reloaded->HaveHandlerForMessage("ORM", "O01", found));
  EXPECT_EQ(found->Username(), "u2");
  EXPECT_TRUE(found->ApplyToInput());
}

TEST_F(CustomHandlersTest, MessageHandlersOfOneKeyKeepTheFirstAndReplaceByID) {
  auto list = MakeRef<TCustomMessageHandlerList>();
  list->Add(MessageHandler("FIRST", "ORU", "R01"));
  // Add accepts a second handler for the same message. A lookup takes the first one added, so the
  // order of the list decides.
  list->Add(MessageHandler("SECOND", "ORU", "R01"));
  TRef<ICustomMessageHandler> found;
  ASSERT_TRUE(list->HaveHandlerForMessage("ORU", "R01", found));
  EXPECT_EQ(found->ID(), "FIRST");

  // The match is by ID alone, so the replacement may carry another type, trigger and user. It
  // keeps its place at index 1, and lookups follow the new key.
  list->ReplaceHandler(MessageHandler("SECOND", "ADT", "A08", "new"));
  EXPECT_EQ(list->GetItem(1)->Username(), "new");
  ASSERT_TRUE(list->HaveHandlerForMessage("adt", "a08", found));
  EXPECT_EQ(found->ID(), "SECOND");
  // Replacing never adds: an ID that is not in the list raises.
  EXPECT_THROW(list->ReplaceHandler(MessageHandler("NONE", "ORU", "R01")), EListError);

  list->Delete(0);
  EXPECT_EQ(list->Count(), 1);
  // After the deletion the one remaining item is at index 0, so 1 is just past the end.
  EXPECT_THROW(list->GetItem(1), EListError);
  EXPECT_THROW(list->Delete(-1), EListError);
  // Handlers made without arguments each get an ID of their own. Since the ID names the section on
  // saving and selects the target on replacing, two alike would collide.
  EXPECT_NE(MakeRef<TCustomMessageHandler>()->ID(), MakeRef<TCustomMessageHandler>()->ID());
}

TEST_F(CustomHandlersTest, CustomHandlersNeedAnInputTypeAndAnOutputPath) {
  Section("Customhandler/ZXX_Z01", {{"InMessageType", "ZXX"},
                                    {"InTriggerEvent", "Z01"},
                                    {"OutMessageType", "ORU"},
                                    {"OutTriggerEvent", "R01"},
                                    {"Map", "MSH,PID,OBX"},
                                    {"OutputPath", "/tmp/out"}});
  // Has an input type but no output path, so it is not loaded; the section after it has the path
  // but no type.
  Section("Customhandler/ZYY_Z01", {{"InMessageType", "ZYY"},
                                    {"InTriggerEvent", "Z01"},
                                    {"Map", "MSH,PID"}});
  Section("Customhandler/_Z02", {{"InTriggerEvent", "Z02"}, {"OutputPath", "/tmp/out"}});
  auto list = MakeRef<TCustomHandlerList>();
  list->LoadFromINI();
  ASSERT_EQ(list->Count(), 1);
  TRef<ICustomHandler> found;
  ASSERT_TRUE(list->HaveHandlerForMessage("zxx", "z01", found));
  EXPECT_EQ(found->Map(), "MSH,PID,OBX");
  EXPECT_EQ(found->OutputFolder(), "/tmp/out");
  EXPECT_EQ(found->OutputMessageType(), "ORU");
  EXPECT_FALSE(list->HaveHandlerForMessage("ZYY", "Z01", found));
  EXPECT_THROW(list->GetItem(5), EListError);
}

TEST_F(CustomHandlersTest, TwoCustomHandlersOfOneInputSaveOneSection) {
  Section("Customhandler/OLD_X", {{"InMessageType", "OLD"}, {"OutputPath", "/x"}});
  auto list = MakeRef<TCustomHandlerList>();
  list->Add(MakeRef<TCustomHandler>("ZXX", "Z01", "ORU", "R01", "MSH", "/first"));
  // The section name is built from the input type and trigger, so both handlers write to ZXX_Z01
  // and the later one overwrites the earlier. After a save only /last remains.
  list->Add(MakeRef<TCustomHandler>("ZXX", "Z01", "ORU", "R01", "MSH", "/last"));
  list->SaveToINI();
  EXPECT_EQ(SectionsStartingWith("Customhandler/"),
            (std::vector<std::string>{"Customhandler/ZXX_Z01"}));
  EXPECT_EQ(Global->ReadString("Customhandler/ZXX_Z01", "OutputPath", ""), "/last");
}

TEST_F(CustomHandlersTest, TheMapStoreFallsBackOnTheProcessList) {
  Section("Customhandler/ZXX_Z01", {{"InMessageType", "ZXX"},
                                    {"InTriggerEvent", "Z01"},
                                    {"Map", "MSH,PID,\"  [OBX]\""},
                                    {"OutputPath", "/tmp/out"}});
  THL7Map map;
  // No list is loaded here: the name is the part of the section name after the slash, and the map
  // is found through the shared list, which loads itself when first asked.
  map.SetTemplateName("ZXX_Z01");
  // The quotes keep the third item whole with its leading blanks and brackets; without them the
  // blanks could be lost when the list is split.
  EXPECT_EQ(map.CurrentTemplate().CommaText(), "MSH,PID,\"  [OBX]\"");
  EXPECT_THROW(map.SetTemplateName("ZQQ_Z02"), Exception);
}

TEST_F(CustomHandlersTest, TheProcessListIsMadeOnceForManyThreads) {
  // Written before the threads start, since whichever thread comes first triggers the load. The
  // section has no trigger and still counts as a handler.
  Section("Customhandler/ZXX_Z01", {{"InMessageType", "ZXX"}, {"OutputPath", "/tmp/out"}});
  // Sized in advance so that each thread writes only its own slot. The vector never grows while
  // they run, and no lock is needed.
  std::vector<TCustomHandlerList*> seen(8);
  std::vector<std::thread> threads;
  for (int index = 0; index < 8; ++index)
    threads.emplace_back([&seen, index] { seen[index] = CustomHandlers().get(); });
  // Joining comes first: the slots may be read only when every thread has finished writing.
  for (std::thread& thread : threads) thread.join();
  for (TCustomHandlerList* list : seen) EXPECT_EQ(list, seen[0]);
  EXPECT_EQ(CustomHandlers()->Count(), 1);  // loaded once
}

}  // namespace
}  // namespace halyard
