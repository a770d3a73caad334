// The modal dialog "Edit Address": one address frame above OK and Cancel.
#pragma once

#include <QDialog>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class TebButtons;
class TfrXADEdit;

class TfrmXADEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmXADEdit(QWidget* parent = nullptr);

  // Shows the address, runs the dialog and writes the address back only on OK; true on OK.
  static bool EditXAD(const TRef<IHL7XAD>& xad);

  TfrXADEdit* frXADEdit1 = nullptr;
  TebButtons* ebButtons1 = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OKClick();
};

}  // namespace halyard
