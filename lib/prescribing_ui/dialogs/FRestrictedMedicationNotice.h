// The question asked for a PBS or RPBS restricted-benefit medicine: does the patient meet the
// restriction, or is the medicine to be prescribed privately?
#pragma once

#include <QDialog>
#include <string>

class QPushButton;

namespace halyard {

class THTMLView;

inline constexpr const char* kRestrictedMedicationCaption = "PBS/RPBS Restricted Benefit";
inline constexpr const char* kRestrictedMedicationPrompt =
    "As you are prescribing a restricted medication, please confirm the patient meets the "
    "restriction requirements.";

class TRestrictedMedicationNotice : public QDialog {
  Q_OBJECT

 public:
  // `notice` is the restriction as HTML.
  explicit TRestrictedMedicationNotice(const std::string& notice, QWidget* parent = nullptr);

  // True when the user chose "&Private".
  bool IsPrivate() const { return FIsPrivate; }
  const std::string& RestrictionNotice() const { return FRestrictionNotice; }
  void SetRestrictionNotice(const std::string& value);

  // The three answers: OK keeping the benefit, OK making the item private, Cancel.
  void ChooseRestricted();
  void ChoosePrivate();
  // Cancel and Escape: the modal result Cancel, the item stays as it is.
  void reject() override;

  QPushButton* btnRestricted() const { return FRestricted; }
  QPushButton* btnPrivate() const { return FPrivate; }
  QPushButton* btnCancel() const { return FCancel; }
  THTMLView* HTMLView() const { return FView; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool FIsPrivate = false;
  std::string FRestrictionNotice;
  THTMLView* FView = nullptr;
  QPushButton* FRestricted = nullptr;
  QPushButton* FPrivate = nullptr;
  QPushButton* FCancel = nullptr;
};

}  // namespace halyard
