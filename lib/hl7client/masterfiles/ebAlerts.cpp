// Administrator alerts over their rows.
#include "hl7client/masterfiles/ebAlerts.h"

#include "core/DateUtils.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/er7/HL7DecoderIntf.h"
#include "hl7/model/HL7ComboBase.h"

namespace halyard {
namespace {

// Keeps an administrator alert's values both in members and in the columns of an RDT row. Setters
// write to both, so the row is always ready to be sent. The getters for GUID, date and level read
// the row only while the member still holds its "not read" mark. The enum gives the column
// positions that reading and writing share, so its order is the row layout.
enum TAlertColumn : std::int32_t { colGUID, colDate, colLevel, colEnteredBy, colText };

}  // namespace

TRef<IRDT> NewFreeStandingRDT() {
  TRef<IInterface> segment = THL7ComboBase::SegmentHolder("RDT");
  TRef<IRDT> row = Supports<IRDT>(segment);
  HALYARD_ASSERT(row != nullptr, "No IRDT interface");
  // Every column may be written again and again, also with empty text.
  if (TRef<IHL7Segment> held = Supports<IHL7Segment>(segment)) held->HL7Message()->SetRewritable(true);
  return row;
}

TRef<IebAdminAlert> TebAdminAlert::CreateForRDT(const TRef<IRDT>& row) {
  // Without a row the alert gets a blank one of its own and no column is read, so the setters
  // always have a row to write to.
  if (!row) return MakeRef<TebAdminAlert>(NewFreeStandingRDT());
  TRef<TebAdminAlert> alert = MakeRef<TebAdminAlert>(row);
  // Text that is not a number becomes 0, not -1, so GetGUID does not take it for unread and go
  // back to the row.
  alert->fGUID = StrToIntDef(row->GetField_Value(colGUID), 0);
  alert->fDate = StrToDateTime(row->GetField_Value(colDate));
  alert->fLevel = StrToIntDef(row->GetField_Value(colLevel), 0);
  alert->fEnteredBy = row->GetField_Value(colEnteredBy);
  alert->fText = row->GetField_Value(colText);
  return alert;
}

std::int32_t TebAdminAlert::GetGUID() {
  // Here -1 means "not read". Setting -1 through SetGUID still works, since the row then holds
  // "-1" and the next read returns the same value.
  if (fGUID == -1) fGUID = StrToIntDef(fRDT->GetField_Value(colGUID), 0);
  return fGUID;
}

TDateTime TebAdminAlert::GetDate() {
  // 0 is also the "not read" mark, so a stored date of exactly 0 is read again every time.
  if (fDate == 0) fDate = StrToDateTime(fRDT->GetField_Value(colDate));
  return fDate;
}

std::int32_t TebAdminAlert::GetAlertLevel() {
  if (fLevel == -1) fLevel = StrToIntDef(fRDT->GetField_Value(colLevel), 0);
  return fLevel;
}

void TebAdminAlert::SetGUID(std::int32_t value) {
  fGUID = value;
  fRDT->SetField_Value(colGUID, IntToStr(value));
}

void TebAdminAlert::SetDate(TDateTime value) {
  fDate = value;
  // The date is stored as text that StrToDateTime must be able to read back, so the two
  // conversions have to change together.
  fRDT->SetField_Value(colDate, DateTimeToStr(value));
}

void TebAdminAlert::SetEnteredBy(const std::string& value) {
  fEnteredBy = value;
  fRDT->SetField_Value(colEnteredBy, value);
}

void TebAdminAlert::SetAlertLevel(std::int32_t value) {
  fLevel = value;
  fRDT->SetField_Value(colLevel, IntToStr(value));
}

void TebAdminAlert::SetText(const std::string& value) {
  fText = value;
  fRDT->SetField_Value(colText, value);
}

}  // namespace halyard
