// The family set-up dialog: how many brothers, sisters, sons and daughters the proband has and
// how many brothers and sisters each parent has; and the building of that starting family.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "history/family/FamilyHistoryIntf.h"

class QDialogButtonBox;
class QLineEdit;

namespace halyard {

// Blank, or an optional sign and one or two digits: longer counts would stall the window.
bool IsValidCount(const std::string& text);
// 0 for blank text; the trimmed text as a whole number otherwise (callers check IsValidCount).
int CountValue(const std::string& text);

struct TFamilyCounts {
  int NumBrothers = 0;
  int NumSisters = 0;
  int NumSons = 0;
  int NumDaughters = 0;
  int NumMaternalUncles = 0;
  int NumMaternalAunts = 0;
  int NumPaternalUncles = 0;
  int NumPaternalAunts = 0;
};

// Grandparents, parents, aunts and uncles, siblings and, with children, a partner and the
// children, each with a name, gender, parents and relationship code to the proband.
void AddFamilyMembers(const TRef<IFamilyHistory>& family, const TFamilyCounts& counts);

class TfrmAddFamilyMembers : public QDialog {
 public:
  explicit TfrmAddFamilyMembers(QWidget* parent = nullptr);
  TFamilyCounts Counts() const;
  bool CountsAreValid() const;
  // The eight edits: proband's brothers, sisters, sons, daughters; mother's brothers, sisters;
  // father's brothers, sisters.
  QLineEdit* Edit(int index) const { return FEdits.at(index); }
  QPushButton* OkButton() const;

 private:
  void UpdateOk();
  std::array<QLineEdit*, 8> FEdits{};
  QDialogButtonBox* FButtons;
};

}  // namespace halyard
