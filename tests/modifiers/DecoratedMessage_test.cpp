// The decorator chain: order of application, letter case, repeated classes, unknown names, the
// translator's selection after a failure, single-message runs over a batch, one run per object.
#include "modifiers/DecoratedMessage.h"

#include <gtest/gtest.h>

#include "ModifierTestSupport.h"
#include "core/StringList.h"
#include "hl7/model/HL7ComboBase.h"
#include "modifiers/ModifiersExceptions.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The last name in a list is the innermost decorator and so the first to run. DisplayActions
// follows the same running order, not the order of the list.
TEST(DecoratedMessageTest, ChainsRunInnermostFirstOverTheMessageTheyAreGiven) {
  const std::string one = TestMessage("M1");
  struct Case {
    const char* Label;
    std::vector<std::string> Decorators;
    // Lines of a single-decorator text instead of a list, when set.
    const char* SingleText;
    std::string Message;
    bool SingleMessageOnly;
    std::vector<std::string> Runs;
    std::vector<std::string> Display;
    std::string Response;
  };
  // A recorded run reads as the decorator's letter, a count and the mode: "A 2 single" for the
  // first message of the batch, "A 10 whole" for all three. In single mode the response is M1
  // alone, without the batch around it. The null decorator records no run but still displays "No
  // Changes", and a line break of CR LF separates names in the text form.
  const Case cases[] = {
      {"empty list", {}, nullptr, one, false, {}, {"No Changes"}, one},
      {"batch of three, single message",
       {"TTestA"},
       nullptr,
       TestBatch(3),
       true,
       {"A 2 single"},
       {"Record A"},
       TestMessage("M1")},
      {"batch of three, whole",
       {"TTestA"},
       nullptr,
       TestBatch(3),
       false,
       {"A 10 whole"},
       {"Record A"},
       TestBatch(3)},
      {"[A, B] applies B first",
       {"TTestA", "TTestB"},
       nullptr,
       one,
       false,
       {"B 2 whole", "A 2 whole"},
       {"Record B", "Record A"},
       one},
      {"names in lower case",
       {"tnulldecorator", "ttesta"},
       nullptr,
       one,
       false,
       {"A 2 whole"},
       {"Record A", "No Changes"},
       one},
      {"a class twice gives two",
       {"TTestA", "TTestB", "TTestA"},
       nullptr,
       one,
       false,
       {"A 2 whole", "B 2 whole", "A 2 whole"},
       {"Record A", "Record B", "Record A"},
       one},
      {"two-line text, first line outermost",
       {},
       "TTestA\r\nTTestC",
       one,
       false,
       {"C 2 whole", "A 2 whole"},
       {"Record C", "Record A"},
       one},
  };
  // One case asks for this class by name, in lower case, so it has to be registered before the
  // loop builds any chain.
  RegisterDecoratorClass<TNullDecorator>("TNullDecorator");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    // Built anew for each case. RecordedRuns is compared whole below, so a run left over from an
    // earlier case would fail the next one.
    TTestDecoratorClasses classes;
    TRef<TDecoratedMessage> decorated =
        c.SingleText
            ? TDecoratedMessage::CreateFromMessagewithSingleDecorator(c.SingleText, c.Message)
            : TDecoratedMessage::CreateFromMessagewithDecorators(&c.Decorators, c.Message);
    // Asking for the response is what runs the chain, so this has to come before the recorded runs
    // are read.
    EXPECT_EQ(decorated->HL7Response(c.SingleMessageOnly), c.Response);
    EXPECT_EQ(RecordedRuns(), c.Runs);
    TStringList display;
    decorated->DisplayActions(display);
    EXPECT_EQ(ListLines(display), c.Display);
  }
}

// A null list pointer is accepted like an empty list: the message comes back unchanged, through a
// single null decorator.
TEST(DecoratedMessageTest, AbsentListIsTheNullDecorator) {
  const std::string one = TestMessage("M1");
  TRef<TDecoratedMessage> decorated =
      TDecoratedMessage::CreateFromMessagewithDecorators(nullptr, one);
  EXPECT_EQ(decorated->HL7Response(false), one);
  TStringList names;
  decorated->ActionClassNames(names);
  EXPECT_EQ(ListLines(names), std::vector<std::string>{"TNullDecorator"});
}

TEST(DecoratedMessageTest, UnknownNameRaisesWithItsNameAndFreesWhatWasBuilt) {
  TTestDecoratorClasses classes;
  // The unknown name stands between two known ones, so whichever end the chain is built from, one
  // recorder already exists when the lookup fails. The count of live recorders then shows that it
  // was freed.
  const std::vector<std::string> list = {"TTestA", "TNoSuchDecorator", "TTestC"};
  ExpectRaises<EClassNotFound>(
      [&] { TDecoratedMessage::CreateFromMessagewithDecorators(&list, TestMessage("M1")); },
      "Class TNoSuchDecorator not found");
  EXPECT_EQ(LiveRecorders(), 0);
}

