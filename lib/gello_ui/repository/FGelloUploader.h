// The GELLO uploader: a GELLO text with its metadata (content type, code, version, revision,
// title, purpose, keywords), checked and edited before OK stores it in the decision-support
// repository; or a list of files uploaded one after another.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "gello_ui/repository/GelloUploadPresenter.h"

class QAction;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace halyard {

class TfrmGELLOUpload : public QDialog, public IGelloUploadView {
  Q_OBJECT
 public:
  explicit TfrmGELLOUpload(QWidget* parent = nullptr);

  // One text: the fields from `metadata` when given, else from the text; shown modally. The upload
  // happens on OK. Answers the dialog's result.
  static int Execute(const std::string& gelloFilename, const std::string& gelloCode,
                     const TRef<IDSIndexItem>& metadata, QWidget* parent = nullptr);
  // Every file of the list in turn, in one form.
  static void ExecuteList(const std::vector<std::string>& gelloFileList, QWidget* parent = nullptr);

  TGelloUploadPresenter& Presenter() { return FPresenter; }
  // The OK button: upload and report; a failure is shown and the form stays open.
  void actOKExecute();
  void actEditUpdateExecute();

  // IGelloUploadView
  void Refresh() override;
  void Inform(const std::string& text) override;
  bool AskUploadError(const std::string& text) override;
  void ShowForList() override;
  bool CorrectModally() override;

  QGroupBox* RzGroupBox1 = nullptr;
  QLineEdit* edVersion = nullptr;
  QLineEdit* edRevision = nullptr;
  QLineEdit* edTitle = nullptr;
  QPlainTextEdit* memKeywords = nullptr;
  QComboBox* cbGelloType = nullptr;
  QLineEdit* edCode = nullptr;
  QLineEdit* edCodingSystem = nullptr;
  QLineEdit* edPurpose = nullptr;
  QPlainTextEdit* memoGelloCode = nullptr;
  QDialogButtonBox* RzDialogButtons1 = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnEditUpdate = nullptr;

 private:
  // The widgets' values into the presenter.
  void TakeFields();
  void UpdateActions();

  TGelloUploadPresenter FPresenter;
  bool FRefreshing = false;
};

}  // namespace halyard
