// The GELLO log frame's presenter: the log rows, the run data fetched from the server and the
// nodes of the data tree.
#include "gello_ui/repository/GelloLogViewPresenter.h"

#include <exception>
#include <typeinfo>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ScreenDates.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "ebobj/ebBusyIndicator.h"
#include "hl7/IQRDGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "json/JSONParser.h"
#include "ocl/OCLIntf.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLJSON.h"
#include "rtti/model/RTTIClass.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// The run data

TRef<IRTTIClassInstance> RetrieveGelloLogData(std::int32_t id) {
  // Held in a local so that the indicator lasts until the function is left, by any return or by an
  // exception.
  TRef<IInterface> busy = ShowBusyIndicator();
  try {
    TMFQCreate query;
    TRef<IQRD> qrd = query.BuildQuery(TMFQFormID::GelloLogData);
    qrd->setWhat_Data_Code_Value_Qual(0, std::to_string(id));
    query.Execute(THL7MessageType::mtORU_R, kDefaultServerName);
    // Only the first RDT counts; what follows it is not read.
    const std::int32_t position = query.FindFirst("RDT");
    // A reply without an RDT segment, or with an empty JSON field, is no error: the answer is
    // null, which Click treats as no data. Failures are logged below and thrown on to the caller.
    if (position < 0) return nullptr;
    TRef<IRDT> rdt = Supports<IRDT>(query.HL7Decoder().GetSegment(position));
    if (!rdt) return nullptr;
    const std::string json = rdt->GetField_Value(1);
    if (json.empty()) return nullptr;
    auto tupleClass = MakeRef<TRTTIClass>("Tuple", OCLSystemClass(&TOCLSystemClasses::Tuple));
    return OCLCreateFromJSON(ParseJSONText(json), TRef<IRTTIClass>(tupleClass.get()), nullptr,
                             OCLRegistry().Globals());
  } catch (const Exception& e) {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kGelloLogDataLocation, false);
    throw;
  }
}

// Failures are not caught here; FetchServerEntries catches and logs them when this serves as its
// fetcher. Each RDT segment is one row: number, message, time stamp.
std::vector<TGelloLogRow> RetrieveGelloLog(std::int32_t afterId) {
  TMFQCreate query;
  TRef<IQRD> qrd = query.BuildQuery(TMFQFormID::GelloLogEntries);
  qrd->setWhat_Data_Code_Value_Qual(0, std::to_string(afterId));
  query.Execute(THL7MessageType::mtORU_R, kDefaultServerName);
  std::vector<TGelloLogRow> rows;
  // The search resumes one past the segment just found; starting at the same position would find
  // it again without end.
  for (std::int32_t at = query.FindFirst("RDT"); at >= 0; at = query.FindFirst("RDT", at + 1)) {
    TRef<IRDT> rdt = Supports<IRDT>(query.HL7Decoder().GetSegment(at));
    if (!rdt) continue;
    TGelloLogRow row;
    // An unreadable number becomes 0, and FetchServerEntries drops such a row because FLastId is
    // never below 0.
    row.Id = StrToIntDef(rdt->GetField_Value(0), 0);
    row.Message = rdt->GetField_Value(1);
    // A stamp that cannot be read leaves the entry the time it was read.
    if (!TryHL7TSToDateTime(rdt->GetField_Value(2), row.Timestamp)) row.Timestamp = 0;
    rows.push_back(std::move(row));
  }
  return rows;
}

// ---------------------------------------------------------------------------------------------
// The presenter

TGelloLogViewPresenter::TGelloLogViewPresenter(TRetriever retriever)
    : FRetriever(retriever ? std::move(retriever) : TRetriever(&RetrieveGelloLogData)),
      FGelloLog(MakeRef<TGelloLog>(0)) {}

TGelloLogViewPresenter::~TGelloLogViewPresenter() { SetDataExplorerRoot(nullptr); }

// Null is replaced by an empty log, so FGelloLog is never null and the other methods use it
// unchecked.
void TGelloLogViewPresenter::SetGelloLog(const TRef<IGelloLog>& value) {
  FGelloLog = value ? value : TRef<IGelloLog>(MakeRef<TGelloLog>(0));
}

// Starts over: with FLastId at 0 the first fetch asks for everything after entry 0, and clearing
// FFetchFailed lets polling resume after an earlier failure.
void TGelloLogViewPresenter::FollowServerLog(TLogFetcher fetcher) {
  FFetcher = std::move(fetcher);
  FLastId = 0;
  FFetchFailed = false;
  FGelloLog = MakeRef<TGelloLog>(kServerGelloLogCapacity);
  FRowCount = 0;
}

// One failure stops further fetching until FollowServerLog is called again, so a server that is
// down is not asked, and logged, on every poll. FLastId moves with each row added: at 7, the rows
// 6, 8, 8, 9 add only 8 and 9.
void TGelloLogViewPresenter::FetchServerEntries() {
  if (!FFetcher || FFetchFailed) return;
  try {
    for (const TGelloLogRow& row : FFetcher(FLastId)) {
      // Numbers only grow: an entry held already, or one without a number, is not added again.
      if (row.Id <= FLastId) continue;
      FGelloLog->AddLog(row.Message, nullptr, row.Timestamp, row.Id);
      FLastId = row.Id;
    }
  } catch (const Exception& e) {
    FFetchFailed = true;
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kGelloLogPollLocation, false);
  }
}

// FRowCount is the number of rows the list was last told about, and it changes here rather than
// when entries arrive. RowText and Click answer only for rows below it.
bool TGelloLogViewPresenter::PollGelloLog() {
  FetchServerEntries();
  const int count = FGelloLog->GetCount();
  if (count == FRowCount) return false;
  FRowCount = count;
  return true;
}

std::string TGelloLogViewPresenter::RowText(int row, int column) const {
  // Both limits are needed, because the log can be replaced between polls: with FRowCount at 5 and
  // a new log of 3 entries, row 4 gives an empty text instead of reading past the end.
  if (row < 0 || row >= FRowCount || row >= FGelloLog->GetCount()) return {};
  TRef<IGelloLogEntry> entry = FGelloLog->GetLogItems(row);
  if (!entry) return {};
  switch (column) {
    case 0: {
      TRef<IOCLString> message = entry->Getmsg();
      return message ? message->GetasString() : std::string();
    }
    case 1:
      return FormatScreenDateTime(entry->GetTimestamp());
    case 2:
      return std::to_string(entry->Getid());
    default:
      return {};
  }
}

// The run data is fetched on the first click and kept in the entry, so later clicks need no
// request. When nothing came back the entry stays without data, the tree keeps its present root,
// and the next click asks again. An exception from the retriever passes through to the caller.
bool TGelloLogViewPresenter::Click(int row) {
  if (row < 0 || row >= FRowCount || row >= FGelloLog->GetCount()) return false;
  TRef<IGelloLogEntry> entry = FGelloLog->GetLogItems(row);
  if (!entry) return false;
  if (!entry->Getdata())
    if (TRef<IRTTIClassInstance> data = FRetriever(entry->Getid()))
      entry->Setdata(Supports<IOCLAny>(data));
  TRef<IOCLAny> data = entry->Getdata();
  if (!data) return false;
  SetDataExplorerRoot(TRef<IRTTIClassInstance>(data));
  return true;
}

void TGelloLogViewPresenter::SetDataExplorerRoot(const TRef<IRTTIClassInstance>& value) {
  FDataExplorerRoot = value;
}

}  // namespace halyard
