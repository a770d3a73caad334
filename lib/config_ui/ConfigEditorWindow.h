// What the three configuration editor windows share: the caption, the button row ("Help" on the
// left; "Apply", "OK" and "Cancel" on the right) handed to the window's controller, the set-up
// of the pages when first shown, Cancel for the opened pages, and the report of a page's failure.
#pragma once

#include <QDialog>
#include <exception>
#include <memory>

#include "ui/ConfigurationFrame.h"

class QHBoxLayout;
class QPushButton;

namespace halyard {

class TConfigItem;

inline constexpr const char* kConfigEditorCaption = "Configuration Editor";

class TConfigEditorWindow : public QDialog {
  Q_OBJECT

 public:
  explicit TConfigEditorWindow(QWidget* parent = nullptr);
  ~TConfigEditorWindow() override;

  std::unique_ptr<TConfigController> ConfigController;
  QPushButton* btnHelp = nullptr;
  QPushButton* btnApply = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

  // Sets the pages up; the first showing runs it (once).
  virtual void FormShow() = 0;
  // Saves the opened pages and closes with OK; a page's failure is shown and the window stays.
  void btnOKClick();
  // Saves the opened pages, clears the edits and tells the pages; the window stays.
  void btnApplyClick();
  virtual void btnHelpClick() = 0;
  void btnCancelClick() { reject(); }
  // Cancel for every opened page (a failure reported, the next page still told), then closed.
  void reject() override;

  // The message of a page's failure in an error box.
  static void ReportError(const std::exception& error);

 protected:
  // The row of buttons for the window's layout.
  QHBoxLayout* ButtonRow() const { return FButtonRow; }
  bool Shown() const { return FShown; }
  void SetShown() { FShown = true; }
  // The selected page's BeforeLoseFocus, then the opened pages' saves (and the stores' writes
  // the window makes; `closing` for OK).
  virtual void SavePages(bool closing) = 0;
  virtual void AfterApplyPages() {}
  // Calls `Cancel` of each opened page.
  virtual void CancelPages() = 0;
  static void CancelItem(TConfigItem& item);
  // F1 released anywhere in the window opens the help (consumed, before the control with the
  // focus sees it); off for the tabbed window.
  bool HelpKey = true;

  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QHBoxLayout* FButtonRow = nullptr;
  bool FShown = false;
  bool FCancelled = false;
};

}  // namespace halyard
