// The genetic risks of a family history as a list: a tool bar with "Add" and "Delete" over a
// control grid with one row per risk.
#pragma once

#include <QWidget>

#include <string>

#include "history/family/FamilyHistoryIntf.h"
#include "terminology/ebSMTypes.h"

class QAction;

namespace halyard {

class TebControlGrid;
class TebControlPanel;
class TebGeneticDiseasePanel;

class TfrGeneticDiseaseList : public QWidget {
 public:
  explicit TfrGeneticDiseaseList(QWidget* parent = nullptr);
  // Lets go of the family history first; the rows then leave it as they go.
  ~TfrGeneticDiseaseList() override;

  // Made empty on the first read when none was written.
  TRef<IFamilyHistory> FamilyHistory();
  // Replaces the rows by one for each risk of `value`.
  void SetFamilyHistory(const TRef<IFamilyHistory>& value);
  const std::string& BasePath() const { return FBasePath; }
  void SetBasePath(const std::string& value) { FBasePath = value; }
  TsmTopLevelConcept TopLevelConcept() const { return FTopLevelConcept; }
  // Applies to the rows added afterwards.
  void SetTopLevelConcept(TsmTopLevelConcept value) { FTopLevelConcept = value; }
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }

  TebGeneticDiseasePanel* AddGeneticRiskPanel(const TRef<IGeneticRisk>& risk);
  int Count() const;
  TebGeneticDiseasePanel* Row(int index) const;
  // Removes, last first, the rows that fail their check and hold nothing the user entered (no
  // disease typed or chosen, no probability type chosen, no edit with text); their risks leave
  // the family history with them. Rows with an entry stay for FirstInvalidEntry to name.
  void CleanupInvalidEntries();
  // The rows whose risk cannot be kept as shown, which the family history does not carry as
  // shown: "index: what is wrong with it", a line each.
  std::string RowsNotWritten() const;
  // The first row that holds an entry but fails its check, or -1; what is wrong with it in
  // `problem`.
  int FirstInvalidEntry(std::string* problem = nullptr) const;
  // Scrolls the row into view and gives it the focus.
  void ShowRow(int index);

  QAction* actADD;
  QAction* actDelete;
  TebControlGrid* ebControlGrid1;

 private:
  void AddClicked();
  void DeleteClicked();
  void UpdateActions();
  void PanelAdded(TebControlPanel* panel);

  std::string FBasePath;
  TRef<IFamilyHistory> FFamilyHistory;
  TsmTopLevelConcept FTopLevelConcept = TsmTopLevelConcept::tlNull;
  int FTag = 0;
  QMetaObject::Connection FFocusConnection;
};

}  // namespace halyard
