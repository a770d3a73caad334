// The modal dialog "Edit Name": one person-name frame above OK and Cancel.
#pragma once

#include <QDialog>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class TebButtons;
class TFrXPNEdit;

class TFrmXPNEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmXPNEdit(QWidget* parent = nullptr);

  // Shows the name, runs the dialog and writes the name back only on OK; true on OK.
  static bool EditXPN(const TRef<IHL7XPN>& xpn, bool showNameType);

  TFrXPNEdit* FrXPNEdit1 = nullptr;
  TebButtons* ebButtons1 = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace halyard
