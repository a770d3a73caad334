/*
 * Builds ORU^R01 texts with TdmORU and compares the segments written. AddMessage starts a message
 * with its patient, visit and order, AddOBX appends observations to it, and Result closes the text
 * with trailers and returns it. Calling Clear first opens a batch with file and batch headers;
 * without it the text starts at MSH. Reading a segment that was not added raises an error naming
 * it.
 */
#include "hl7client/handlers/DORU.h"

#include <gtest/gtest.h>
#include <regex>

#include "hl7/IBHSGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IORCGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7client/HL7ClientFixture.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

using DORUTest = THL7ClientTest;

// The segment names of an ER7 text, each followed by a blank.
std::string Names(const std::string& text) {
  // A last segment without a closing \r is still counted: end becomes the text's size, and start
  // then passes it and ends the loop. "MSH|a\rPID|1" gives "MSH PID ".
  std::string names;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    names += text.substr(start, 3) + " ";
    start = end + 1;
  }
  return names;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(DORUTest, OneMessageWithoutEnvelopeIsClosedWithTrailers) {
  TdmORU builder;
  // The argument decides whether an ORC is written before the OBR: false leaves it out, true adds
  // it.
  builder.AddMessage(false);
  builder.AddOBX("FT");
  const std::string text = builder.Result();
  EXPECT_EQ(Names(text), "MSH PID PV1 OBR OBX BTS FTS ");
  EXPECT_TRUE(Contains(text, "|ORU^R01|")) << text;
  EXPECT_TRUE(Contains(text, "\rPID|1\r")) << text;
  EXPECT_TRUE(Contains(text, "\rOBX|1|FT\r")) << text;
  EXPECT_TRUE(Contains(text, "\rBTS|1\r")) << text;
  EXPECT_TRUE(Contains(text, "\rFTS|1")) << text;
  // OBR-3 is a new GUID with the registrar's own facility, and OBR-20 carries the same GUID.
  std::smatch obr;
  // Seventeen separators lead from OBR-3 to OBR-20. Group 1 is the GUID in OBR-3 and group 3 the
  // one after LN=; group 2 merely holds the repeated separator.
  const std::regex shape("\rOBR\\|\\|\\|([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                         "[0-9A-F]{12})\\^HOMEAF(\\|){17}LN=([0-9A-F-]{36})\r");
  ASSERT_TRUE(std::regex_search(text, obr, shape)) << text;
  EXPECT_EQ(obr[1], obr[3]);
  EXPECT_EQ(builder.MessageCount(), 1);
  // Asking for the result again must not append a second pair of trailers.
  EXPECT_EQ(builder.Result(), text);
}

TEST_F(DORUTest, ClearedBuilderWritesABatchWithSetIDsPerMessage) {
  TdmORU builder;
  builder.Clear();
  for (int message = 0; message < 2; ++message) {
    builder.AddMessage(true);
    EXPECT_TRUE(builder.GetORC());
    // Set IDs start at 1 again in each message, so the second pass of the loop expects the same
    // numbers as the first.
    EXPECT_EQ(builder.AddOBX("ST")->GetSet_ID(), "1");
    EXPECT_EQ(builder.AddOBX("NM")->GetSet_ID(), "2");
  }
  EXPECT_TRUE(builder.GetFHS());
  EXPECT_TRUE(builder.GetBHS());
  const std::string text = builder.Result();
  EXPECT_EQ(Names(text),
            "FHS BHS MSH PID PV1 ORC OBR OBX OBX MSH PID PV1 ORC OBR OBX OBX BTS FTS ");
  // The batch trailer carries the number of messages, here 2.
  EXPECT_TRUE(Contains(text, "\rBTS|2\r")) << text;
  EXPECT_EQ(builder.MessageCount(), 2);
  // A second Clear starts a new batch.
  builder.Clear();
  builder.AddMessage(false);
  EXPECT_EQ(Names(builder.Result()), "FHS BHS MSH PID PV1 OBR BTS FTS ");
}

TEST_F(DORUTest, ReadsOfWhatWasNotAddedAndEmptyValueTypesFail) {
  TdmORU builder;
  builder.Clear();
  ExpectRaises<EHL7ParameterError>([&] { builder.GetOBR(); },
                                   "No OBR segment has been added to the message");
  builder.AddMessage(false);
  ExpectRaises<EHL7ParameterError>([&] { builder.GetORC(); },
                                   "No ORC segment has been added to the message");
  // Taken before the refused call, so that the comparison below shows that an empty value type is
  // rejected without leaving a half-made OBX in the message.
  const std::string before = builder.HL7Message().HL7MessageString();
  ExpectRaises<EHL7ParameterError>([&] { builder.AddOBX(""); }, "An OBX needs a value type");
  EXPECT_EQ(builder.HL7Message().HL7MessageString(), before);
}

}  // namespace
}  // namespace halyard
