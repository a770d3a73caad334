// The message component: clearing and loading a shared inner message, the settings it passes
// on, and the class-level conversions between text and bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/Exception.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

const char* const kMessage = "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4\rPID|1||123\r";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HL7DecoderComponentTest, ClearInPlaceWhenNobodyElseHoldsTheMessage) {
  THL7Message component;
  component.SetHL7MessageString(kMessage);
  component.SetComponent_Sep("#");
  THL7_Message* inner = &component.ObjectMessage();
  component.Clear();
  EXPECT_EQ(&component.ObjectMessage(), inner);
  EXPECT_EQ(component.SegmentCount(), 0);
  EXPECT_EQ(component.Component_Sep(), "#");
}

TEST(HL7DecoderComponentTest, ClearOfASharedMessageLeavesTheHolderItsContent) {
  THL7Message component;
  component.SetRaw(true);
  component.SetWordwrap(true);
  component.SetHL7MessageString(kMessage);
  component.SetReadDelimitors(true);
  component.SetComponent_Sep("#");
  TRef<IHL7Message> holder = component.InterfacedMessage();
  component.Clear();
  EXPECT_NE(component.InterfacedMessage(), holder);
  EXPECT_EQ(holder->GetSegmentCount(), 2);
  EXPECT_EQ(holder->GetComponent_Sep(), '#');
  EXPECT_EQ(component.SegmentCount(), 0);
  EXPECT_EQ(component.Component_Sep(), "^");
  EXPECT_FALSE(component.ReadDelimitors());
  // The component's own settings go on into the fresh message.
  EXPECT_TRUE(component.ObjectMessage().GetRaw());
  EXPECT_TRUE(component.ObjectMessage().GetWordwrapFT());
}

TEST(HL7DecoderComponentTest, LoadingDetachesOnlyAMessageHeldByTwoOthers) {
  ScopedFolder folder;
  const std::string file = folder.Write("in.hl7", kMessage);
  THL7Message component;
  component.SetHL7MessageString("MSH|^~\\&|OLD\r");
  TRef<IHL7Message> one = component.InterfacedMessage();
  component.LoadfromFile(file, std::nullopt);
  EXPECT_EQ(component.InterfacedMessage(), one) << "one other holder shares the load";
  EXPECT_EQ(one->GetSegmentCount(), 2);
  TRef<IHL7Message> two = component.InterfacedMessage();
  one->SetHL7MessageString("MSH|^~\\&|OLD\r");
  component.LoadfromFile(file, std::nullopt);
  EXPECT_NE(component.InterfacedMessage(), one);
  EXPECT_EQ(one->GetSegmentCount(), 1);
  EXPECT_EQ(component.SegmentCount(), 2);
}

TEST(HL7DecoderComponentTest, ParseFailuresRaiseTheParserErrorOfTheirReason) {
  THL7Message component;
  component.SetHL7MessageString(kMessage);
  ExpectRaises<EHL7ParserTooFewSegmentsException>(
      [&] { component.HandleParseFailure(THL7ParseFailureReason::HL7ParseReason_TooFewSegments); },
      "Invalid Message, too few segments");
  ExpectRaises<EHL7ParserNoMSHFHSException>(
      [&] { component.HandleParseFailure(THL7ParseFailureReason::HL7ParseReason_NoMSHFHS); },
      "No MSH/FHS at start of message");
  // Raising changes nothing in the message.
  EXPECT_EQ(component.SegmentCount(), 2);
}

TEST(HL7DecoderComponentTest, ChangeHandlerSeesTheInnerMessage) {
  THL7Message component;
  const void* sender = nullptr;
  component.SetOnNewMessages([&](THL7_Message& message, THL7ChangeType) { sender = &message; });
  component.SetHL7MessageString(kMessage);
  EXPECT_EQ(sender, &component.ObjectMessage());
  // A detached message no longer reports to the component's handler.
  TRef<IHL7Message> holder = component.InterfacedMessage();
  component.Clear();
  sender = nullptr;
  holder->SetHL7MessageString(kMessage);
  EXPECT_EQ(sender, nullptr);
  component.SetHL7MessageString(kMessage);
  EXPECT_EQ(sender, &component.ObjectMessage());
}

TEST(HL7DecoderComponentTest, ConvertsBetweenTextAndBytes) {
  const auto rule = THL7Message_ChangeMSH18RuleStrategy::ForceChange;
  EXPECT_EQ(THL7Message::ConvertFromStringToTHL7EncodedData("OK", teUTF8, true, false, rule), "OK");
  EXPECT_EQ(THL7Message::ConvertFromStringToTHL7EncodedData("", teUTF8, true, false, rule), "");
  EXPECT_EQ(THL7Message::ConvertFromTHL7EncodedDataToString("OK", teUTF8, true), "OK");
  EXPECT_EQ(THL7Message::ConvertFromTHL7EncodedDataToString("", teUTF8, true), "");
  const std::string text = "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4\rPID|1||Zo\xC3\xAB\r";
  const THL7EncodedData bytes =
      THL7Message::ConvertFromStringToTHL7EncodedData(text, teUTF8, true, false, rule);
  EXPECT_EQ(bytes,
            "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4||||||UNICODE UTF-8\r"
            "PID|1||Zo\xC3\xAB\r");
  EXPECT_EQ(THL7Message::ConvertFromTHL7EncodedDataToString(bytes, std::nullopt, false),
            "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4||||||UNICODE UTF-8\r"
            "PID|1||Zo\xC3\xAB\r");
  ExpectRaises<Exception>(
      [] { THL7Message::ConvertFromTHL7EncodedDataToString("not a message", teUTF8, false); },
      "No MSH/FHS at start of message");
  const std::vector<std::uint8_t> raw(kMessage, kMessage + std::string(kMessage).size());
  EXPECT_EQ(THL7Message::LoadFromTBytes(raw, teASCII), kMessage);
}

TEST(HL7DecoderComponentTest, SavesInTheCharacterSetMSH18Names) {
  ScopedFolder folder;
  const std::string file = folder.File("out.hl7");
  THL7Message::SaveHL7StringToFile(
      file, "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4||||||8859/1\rPID|1||Zo\xC3\xAB\r",
      std::nullopt);
  EXPECT_EQ(ReadFile(file),
            "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4||||||8859/1\rPID|1||Zo\xEB\r");
  EXPECT_EQ(THL7Message::LoadHL7StringFromFile(file, std::nullopt),
            "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|1|P|2.4||||||8859/1\rPID|1||Zo\xC3\xAB\r");
}

TEST(HL7DecoderComponentTest, ATranslatorReadsTheComponentsMessage) {
  THL7Message component;
  component.SetHL7MessageString(kMessage);
  THL7MsgTranslator translator;
  translator.SetMessageComponent(&component);
  EXPECT_EQ(translator.Count(), 2);
  EXPECT_EQ(translator.GetHL7Message(), component.InterfacedMessage());
  // The translator holds the message, so clearing the component leaves it the old content.
  component.Clear();
  EXPECT_EQ(component.SegmentCount(), 0);
  EXPECT_EQ(translator.Count(), 2);
  // Re-read from the component, it sees the fresh message.
  translator.ReadData(THL7ChangeType::hl7NewMessage);
  EXPECT_EQ(translator.Count(), 0);
}

}  // namespace
}  // namespace halyard
