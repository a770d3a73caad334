// What the past-procedure and past-illness lists share: a tool bar ("Add", "Delete", "Move Up",
// "Move Down", "Expand", "Collapse") over a control grid of entry rows, the rows' identifiers,
// and the valid entries handed out as SNOMED CT context objects. Rows start light and are made
// whole as they come into view.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "history/model/ebClinicalTypes.h"
#include "terminology/ebSMTypes.h"
#include "ui/ScopedEventFilter.h"

class QAction;
class QFrame;
class QToolBar;

namespace halyard {

class IOBX;
class TebControlGrid;
class TebControlPanel;
class TebHistoryEntryPanel;

class TfrHistoryEntryList : public QWidget {
 public:
  // `registerPanelClass` registers `panelClassName` with the control grid (a list made before the
  // start-up registration still finds its rows).
  TfrHistoryEntryList(QWidget* parent, const char* formName, const char* panelClassName,
                      void (*registerPanelClass)());
  ~TfrHistoryEntryList() override;

  // A row for the entry (an empty one without), not focused; its identifier is `BasePath` + "."
  // + the number of rows before it.
  TebHistoryEntryPanel* AddItem(const TRef<ISnomedContextObject>& contextObject);
  void BeginUpdate();
  void EndUpdate();
  // Removes the rows whose entry is not valid, last first.
  void CleanupInvalidEntries();
  // The rows CleanupInvalidEntries would remove, which Members leaves out, each by its place and
  // what is wrong with it (which names a term typed and not chosen), a line each.
  std::string RowsNotWritten() const;
  int Count() const;
  // Rows by their 0-based position; outside the list the grid raises EListError.
  TebHistoryEntryPanel* Row(int index) const;
  TRef<ISnomedContextObject> RetrieveItem(int index);
  void DiagnosisCode(int index, TRef<IHL7CE>& diagnosis);
  bool HaveNotes(int index, std::string& notesText);
  void CompleteValueOBX(int index, const TRef<IOBX>& obx);
  // A new list of the valid entries, in row order.
  TRef<ICENSnomedContextList> Members();
  // The rows' part of the record's value, read from the rows as they stand (no frame is made, no
  // control changes) and as RowsNotWritten reads them: the entries of the rows that are written,
  // each as `write` writes it and marked with its length, in row order; and the rows not written
  // as RowsNotWritten gives them. With
  // `touches` (what may have changed inside a row, counted by the caller), a row asked before
  // gives what it gave then while it is as it was (TebHistoryEntryPanel::KeptValueAsShown);
  // without, every row is read now.
  struct TRowsValue {
    std::string Written;
    std::string NotWritten;
  };
  using TRowTouches = std::function<std::uint64_t(const QWidget& row)>;
  TRowsValue RowsValueAsShown(
      const std::function<std::string(const TRef<ISnomedContextObject>&)>& write,
      const TRowTouches& touches) const;

  const std::string& BasePath() const { return FBasePath; }
  void SetBasePath(const std::string& value) {
    if (value != FBasePath) FBasePath = value;
  }
  TsmTopLevelConcept TopLevelConcept() const { return FTopLevelConcept; }
  // Applies to the rows added afterwards.
  void SetTopLevelConcept(TsmTopLevelConcept value) { FTopLevelConcept = value; }
  // The status event number the rows report.
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  // Enables the actions by the grid's current row.
  void UpdateActions();

  // The tool bar's actions; triggering one runs it.
  void actADDExecute();
  void actDeleteExecute();
  void actMoveUpExecute();
  void actMoveDownExecute();
  void actExpandAllExecute();
  void actCollapseAllExecute();

  QFrame* pnlMain;
  TebControlGrid* ebControlGrid1;
  QToolBar* RzToolbar1;
  QAction* actADD;
  QAction* actDelete;
  QAction* actMoveUp;
  QAction* actMoveDown;
  QAction* actExpandAll;
  QAction* actCollapseAll;

 private:
  TebHistoryEntryPanel* AddRow();
  void PanelAdded(TebControlPanel* panel);
  // Makes whole the light rows in view (and a screen beyond either edge).
  void MakeRowsInView();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void MoveSelected(int step);
  void ExpandAll(bool expanded);

  std::string FBasePath;
  TsmTopLevelConcept FTopLevelConcept = TsmTopLevelConcept::tlNull;
  int FTag = 0;
  int FUpdating = 0;
  QMetaObject::Connection FFocusConnection;
  // The filter on the grid's viewport, removed as the frame's own destructor ends, before the
  // grid goes; `watched` is compared with it, never with the grid's own class.
  TScopedEventFilter FViewportFilter;
};

}  // namespace halyard
