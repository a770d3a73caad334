// The display modifiers of a set: which run, in which order, each once, over the translator in
// place; the set named by the server or by the download client; the registered factory's one
// named decorator.
#include "images/ebHTMLModifierPostProcessing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewBuilderTestSupport.h"
#include "core/Exception.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "modifiers/DecoratorClasses.h"
#include "modifiers/HL7OutgoingMessageModify.h"
#include "modifiers/ModifiersExceptions.h"
#include "support/FakeModifierFactory.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Runs the modifier chain against a fake factory that records the name of each decorator it is
// asked for. The message held in Combo is changed in place, so a test can check both the names and
// what is left of the message.
class PostProcessingTest : public ViewBuilderTest {
 protected:
  void SetUp() override {
    ViewBuilderTest::SetUp();
    // Comes after the base set-up, which registers the HL7 classes and starts the framework. The
    // message has three segments, MSH, PID and OBR, and the counts expected below start from that
    // 3.
    Combo.LoadFromString(kViewBuilderMSH);
  }
  // The classes run for a set holding `names`, named by the download client.
  std::vector<std::string> RunFor(const std::vector<std::string>& names) {
    // The set is stored as "Display Set" and asked for as "display set", so each run also depends
    // on set names being matched in any case.
    Factory->Presets["Display Set"] = names;
    // The factory lives as long as the test, so without this a second call would also return the
    // names of the first.
    Factory->NamedDecorators.clear();
    Config->ModifierSet = "display set";
    TRef<THTMLModifierPostProcessing> chain = MakeRef<THTMLModifierPostProcessing>();
    chain->Init();
    chain->PostProcessHTMLDisplayAgainstModifiers(Combo.HL7Decoder(),
                                                  TRef<IBrannockProcessConfig>(Config), true);
    return Factory->NamedDecorators;
  }

  // Declared before Registered, which is initialised from it: members are built in the order of
  // their declaration.
  TRef<TFakeModifierFactory> Factory = MakeRef<TFakeModifierFactory>();
  TScopedModifierFactory Registered{Factory};
  THL7ComboBase Combo;
};

TEST_F(PostProcessingTest, DisplayModifiersRunInTheirOwnOrderEachOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> set;
    std::vector<std::string> ran;
  };
  // What runs is given in the spelling and order of kDisplayModifierOrder, not of the set:
  // "txhtmltohtml" comes out as "TXHTMLToHTML", and the full list given backwards comes out
  // forwards.
  const Case cases[] = {
      {"renumbering listed first still runs after the conversion to HTML",
       {"TRenumberOBXs", "TXHTMLToHTML"},
       {"TXHTMLToHTML", "TRenumberOBXs"}},
      {"letter case of the set ignored", {"txhtmltohtml"}, {"TXHTMLToHTML"}},
      {"a class listed twice runs once",
       {"TXHTMLStripPatientHeader", "TXHTMLStripPatientHeader"},
       {"TXHTMLStripPatientHeader"}},
      {"other classes ignored", {"TRemoveBatchNumbers", "TNullDecorator"}, {}},
      {"empty set", {}, {}},
      {"all ten reversed",
       std::vector<std::string>(kDisplayModifierOrder.rbegin(), kDisplayModifierOrder.rend()),
       std::vector<std::string>(kDisplayModifierOrder.begin(), kDisplayModifierOrder.end())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunFor(c.set), c.ran);
  }
}

// The scripted modifiers drop the message's last segment, so each sees what the ones before left.
void DropLastSegment(THL7MsgTranslator& translator) {
  // Segments are numbered from zero, so the last is the count less one; the message must still
  // have a segment when this is called.
  translator.DeleteSegment(translator.GetCount() - 1);
}

