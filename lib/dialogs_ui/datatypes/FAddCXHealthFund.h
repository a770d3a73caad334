// The dialog "Healthcare Fund": a private health fund membership, the fund picked from the
// server's list file "PrivateHealthFunds.txt" or typed.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

class QAction;
class QComboBox;
class QLineEdit;

namespace halyard {

class TebButtons;

inline constexpr const char* kPrivateHealthFundsFile = "PrivateHealthFunds.txt";
inline constexpr const char* kHealthFundSelectionRequired = "Health fund selection required";
inline constexpr const char* kHealthFundLineSkipped =
    "%s: %d line(s) without a comma skipped, the first: \"%s\"";

struct THealthFund {
  std::string Code;
  std::string Name;
};

// The funds of the list file, in file order: each line a code, a comma and the name, split at
// the first comma. Blank lines are passed over; lines without a comma are skipped, counted in
// `skipped` and the first of them kept in `firstSkipped`.
std::vector<THealthFund> ParsePrivateHealthFunds(std::string_view text, int& skipped,
                                                 std::string& firstSkipped);

// Where the dialog reads the list file's text; the client's virtual files by default.
using THealthFundsSource = std::function<std::string()>;
void SetHealthFundsSource(THealthFundsSource source);
// The list file's text; "" when it is missing or cannot be read (the failure is logged).
std::string ReadPrivateHealthFunds();

class TfrmAddCXHealthFund : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAddCXHealthFund(QWidget* parent = nullptr);

  // A new health-fund identifier into `cx`, then EditCX.
  static bool AddCX(TRef<IHL7CX>& cx);
  // Edits `cx` itself: OK writes into it, Cancel leaves it untouched.
  static bool EditCX(const TRef<IHL7CX>& cx);

  void SetupCX(const TRef<IHL7CX>& cx);
  void PopulateList();
  void SelectFromList();
  // "Health fund selection required" and the silent abort without a fund.
  void ValidateIdentifier();
  void ExecuteOK();
  const TRef<IHL7CX>& CXResult() const { return FCXResult; }

  QLineEdit* edIdentifier = nullptr;
  QComboBox* cmbHealthFund = nullptr;
  TebButtons* ebButtons1 = nullptr;
  QAction* actOK = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TRef<IHL7CX> FCXResult;
  std::vector<THealthFund> FPrivateHealthFunds;
};

}  // namespace halyard
