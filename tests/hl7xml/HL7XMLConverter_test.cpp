#include "hl7xml/HL7XMLConverter.h"

#include <gtest/gtest.h>

#include <string>

#include "XML/RegisterXML.h"
#include "XML/XMLExceptions.h"
#include "hl7xml/HL7XMLExceptions.h"
#include "hl7xml/RegisterHL7XML.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

class HL7XMLConverterTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterXML();
    RegisterHL7XML();
  }
  TRef<IHL72XML> Converter() { return GetHL7XMLConverter(); }
};

const char kORU[] =
    "MSH|^~\\&|LAB^1.2.3^ISO|North Lab|HALYARD||20261219083000+1000||ORU^R01^ORU_R01|M1|P|2.3.1\r"
    "PID|1||12345^^^AUSHIC^MC~~999^^^X^PI||Citizen^Jo^A||19800101|F\r"
    "OBR|1||LAB1|2345-7^Glucose^LN|||20261218\r"
    "OBX|1|NM|2345-7^Glucose^LN||5.4|mmol/L|3.0-7.7|H~L|||F\r"
    "OBX|2|FT|COMMENT^Comment^L||Line one\\.br\\Fasting \\F\\ 8\\S\\h \\E\\ \\T\\ \\R\\ <tag>||||||F\r"
    "ZPP|1|local&sub&&part^x\r"
    "NTE|1||a^^b\r";

const char kADT[] =
    "MSH|^~\\&|PAS|Ward||HALYARD|20261219||ADT^A08|A1|P|2.4\r"
    "EVN|A08|20261219\r"
    "PID|1||55^^^H^MR||Smith^Ann||19700707|F|||1 High St^^Town^QLD^4000\r"
    "PV1|1|I|W1^R2^B3\r";

TEST_F(HL7XMLConverterTest, MessagesComeBackFromXMLAsTheyWere) {
  for (const char* message : {kORU, kADT}) {
    SCOPED_TRACE(message);
    std::string xml = Converter()->HL72XML(message);
    EXPECT_EQ(Converter()->XML2HL7(xml), message);
  }
}

TEST_F(HL7XMLConverterTest, XMLFollowsTheV2Encoding) {
  std::string xml = Converter()->HL72XML(kORU);
  const char* expected[] = {
      "<ORU_R01 xmlns=\"urn:hl7-org:v2xml\"><MSH><MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2>",
      "<MSH.3><HD.1>LAB</HD.1><HD.2>1.2.3</HD.2><HD.3>ISO</HD.3></MSH.3>",
      "<MSH.4>North Lab</MSH.4>",
      // Repetitions, the inner empty one kept as an empty element, components named by type.
      "<PID.3><CX.1>12345</CX.1><CX.4>AUSHIC</CX.4><CX.5>MC</CX.5></PID.3><PID.3/><PID.3>",
      "<PID.5><XPN.1>Citizen</XPN.1><XPN.2>Jo</XPN.2><XPN.3>A</XPN.3></PID.5>",
      "<OBX.8>H</OBX.8><OBX.8>L</OBX.8>",
      // Separator escapes decoded, other escapes kept as elements, markup escaped.
      "<OBX.5>Line one<escape V=\".br\"/>Fasting | 8^h \\ &amp; ~ &lt;tag&gt;</OBX.5>",
      // An untyped field names its parts after itself.
      ("<ZPP.2><HD.1><HD.1.1>local</HD.1.1><HD.1.2>sub</HD.1.2>"
       "<HD.1.4>part</HD.1.4></HD.1><HD.2>x</HD.2></ZPP.2>"),
      "<NTE.3><NTE.3.1>a</NTE.3.1><NTE.3.3>b</NTE.3.3></NTE.3>",
  };
  for (const char* piece : expected) EXPECT_NE(xml.find(piece), std::string::npos) << piece << "\n" << xml;
}

TEST_F(HL7XMLConverterTest, TrailingEmptyPlacesAreDropped) {
  std::string xml = Converter()->HL72XML("MSH|^~\\&|A||||||ADT^A01|1|P|2.4|||\rPID|1||X^^^~~|||\r");
  EXPECT_EQ(Converter()->XML2HL7(xml), "MSH|^~\\&|A||||||ADT^A01|1|P|2.4\rPID|1||X\r");
  // A value with trailing separators converts as the value without them, so converting the
  // result again gives the same XML.
  const std::string trailing = "MSH|^~\\&|A||||||ADT^A01|1|P|2.4\rZZZ|1^|A^&~^|^&\r";
  xml = Converter()->HL72XML(trailing);
  EXPECT_NE(xml.find("<ZZZ><ZZZ.1>1</ZZZ.1><ZZZ.2>A</ZZZ.2></ZZZ>"), std::string::npos) << xml;
  EXPECT_EQ(Converter()->HL72XML(Converter()->XML2HL7(xml)), xml);
  // A header without fields keeps the separator after its encoding characters.
  EXPECT_EQ(Converter()->XML2HL7(Converter()->HL72XML("MSH#*@!%#\rZZZ#1\r")), "MSH#*@!%#\rZZZ#1\r");
  // A header of three encoding characters gets the usual sub-component separator.
  xml = Converter()->HL72XML("MSH#*@[###X#\r");
  EXPECT_NE(xml.find("<MSH.2>*@[&amp;</MSH.2>"), std::string::npos) << xml;
  EXPECT_EQ(Converter()->HL72XML(Converter()->XML2HL7(xml)), xml);
  // The root is named by the first repetition of MSH-9 alone.
  for (const char* msh : {"MSH|^~\\&|A||||||ORU^R^~\\&|1|P|2.4\r", "MSH|^~\\&|A||||||ORU&^R|1\r"}) {
    xml = Converter()->HL72XML(msh);
    EXPECT_NE(xml.find("<ORU_R xmlns="), std::string::npos) << xml;
    EXPECT_EQ(Converter()->HL72XML(Converter()->XML2HL7(xml)), xml);
  }
}

