// The modifier factory: preset look-up by MSH-12 version and letter case, custom presets and
// their kinds, the offered lists, text and translator modifiers, reloads and the referral-folder
// condition, and the process-wide factory's start-up and shut-down.
#include "modifiers/HL7OutgoingMessageModify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "ModifierTestSupport.h"
#include "core/StringList.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7ComboBase.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/ModifierPresets.h"
#include "modifiers/ModifiersExceptions.h"
#include "support/TestHelpers.h"
#include "wlt/wltHL7.h"

namespace halyard {
namespace {

// Exercises a modifier factory by setting values in FGlobal, making modifiers for small test
// messages and reading back either class names or the reply text. DecoratorListForName shows the
// classes a preset names, while ChainClasses shows the classes of the chain really made. Presets,
// custom ones and the referral folder included, are read when the factory is initialised and again
// on ReloadModifiers, so a test sets them before its first Factory() call or reloads afterwards.
// The last test leaves the fixture's own factory aside and works on the process-wide one.
constexpr const char* kCustomSection = "CUSTOM_MODIFIERS";

// Names come outermost decorator first, which is the reverse of the order in a preset or class
// list. The cast is to a reference, so a modifier without IDecoratorDisplay throws std::bad_cast
// instead of giving an empty list.
std::vector<std::string> ChainClasses(const TRef<IMessage_modifier>& modifier) {
  TStringList names;
  dynamic_cast<IDecoratorDisplay&>(*modifier).ActionClassNames(names);
  return ListLines(names);
}

class ModifierFactoryTest : public TModifierFrameworkTest {
 protected:
  // The classes are registered before the base fixture is set up, the same order the start-up test
  // keeps between RegisterModifiers and StartTestFramework.
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
  }
  // Makes and initialises the factory on the first call, so settings a test has put in FGlobal by
  // then are seen without a reload. Nothing guards the first call against a second thread.
  TRef<TMessageModifierFactory> Factory() {
    if (!FFactory) {
      FFactory = MakeRef<TMessageModifierFactory>();
      FFactory->Init();
    }
    return FFactory;
  }

