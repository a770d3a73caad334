// The "Select User" dialog: the user chooses one provider identity from a list, at log-in when
// the server's token names several, and wherever the program picks a provider from a list.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QDialogButtonBox;
class QListWidget;

namespace halyard {

class TQtFormGeometry;

inline constexpr const char* kSelectUserCaption = "Select User";
inline constexpr const char* kMustSelectOneUser = "You Must Select one user!";

class TfrmPGPSingleLogin : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmPGPSingleLogin(QWidget* parent = nullptr);
  ~TfrmPGPSingleLogin() override;

  // One line per entry; `selected` -1 selects none.
  void SetLines(const std::vector<std::string>& lines, int selected);
  // The selected line, -1 when none.
  int SelectedLine() const;

  // OK (the button, or Return): the selected line, else the line the keyboard framed; with
  // neither, the warning "You Must Select one user!" and the dialog stays.
  void RzDialogButtons1ClickOk();

  QListWidget* lbUsers() const { return FlbUsers; }
  QDialogButtonBox* RzDialogButtons1() const { return FRzDialogButtons1; }
  // The height of a list item: the user picture's, scaled for the screen.
  int ItemHeight() const;

 private:
  void SavePlacement();

  QListWidget* FlbUsers;
  QDialogButtonBox* FRzDialogButtons1;
  std::unique_ptr<TQtFormGeometry> FGeometry;
  bool FPlacementSaved = false;
};

// The chooser the log-in service runs (TUserChooserProc): the dialog with the lines, the one
// given selected, always on top when asked; the chosen line, or -1.
int ChooseUserLine(const std::vector<std::string>& lines, int selected, bool stayOnTop);

}  // namespace halyard
