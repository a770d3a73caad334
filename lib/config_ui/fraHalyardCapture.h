// The page "Report capture options": how reports are captured from other programs and sent,
// and the global hot key of referral capture, registered again at once when it changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QLineEdit>

#include "config_ui/ClientConfigFrames.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QSpinBox;

namespace halyard {

inline constexpr const char* kInvalidRTFSizeUnits = "Invalid RTF Maximum Size units";
inline constexpr const char* kCaptureSearchStringDefault = "re:";

// The RTF size limit as the page shows it: at most 1023 bytes in "B" (unit 0), below 1 MiB in
// "KB" (unit 1), else in "MB" (unit 2), rounded to the nearest whole unit with halves to even.
struct TRTFSizeDisplay {
  std::int64_t Value;
  int Unit;
};
TRTFSizeDisplay RTFSizeDisplay(std::int64_t bytes);

// An edit that holds one key with its modifiers, shown as the class library's shortcut text; a
// key stroke replaces it, and Backspace or Delete leaves no key.
class THotKeyEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit THotKeyEdit(QWidget* parent = nullptr);
  std::string HotKey() const { return text().toStdString(); }
  // Does not signal.
  void SetHotKey(const std::string& keyText);

 signals:
  void hotKeyChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TfrHalyardCapture : public TClientConfigFrame {
  Q_OBJECT

 public:
  explicit TfrHalyardCapture(QWidget* parent = nullptr);

  void Load() override;
  // Raises "Invalid RTF Maximum Size units" when no unit is chosen; what came before it in the
  // save order stays written.
  void Save() override;
  std::string ConfigurationName() override { return kReportCaptureCaption; }

  // The hot key as the capture settings keep it ("F11", "Ctrl+F9"); empty for none.
  std::string HotKeyText() const;
  void edHotKeyChange();

  // Seam, main thread only: takes the new hot key. Unset, the tray form's hot key is
  // unregistered and registered again.
  static inline std::function<void(const std::string& keyText)> RegisterHotKey;

  THotKeyEdit* edHotKey = nullptr;
  QCheckBox* cbNoRTF = nullptr;
  QLineEdit* edSearchString = nullptr;
  QCheckBox* cbDetectREPORTKeyword = nullptr;
  QSpinBox* edtLineDetectionCount = nullptr;
  QCheckBox* cbREFMessage = nullptr;
  QCheckBox* cbSigningService = nullptr;
  QCheckBox* cbDeliveryReportShortcuts = nullptr;
  QCheckBox* cbEnableMessageBranding = nullptr;
  QCheckBox* cbAllowAutoCopyToDoctors = nullptr;
  QCheckBox* cbAllowPreviewBeforeSending = nullptr;
  QSpinBox* edtPDFSize = nullptr;
  QSpinBox* edtHalyardMaximumRTFSize = nullptr;
  QComboBox* cbHalyardMaximumRTFSize = nullptr;
  QCheckBox* cbRTF2HL7FT_SubsituteChars = nullptr;
  QCheckBox* cbRemotePKISigning = nullptr;
};

}  // namespace halyard
