// The observation value and data-type decorators: each case a message before and after.
#include "modifiers/OBXValueDecorators.h"

#include <gtest/gtest.h>

#include "ModifierTestSupport.h"
#include "modifiers/HL7OutgoingMessageModify.h"

namespace halyard {
namespace {

const std::string kOBXValueHead =
    "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1\r"
    "PID|1||123||Citizen^Jane||19700101|F\rOBR|1||F1^Path|GLU^Glucose^LN|||20240301\r";

const std::string kOBXValueBatchHead =
    "FHS|^~\\&|Lab|LabFac|||||||F1\rBHS|^~\\&|Lab|LabFac|||||||B1\r";

// An OBX of set ID 1 with the fields from OBX-2 on.
std::string OBXValueOBX(const std::string& fields) {
  return "OBX|1|" + fields + "\r";
}

class OBXValueDecoratorsTest : public TModifierFrameworkTest {
 protected:
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
  }
};

TEST_F(OBXValueDecoratorsTest, ConvertsValueTypes) {
  const std::string longText(200, 'x');
  struct Case {
    const char* Label;
    const char* Decorator;
    std::string Before;
    std::string After;
  };
  const Case cases[] = {
      {"NM decimal stays", "TConvertOBX_NMtoAppropriateDatatype", "NM|K^Potassium||5.4|mmol/L",
       "NM|K^Potassium||5.4|mmol/L"},
      {"NM plain number stays", "TConvertOBX_NMtoAppropriateDatatype", "NM|K||17", "NM|K||17"},
      {"NM less than", "TConvertOBX_NMtoAppropriateDatatype", "NM|K||<5", "SN|K||<^5"},
      {"NM greater or equal", "TConvertOBX_NMtoAppropriateDatatype", "NM|K||>=10", "SN|K||>=^10"},
      {"NM not equal", "TConvertOBX_NMtoAppropriateDatatype", "NM|K||<>3", "SN|K||<>^3"},
      {"NM ratio", "TConvertOBX_NMtoAppropriateDatatype", "NM|K||1:128", "SN|K||^1^:^128"},
      {"NM ratio with comparator", "TConvertOBX_NMtoAppropriateDatatype", "NM|K||>1:128",
       "SN|K||>^1^:^128"},
      {"NM negative", "TConvertOBX_NMtoAppropriateDatatype", "NM|K||-5", "SN|K||^^-^5"},
      {"NM two ranges is text", "TConvertOBX_NMtoAppropriateDatatype", "NM|K||5-10-15",
       "ST|K||5-10-15"},
      {"NM mixed separators is text", "TConvertOBX_NMtoAppropriateDatatype", "NM|K||1-2/3",
       "ST|K||1-2/3"},
      {"NM comparator later is text", "TConvertOBX_NMtoAppropriateDatatype", "NM|K||5<6",
       "ST|K||5<6"},
      {"NM word takes units and range", "TConvertOBX_NMtoAppropriateDatatype",
       "NM|K||POS|mmol/L^^L|3-5", "ST|K||POS mmol/L 3-5|^^L"},
      {"NM long text becomes FT", "TConvertOBX_NMtoAppropriateDatatype", "NM|K||" + longText,
       "FT|K||" + longText},
      {"SN parts joined", "TConvertOBX_SNtoPMSRequirement", "SN|K||<^5", "NM|K||<5"},
      {"SN ratio joined", "TConvertOBX_SNtoPMSRequirement", "SN|K||^1^:^128", "NM|K||1:128"},
      {"SN separator and second number", "TConvertOBX_SNtoPMSRequirement", "SN|K||^^-^5",
       "NM|K||-5"},
      {"CE text", "TConvertOBX_CEtoST", "CE|K||POS^Positive^L", "ST|K||Positive"},
      {"CE alternate text", "TConvertOBX_CEtoST", "CE|K||POS^^L^P^Pos alt^L", "ST|K||Pos alt"},
      {"CE identifier only", "TConvertOBX_CEtoST", "CE|K||POS", "ST|K||POS"},
      {"CE empty", "TConvertOBX_CEtoST", "CE|K||", "ST|K"},
      {"TS formatted", "TConvertOBX_TStoST", "TS|K||202301051430", "ST|K||5.1.2023 14:30"},
      {"TS unreadable kept as sent", "TConvertOBX_TStoST", "TS|K||not a date",
       "ST|K||not a date"},
      {"TM formatted", "TConvertOBX_TMtoST", "TM|K||1430", "ST|K||14:30"},
      {"ST left by every conversion", "TConvertOBX_CEtoST", "ST|K||POS^x", "ST|K||POS^x"},
      {"units coding system removed", "TRemoveOBXUnitCodingSystem", "NM|K||5|mmol/L^mmol/L^UCUM",
       "NM|K||5|mmol/L^mmol/L"},
      {"TX rebuilt as FT", "TOBX_TX_To_FT", "TX|K||some text", "FT|K||some text"},
      {"every segment rebuilt: TX written as FT", "TUseCustomAssignMethods", "TX|K||a",
       "FT|K||a"},
      {"ST and FT left by TX to FT", "TOBX_TX_To_FT", "ST|K||a\rOBX|2|FT|K||b",
       "ST|K||a\rOBX|2|FT|K||b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(MessageModifierFactory()
                  ->CreateSingleDecorator(kOBXValueHead + OBXValueOBX(c.Before), c.Decorator)
                  ->HL7Response(false),
              kOBXValueHead + OBXValueOBX(c.After));
  }
}

TEST_F(OBXValueDecoratorsTest, NumbersSetIDs) {
  std::string eleven;
  std::string numbered;
  for (int id = 1; id <= 11; ++id) {
    eleven += "OBX|7|ST|K||" + std::to_string(id) + "\r";
    numbered += "OBX|" + std::to_string(id) + "|ST|K||" + std::to_string(id) + "\r";
  }
  const std::string second = "OBR|2||F2\rOBX|9|ST|K||a\rOBX|9|ST|K||b\r";
  const std::string secondNumbered = "OBR|2||F2\rOBX|1|ST|K||a\rOBX|2|ST|K||b\r";
  ExpectDecoratorCases({
      {"eleven set IDs and a restart at the next OBR", "TEnsureOBXSetIdIsUnique",
       kOBXValueHead + eleven + second, false, kOBXValueHead + numbered + secondNumbered},
      {"renumbered in each message of a batch", "TRenumberOBXs",
       kOBXValueBatchHead + kOBXValueHead + eleven + kOBXValueHead + second +
           "BTS|2\rFTS|1\r",
       false,
       kOBXValueBatchHead + kOBXValueHead + numbered + kOBXValueHead + secondNumbered +
           "BTS|2\rFTS|1\r"},
  });
}

TEST_F(OBXValueDecoratorsTest, RemovesTimeZones) {
  ExpectDecoratorCases({
      {"every timestamp field the program fills", "TRemoveTimezones",
       "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20230105143000+1000||ORU^R01|M1|P|2.3.1\r"
       "PID|1||123||Citizen^Jane||19700101+1000|F\r"
       "OBR|1||F1|GLU|||20230105143000-0500|||||||20230105\r"
       "OBX|1|ST|K||a||||||F|20230105+1000||20230105143000+1000\r",
       false,
       "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20230105143000||ORU^R01|M1|P|2.3.1\r"
       "PID|1||123||Citizen^Jane||19700101|F\r"
       "OBR|1||F1|GLU|||20230105143000|||||||20230105\r"
       "OBX|1|ST|K||a||||||F|20230105||20230105143000\r"},
  });
}

}  // namespace
}  // namespace halyard
