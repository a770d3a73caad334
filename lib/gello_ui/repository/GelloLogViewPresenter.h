// What the GELLO log frame shows, without a widget: the rows of an execution log, the data the
// server recorded for a run (fetched once per entry with the master-file query
// "RETRIEVE_GELLO_LOG_DATA") and the nodes of the tree that browses that data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "gello/GelloExecutionLog.h"
#include "gello_ui/ide/GelloValueTree.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/values/RTTIInstanceIntf.h"

namespace halyard {

inline constexpr const char* kGelloLogDataLocation = "TfraGelloLogView.RetrieveGelloLogData";
// Columns of the log list (the data tree's are the value tree's, GelloValueTree.h).
inline constexpr const char* kGelloLogColumns[] = {"Message", "Timestamp", "Id"};

// The data the server recorded for GELLO run `id`: a tuple of a class "Tuple" under
// "System::Tuple" read from the JSON of the first RDT's second value, or null when the reply has
// no RDT or that value is empty. Failures are logged under "TfraGelloLogView.RetrieveGelloLogData"
// and raised again.
TRef<IRTTIClassInstance> RetrieveGelloLogData(std::int32_t id);

inline constexpr const char* kGelloLogPollLocation = "TfraGelloLogView.PollGelloLog";
// How many of the server's entries the list keeps; older ones leave it as new ones come.
inline constexpr int kServerGelloLogCapacity = 500;

// One entry of the server's GELLO execution log as its list reply gives it.
struct TGelloLogRow {
  std::int32_t Id = 0;
  std::string Message;
  TDateTime Timestamp = 0;  // 0: not given (the entry takes the time it was read)
};
// The entries the server's log holds after entry `afterId`, oldest first: the master-file query
// "RETRIEVE_GELLO_LOG" with `afterId` in QRD-11 on the server "DEFAULT"; each RDT of the reply
// is one entry (its number, message and HL7 time stamp). Raises when the server cannot answer.
std::vector<TGelloLogRow> RetrieveGelloLog(std::int32_t afterId);

class TGelloLogViewPresenter {
 public:
  using TRetriever = std::function<TRef<IRTTIClassInstance>(std::int32_t id)>;

  // Starts with an empty placeholder log (capacity 0); `retriever` defaults to
  // RetrieveGelloLogData.
  explicit TGelloLogViewPresenter(TRetriever retriever = nullptr);
  ~TGelloLogViewPresenter();

  TRef<IGelloLog> GelloLog() const { return FGelloLog; }
  // A null log stands for an empty one.
  void SetGelloLog(const TRef<IGelloLog>& value);

  // The log follows the server's from now on: a log of its own (kServerGelloLogCapacity
  // entries) that each poll adds the server's new entries to, asked of `fetcher` with the last
  // number held.
  using TLogFetcher = std::function<std::vector<TGelloLogRow>(std::int32_t afterId)>;
  void FollowServerLog(TLogFetcher fetcher);

  // The list follows the log: with a server to follow, its new entries first; then the row
  // count becomes the log's entry count. True when it changed. A server that cannot answer is
  // logged once under "TfraGelloLogView.PollGelloLog" and not asked again: the list keeps what
  // it holds, rather than the poll stalling the window and filling the log every second.
  bool PollGelloLog();
  int RowCount() const { return FRowCount; }
  // Entry `row` (0 the oldest): its message, its time stamp in the application's format, its id.
  std::string RowText(int row, int column) const;

  // The click on a row (-1: none focused). An entry without data asks the server once; a reply
  // with data is kept in the entry and becomes the root of the tree. True when the root changed.
  // A failing query raises and leaves the entry without data, so the next click asks again.
  bool Click(int row);

  TRef<IRTTIClassInstance> DataExplorerRoot() const { return FDataExplorerRoot; }
  void SetDataExplorerRoot(const TRef<IRTTIClassInstance>& value);
  // The top level of the tree: as many nodes as the root's class has properties.
  int TopLevelCount() const { return GelloDataRootCount(FDataExplorerRoot); }

 private:
  void FetchServerEntries();

  TRetriever FRetriever;
  TLogFetcher FFetcher;
  std::int32_t FLastId = 0;
  bool FFetchFailed = false;
  TRef<IGelloLog> FGelloLog;
  TRef<IRTTIClassInstance> FDataExplorerRoot;
  int FRowCount = 0;
};

}  // namespace halyard