  // Null until Factory() is first called. It is separate from the factory that
  // MessageModifierFactory() returns, so reloading it leaves that one alone.
  TRef<TMessageModifierFactory> FFactory;
};

TEST_F(ModifierFactoryTest, MSH12DecidesWhichPresetFamilyIsSearched) {
  TStandInClasses standIns({"TUpperCaseMSH4"});
  const std::vector<std::string> general = *Factory()->DecoratorListForName("VIP.net NZ", false);
  struct Case {
    const char* Version;
    const char* Preset;
    std::vector<std::string> Chain;
  };
  // A 2.1 message is looked up among the 2.1 presets alone: "Best Practice" is a general preset,
  // yet with 2.1 it gives the null decorator and not the general chain. An unknown or empty name
  // ends the same way and raises nothing.
  const Case cases[] = {
      {"2.1", "VIP.net NZ", {"TUpperCaseMSH4"}},
      {"2.1", "Best Practice", {"TNullDecorator"}},
      {"2.1", "", {"TNullDecorator"}},
      {"2.3.1", "No Such Preset", {"TNullDecorator"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Version) + " " + c.Preset);
    EXPECT_EQ(
        ChainClasses(Factory()->CreateModifier(TestMessage("M1", c.Version), c.Preset, false)),
        c.Chain);
  }
  // Under 2.3.1 the general preset of that name is made, a chain of many classes.
  EXPECT_GT(general.size(), 1u);
  EXPECT_EQ(
      ChainClasses(Factory()->CreateModifier(TestMessage("M1", "2.3.1"), "VIP.net NZ", false))
          .size(),
      general.size());
  // A class no one registered fails loudly instead of being skipped.
  FGlobal->Set(kCustomSection, "Broken", "TSetMSHIDToQuandrel,TNoSuchDecorator");
  // The factory was already made at the top of the test, so it learns of "Broken" only here.
  // Without the reload the name would be unknown, the null decorator would be made and nothing
  // would be raised.
  Factory()->ReloadModifiers();
  // Class names are resolved when a modifier is made, not when presets are loaded: the reload
  // above accepts the unknown class and only CreateModifier raises.
  ExpectRaises<EClassNotFound>(
      [&] { Factory()->CreateModifier(TestMessage("M1", "2.3.1"), "Broken", false); },
      "Class TNoSuchDecorator not found");
}

TEST_F(ModifierFactoryTest, EmptyTextTakesTheBareHeaderAndTheCallersVersionFlag) {
  TStandInClasses standIns({"TUpperCaseMSH4"});
  // With no text there is no MSH-12 to read, so the last argument picks the preset family. Where
  // there is a header it decides: the test above passes false with a 2.1 message and still gets
  // the 2.1 preset.
  TRef<IMessage_modifier> modifier = Factory()->CreateModifier("", "VIP.net NZ", true);
  EXPECT_EQ(ChainClasses(modifier), std::vector<std::string>{"TUpperCaseMSH4"});
  EXPECT_EQ(modifier->HL7Response(false), "MSH|^~\\&|\r");
  // Without the flag the general preset of that name is used.
  EXPECT_EQ(ChainClasses(Factory()->CreateModifier("", "VIP.net NZ", false)).size(),
            Factory()->DecoratorListForName("VIP.net NZ", false)->size());
}

TEST_F(ModifierFactoryTest, TextOrTranslatorWithoutLeadingMSHMakesNoModifier) {
  // This text is a batch envelope with no message in it, so there is no MSH segment to take a
  // version from.
  ExpectRaises<EAssertionFailed>(
      [&] { Factory()->CreateModifier("FHS|^~\\&|\rBHS|^~\\&|\rBTS|0\rFTS|1\r", "", false); },
      kCreateModifierRequiresMSH);
  // The translator overload is stricter than the text one: a loaded batch is refused here, while a
  // batch passed as text is accepted below.
  THL7ComboBase combo;
  combo.LoadFromString(TestBatch(1));
  ExpectRaises<EAssertionFailed>([&] { Factory()->CreateModifier(combo.HL7Decoder(), ""); },
                                 kCreateModifierRequiresMSH);
  // A batch text is fine: its first MSH gives the version.
  EXPECT_EQ(Factory()->CreateModifier(TestBatch(2), "", false)->HL7Response(false), TestBatch(2));
}

TEST_F(ModifierFactoryTest, CustomPresetsComeAfterTheBuiltInOnesWithoutKindOrAppendedClass) {
  // These entries are written before Factory() is first called, so no reload is needed. They cover
  // a name that clashes with a built-in preset except for case, a blank after a comma, an empty
  // value, and empty items between and after commas.
  FGlobal->Set(kCustomSection, "best PRACTICE", "TRemoveBatchNumbers");
  FGlobal->Set(kCustomSection, "Mine", "TSetMSHIDToQuandrel, TRemoveBatchNumbers");
  FGlobal->Set(kCustomSection, "Empty", "");
  FGlobal->Set(kCustomSection, "Gaps", "TRemoveBatchNumbers,,TNoSuchClass,");
  TStringList names;
  Factory()->AvailableModifiers(names);
  // Four entries are written but only three more names are expected: "Empty" names no class, and
  // the look-up below gives nullptr for it. Custom names follow the built-in ones, so "Gaps" ends
  // the list.
  ASSERT_EQ(names.Count(), kBuiltInPresetCount - kPresetsNotOffered + 3);
  EXPECT_EQ(ListLines(names).back(), "Gaps");

  // The built-in preset is found first, whatever the case the custom one is written in.
  EXPECT_EQ(Factory()->DecoratorListForName("Best Practice", false)->back(), kAppendedPresetClass);
  // Look-up ignores case, and the blank after the comma is trimmed from the second class name. A
  // custom list holds just what was written, without the class appended to built-in presets.
  EXPECT_EQ(*Factory()->DecoratorListForName("MINE", false),
            (std::vector<std::string>{"TSetMSHIDToQuandrel", "TRemoveBatchNumbers"}));
  // Splitting keeps empty items: two commas in a row give one empty name and the trailing comma
  // another, so this value yields four items, not two.
  EXPECT_EQ(*Factory()->DecoratorListForName("gaps", false),
            (std::vector<std::string>{"TRemoveBatchNumbers", "", "TNoSuchClass", ""}));
  EXPECT_EQ(Factory()->DecoratorListForName("Empty", false), nullptr);

  // The two queries differ only where a name has no kind: DecoratorTypeForName answers pmsNone and
  // PMSApplication answers pmsUnknown.
  struct Case {
    const char* Name;
    TpmsApplication Type;
    TpmsApplication Application;
  };
  // Unlike the look-up of class lists, the look-up of kinds respects case, so "best practice nz"
  // has no kind although "Best Practice NZ" is pmsBP.
  const Case cases[] = {
      {"Mine", TpmsApplication::pmsNone, TpmsApplication::pmsUnknown},
      {"Best Practice NZ", TpmsApplication::pmsBP, TpmsApplication::pmsBP},
      {"best practice nz", TpmsApplication::pmsNone, TpmsApplication::pmsUnknown},
      {"Medilink", TpmsApplication::pmsGenericHL7, TpmsApplication::pmsGenericHL7},
      {"VIP.net NZ", TpmsApplication::pmsGenericHL7, TpmsApplication::pmsGenericHL7},
      {"Nothing", TpmsApplication::pmsNone, TpmsApplication::pmsUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Factory()->DecoratorTypeForName(c.Name), c.Type);
    EXPECT_EQ(Factory()->PMSApplication(c.Name), c.Application);
  }

  // A custom preset with an empty item fails when used, naming the empty class; the others work.
  ExpectRaises<EClassNotFound>([&] { Factory()->CreateModifier(TestMessage("M1"), "Gaps", false); },
                               "Class  not found");
  EXPECT_EQ(Factory()->CreateModifier(TestMessage("M1"), "Mine", false)->HL7Response(false),
            "MSH|^~\\&|Lab|Quandrel^Quandrel^L|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r"
            "OBR|1||FM1^Path^2.9^ISO\r");
}

TEST_F(ModifierFactoryTest, OfferedPresetListsAppendAndSkipTheFirstPresets) {
  // Added counts the names the call appends, and First is the one that must come directly after
  // the entry already in the list. The messaging server is offered three presets fewer than the
  // other two applications, and with the 2.1 flag just the single 2.1 preset.
  struct Case {
    TQDApplication Application;
    bool V21;
    std::size_t Added;
    const char* First;
  };
  const Case cases[] = {
      {TQDApplication::qaAny, false, kBuiltInPresetCount - 3, "Standard HL72PIT"},
      {TQDApplication::qaHalyard, false, kBuiltInPresetCount - 3, "Standard HL72PIT"},
      {TQDApplication::qaMessagingServer, false, kBuiltInPresetCount - 6, "Tolvane Modifier"},
      {TQDApplication::qaMessagingServer, true, 1, "VIP.net NZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.First);
    TStringList list;
    // An entry put in beforehand shows that the call appends and doesn't clear the list; it is why
    // the expected count is Added + 1 and the first offered name stands at index 1.
    list.Add("kept");
    Factory()->AvailableModifiersForApp(list, c.Application, c.V21);
    ASSERT_EQ(static_cast<std::size_t>(list.Count()), c.Added + 1);
    EXPECT_EQ(list[0], "kept");
    EXPECT_EQ(list[1], c.First);
  }
}

TEST_F(ModifierFactoryTest, ReloadKeepsTheAppendedClassAndRereadsTheReferralFolder) {
  // The pointer is held across the reload on purpose, and the copy taken from it is what the old
  // list is compared with afterwards.
  const std::vector<std::string>* before = Factory()->DecoratorListForName("Medtech 32 NZ", false);
  const std::vector<std::string> kept = *before;
  ASSERT_EQ(kept.size(), 25u);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), "TConvertREF2ORU"), 1);

  // With a referral folder set, TConvertREF2ORU is left out of both Medtech presets, so 25 classes
  // become 24. The setting takes effect at the reload, not when it is written.
  FGlobal->Set("TOLVANE", "REF_MSG_DIR", "/srv/referrals");
  FGlobal->Set(kCustomSection, "Mine", "TRemoveBatchNumbers");
  Factory()->ReloadModifiers();
  for (const char* name : {"Medtech 32 NZ", "Medtech EVO NZ"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string>& list = *Factory()->DecoratorListForName(name, false);
    EXPECT_EQ(list.size(), 24u);
    EXPECT_EQ(std::count(list.begin(), list.end(), "TConvertREF2ORU"), 0);
  }
  // A list handed out before the reload is still the list it was.
  EXPECT_EQ(*before, kept);
  EXPECT_EQ(Factory()->DecoratorListForName("Mine", false)->back(), "TRemoveBatchNumbers");

  TStringList names;
  Factory()->AvailableModifiers(names);
  // The loop stops one short of the end because the last name is the custom "Mine", which doesn't
  // get the appended class.
  for (int index = 0; index + 1 < names.Count(); ++index)
    EXPECT_EQ(Factory()->DecoratorListForName(names[index], false)->back(), kAppendedPresetClass)
        << names[index];

  // Emptying the folder setting and reloading brings the class back, so the condition is worked
  // out afresh on each reload and an earlier one leaves no trace.
  FGlobal->Set("TOLVANE", "REF_MSG_DIR", "");
  Factory()->ReloadModifiers();
  EXPECT_EQ(*Factory()->DecoratorListForName("Medtech 32 NZ", false), kept);
}

