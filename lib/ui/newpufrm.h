// The pick-list form: a list of lines, OK and Cancel.
#pragma once

#include <QAction>
#include <QDialog>
#include <string>

class QListWidget;
class QPushButton;

namespace halyard {

class TStringList;

// Lets the user choose one line. OK is possible only while a line is selected; Enter chooses,
// Escape cancels, a double click on a line chooses it.
class Tnewpopup : public QDialog {
  Q_OBJECT
 public:
  explicit Tnewpopup(QWidget* parent = nullptr);

  // Fills the list, preselects `defaultIndex` when it is 0 or more, sets the caption and widens
  // the form to fit the longest line (plus 60 pixels, at most 480).
  void Prepare(const TStringList& items, const std::string& caption, int defaultIndex);
  // The width the longest line asks for: its width in the form's font plus 60, at most 480.
  int WantedWidth(const TStringList& items) const;
  // The selected row, or -1.
  int SelectedIndex() const;

  QListWidget* ListBox1() const { return FListBox1; }
  QAction* actOK() const { return FActOK; }
  QAction* actCancel() const { return FActCancel; }
  QPushButton* OkButton() const { return FOkButton; }
  QPushButton* CancelButton() const { return FCancelButton; }

 public slots:
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void UpdateActions();

  QListWidget* FListBox1;
  QWidget* FEbButtons1;
  QPushButton* FOkButton;
  QPushButton* FCancelButton;
  QPushButton* FAddButton;
  QPushButton* FDeleteButton;
  QAction* FActOK;
  QAction* FActCancel;
};

}  // namespace halyard
