// "New Doctor": one provider frame above OK and Cancel, and the class-level entry points that
// edit a provider value or make a new one.
#pragma once

#include <QDialog>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

class TebButtons;
class TFrXCNEdit;

inline constexpr const char* kXCNDialogCaption = "New Doctor";

class TfrmXCN : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmXCN(QWidget* parent = nullptr);
  ~TfrmXCN() override;

  // Shows `xcn`, runs the dialog and writes the value back only on OK; true on OK.
  static bool EditXCN(const TRef<IHL7XCN>& xcn);
  // `xcn` becomes a new empty provider, which the dialog fills; without `validateXCN` nothing is
  // checked and the name type is left alone. True on OK.
  static bool CreateXCN(TRef<IHL7XCN>& xcn, bool validateXCN);

  void ReadFromXCN(const TRef<IHL7XCN>& xcn);
  void WriteToXCN(const TRef<IHL7XCN>& xcn);

  TFrXCNEdit* FrXCNEdit1 = nullptr;
  TebButtons* ebButtons1 = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace halyard
