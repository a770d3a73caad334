// The family-history editor of the health-record form: the "Relatives" tab with the family-tree
// frame and the "Genetic Risks" tab with the genetic-risk rows, both over one family history.
#pragma once

#include <QWidget>

#include <string>

#include "history/family/FamilyHistoryIntf.h"

class QTabWidget;

namespace halyard {

class TfraFamilyTree;
class TfrGeneticDiseaseList;

// Why the form refuses to save while a genetic-risk row holds an entry that fails its check.
inline constexpr const char* kInvalidGeneticRiskText =
    "Invalid Genetic Risk input. Ensure a disease is chosen and the probability is within its "
    "range.";

// Why the form refuses to save while a relative holds what it cannot keep.
inline constexpr const char* kInvalidRelativeText =
    "Invalid Relative input. Ensure each relationship is chosen from the list, each age is a "
    "number and each relative marked deceased has an age.";

class TFamilyHistoryV2 : public QWidget {
 public:
  explicit TFamilyHistoryV2(QWidget* parent = nullptr);
  ~TFamilyHistoryV2() override;

  // Null until one is written.
  TRef<IFamilyHistory> FamilyHistory() const { return FFamilyHistory; }
  // Hands the family history to the family tree (which shows it whole) and to the risk rows.
  void SetFamilyHistory(const TRef<IFamilyHistory>& value);
  // Drops the genetic-risk rows that fail their check and hold no entry.
  void CleanupInvalidEntries();
  // The genetic risk rows whose risk cannot be kept as shown, then the relatives whose pane was
  // given what they cannot keep, with what is wrong, a line each.
  std::string RowsNotWritten() const;
  // False while a genetic-risk row holds an entry that fails its check, with `message`
  // kInvalidGeneticRiskText followed by the row and what is wrong with it ("Genetic risk 2: no
  // disease was chosen for "huntington"."); that row is then shown and focused. Then false while
  // a relative was given what it cannot keep, with kInvalidRelativeText followed by the relative
  // ("Relative "Son": the age "about 40" is not a number above 0."), which is then selected.
  // The form asks before it saves.
  bool CheckInvalidEntries(std::string& message);
  void RefreshGenogram();

  TfraFamilyTree* fraFamilyTree;
  TfrGeneticDiseaseList* GeneticDiseaseList;
  QTabWidget* Pages() const { return FPages; }

 private:
  QTabWidget* FPages;
  TRef<IFamilyHistory> FFamilyHistory;
};

}  // namespace halyard
