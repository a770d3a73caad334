// The modal dialog "Driver's License Editor": the licence frame above OK and Cancel; it checks
// the expiration date before it closes.
#pragma once

#include <QDialog>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class TebButtons;
class TFrDLNEdit;
class TRzErrorHandler;

inline constexpr const char* kInvalidExpirationDate = "Invalid Expiration date.";

class TFrmDLNEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmDLNEdit(QWidget* parent = nullptr);

  // Shows the licence, runs the dialog and copies the frame's licence into `dln` only on OK.
  static bool EditDLN(QWidget* owner, const TRef<IHL7DLN>& dln);
  void OKClick();

  TFrDLNEdit* FrDLNEdit1 = nullptr;
  TebButtons* ebButtons1 = nullptr;
  TRzErrorHandler* ErrorHandler = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace halyard