TEST_F(ModifierFactoryTest, ConfiguredApplicationFollowsTheServerSetting) {
  struct Case {
    const char* Setting;
    TpmsApplication Expected;
  };
  // An empty setting means no application (pmsNone), whereas a name without a kind gives
  // pmsUnknown. Case counts here too.
  const Case cases[] = {
      {"", TpmsApplication::pmsNone},
      {"Best Practice NZ", TpmsApplication::pmsBP},
      {"best practice nz", TpmsApplication::pmsUnknown},
      {"Unheard Of", TpmsApplication::pmsUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Setting);
    // There is no reload between the cases: ConfiguredApplication follows this setting as it
    // stands when called, unlike the preset settings.
    FGlobal->Set("SERVER", "TOLVANE_MODIFIER", c.Setting);
    EXPECT_EQ(Factory()->ConfiguredApplication(), c.Expected);
  }
}

TEST_F(ModifierFactoryTest, SingleDecoratorsTakeClassNamesNotPresetNames) {
  const std::string message = TestMessage("M1");
  // Class names are separated by line breaks, CR LF here and a bare LF in the logging test. The
  // first class named is innermost, so the chain reads back in reverse.
  EXPECT_EQ(ChainClasses(Factory()->CreateSingleDecorator(message,
                                                          "TSetMSHIDToQuandrel\r\n"
                                                          "TRemoveBatchNumbers")),
            (std::vector<std::string>{"TRemoveBatchNumbers", "TSetMSHIDToQuandrel"}));
  EXPECT_EQ(ChainClasses(Factory()->CreateSingleDecorator("", "")),
            std::vector<std::string>{"TNullDecorator"});
  EXPECT_EQ(Factory()->CreateSingleDecorator("", "")->HL7Response(false), "MSH|^~\\&|\r");
  ExpectRaises<EClassNotFound>(
      [&] { Factory()->CreateSingleDecorator(message, "Tolvane Modifier"); },
      "Class Tolvane Modifier not found");

  // Given a translator, the modifier changes the message held by the combo itself. The reply is
  // therefore dropped and the new MSH-4 is read from the combo.
  THL7ComboBase combo;
  combo.LoadFromString(message);
  Factory()->CreateSingleDecorator(combo.HL7Decoder(), "TSetMSHIDToQuandrel")->HL7Response(false);
  EXPECT_EQ(
      combo.HL7Message().HL7MessageString().rfind("MSH|^~\\&|Lab|Quandrel^Quandrel^L|PMS|", 0), 0u);
}

