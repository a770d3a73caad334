// The GELLO execution log: the ring of entries and the JSON text of one entry.
#include "gello/GelloExecutionLog.h"

#include "json/JSONText.h"
#include "json/JSONValues.h"
#include "ocl/ebOCLString.h"

namespace halyard {

// ----------------------------------------------------------------------------------------------
// Entries

TRef<TGelloLogEntry> TGelloLogEntry::CreateValued(std::int32_t id, const std::string& msg,
                                                  const TRef<IOCLAny>& data, TDateTime timestamp) {
  auto entry = MakeRef<TGelloLogEntry>();
  entry->Fid = id;
  entry->Fmsg = TRef<IOCLString>(TOCLString::CreateValued(msg).get());
  entry->Fdata = data;
  entry->FTimestamp = timestamp == 0 ? Now() : timestamp;
  return entry;
}

std::string TGelloLogEntry::AsLogText() {
  auto object = MakeRef<TJSONObject>();
  // A double holds every 32-bit id exactly.
  object->Add("id", static_cast<double>(Fid));
  object->Add("msg", Fmsg->GetasString());
  object->Add("timestamp", DateTimeToStr(FTimestamp));
  return TJSONText::Create(TRef<IJSONValue>(object.get()))->GetasText();
}

// Names are matched by case: the time is "Timestamp" here, though its key in the log text is
// "timestamp".
TRef<IRTTIClassInstance> TGelloLogEntry::GetPropertyByName(const std::string& name) {
  if (name == "msg") return TRef<IRTTIClassInstance>(Fmsg.get());
  if (name == "data") return TRef<IRTTIClassInstance>(Fdata.get());
  if (name == "id") return TRef<IRTTIClassInstance>(OCLNewInteger(Fid).get());
  if (name == "Timestamp") return TRef<IRTTIClassInstance>(OCLNewReal(FTimestamp).get());
  return TOCLAny::GetPropertyByName(name);
}

// ----------------------------------------------------------------------------------------------
// The ring

TGelloLog::TGelloLog(std::int32_t maxLog) : FMaxLog(maxLog) {}

void TGelloLog::AddLog(const std::string& msg, const TRef<IOCLAny>& data, TDateTime timestamp,
                       std::int32_t id) {
  std::lock_guard<std::mutex> lock(CS);
  // A placeholder without capacity has no ring to write into.
  if (!FEnabled || FMaxLog < 1) return;
  // Reached only by messages that are recorded, so a disabled log uses up no numbers. An id given
  // by the caller leaves the counter alone: ids 0, 7, 0 on a new log are stored as 1, 7, 2.
  if (id == 0) id = ++last_id;
  TRef<TGelloLogEntry> entry = TGelloLogEntry::CreateValued(id, msg, data, timestamp);
  TRef<IOCLAny> value(static_cast<IGelloLogEntry*>(entry.get()));
  if (GetCount() < FMaxLog) {
    Add(value);
    return;
  }
  // The ring is full, so the newest entry takes the place of the oldest, and the next position
  // becomes the oldest. With a capacity of 3, the fourth message lands in position 0 and start
  // becomes 1.
  SetItems(start, value);
  start = (start + 1) % FMaxLog;
}

TRef<IGelloLogEntry> TGelloLog::GetLogItems(std::int32_t index) {
  // Keeps the remainder below from dividing by zero. In a full ring of 3 with start 1, index 0
  // reads position 1, the oldest, and index 2 wraps to position 0, the newest.
  if (FMaxLog < 1) return nullptr;
  return Supports<IGelloLogEntry>(GetItems((index + start) % FMaxLog));
}

void TGelloLog::Clear() {
  std::lock_guard<std::mutex> lock(CS);
  TOCLSequence::Clear();
  // Later entries are appended from position 0 again, so the oldest must be looked for there.
  start = 0;
}

}  // namespace halyard