TEST(DecoratedMessageTest, CallersTranslatorKeepsItsSelectionWhenADecoratorRaises) {
  TTestDecoratorClasses classes;
  THL7ComboBase combo;
  combo.LoadFromString(TestBatch(3));
  THL7MsgTranslator& translator = combo.HL7Decoder();
  // Individual messages on and index 2 are set by the caller before the chain is built. The
  // decorators work on this same translator, so whatever selection they make must be put back even
  // when an exception leaves the run.
  translator.SetIndividualMessages(true);
  translator.SetMessageIndex(2);
  // The raising decorator is last and so runs first, which is why neither A nor B has recorded a
  // run afterwards.
  const std::vector<std::string> list = {"TTestA", "TTestB", "TTestRaise"};
  for (bool singleMessageOnly : {false, true}) {
    SCOPED_TRACE(singleMessageOnly);
    TRef<TDecoratedMessage> decorated = TDecoratedMessage::CreatewithDecorators(&list, translator);
    ExpectRaises<EQDException>([&] { decorated->HL7Response(singleMessageOnly); },
                               "decorator failed");
    EXPECT_TRUE(translator.IndividualMessages());
    EXPECT_EQ(translator.MessageIndex(), 2);
    EXPECT_TRUE(RecordedRuns().empty());
  }
}

// The first response is kept and handed out again, and the encoded form is made from it without
// another run. The result belongs to one mode, so asking for the whole batch after a
// single-message run is an assertion and not a second run.
TEST(DecoratedMessageTest, ChainRunsOncePerDecoratedMessage) {
  TTestDecoratorClasses classes;
  const std::vector<std::string> list = {"TTestA"};
  TRef<TDecoratedMessage> decorated =
      TDecoratedMessage::CreateFromMessagewithDecorators(&list, TestBatch(2));
  const std::string first = decorated->HL7Response(true);
  EXPECT_EQ(decorated->HL7Response(true), first);
  EXPECT_EQ(decorated->EncodedHL7Response(THL7Encoding{}, true, false).size(), first.size());
  EXPECT_EQ(RecordedRuns().size(), 1u);
  ExpectRaises<EAssertionFailed>([&] { decorated->HL7Response(false); },
                                 "Decorated message already run");
}

// The response to a request in ASCII (or naming no character set) keeps its letters: in UTF-8
// with MSH-18 saying so where its own MSH-18 names none; an ASCII response keeps its bytes.
TEST(DecoratedMessageTest, AnEncodedResponseKeepsLettersASCIICannotCarry) {
  // Ends at MSH-12, so the six separators added in the expected bytes put the character set in
  // MSH-18.
  const std::string head = "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1";
  // Three letters outside ASCII, written as their UTF-8 bytes. A hex escape takes in all hex
  // digits that follow it, so what comes after one must not be a digit or a letter from a to f.
  const std::string name = "Zo\xC3\xAB Ana\xC3\xAFs Ng-Brennan-\xC3\x98stergaard";
  const struct {
    const char* Name;
    THL7Encoding Encoding;
    std::string Message;
    std::string Bytes;
  } cases[] = {
      {"ASCII request", teASCII, head + "\rNTE|1||" + name + "\r",
       head + "||||||UNICODE UTF-8\rNTE|1||" + name + "\r"},
      {"no encoding", std::nullopt, head + "\rNTE|1||" + name + "\r",
       head + "||||||UNICODE UTF-8\rNTE|1||" + name + "\r"},
      {"ASCII response", teASCII, head + "\rNTE|1||Ng-Brennan\r", head + "\rNTE|1||Ng-Brennan\r"},
      {"UTF-8 request", teUTF8, head + "\rNTE|1||" + name + "\r",
       head + "||||||UNICODE UTF-8\rNTE|1||" + name + "\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRef<TDecoratedMessage> decorated =
        TDecoratedMessage::CreateFromMessagewithDecorators(nullptr, c.Message);
    // The last argument is true just where the request named an encoding, so the "no encoding"
    // case passes false with its empty value.
    EXPECT_EQ(decorated->EncodedHL7Response(c.Encoding, false, c.Encoding.has_value()), c.Bytes);
  }
}

// The result exists only after a run, so reading it earlier raises instead of returning an empty
// message.
TEST(DecoratedMessageTest, ModifiedMessageBeforeAnyRunIsAnAssertion) {
  TNullDecorator decorator(nullptr);
  ExpectRaises<EAssertionFailed>([&] { decorator.ModifiedMessage(); }, "Assertion failure");
}

TEST(DecoratedMessageTest, SameClassAgainUnderItsNameIsAllowedAnotherClassIsNot) {
  TTestDecoratorClasses classes;
  // Names are compared without regard to case, so "ttesta" is the name already taken by the same
  // class, and registering it again does no harm. Under another class it raises, and the first
  // registration stays, as the lookup at the end shows.
  RegisterDecoratorClass<TRecordingDecorator<'A'>>("ttesta");
  ExpectRaises<EAssertionFailed>([] { RegisterDecoratorClass<TRecordingDecorator<'B'>>("TTestA"); },
                                 "Decorator class name taken by another class");
  EXPECT_EQ(CreateDecorator("TTESTA", nullptr)->InstanceDisplayName(), "Record A");
}

}  // namespace
}  // namespace halyard
