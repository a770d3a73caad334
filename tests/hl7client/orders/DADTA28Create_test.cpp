// The patient batch: the envelope around one ADT^A28 message per patient, the event fields, the
// trailer added once, the assertions of a closed or empty batch, and the batch sent to the fake
// messaging server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/IEVNGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/orders/DADTA28Create.h"

namespace halyard {
namespace {

// The lines of an ER7 text, each cut into its fields.
std::vector<std::vector<std::string>> ADTA28Lines(const std::string& text) {
  // Segments end in a carriage return. The one at the end of the text adds no empty line, and a
  // last line without one is still taken.
  std::vector<std::vector<std::string>> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> fields;
    const std::string line = text.substr(start, end - start);
    // The loop adds a field before it looks for the end, so even an empty line has one field and
    // line[0] can be read without a check. "A||" gives three fields, the last two empty.
    for (std::size_t at = 0;;) {
      const std::size_t bar = line.find('|', at);
      fields.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    lines.push_back(fields);
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> ADTA28Names(const std::string& text) {
  std::vector<std::string> names;
  for (const std::vector<std::string>& line : ADTA28Lines(text)) names.push_back(line[0]);
  return names;
}

// Field `field` of every `segment` line (MSH counted as HL7 counts it).
std::vector<std::string> ADTA28Fields(const std::string& text, const std::string& segment,
                                      std::size_t field) {
  std::vector<std::string> values;
  // In MSH the separator itself counts as field 1, so after cutting at the bars each field sits
  // one place lower: MSH-9 is at index 8, while EVN-4 is at index 4.
  const std::size_t index = segment == "MSH" ? field - 1 : field;
  for (const std::vector<std::string>& line : ADTA28Lines(text))
    if (line[0] == segment) values.push_back(index < line.size() ? line[index] : "");
  return values;
}

class ADTA28Test : public THL7RegistrarTest {
 protected:
  void SetUp() override {
    THL7RegistrarTest::SetUp();
    RegisterHL7();
  }
};

// The flag given to AddMessage decides the event reason: "03" for a complete update, "02"
// otherwise. The rest of the message has the same shape in both cases.
TEST_F(ADTA28Test, OneMessageInItsEnvelope) {
  struct Case {
    bool CompleteUpdate;
    const char* Reason;
  } cases[] = {{true, "03"}, {false, "02"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reason);
    TdmADTA28 batch;
    TRef<IPID> pid = batch.AddMessage(c.CompleteUpdate);
    ASSERT_TRUE(pid);
    pid->SetSetID("1");
    const std::string text = batch.Result();
    EXPECT_EQ(ADTA28Names(text),
              (std::vector<std::string>{"FHS", "BHS", "MSH", "EVN", "PID", "BTS", "FTS"}));
    EXPECT_EQ(ADTA28Fields(text, "MSH", 9), std::vector<std::string>{"ADT^A28^ADT_A28"});
    EXPECT_EQ(ADTA28Fields(text, "EVN", 1), std::vector<std::string>{"A28"});
    // Event time and message time must agree. The check after this one is needed because two empty
    // fields would agree too.
    EXPECT_EQ(ADTA28Fields(text, "EVN", 2), ADTA28Fields(text, "MSH", 7));
    EXPECT_FALSE(ADTA28Fields(text, "EVN", 2)[0].empty());
    EXPECT_EQ(ADTA28Fields(text, "EVN", 4), std::vector<std::string>{c.Reason});
    EXPECT_EQ(ADTA28Fields(text, "PID", 1), std::vector<std::string>{"1"});
    EXPECT_EQ(batch.MessageCount(), 1);
  }
}

// PID(), EVN() and MSH() refer to the message added last, so a message has to be filled in before
// the next one is added.
TEST_F(ADTA28Test, TwoMessagesAndTheSegmentsOfTheSecond) {
  TdmADTA28 batch;
  batch.AddMessage(true)->SetSetID("first");
  batch.AddMessage(false)->SetSetID("second");
  EXPECT_EQ(batch.MessageCount(), 2);
  EXPECT_EQ(batch.PID()->GetSetID(), "second");
  EXPECT_EQ(batch.EVN()->GetEvent_Reason_Code(), "02");
  EXPECT_EQ(batch.MSH()->GetMessage_Type()->GetTriggerEvent(), "A28");
  const std::string text = batch.Result();
  EXPECT_EQ(ADTA28Names(text), (std::vector<std::string>{"FHS", "BHS", "MSH", "EVN", "PID", "MSH",
                                                          "EVN", "PID", "BTS", "FTS"}));
  EXPECT_EQ(ADTA28Fields(text, "EVN", 4), (std::vector<std::string>{"03", "02"}));
  const std::vector<std::string> controls = ADTA28Fields(text, "MSH", 10);
  ASSERT_EQ(controls.size(), 2u);
  // Every message in a batch needs a control ID of its own, so that it can be told apart from the
  // others.
  EXPECT_NE(controls[0], controls[1]);
}

// Result() closes the batch by adding BTS and FTS. A second call returns the same text without
// another trailer, and adding a message after that asserts until Clear() opens the batch again.
TEST_F(ADTA28Test, TheTrailerIsAddedOnceAndAClosedBatchTakesNoMessage) {
  TdmADTA28 batch;
  // Before the first AddMessage there is no segment to return, and the accessors assert instead of
  // returning null.
  EXPECT_THROW(batch.PID(), EAssertionFailed);
  EXPECT_THROW(batch.EVN(), EAssertionFailed);
  batch.AddMessage(true);
  const std::string first = batch.Result();
  EXPECT_EQ(batch.Result(), first);
  EXPECT_THROW(batch.AddMessage(true), EAssertionFailed);
  batch.Clear();
  // A batch without messages still gives a whole envelope.
  EXPECT_EQ(ADTA28Names(batch.Result()), (std::vector<std::string>{"FHS", "BHS", "BTS", "FTS"}));
  // Needed again because the Result() call just above closed the batch.
  batch.Clear();
  batch.AddMessage(false);
  EXPECT_EQ(batch.MessageCount(), 1);
}

class ADTA28LoopbackTest : public THL7LoopbackTest {};

// With ForceSync on, the control IDs of both messages start with "SYNC_"; with it off, neither
// does. The flag is set before the messages are added.
TEST_F(ADTA28LoopbackTest, TheBatchGoesToTheServerWithSyncControlIDsWhenAsked) {
  struct Case {
    bool ForceSync;
    bool Prefixed;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ForceSync);
    Script("ADT", std::string(kLoopbackReplyHeader));
    TdmADTA28 batch;
    batch.SetForceSync(c.ForceSync);
    batch.AddMessage(true);
    batch.AddMessage(true);
    batch.Execute();
    const std::string sent = Bodies().back();
    EXPECT_EQ(ADTA28Names(sent).front(), "FHS");
    const std::vector<std::string> controls = ADTA28Fields(sent, "MSH", 10);
    ASSERT_EQ(controls.size(), 2u) << sent;
    for (const std::string& control : controls)
      EXPECT_EQ(control.rfind("SYNC_", 0) == 0, c.Prefixed) << control;
    // After Execute the combo holds the server's reply, no longer the batch that was sent.
    EXPECT_EQ(batch.HL7Combo1().AsString(), kLoopbackReplyHeader);
  }
}

// An ERR segment in the reply makes Execute throw, so a caller learns of the refusal without
// reading the reply itself.
TEST_F(ADTA28LoopbackTest, AnErrorReplyReachesTheCaller) {
  Script("ADT", std::string(kLoopbackReplyHeader) + "ERR|^^^207&Patient refused&HL70357\r");
  TdmADTA28 batch;
  batch.AddMessage(true);
  EXPECT_THROW(batch.Execute(), EHL7Exception);
}

}  // namespace
}  // namespace halyard
