// The modal dialog "Contact Details": one telecom frame above OK and Cancel.
#pragma once

#include <QDialog>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class TebButtons;
class TFrXTNEdit;

class TFrmXTNEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmXTNEdit(QWidget* parent = nullptr);

  // Shows the number, runs the dialog and writes the number back only on OK; true on OK.
  static bool EditXTN(QWidget* owner, const TRef<IHL7XTN>& xtn, bool showTelecomUseCode);

  TFrXTNEdit* FrXTNEdit1 = nullptr;
  TebButtons* ebButtons1 = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace halyard
