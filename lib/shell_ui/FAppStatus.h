// The "Process Status" window: the background work of this client (the thread manager's threads)
// or the processes of the messaging server, refreshed every 10 seconds on request, beside a tab
// with the server's GELLO execution log (lib/gello_ui's log frame), whose new entries are asked
// for every second while it is shown.
#pragma once

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gello_ui/repository/GelloLogViewPresenter.h"

class QAction;
class QTabWidget;
class QTreeWidget;

namespace halyard {

class TStatusClient;
class TfraGelloLogView;

inline constexpr const char* kProcessStatusCaption = "Process Status";
inline constexpr int kStatusRefreshMs = 10000;
// The GELLO log tab follows the log this often while it is shown.
inline constexpr int kGelloLogPollMs = 1000;

// The columns and rows of a tabular reply (RDF and RDT segments).
struct TTableReply {
  std::vector<std::string> Columns;
  // Each column's HL7 data type ("ST", "NM", "TS", ...), as the RDF describes it.
  std::vector<std::string> Types;
  std::vector<std::vector<std::string>> Rows;
};
// Reads a tabular reply through the HL7 reader; text that holds no such table gives none.
TTableReply ReadTableReply(const std::string& reply);
// The status values of a listed process: "Active", "Waiting", "Completed", "Failure", "Unknown".
std::string TranslateThreadStatus(const std::string& value);
// What the list shows of a value in `column`: the column named "Status" its values' names; a TS or
// DT column the screen's one date form (the date alone for a TS without a time of day, nothing for
// the empty time 30/12/1899 00:00 of a task not yet finished); other values, and a stamp that
// cannot be read, as they came.
std::string TableCellText(const TTableReply& table, std::size_t column, const std::string& value);

// Where the lists come from: the thread manager and the server.
class IAppStatusSource {
 public:
  virtual ~IAppStatusSource() = default;
  virtual std::string ClientStatus() = 0;
  // Raises when the server cannot be asked.
  virtual std::string ServerStatus() = 0;
  // The entries of the server's GELLO execution log after entry `afterId`; raises when the
  // server cannot be asked.
  virtual std::vector<TGelloLogRow> GelloLogAfter(std::int32_t afterId) = 0;
};
// The thread manager's CurrentThreadStatus, the administration query "SERVER_STATUS" and the
// GELLO log's "RETRIEVE_GELLO_LOG" on the connection "DEFAULT".
std::unique_ptr<IAppStatusSource> MakeFrameworkStatusSource();

class TAppStatusPresenter {
 public:
  explicit TAppStatusPresenter(IAppStatusSource& source) : FSource(source) {}

  // The client's threads; the tab caption becomes "Client Threads".
  void ShowClient();
  // The server's processes; a failing query raises and keeps the previous list.
  void ShowServer();
  // The list shown, again (the timer).
  void Refresh();
  // Automatic refresh on or off; true when now on.
  bool ToggleTimer();
  // A glyph event for the background pane while the server list is shown returns to the client.
  void StatusGlyph(int target);

  bool ShowingServer() const { return FGetServerStatus; }
  bool TimerOn() const { return FTimerOn; }
  std::string Caption() const;
  const std::string& TabCaption() const { return FTabCaption; }
  std::string TimerHint() const;
  const TTableReply& Table() const { return FTable; }

 private:
  void SetServerButtons(bool server);

  IAppStatusSource& FSource;
  bool FGetClientStatus = false;
  bool FGetServerStatus = false;
  bool FTimerOn = false;
  std::string FTabCaption = "Threads";
  TTableReply FTable;
};

class TfrmStatus : public QWidget {
  Q_OBJECT
 public:
  TfrmStatus(std::unique_ptr<IAppStatusSource> source, QWidget* parent = nullptr);
  ~TfrmStatus() override;

  // Opens the one window (or the open one) on the client list.
  static TfrmStatus* ShowStatus();
  static TfrmStatus* OpenWindow();

  TAppStatusPresenter& Presenter() { return FPresenter; }
  void Refresh();

  QTabWidget* PageControl1 = nullptr;
  QTreeWidget* lvThreads = nullptr;
  QAction* actClientStatus = nullptr;
  QAction* actServerStatus = nullptr;
  QAction* actTimer = nullptr;
  QAction* actClose = nullptr;
  // The "Gello Log" tab.
  QWidget* tsGelloLog = nullptr;
  TfraGelloLogView* fraGelloLogView1 = nullptr;
  QTimer Timer1;
  QTimer GelloTimer;

 private:
  void Run(void (TAppStatusPresenter::*show)());
  // The GELLO timer and the change of tab: the log list follows the log while its tab is shown.
  void PollGelloLogWhenShown();

  std::unique_ptr<IAppStatusSource> FSource;
  TAppStatusPresenter FPresenter;
  std::unique_ptr<TStatusClient> FStatusClient;
};

}  // namespace halyard