// With the classes the program registers and no stand-ins, every built-in preset is made whole,
// under either referral-folder condition: a class a preset names but no unit registers would make
// its users' messages fail.
TEST_F(ModifierFactoryTest, EveryBuiltInPresetIsMadeFromRegisteredClasses) {
  for (const char* referralFolder : {"", "/srv/referrals"}) {
    SCOPED_TRACE(std::string("referral folder \"") + referralFolder + "\"");
    FGlobal->Set("TOLVANE", "REF_MSG_DIR", referralFolder);
    Factory()->ReloadModifiers();
    // The argument is true when no referral folder is set, so the expected presets are built under
    // the same condition the factory has just reloaded with.
    for (const TBuiltInPreset& preset : BuiltInPresets(*referralFolder == '\0')) {
      SCOPED_TRACE(preset.Name);
      std::vector<std::string> expected = preset.Decorators;
      expected.push_back(kAppendedPresetClass);
      ASSERT_EQ(*Factory()->DecoratorListForName(preset.Name, false), expected);
      // The chain lists its outermost decorator, the preset's last, first.
      EXPECT_EQ(
          ChainClasses(Factory()->CreateModifier(TestMessage("M1", "2.3.1"), preset.Name, false)),
          std::vector<std::string>(expected.rbegin(), expected.rend()));
    }
  }
  // The 2.1 preset is made of its one class alone, without the class appended to the general
  // presets.
  EXPECT_EQ(
      ChainClasses(Factory()->CreateModifier(TestMessage("M1", "2.1"), kV21PresetName, false)),
      std::vector<std::string>{kV21PresetClass});
}