TEST_F(HL7XMLConverterTest, OtherDelimitersAreReadAndWritten) {
  const char message[] = "MSH#*@!%#LAB#F#H#R#20261219##ORU*R01#9#P#2.3.1\rOBX#1#ST#A*B%C##x!F!y@@@z\r";
  std::string xml = Converter()->HL72XML(message);
  EXPECT_NE(xml.find("<ORU_R01 xmlns=\"urn:hl7-org:v2xml\"><MSH><MSH.1>#</MSH.1><MSH.2>*@!%</MSH.2>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<OBX.5>x#y</OBX.5><OBX.5/><OBX.5/><OBX.5>z</OBX.5>"), std::string::npos)
      << xml;
  EXPECT_EQ(Converter()->XML2HL7(xml), message);
}

TEST_F(HL7XMLConverterTest, GroupsAreWalkedThrough) {
  const char xml[] =
      "<ORU_R01 xmlns=\"urn:hl7-org:v2xml\"><MSH><MSH.1>|</MSH.1><MSH.2>^~\\&amp;</MSH.2>"
      "<MSH.9><MSG.1>ORU</MSG.1><MSG.2>R01</MSG.2></MSH.9></MSH>"
      "<ORU_R01.PATIENT_RESULT><ORU_R01.PATIENT><PID><PID.5><XPN.1>Doe</XPN.1>"
      "<XPN.3>Q</XPN.3></PID.5></PID></ORU_R01.PATIENT><ORU_R01.ORDER_OBSERVATION>"
      "<OBX><OBX.1>1</OBX.1><OBX.5>a<escape V=\"H\"/>b&amp;c</OBX.5></OBX>"
      "</ORU_R01.ORDER_OBSERVATION></ORU_R01.PATIENT_RESULT></ORU_R01>";
  EXPECT_EQ(Converter()->XML2HL7(xml),
            "MSH|^~\\&|||||||ORU^R01\rPID|||||Doe^^Q\rOBX|1||||a\\H\\b\\T\\c\r");
}

TEST_F(HL7XMLConverterTest, BadInputIsRefusedWithItsReason) {
  try {
    Converter()->XML2HL7("<ORU_R01><MSH></ORU_R01>");
    ADD_FAILURE() << "malformed XML was taken";
  } catch (const ElibxmlError& error) {
    EXPECT_NE(std::string(error.what()).find("mismatch"), std::string::npos) << error.what();
  }
  struct Case {
    const char* xml;
    const char* message;
  } cases[] = {
      {"<A/>", "The XML holds no segment"},
      {"<A><MSH><MSH.1>||</MSH.1></MSH></A>", "MSH.1 must be one character"},
      {"<A><MSH><MSH.2>^^</MSH.2></MSH></A>", "MSH declares unusable separators"},
      {"<A><PID><OBX.1>1</OBX.1></PID></A>", "Element OBX.1 is no field of segment PID"},
      {"<A><PID><PID.5><XPN>1</XPN></PID.5></PID></A>", "Element XPN has no component number"},
      {"<A><PID><PID.5><escape V=\"|\"/></PID.5></PID></A>",
       "Escape sequence \"|\" holds a separator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    ExpectRaises<EHL7XMLException>([&] { Converter()->XML2HL7(c.xml); }, c.message);
  }
}

TEST_F(HL7XMLConverterTest, BytesXMLCannotCarryTravelAsHexadecimalEscapes) {
  std::string message = "MSH|^~\\&|A|B|||||ADT^A01|1|P|2.4\rNTE|1||a\x01";
  message += "b\xff\r";
  std::string xml = Converter()->HL72XML(message);
  EXPECT_NE(xml.find("<NTE.3>a<escape V=\"X01\"/>b<escape V=\"XFF\"/></NTE.3>"),
            std::string::npos) << xml;
  EXPECT_EQ(Converter()->XML2HL7(xml), "MSH|^~\\&|A|B|||||ADT^A01|1|P|2.4\rNTE|1||a\\X01\\b\\XFF\\\r");
  // An escape sequence holding a tab or such bytes stays text: an attribute would lose them.
  xml = Converter()->HL72XML(std::string("MSH|^~\\&|A|B|||||ADT^A01|1|P|2.4\rNTE|1||a\\x\t\x01\\b\r"));
  EXPECT_NE(xml.find("<NTE.3>a\\x\t<escape V=\"X01\"/>\\b</NTE.3>"), std::string::npos) << xml;
  EXPECT_EQ(Converter()->HL72XML(Converter()->XML2HL7(xml)), xml);
}

}  // namespace
}  // namespace halyard
