// Administrator alerts as live views over their rows: what is read from a reply row, what a new
// alert reads, and that every setter writes its column at once.
#include <gtest/gtest.h>

#include "core/DateUtils.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/masterfiles/ebAlerts.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

using TebAdminAlertTest = THL7ClientTest;

// A reply holding `rows` and its first row.
TRef<IRDT> ReplyRow(THL7ComboBase& reply, const std::string& rows) {
  reply.LoadFromString("MSH|^~\\&|SRV|FAC||C|20240601||MFR^M05|R1|P|2.3.1\r" + rows);
  return Supports<IRDT>(reply.HL7Decoder().GetSegment(1));
}

TEST_F(TebAdminAlertTest, AReplyRowIsReadAtOnce) {
  THL7ComboBase reply;
  TRef<IebAdminAlert> alert = TebAdminAlert::CreateForRDT(
      ReplyRow(reply, "RDT|12|05/03/2024 10:30:00|3|Dr Able|Call before visiting\r"));
  EXPECT_EQ(alert->GetGUID(), 12);
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", alert->GetDate()), "05/03/2024 10:30:00");
  EXPECT_EQ(alert->GetAlertLevel(), 3);
  EXPECT_EQ(alert->GetEnteredBy(), "Dr Able");
  EXPECT_EQ(alert->GetText(), "Call before visiting");

  // The row is the reply's own: writing through the alert changes the reply.
  alert->SetText("Ring the bell");
  alert->SetAlertLevel(5);
  EXPECT_EQ(reply.AsString().substr(reply.AsString().find("RDT")),
            "RDT|12|05/03/2024 10:30:00|5|Dr Able|Ring the bell\r");
}

TEST_F(TebAdminAlertTest, NumbersThatAreNoNumbersReadZeroAndBadDatesRaise) {
  THL7ComboBase reply;
  TRef<IebAdminAlert> alert =
      TebAdminAlert::CreateForRDT(ReplyRow(reply, "RDT|abc|01/01/2024|high|x|y\r"));
  EXPECT_EQ(alert->GetGUID(), 0);
  EXPECT_EQ(alert->GetAlertLevel(), 0);
  for (const char* row : {"RDT|1||2\r", "RDT|1|2024-01-05 10:00|2\r", "RDT|1|not a date|2\r"}) {
    SCOPED_TRACE(row);
    THL7ComboBase bad;
    EXPECT_THROW(TebAdminAlert::CreateForRDT(ReplyRow(bad, row)), EConvertError);
  }
}

TEST_F(TebAdminAlertTest, ANewAlertReadsZeroUntilSetAndWritesEachColumnAtOnce) {
  TRef<IebAdminAlert> alert = TebAdminAlert::CreateForRDT(nullptr);
  EXPECT_EQ(alert->GetGUID(), 0);
  EXPECT_EQ(alert->GetAlertLevel(), 0);
  EXPECT_THROW(alert->GetDate(), EConvertError) << "the server has not filled the date yet";
  TRef<IRDT> row = alert->asRDT();
  for (std::int32_t column = 0; column < 3; ++column) EXPECT_EQ(row->GetField_Value(column), "");

  alert->SetAlertLevel(4);
  EXPECT_EQ(row->GetField_Value(2), "4");
  row->SetField_Value(2, "7");
  EXPECT_EQ(alert->GetAlertLevel(), 4) << "a set level is not read from the row again";
  alert->SetGUID(31);
  alert->SetEnteredBy("Reception");
  alert->SetDate(EncodeDateTime(2024, 3, 5, 14, 5, 9, 0));
  EXPECT_EQ(row->GetField_Value(0), "31");
  EXPECT_EQ(row->GetField_Value(1), "05/03/2024 14:05:09");
  EXPECT_EQ(row->GetField_Value(3), "Reception");
  // The free-standing row may be written again, also with empty text.
  alert->SetEnteredBy("");
  EXPECT_EQ(row->GetField_Value(3), "");
}

TEST_F(TebAdminAlertTest, AStoredDateOfZeroIsReadAgainAtEveryReading) {
  THL7ComboBase reply;
  TRef<IRDT> row = ReplyRow(reply, "RDT|1|30/12/1899|2\r");
  TRef<IebAdminAlert> alert = TebAdminAlert::CreateForRDT(row);
  EXPECT_EQ(alert->GetDate(), 0);
  row->SetField_Value(1, "02/01/1900");
  EXPECT_EQ(alert->GetDate(), 3);
  row->SetField_Value(1, "03/01/1900");
  EXPECT_EQ(alert->GetDate(), 3) << "a date other than 0 is kept";
}

}  // namespace
}  // namespace halyard
