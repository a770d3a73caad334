// The OBX value objects: each type copies a value of its interface into OBX-5 with its own copy
// routine, a null value clears or keeps as that routine does, codes are accepted with case, and
// word wrap is back after every plain-text write.
#include <gtest/gtest.h>

#include <string>

#include "hl7/HL7SegmentFixtures.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/segments/HL7OBXMessageObjects.h"
#include "hl7/model/HL7OBXValues.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Declares the separators used by all texts below and ends with a carriage return, so a segment
// can follow directly. As a plain character pointer it needs a std::string on one side of each
// "+".
constexpr const char* kHeader = "MSH|^~\\&|A\r";

// A free-standing plain text value.
class TTextValue : public TebInterfacedObject, public virtual IHL7SimpleTypes {
 public:
  explicit TTextValue(std::string text) : FText(std::move(text)) {}
  // Returns the text as given and ignores the flag, so what a test finds in the segment was shaped
  // by the write and not by this source.
  std::string GetSimpleTypeValue(bool) override { return FText; }
  void SetSimpleTypeValue(const std::string& value) override { FText = value; }

 private:
  std::string FText;
};

TRef<THL7OBX> OBXOver(const TRef<THL7_Message>& message) {
  return LibrarySegment<THL7OBX>(message, "OBX", 1);
}

std::string SegmentText(const TRef<THL7_Message>& message) {
  return LibrarySegment<IHL7Segment>(message, "OBX", 1)->GetSegmentString();
}

