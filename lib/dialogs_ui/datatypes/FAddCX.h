// The general identifier dialog "Identifier": the identifier checked by its kind's rule, its
// type code, assigning authority and facility; the details hidden in normal use, shown alone in
// the editor mode.
#pragma once

#include <QDialog>

#include "core/ebInterface.h"
#include "dialogs_ui/datatypes/FraHDEdit.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace halyard {

class TebButtons;
class THL7Edit;
class TDataTypeCodeCombo;

inline constexpr const char* kIdentifierIsInvalid = "Identifier is invalid";

enum class TfrmAddCXViewMode { acxNormal, acxEditor };

class TfrmAddCX : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAddCX(QWidget* parent = nullptr);

  // A new identifier of the kind; on OK `cx` holds it and the answer is true.
  static bool AddCX(TCXType cxType, TRef<IHL7CX>& cx,
                    TfrmAddCXViewMode viewMode = TfrmAddCXViewMode::acxNormal);
  // Edits a copy of `cx`; on OK the copy is written into `cx`.
  static bool EditCX(TCXType cxType, const TRef<IHL7CX>& cx);

  void SetupCX(TCXType cxType);
  void SetupExistingCX(TCXType cxType, const TRef<IHL7CX>& cx);
  TfrmAddCXViewMode ViewMode() const { return FViewMode; }
  void SetViewMode(TfrmAddCXViewMode value);
  const TRef<IHL7CX>& CXResult() const { return FCXResult; }
  bool DetailsShown() const;
  // The details toggle.
  void ToggleDetails();
  // The panel's OK: the check when it may run, else "Identifier is invalid".
  void OKClick();

  QWidget* pnlTop = nullptr;
  QLabel* lbIdentifier = nullptr;
  THL7Edit* edIdentifier = nullptr;
  QLabel* lbType = nullptr;
  QLabel* lblIdentifierType = nullptr;
  QToolButton* tbPKI = nullptr;
  QWidget* pnlDetails = nullptr;
  QLabel* lbIdentifierType = nullptr;
  TDataTypeCodeCombo* edIdentifierType = nullptr;
  TFrHDEdit* FAA = nullptr;
  TFrHDEdit* FAF = nullptr;
  TebButtons* ebButtons1 = nullptr;
  QPushButton* btnDetails = nullptr;
  QAction* actOK = nullptr;
  QAction* actLDAPLookup = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void PrepareFor(TCXType cxType);
  void UpdateOK();
  void ExecuteOK();
  void LDAPLookup();

  TCXType FCXType = TCXType::cxNone;
  TRef<IHL7CX> FCXResult;
  TfrmAddCXViewMode FViewMode = TfrmAddCXViewMode::acxNormal;
  bool FDetails = true;
};

}  // namespace halyard
