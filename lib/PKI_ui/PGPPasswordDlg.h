// The modal pass-phrase dialog "Enter Passphrase": asks for the pass phrase (or PIN) of one key.
// It stays on top, centred on the screen, masks what is typed, allows OK only for non-blank text
// of at most 250 characters, and warns while Caps Lock is on. When it closes, the edit is
// emptied; the accepted pass phrase is kept only until it is taken. Main thread only.
#pragma once

#include <QDialog>
#include <string>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace halyard {

inline constexpr const char* kPassPhraseCaption = "Enter Passphrase";
inline constexpr const char* kCapsLockIsOn = "Caps lock is on";
inline constexpr int kMaxPassPhraseLength = 250;
inline constexpr int kCapsLockCheckMs = 100;

class TPGPPasswordDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPGPPasswordDlg(const std::string& keyName, QWidget* parent = nullptr);
  ~TPGPPasswordDlg() override;

  // Shows the dialog for `KeyName`. True with the typed text, trimmed of blanks, in
  // `APassphrase` when the user pressed OK; otherwise false with `APassphrase` empty.
  static bool GetPGPPassPhrase(const std::string& KeyName, std::string& APassphrase);

  // The typed text trimmed of blanks.
  std::string PassPhrase() const;
  bool OkEnabled() const;
  // Closes with OK, only while OK is allowed (Enter in the edit comes here too).
  void accept() override;
  // Every close: keeps the trimmed text when accepted, then empties the edit.
  void done(int result) override;
  // The pass phrase accepted at the close, handed over once; empty otherwise.
  std::string TakeAcceptedPassPhrase();

  QLabel* KeyLabel() const { return FKeyLabel; }
  QLineEdit* Edit() const { return FEdit; }
  QLabel* CapsLockLabel() const { return FCapsLockLabel; }
  QTimer* CapsLockTimer() const { return FCapsLockTimer; }
  QDialogButtonBox* Buttons() const { return FButtons; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateOk();
  void CheckCapsLock();

  QLabel* FKeyLabel = nullptr;
  QLineEdit* FEdit = nullptr;
  QLabel* FCapsLockLabel = nullptr;
  QDialogButtonBox* FButtons = nullptr;
  QTimer* FCapsLockTimer = nullptr;
  std::string FAccepted;  // wiped when taken or when the dialog goes
};

}  // namespace halyard