TEST_F(ModifierFactoryTest, ANameOfNoPresetIsLoggedOnceAndTheMessageGoesUnmodified) {
  struct Case {
    const char* Version;
    const char* Preset;
    std::size_t Logged;
  };
  const Case cases[] = {
      {"2.3.1", "Best Practise", 1},
      {"2.1", "Best Practise", 1},
      // A general preset asked for a 2.1 message, and no preset at all, are not misspellings.
      {"2.1", "Best Practice", 0},
      {"2.3.1", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Version) + " " + c.Preset);
    // The log keeps growing over the loop, so it is emptied before each case; otherwise the entry
    // of an earlier misspelling would be counted again.
    FLog->Clear();
    EXPECT_EQ(
        ChainClasses(Factory()->CreateModifier(TestMessage("M1", c.Version), c.Preset, false)),
        std::vector<std::string>{"TNullDecorator"});
    const std::vector<TLoggedCall> logged = FLog->CallsWith(2, "No modifier preset");
    ASSERT_EQ(logged.size(), c.Logged);
    if (c.Logged > 0) {
      EXPECT_NE(logged[0].Message.find(std::string("\"") + c.Preset + "\""), std::string::npos);
    }
  }
}

TEST_F(ModifierFactoryTest, OffersRegisteredClassesOnlyAndLogsTheOthers) {
  FLog->Clear();
  TStringList classes;
  Factory()->AvailableModifierClasses(classes);
  // Every line offered is a registered class with its display name; the header ones are there.
  const std::vector<std::string> offered = ListLines(classes);
  for (const std::string& line : offered) {
    SCOPED_TRACE(line);
    // A line has the form class=display name. A line without an equals sign would be taken whole
    // as the name, and the second substr below would then throw std::out_of_range.
    const std::string name = line.substr(0, line.find('='));
    ASSERT_TRUE(FindDecoratorClass(name));
    EXPECT_EQ(line.substr(name.size() + 1), FindDecoratorClass(name)->DisplayName());
  }
  for (const char* line : {"TRemoveBatchNumbers=Remove batch Numbers",
                           "TSetMSHIDToQuandrel=Set MSH Sending facility to Quandrel"})
    EXPECT_NE(std::find(offered.begin(), offered.end(), line), offered.end()) << line;
  // Every offered class is built: none is logged as missing.
  EXPECT_TRUE(FirstUnbuiltClass(OfferedModifierClasses()).empty());
  EXPECT_TRUE(FLog->CallsWith(2, " is not registered").empty());
}

