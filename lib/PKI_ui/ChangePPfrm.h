// The modal dialog "Change Passphrase": the current pass phrase, the new one and its
// confirmation, all masked. OK is allowed while all three hold non-blank text and the new one and
// its confirmation are of the same length; when they still differ, OK reports it and the dialog
// stays open with what was typed. Main thread only.
#pragma once

#include <QDialog>
#include <string>

class QDialogButtonBox;
class QLineEdit;

namespace halyard {

inline constexpr const char* kChangePassPhraseCaption = "Change Passphrase";
inline constexpr const char* kCurrentPassPhraseLabel = "&Current passphrase";
inline constexpr const char* kNewPassPhraseLabel = "&New passphrase";
inline constexpr const char* kConfirmPassPhraseLabel = "Confir&m";
inline constexpr const char* kPassPhrasesNotIdentical = "The new passphrases are not identical";

class TfrmChangePP : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmChangePP(QWidget* parent = nullptr);
  ~TfrmChangePP() override;

  // Shows the dialog. True after OK with the current pass phrase in `Old` and the new one in
  // `New`, both trimmed of blanks; otherwise false with both empty.
  static bool GetOldandNewpassphrases(std::string& Old, std::string& New);

  std::string OldPassPhrase() const;
  std::string NewPassPhrase() const;
  bool OkEnabled() const;
  // Closes with OK while OK is allowed and the new pass phrases are identical; reports a mismatch
  // and stays open.
  void accept() override;

  QLineEdit* edCurrent() const { return FedCurrent; }
  QLineEdit* edNew() const { return FedNew; }
  QLineEdit* edConfirm() const { return FedConfirm; }
  QDialogButtonBox* Buttons() const { return FButtons; }

 private:
  void UpdateOk();

  QLineEdit* FedCurrent = nullptr;
  QLineEdit* FedNew = nullptr;
  QLineEdit* FedConfirm = nullptr;
  QDialogButtonBox* FButtons = nullptr;
};

}  // namespace halyard
