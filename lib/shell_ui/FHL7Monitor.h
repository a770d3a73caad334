// The HL7 monitor window: one request and its response at a time from the process's HL7 monitor
// store, following the traffic as sets are added; and the component that opens it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

#include "core/ebInterface.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QToolBar;

namespace halyard {

class IHL7Monitor;
class TStatusClient;

inline constexpr int kHL7MonitorDefaultMaximum = 50;
inline constexpr int kHL7MonitorLowestMaximum = 1;
inline constexpr int kHL7MonitorHighestMaximum = 1000;

// What the window shows and does, over the store.
class THL7MonitorPresenter {
 public:
  explicit THL7MonitorPresenter(TRef<IHL7Monitor> store);

  // Shows the set at `index`; a negative index shows none.
  void ShowMessageSet(int index);
  // The newest set (the window's show).
  void ShowNewest();
  int ItemIndex() const { return FItemIndex; }
  const std::string& Request() const { return FRequest; }
  const std::string& Response() const { return FResponse; }

  bool PreviousEnabled() const;
  bool NextEnabled() const;
  void Previous();
  void Next();
  void Clear();
  void ToggleActive();
  bool StoreActive() const;
  // "Inactivate HL7 Monitor" while the store is active, else "Activate HL7 Monitor".
  std::string ActiveHint() const;
  static std::string LockHint(bool stayOnTop);

  std::string ChangeMaximumCaption() const;
  std::string ResetMaximumCaption() const;
  // The answer of the input box: empty when it is taken, else the error to show.
  std::string ChangeMaximum(const std::string& answer);
  void ResetMaximum();
  int Maximum() const;

  // The store's status event: a set was added or answered.
  void StatusEvent(int eventType, int newValue);

 private:
  TRef<IHL7Monitor> FStore;
  int FItemIndex = -1;
  std::string FRequest;
  std::string FResponse;
};

// The window.
class TfrmHL7Monitor : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmHL7Monitor(TRef<IHL7Monitor> store, QWidget* parent = nullptr);
  ~TfrmHL7Monitor() override;

  THL7MonitorPresenter& Presenter() { return FPresenter; }
  // "Always Visible": on top of other windows, except while a modal window of the program is
  // open.
  void SetStayOnTop(bool stayOnTop);
  bool StayOnTop() const { return FStayOnTop; }
  // Whether the window is on top of others right now.
  bool StaysOnTopNow() const;
  // Shows the presenter's state again.
  void Refresh();

  QPlainTextEdit* memRequest = nullptr;
  QPlainTextEdit* memResponse = nullptr;
  QToolBar* ToolBar = nullptr;
  QMenu* ToolBarMenu = nullptr;
  QAction* actPrevious = nullptr;
  QAction* actNext = nullptr;
  QAction* actClear = nullptr;
  QAction* actActive = nullptr;
  QAction* actLockViewer = nullptr;
  QAction* actClose = nullptr;
  QAction* actToggleButtonDisplay = nullptr;
  QAction* actChangeMaximum = nullptr;
  QAction* actResetMaximum = nullptr;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void AskMaximum();
  void ApplyStayOnTop();

  THL7MonitorPresenter FPresenter;
  std::unique_ptr<TStatusClient> FStatusClient;
  bool FStayOnTop = false;
  // A modal window of the program blocks this one.
  bool FBlocked = false;
};

// The component that opens the window (the design's THL7Monitor, a name the transport's monitor
// store keeps here): one window per process, made on first Execute and gone when it closes.
class THL7MonitorComponent {
 public:
  static void Execute(bool stayOnTop);
  static bool Active();
  static void SetActive(bool value);
  // The open window, or null.
  static TfrmHL7Monitor* Window();
};

}  // namespace halyard