TEST_F(ModifierFactoryTest, ListsStayReadableWhileAnotherThreadReloads) {
  FGlobal->Set(kCustomSection, "Mine", "TSetMSHIDToQuandrel");
  // Makes the factory before the thread starts, because both threads would otherwise race to
  // create it in Factory().
  Factory();
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  // The reader uses a list after the call that returned it, while reloads go on, so a list must
  // outlive the reload that replaces it. Mismatches are counted atomically and checked once, after
  // the join.
  std::thread reader([&] {
    while (!stop.load()) {
      const std::vector<std::string>* list = Factory()->DecoratorListForName("Mine", false);
      if (!list || list->size() != 1 || (*list)[0] != "TSetMSHIDToQuandrel") ++bad;
      const std::string reply =
          Factory()->CreateModifier(TestMessage("M1"), "Mine", false)->HL7Response(false);
      if (reply.find("|Quandrel^Quandrel^L|") == std::string::npos) ++bad;
    }
  });
  for (int reload = 0; reload < 50; ++reload) Factory()->ReloadModifiers();
  stop = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST_F(ModifierFactoryTest, LogHL7SwitchLogsEachChangeAndTheReply) {
  SetHL7LogFlag(true);
  FLog->Clear();
  const std::string reply = Factory()
                                ->CreateSingleDecorator(TestMessage("M1"), "TSetMSHIDToQuandrel\n"
                                                                           "TRemoveBatchNumbers")
                                ->HL7Response(false);
  // Switched off before the checks, since a failing ASSERT leaves the test at once and would
  // otherwise leave logging on for later tests.
  SetHL7LogFlag(false);
  const std::vector<TLoggedCall> changes = FLog->CallsWith(4, "Modified Message ");
  ASSERT_EQ(changes.size(), 2u);
  // The outermost decorator, the last class named, changes the message first. The second logged
  // change therefore already holds the final reply.
  EXPECT_EQ(changes[0].Message,
            "Modified Message TRemoveBatchNumbers.ProcessMessage - Remove batch Numbers");
  EXPECT_EQ(changes[1].Value, reply);
  const std::vector<TLoggedCall> after = FLog->CallsWith(3, "Message after Modification");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].Value, reply);
}

TEST_F(ModifierFactoryTest, StartUpMakesTheProcessFactoryAndShutDownReleasesIt) {
  // The fixture has started the framework by now, so it is stopped first to show that asking for
  // the process-wide factory without one raises.
  StopTestFramework();
  ExpectRaises<Exception>([] { MessageModifierFactory(); }, kMessageModifierFactoryIsNil);
  RegisterModifiers();
  TTestServices services;
  services.GlobalStorage = FGlobal;
  StartTestFramework(services);
  TRef<IMessageModifierFactory> factory = MessageModifierFactory();
  EXPECT_NE(factory->DecoratorListForName("Tolvane Modifier", false), nullptr);
  // Gives up the test's own reference before the shut-down, so that it can't keep the factory
  // alive.
  factory = nullptr;
  StopTestFramework();
  // This accessor answers null when there is no factory, where MessageModifierFactory() raises, so
  // it can be used to look after the shut-down.
  EXPECT_EQ(RegisteredMessageModifierFactory(), nullptr);
  // Started again so that the test ends with the framework running, as it was on entry.
  StartTestFramework(services);
}

}  // namespace
}  // namespace halyard
