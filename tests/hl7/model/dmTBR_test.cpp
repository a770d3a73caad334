// The tabular-response builder: segment order of one and two messages, the trailer added once,
// the query tag from the VTQ and the error copied into the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StringList.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IERRGen.h"
#include "hl7/IQAKGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/IVTQGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/dmTBR.h"

namespace halyard {
namespace {

class TdmTBRTest : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

// The names of the segments of an ER7 text, in order.
std::vector<std::string> SegmentNames(const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    names.push_back(text.substr(start, std::min<std::size_t>(3, end - start)));
    start = end + 1;
  }
  return names;
}

void AddRows(TdmTBR& tbr, int rows) {
  for (int row = 0; row < rows; ++row) {
    TRef<IRDT> rdt = tbr.AddRDT();
    rdt->SetField_Value(0, "name" + std::to_string(row));
    rdt->SetField_Value(1, std::to_string(row));
  }
}

TEST_F(TdmTBRTest, OneMessageHasItsSegmentsInOrder) {
  TdmTBR tbr;
  TRef<IRDF> rdf = tbr.AddMessage("AA", nullptr, nullptr);
  ASSERT_TRUE(rdf);
  EXPECT_EQ(tbr.QAK()->GetQuery_Tag(), "");
  EXPECT_FALSE(tbr.ERR());
  tbr.QAK()->SetQuery_Response_Status("OK");
  AddRows(tbr, 3);
  const std::string text = tbr.Result();
  EXPECT_EQ(SegmentNames(text), (std::vector<std::string>{"FHS", "BHS", "MSH", "MSA", "QAK", "RDF",
                                                          "RDT", "RDT", "RDT", "BTS", "FTS"}));
  EXPECT_EQ(tbr.MessageCount(), 1);
  EXPECT_EQ(tbr.RDTCount(), 3);
  EXPECT_NE(text.find("||TBR|CTRL1|"), std::string::npos) << text;
  EXPECT_NE(text.find("\rMSA|AA\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\rQAK||OK\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\rRDT|name2|2\r"), std::string::npos) << text;
  // A second Result adds nothing.
  EXPECT_EQ(tbr.Result(), text);
}

TEST_F(TdmTBRTest, TwoMessagesShareOneTrailer) {
  TdmTBR tbr;
  tbr.AddMessage("AA", nullptr, nullptr);
  AddRows(tbr, 2);
  tbr.AddMessage("AE", nullptr, nullptr);
  AddRows(tbr, 1);
  EXPECT_EQ(SegmentNames(tbr.Result()),
            (std::vector<std::string>{"FHS", "BHS", "MSH", "MSA", "QAK", "RDF", "RDT", "RDT",
                                      "MSH", "MSA", "QAK", "RDF", "RDT", "BTS", "FTS"}));
  EXPECT_EQ(tbr.MessageCount(), 2);
  EXPECT_EQ(tbr.RDTCount(), 3);
}

TEST_F(TdmTBRTest, QueryTagAndErrorTravelInTheMessage) {
  THL7ComboBase source;
  source.LoadFromString(
      "MSH|^~\\&|A|B||C|20240601||VQQ^Q01|1|P|2.3.1\rVTQ|PROVIDERS|T\r"
      "ERR|PID^1^3^101&Required field missing&HL70357\r");
  TRef<IVTQ> vtq = Supports<IVTQ>(source.HL7Decoder().GetSegment(1));
  TRef<IERR> err = Supports<IERR>(source.HL7Decoder().GetSegment(2));
  ASSERT_TRUE(vtq && err);
  TdmTBR tbr;
  tbr.AddMessage("AE", vtq, err);
  EXPECT_EQ(tbr.QAK()->GetQuery_Tag(), "PROVIDERS");
  ASSERT_TRUE(tbr.ERR());
  EXPECT_EQ(tbr.ERR()->GetError_Code(0)->GetCodeIdentifyingError()->GetText(),
            "Required field missing");
  const std::string text = tbr.Result();
  EXPECT_NE(text.find("\rERR|PID^1^3^101&Required field missing&HL70357\r"), std::string::npos)
      << text;
  EXPECT_EQ(SegmentNames(text), (std::vector<std::string>{"FHS", "BHS", "MSH", "MSA", "QAK",
                                                          "ERR", "RDF", "BTS", "FTS"}));
}

TEST_F(TdmTBRTest, ClearStartsANewBatch) {
  TdmTBR tbr;
  tbr.AddMessage("AA", nullptr, nullptr);
  AddRows(tbr, 2);
  tbr.Result();
  tbr.Clear();
  EXPECT_EQ(tbr.RDTCount(), 0);
  EXPECT_FALSE(tbr.QAK());
  tbr.AddMessage("AA", nullptr, nullptr);
  EXPECT_EQ(SegmentNames(tbr.Result()),
            (std::vector<std::string>{"FHS", "BHS", "MSH", "MSA", "QAK", "RDF", "BTS", "FTS"}));
}

}  // namespace
}  // namespace halyard
