// The HD edit dialog: one hierarchic designator edited in the HD edit frame, written back only
// when the user accepts it and the frame's checks let it through.
#pragma once

#include <QDialog>

#include "core/ebInterface.h"

namespace halyard {

class IHL7HD;
class TFrHDEdit;
class TebButtons;

inline constexpr const char* kHDEditCaption = "Edit Identifier";

class TfrmHDEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmHDEdit(QWidget* parent = nullptr);
  ~TfrmHDEdit() override;

  // Shows the dialog over `hd`; true when the user accepted it, `hd` then holding the edited
  // value; false leaves `hd` as it was.
  static bool EditHD(const TRef<IHL7HD>& hd, bool showMyAssigingFacility,
                     bool showMyAssigningAuthority);

  // OK: validates the frame and closes with OK unless the checks stop it.
  void OKClick();

  TFrHDEdit* FrHDEdit1 = nullptr;
  TebButtons* ebButtons1 = nullptr;
};

}  // namespace halyard
