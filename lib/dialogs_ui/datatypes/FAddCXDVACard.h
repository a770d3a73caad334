// The dialog "DVA Card": a veterans' affairs card number and its colour; and the patient
// editor's DVA field, which edits the patient's one card through it.
#pragma once

#include <QDialog>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7EnumsGen.h"

class QAction;
class QButtonGroup;
class QLineEdit;

namespace halyard {

class TebButtons;
class THL7EditingModel;

inline constexpr const char* kDVAAuthority = "AUSDVA";
inline constexpr const char* kDVAAuthorityName = "Department of Veterans Affairs";

class TfrmAddCXDVACard : public QDialog {
  Q_OBJECT
 public:
  enum TCardColour { ccGold = 0, ccOrange = 1, ccWhite = 2 };

  explicit TfrmAddCXDVACard(QWidget* parent = nullptr);

  // The card opens over `asker`'s window (the window that asks; without one, the one
  // DialogOwnerWindow gives), which has the focus back when the card closes.
  static bool AddCX(TRef<IHL7CX>& cx, TCXType cxType, QWidget* asker = nullptr);
  // Edits `cx` itself: OK writes into it, Cancel leaves it untouched.
  static bool EditCX(const TRef<IHL7CX>& cx, QWidget* asker = nullptr);
  // The patient's card from the model's PID: added or replaced on OK, then the model's
  // fix-ups and a reload. A card issued by another authority than "AUSDVA" is not opened.
  static bool EditDVACard(THL7EditingModel& model, QWidget* asker = nullptr);

  void SetupCX(const TRef<IHL7CX>& cx);
  void UpdateOK();
  void ExecuteOK();
  TCardColour CardColour() const;
  void SetCardColour(TCardColour colour);
  const TRef<IHL7CX>& CXResult() const { return FCXResult; }

  QLineEdit* edIdentifier = nullptr;
  QButtonGroup* radDVACardType = nullptr;
  TebButtons* ebButtons1 = nullptr;
  QAction* actOK = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TRef<IHL7CX> FCXResult;
};

}  // namespace halyard
