// The validation-error dialog: lists collected errors and warnings with a picture per kind and
// offers Proceed only when nothing but warnings is listed.
#pragma once

#include <QAction>
#include <QDialog>
#include <QIcon>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

#include "util/ebError.h"

class QFrame;
class QListWidget;
class QPushButton;

namespace halyard {

// The picture shown for an entry: 1 for warnings, 2 for critical errors, 3 for system errors, 0
// for every other kind.
int ErrorPictureIndex(TErrorType errorType);

// Which action each button of the dialog carries.
enum class TErrorDlgAction { edaOK, edaCancel, edaProceed };

// The button layout for warnings only (`proceed`) or for a list holding errors: with Proceed the
// OK button carries Proceed and the Cancel button Cancel; without it the OK button is hidden and
// the Cancel button carries OK, so the one visible button closes with result 1.
struct TErrorDlgButtons {
  bool ProceedEnabled = false;
  bool OkButtonVisible = false;
  TErrorDlgAction OkButtonAction = TErrorDlgAction::edaOK;
  TErrorDlgAction CancelButtonAction = TErrorDlgAction::edaOK;
};
TErrorDlgButtons ErrorDlgButtonsFor(bool proceed);

// Draws an error entry: its picture 4 pixels in from the top-left corner and its text
// word-wrapped to the right of it; the height fits the wrapped text.
class TErrorItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  TErrorItemDelegate(QListWidget* list, const std::vector<QIcon>* pictures, int pictureSize);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QListWidget* FList;
  const std::vector<QIcon>* FPictures;
  int FPictureSize;
};

// The modal dialog of the error handler.
class TFrmErrorDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmErrorDlg(QWidget* parent = nullptr);
  ~TFrmErrorDlg() override;

  void ClearMessages();
  int NumberOfErrors() const;
  void AddError(const std::string& msg, TErrorType errorType);
  void SetButtons(bool proceed);
  // Button pictures are not used; the buttons stay as they are.
  void LoadButtonImages(const std::string& okGlyph, const std::string& cancelGlyph,
                        const std::string& proceedGlyph);

  bool Proceed() const { return FProceed; }
  QAction* actProceed() const { return FActProceed; }
  QAction* actOK() const { return FActOK; }
  QAction* actCancel() const { return FActCancel; }
  QPushButton* OkButton() const { return FOkButton; }
  QPushButton* CancelButton() const { return FCancelButton; }
  QListWidget* LstErrors() const { return FLstErrors; }
  // The kind carried by entry `row`.
  TErrorType ErrorTypeAt(int row) const;

 public slots:
  // Closing the window without a button counts as Cancel.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Bind(QPushButton* button, QAction* action, QMetaObject::Connection& changed);
  QAction* ActionFor(TErrorDlgAction action) const;

  QWidget* FRzDialogButtons1;
  QPushButton* FOkButton;
  QPushButton* FCancelButton;
  QWidget* FPnlMain;
  QListWidget* FLstErrors;
  QFrame* FRzBorder1;
  QAction* FActProceed;
  QAction* FActOK;
  QAction* FActCancel;
  QMetaObject::Connection FOkButtonChanged;
  QMetaObject::Connection FCancelButtonChanged;
  std::vector<QIcon> FImageList;
  bool FProceed = false;
};

}  // namespace halyard
