// Any number of providers with their roles, one PRD editor per row of a control grid, with Add
// and Delete. The owner fills it with AddPanel and, when it builds its message, reads each row
// with RetrievePRD; the list itself never writes to a message.
#pragma once

#include <QFrame>
#include <string>

#include "core/ebInterface.h"
#include "hl7/IPRDGen.h"

class QAction;
class QToolBar;
class QToolButton;

namespace halyard {

class TebControlGrid;
class TfrPRDSegment;

class TfrPRDList : public QFrame {
  Q_OBJECT
 public:
  explicit TfrPRDList(QWidget* parent = nullptr);

  // The rows Add makes are named BasePath + "." + the number of rows before them.
  const std::string& BasePath() const { return FBasePath; }
  void SetBasePath(const std::string& value);
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }

  void AddItem();
  // A row showing a copy of `aPRD`, under an empty identifier.
  void AddPanel(const TRef<IPRD>& aPRD);
  void BeginUpdate();
  void EndUpdate();
  int Count() const;
  // Raise EListError for an index outside 0 .. Count - 1.
  TfrPRDSegment* GetFrame(int index) const;
  // The row's PRD as its frame builds it for a message (TfrPRDSegment::PRD).
  TRef<IPRD> RetrievePRD(int index) const;
  // The row's PRD as its controls show it, changing nothing (TfrPRDSegment::PRDAsShown).
  TRef<IPRD> PRDAsShown(int index) const;
  // Every row takes the provider its typed text names, quietly (an OK about to read the rows).
  void TakeTypedProviders();
  // The first row's provider number typed and not found; "" when none is.
  std::string UnknownTypedNumber() const;

  void actADDExecute();
  // Removes and frees the chosen row.
  void actDeleteExecute();
  // Delete is enabled only while a row is chosen.
  void actDeleteUpdate();

  TebControlGrid* ebControlGrid1 = nullptr;
  QFrame* pnlMain = nullptr;
  QToolBar* RzToolbar1 = nullptr;
  QAction* actADD = nullptr;
  QAction* actDelete = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The chosen row, or -1; a choice the grid kept for a row it no longer has counts as none.
  int ChosenRow() const;

  std::string FBasePath;
  int FTag = 0;
};

}  // namespace halyard