TEST_F(PostProcessingTest, EachModifierSeesWhatTheOnesBeforeLeft) {
  std::vector<std::string> seen;
  // The count is noted before the segment is dropped, so three modifiers see 3, 2 and 1 segments.
  // A chain that gave each of them a fresh copy would show 3 every time.
  Factory->NamedDecoratorRun = [&](THL7MsgTranslator& translator, const std::string& name) {
    seen.push_back(name + ":" + std::to_string(translator.GetCount()));
    DropLastSegment(translator);
  };
  RunFor({"TRenumberOBXs", "TXHTMLToHTML", "TConvertHTMLDisplayEDToFT"});
  EXPECT_EQ(seen, (std::vector<std::string>{"TConvertHTMLDisplayEDToFT:3", "TXHTMLToHTML:2",
                                            "TRenumberOBXs:1"}));
  // The third drop empties the message the caller holds, so the changes were made to it and not to
  // a copy.
  EXPECT_EQ(Combo.HL7Decoder().GetCount(), 0);
}

TEST_F(PostProcessingTest, FailingModifierStopsTheRestAndKeepsEarlierChanges) {
  // By their own order the patient header modifier runs first and takes the count from 3 to 2,
  // then the conversion throws before it drops anything. The renumbering is never asked for, and
  // nothing is rolled back.
  Factory->NamedDecoratorRun = [&](THL7MsgTranslator& translator, const std::string& name) {
    if (name == "TXHTMLToHTML") throw Exception("conversion failed");
    DropLastSegment(translator);
  };
  ExpectRaises<Exception>(
      [&] { RunFor({"TRenumberOBXs", "TXHTMLToHTML", "TXHTMLStripPatientHeader"}); },
      "conversion failed");
  EXPECT_EQ(Factory->NamedDecorators,
            (std::vector<std::string>{"TXHTMLStripPatientHeader", "TXHTMLToHTML"}));
  EXPECT_EQ(Combo.HL7Decoder().GetCount(), 2);
}

TEST_F(PostProcessingTest, SetNamedByTheServerOrUnknown) {
  Settings->Set("SERVER", "TOLVANE_MODIFIER", "Server Set");
  // The setting is changed after the framework was started, so the configuration is released to
  // have the next use read it afresh.
  ReleaseFrameworkConfig();
  Factory->Presets["SERVER SET"] = {"TXHTMLStripResultsHeader"};
  TRef<THTMLModifierPostProcessing> chain = MakeRef<THTMLModifierPostProcessing>();
  chain->PostProcessHTMLDisplayAgainstModifiers(Combo.HL7Decoder(), true);
  EXPECT_EQ(Factory->NamedDecorators, std::vector<std::string>{"TXHTMLStripResultsHeader"});
  EXPECT_EQ(chain->DecoratorList().Count(), 1);

  // The same chain is used again, now with a set named by the client that no preset matches. It
  // raises before any decorator is made, so the factory's list still has the one entry from above.
  Config->ModifierSet = "No Such Set";
  ExpectRaises<EQDException>(
      [&] {
        chain->PostProcessHTMLDisplayAgainstModifiers(
            Combo.HL7Decoder(), TRef<IBrannockProcessConfig>(Config), true);
      },
      "Modifier set \"No Such Set\" not found");
  EXPECT_EQ(Factory->NamedDecorators.size(), 1u);
}

TEST_F(PostProcessingTest, RegisteredFactoryMakesOneNamedDecorator) {
  RegisterDecoratorClass<TNullDecorator>("TNullDecorator");
  TRef<TMessageModifierFactory> factory = MakeRef<TMessageModifierFactory>();
  // TNullDecorator leaves the message as it is, so the text before the call is also the expected
  // answer.
  const std::string before = Combo.HL7Decoder().GetHL7Message()->GetHL7MessageString();
  EXPECT_EQ(factory->CreateNamedDecorator(Combo.HL7Decoder(), "tnulldecorator")->HL7Response(true),
            before);
  // The name is taken as a whole: its first line is a registered class, but the text is not split
  // at the carriage return, so nothing is found.
  ExpectRaises<EClassNotFound>(
      [&] { factory->CreateNamedDecorator(Combo.HL7Decoder(), "TNullDecorator\rTOther"); },
      "Class TNullDecorator\rTOther not found");
}

}  // namespace
}  // namespace halyard
