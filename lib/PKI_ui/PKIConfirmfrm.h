// The token wait dialog "Waiting for Token": asks for a PKI token to be inserted, or for the
// message to be sent without a signature, and closes by itself once a token is present.
// Main thread only.
#pragma once

#include <QDialog>
#include <QRect>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace halyard {

inline constexpr const char* kPKIConfirmCaption = "Waiting for Token";
inline constexpr int kTokenPollMs = 250;
// A move or resize counts as ended once the window has kept still this long.
inline constexpr int kMoveEndMs = 200;

class TfrmPKIConfirm : public QDialog {
  Q_OBJECT
 public:
  // `tokenCount` answers the number of tokens present; `writeSignReferrals` stores the setting
  // PKI_Sign_Referrals. Both default to the PKI's own (the setting written to the store at once: the box holds for the next run too).
  explicit TfrmPKIConfirm(QWidget* parent = nullptr, std::function<int()> tokenCount = nullptr,
                          std::function<void(bool)> writeSignReferrals = nullptr);

  // Shows the dialog modally over the active window: true when it closed because a token arrived
  // or the user chose to send without a signature, false when it was closed any other way.
  static bool WaitForToken();

  // The window's rectangle pushed back inside `monitor`, edge by edge.
  static QRect KeptInside(const QRect& window, const QRect& monitor);

  QLabel* Image1() const { return FImage1; }
  QLabel* Label1() const { return FLabel1; }
  QLabel* Label2() const { return FLabel2; }
  QPushButton* lbSend() const { return FlbSend; }
  QCheckBox* cbRemind() const { return FcbRemind; }
  QTimer* Timer1() const { return FTimer1; }

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void lbSendClick();
  void cbRemindClick();
  void Timer1Timer();
  void SnapIntoMonitor();

  QLabel* FImage1 = nullptr;
  QLabel* FLabel1 = nullptr;
  QLabel* FLabel2 = nullptr;
  QPushButton* FlbSend = nullptr;
  QCheckBox* FcbRemind = nullptr;
  QTimer* FTimer1 = nullptr;
  QTimer* FMoveEnd = nullptr;
  std::function<int()> FTokenCount;
  std::function<void(bool)> FWriteSignReferrals;
};

}  // namespace halyard