// The value is read from one message and written to another that has the same code but no value.
// The text found in the target can therefore only come from the copy, and any component the
// routine forgets shows up as a difference.
TEST(HL7OBXValuesTest, EveryTypeCopiesAValueOfItsInterfaceIntoItsRepeat) {
  struct Case {
    const char* Code;
    const char* Value;
  };
  const Case cases[] = {
      {"CE", "A^Apple^L^B^Banana^L2^1^2^orig"},
      {"CF", "A^Apple^L"},
      {"CWE", "A^Apple^L"},
      {"CNE", "A^Apple^L"},
      {"CK", "123^4^M10^AA&1.2&ISO"},
      {"CP", "10.5&AUD^UP^1^5^mg&milligram&UCUM^P"},
      {"CX", "123^4^M10^AA&1.2&ISO^MR^FAC"},
      {"DT", "20240102"},
      {"ED", "APP^TX^plain^A^some data"},
      {"FT", "some \\H\\bold\\N\\ text"},
      {"MO", "10.5^AUD"},
      {"NM", "7.25"},
      {"RP", "ptr^APP&1.2&ISO^IM^JPEG"},
      {"SN", "<^10^-^20"},
      {"ST", "plain text"},
      {"TM", "1530"},
      {"TS", "202401021530"},
      {"TX", "first line"},
      {"XAD", "1 Main St^Unit 2^Sydney^NSW^2000^AU^H"},
      {"XCN", "123^Citizen^Jane^M^Jr^Dr^MD"},
      {"XON", "Clinic^L^99"},
      {"XPN", "Citizen^Jane^M^Jr^Dr^MD^L"},
      {"XTN", "^PRN^PH^a@b.c^61^2^5551234^9"},
      {"CD", "1^lead&I^1.5&mV^2^3^4"},
      {"NA", "1^2^3"},
      {"MA", "1^2"},
      {"EI", "E1^NS^1.2^ISO"},
      {"DR", "20240101^20241231"},
      {"TQ", "1^Q6H^5^20240101^20240102^R^cond^text^S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    // The two bars at the end pass over an empty OBX-4, so the text that follows becomes OBX-5, as
    // in "OBX|1|NM|c||7.25".
    const std::string prefix = std::string("OBX|1|") + c.Code + "|c||";
    auto source = OBXOver(ParsedMessage(kHeader + prefix + c.Value + "\r"));
    auto message = ParsedMessage(kHeader + prefix + "\r");
    auto obx = OBXOver(message);
    obx->SetObservation_Value(0, source->GetObservation_Value(0));
    EXPECT_EQ(SegmentText(message), prefix + c.Value);
  }
}

TEST(HL7OBXValuesTest, ANullValueClearsOrKeepsAsTheTypesCopyRoutineDoes) {
  struct Case {
    const char* Code;
    const char* Value;
    // True if a null value empties OBX-5, false if the type's copy routine leaves the old content
    // alone. For MA that covers both repeats, "1^2~3^4".
    bool Cleared;
  };
  const Case cases[] = {
      {"CK", "123^4^M10^AA", false},  {"CP", "10&AUD^UP^1^5", false},
      {"MO", "10^AUD", false},        {"XTN", "^PRN^PH^^^^5551234", false},
      {"MA", "1^2~3^4", false},       {"NA", "1^2^3", false},
      {"CE", "A^Apple^L", true},      {"ED", "APP^TX^plain^A^data", true},
      {"DR", "20240101^20241231", true}, {"CX", "123^^^AA^MR", true},
      {"XCN", "123^Citizen^Jane", true}, {"XPN", "Citizen^Jane", true},
      {"XAD", "1 Main St^^Sydney", true}, {"XON", "Clinic^L^99", true},
      {"EI", "E1^NS", true},          {"RP", "ptr^APP^IM^JPEG", true},
      {"SN", "<^10", true},           {"CD", "1^lead^1.5", true},
      {"TQ", "1^Q6H^5^20240101^20240102^R^cond^text^S", true},
      {"TS", "202401021530", true},   {"ST", "abc", true},
      {"FT", "abc", true},            {"TX", "abc", true},
      {"", "abc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    const std::string prefix = std::string("OBX|1|") + c.Code + "|c||";
    auto message = ParsedMessage(kHeader + prefix + c.Value + "\r");
    auto obx = OBXOver(message);
    obx->SetObservation_Value(0, nullptr);
    // A cleared value takes its separators with it: CE ends as "OBX|1|CE|c", without the two bars
    // of the prefix. A kept value must match the full starting text.
    EXPECT_EQ(SegmentText(message),
              c.Cleared ? std::string("OBX|1|") + c.Code + "|c" : prefix + c.Value);
  }

  // Outside rewritable mode an empty write is skipped, so nothing is cleared.
  auto message = ParsedMessage(std::string(kHeader) + "OBX|1|CE|c||A^Apple^L\r");
  message->SetRewritable(false);
  OBXOver(message)->SetObservation_Value(0, nullptr);
  EXPECT_EQ(SegmentText(message), "OBX|1|CE|c||A^Apple^L");
}

TEST(HL7OBXValuesTest, WritesOfTheWrongKindRaiseAndWriteNothing) {
  struct Case {
    const char* Code;
    const char* ClassName;
    const char* Message;
  };
  const Case cases[] = {
      {"ST", "EInvalidCast", "Interface not supported"},
      {"TS", "EInvalidCast", "Interface not supported"},
      {"XCN", "EInvalidCast", "Interface not supported"},
      {"FT", "Exception", "No interfaces to work with FT OBX"},
      {"TX", "Exception", "Must Support SimpleType Interface in OBX TX Type"},
  };
  // A coded value offers no plain text, so all five types below must refuse it. FT and TX raise
  // messages of their own, while the others fail with the general cast error.
  auto coded = MakeRef<TDefaultCE>("A", "Apple", "L", "", "", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    const std::string text = std::string("OBX|1|") + c.Code + "|c||old";
    auto message = ParsedMessage(kHeader + text + "\r");
    // Word wrap is switched on first so that the last check of the loop can show it is still on
    // after the exception; a write that left it off would be noticed there.
    message->SetWordwrapFT(true);
    auto obx = OBXOver(message);
    ExpectRaisesClass([&] { obx->SetObservation_Value(0, coded); }, c.ClassName, c.Message);
    EXPECT_EQ(SegmentText(message), text);
    EXPECT_TRUE(message->GetWordwrapFT());
  }
}

TEST(HL7OBXValuesTest, PlainTextIsWrittenWithoutWordWrapWhichIsRestoredAfterwards) {
  const std::string longText(120, 'x');
  // Both starting states are needed: a write that always switched word wrap on at its end would
  // pass with true and fail with false. The 120 characters must arrive in one piece either way.
  for (bool wordwrap : {true, false}) {
    SCOPED_TRACE(wordwrap);
    auto message = ParsedMessage(std::string(kHeader) + "OBX|1|ST|c\r");
    message->SetWordwrapFT(wordwrap);
    auto obx = OBXOver(message);
    obx->SetObservation_Value(0, MakeRef<TTextValue>(longText));
    EXPECT_EQ(message->GetWordwrapFT(), wordwrap);
    EXPECT_EQ(SegmentText(message), "OBX|1|ST|c||" + longText);
  }
}

TEST(HL7OBXValuesTest, CodesAreAcceptedWithCase) {
  auto message = ParsedMessage(std::string(kHeader) + "OBX|1|ST|c\r");
  auto obx = OBXOver(message);
  struct Case {
    const char* TableCode;
    const char* Offered;
    bool Accepted;
  };
  // Acceptance goes by the type of the value object: CE and CF each take other coded types, and ST
  // takes NM and DT. Case counts, so "cwe" and "st" are refused. An empty code is refused even by
  // the type with the empty code, and "T-D" is refused although it is a piece of the accepted
  // "ST-DT".
  const Case cases[] = {
      {"CE", "CE", true},  {"CE", "CF", true},  {"CE", "CWE", true}, {"CE", "CNE", true},
      {"CE", "cwe", false}, {"CE", "ST", false}, {"CF", "CNE", true},  {"CF", "cf", false},
      {"ST", "NM", true},  {"ST", "DT", true},  {"ST", "", false},    {"ST", "st", false},
      {"ST", "ST-DT", true}, {"ST", "T-D", false}, {"TX", "TX", true}, {"TX", "FT", false},
      {"", "", false},     {"", "SimpleTypes", true}, {"\"\"", "\"\"", false},
      {"XCN", "XCN", true}, {"XCN", "XPN", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.TableCode) + " offered " + c.Offered);
    const std::int32_t index = FindOBXValueType(c.TableCode);
    // An unknown code gives -1, and the assertion ends the test before that could be used as an
    // index.
    ASSERT_GE(index, 0);
    // The index alone decides the type here. The OBX underneath says ST in every case, so the
    // results do not depend on its own code.
    auto value = CreateOBXValueObject(index, obx.get());
    EXPECT_EQ(value->AcceptDataType(c.Offered), c.Accepted);
  }
}

TEST(HL7OBXValuesTest, TheTableHoldsThirtyOneCodesLookedUpWithoutCase) {
  EXPECT_EQ(kOBXValueTypeCount, 31);
  EXPECT_STREQ(OBXValueTypeCode(0), "CE");
  // The empty code and the code made of two quote characters are separate entries, at 21 and 22,
  // and they give different value objects.
  EXPECT_STREQ(OBXValueTypeCode(21), "");
  EXPECT_STREQ(OBXValueTypeCode(22), "\"\"");
  EXPECT_STREQ(OBXValueTypeCode(30), "TQ");
  // Unlike the acceptance test above, the lookup ignores case: "cwe" finds entry 28 and "Tx" entry
  // 15.
  EXPECT_EQ(FindOBXValueType("cwe"), 28);
  EXPECT_EQ(FindOBXValueType("Tx"), 15);
  EXPECT_EQ(FindOBXValueType("ZZ"), -1);
  auto message = ParsedMessage(std::string(kHeader) + "OBX|1|ST|c\r");
  auto obx = OBXOver(message);
  // The reported data type may differ from the code looked up: CNE gives an object that calls
  // itself CE, CF keeps its own name, and NM reports an empty string.
  EXPECT_EQ(CreateOBXValueObject(FindOBXValueType("CNE"), obx.get())->GetDataType(), "CE");
  EXPECT_EQ(CreateOBXValueObject(FindOBXValueType("CF"), obx.get())->GetDataType(), "CF");
  EXPECT_EQ(CreateOBXValueObject(FindOBXValueType("NM"), obx.get())->GetDataType(), "");
  EXPECT_EQ(CreateOBXValueObject(FindOBXValueType("\"\""), obx.get())->GetDataType(),
            "SimpleTypes");
}

}  // namespace
}  // namespace halyard
