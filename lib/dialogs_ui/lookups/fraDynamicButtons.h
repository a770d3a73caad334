// A row of five dialog buttons whose number, captions, results and default and cancel roles are
// chosen at run time, the way a message box chooses its buttons: from a set of standard kinds, a
// list of kinds, a list of button ids and captions, or free captions.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ui/ebDialogs.h"

class QPushButton;

namespace halyard {

// The standard button kinds, in the platform's order.
enum class TMsgDlgBtn : std::uint8_t {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose,
};
using TMsgDlgButtons = std::set<TMsgDlgBtn>;

// Modal results of the standard kinds (mrNone, mrOk and mrCancel are the program's own).
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrClose = 8;
inline constexpr int mrAll = 12;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;

inline constexpr int kDynamicButtonCount = 5;
inline constexpr const char* kTooManyButtons = "Too many buttons specified";
inline constexpr const char* kButtonIdNotFound = "FindButtonCaption failed to find id=%s";
inline constexpr const char* kUnsupportedButtonEntry = "Unsuppored parameter type %s";

const char* ButtonKindCaption(TMsgDlgBtn kind);
int ButtonKindResult(TMsgDlgBtn kind);
// The caption of a button id (1 "OK" .. 7 "&No"); raises EQDException for any other id.
std::string FindButtonCaption(int id);

// One entry of SetupButtonsByIndex, kinds numbered as the class library's open-array entries.
struct TButtonEntry {
  enum TKind : int {
    vtInteger = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtExtended = 3,
    vtString = 4,
    vtPointer = 5,
    vtUnicodeString = 17
  };
  TKind VType = vtInteger;
  int Id = 0;
  std::string Text;
  static TButtonEntry OfId(int id) { return {vtInteger, id, {}}; }
  static TButtonEntry OfChar(char c) { return {vtChar, 0, std::string(1, c)}; }
  static TButtonEntry OfText(std::string text) { return {vtUnicodeString, 0, std::move(text)}; }
  static TButtonEntry OfKind(TKind kind) { return {kind, 0, {}}; }
};

class TFraDynamicButtons : public QWidget {
  Q_OBJECT
 public:
  // Set up with the stored set (OK and cancel): two buttons.
  explicit TFraDynamicButtons(QWidget* parent = nullptr);

  const TMsgDlgButtons& VisibleButtons() const { return FVisibleButtons; }
  // A different set is set up with cancel kind "cancel" and default kind "OK".
  void SetVisibleButtons(const TMsgDlgButtons& buttons);
  // Button 0 .. 4 from the left; ERangeError "Range check error" for any other index.
  QPushButton* Buttons(int index) const;
  QPushButton* ClickedButton() const { return FClickedButton; }
  // The modal result of a button, as set up.
  static int ModalResult(const QPushButton* button);
  static bool IsCancelButton(const QPushButton* button);

  void SetupButtonsBySet(const TMsgDlgButtons& buttons, TMsgDlgBtn cancelButton,
                         TMsgDlgBtn defaultButton);
  void SetupButtonsByButton(const std::vector<TMsgDlgBtn>& buttons, TMsgDlgBtn defaultButton);
  void SetupButtonsByIndex(const std::vector<TButtonEntry>& buttons, int defaultIndex);
  void SetupCustomButtons(const std::vector<std::string>& captions, int defaultButton);

 signals:
  // A button was clicked; its modal result.
  void ButtonClicked(int modalResult);

 private:
  void ButtonClick(QPushButton* button);
  void ShowKind(QPushButton* button, TMsgDlgBtn kind);
  static void SetModalResult(QPushButton* button, int result);
  static void MakeCancel(QPushButton* button);
  // Each set-up gives the default and cancel roles afresh.
  void ClearRoles();

  std::array<QPushButton*, kDynamicButtonCount> FButtons{};
  QPushButton* FClickedButton = nullptr;
  TMsgDlgButtons FVisibleButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};
};

}  // namespace halyard
