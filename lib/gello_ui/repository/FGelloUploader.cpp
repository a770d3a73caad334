// The GELLO uploader's widgets over its presenter.
#include "gello_ui/repository/FGelloUploader.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Exception.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "gello_ui/editor/GelloSyntax.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {
namespace {

QString GelloQt(const std::string& text) { return QString::fromStdString(text); }

// Blank lines between texts are kept and only one trailing break is dropped: "a\n\nb\n" splits
// into "a", "", "b", "" and gives three lines. An empty memo gives an empty list, not a list with
// one empty line.
std::vector<std::string> GelloMemoLines(const QPlainTextEdit& memo) {
  std::vector<std::string> lines;
  const QString text = memo.toPlainText();
  if (text.isEmpty()) return lines;
  QStringList parts = text.split(QLatin1Char('\n'));
  // A line break after the last line starts no line of its own.
  if (parts.back().isEmpty()) parts.removeLast();
  for (const QString& part : parts) lines.push_back(part.toStdString());
  return lines;
}

// Qt's event loop carries no exception: shown and logged as the application's handler would.
void GelloUploadFailed(const Exception& e) {
  // The log reference may be null, so the entry is skipped then; the message box appears either
  // way.
  if (TRef<IebLog> log = Framework()->Log()) log->SendException(e, "TfrmGELLOUpload", false);
  ShowMessageBox(TMsgDlgType::mtError, e.what());
}

}  // namespace

TfrmGELLOUpload::TfrmGELLOUpload(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(kGelloUploadCaption));
  auto* layout = new QVBoxLayout(this);

  RzGroupBox1 = new QGroupBox(QStringLiteral("GELLO Properties"), this);
  auto* columns = new QHBoxLayout(RzGroupBox1);
  auto* left = new QFormLayout();
  auto* right = new QFormLayout();
  edVersion = new QLineEdit(RzGroupBox1);
  edRevision = new QLineEdit(RzGroupBox1);
  edTitle = new QLineEdit(RzGroupBox1);
  memKeywords = new QPlainTextEdit(RzGroupBox1);
  // Tab moves on to the next field instead of typing a tab character into a keyword.
  memKeywords->setTabChangesFocus(true);
  memKeywords->setFixedHeight(memKeywords->fontMetrics().lineSpacing() * 4 + 12);
  cbGelloType = new QComboBox(RzGroupBox1);
  cbGelloType->setEditable(true);
  // A typed type is not added to the list when Enter is pressed. It still reaches the presenter,
  // because currentTextChanged also fires for typed text.
  cbGelloType->setInsertPolicy(QComboBox::NoInsert);
  edCode = new QLineEdit(RzGroupBox1);
  edCodingSystem = new QLineEdit(RzGroupBox1);
  edPurpose = new QLineEdit(RzGroupBox1);
  left->addRow(QStringLiteral("Version"), edVersion);
  left->addRow(QStringLiteral("Revision"), edRevision);
  left->addRow(QStringLiteral("Title"), edTitle);
  left->addRow(QStringLiteral("Keywords"), memKeywords);
  right->addRow(QStringLiteral("Gello Type"), cbGelloType);
  right->addRow(QStringLiteral("Code"), edCode);
  right->addRow(QStringLiteral("Coding System"), edCodingSystem);
  right->addRow(QStringLiteral("Purpose"), edPurpose);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  layout->addWidget(RzGroupBox1);

  memoGelloCode = new QPlainTextEdit(this);
  memoGelloCode->setLineWrapMode(QPlainTextEdit::NoWrap);
  memoGelloCode->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  new TGelloSyntaxHighlighter(memoGelloCode->document());
  layout->addWidget(memoGelloCode, 1);

  RzDialogButtons1 = new QDialogButtonBox(this);
  btnEditUpdate = RzDialogButtons1->addButton(QString::fromLatin1(kGelloEditCaption),
                                              QDialogButtonBox::ActionRole);
  btnOK = RzDialogButtons1->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
  RzDialogButtons1->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(RzDialogButtons1);
  // OK uploads first; only a successful upload closes the form.
  btnOK->setAutoDefault(false);
  connect(btnOK, &QPushButton::clicked, this, [this] { actOKExecute(); });
  connect(btnEditUpdate, &QPushButton::clicked, this, [this] { actEditUpdateExecute(); });
  // Only the box's rejected signal is wired to the dialog. Wiring accepted to accept() as well
  // would close the form on the OK click, whatever became of the upload.
  connect(RzDialogButtons1, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // textEdited fires for typing only, not for setText. The signals connected below, from the combo
  // box and the two memos, also fire when code changes the widgets, which is why TakeFields needs
  // the FRefreshing guard.
  for (QLineEdit* edit : {edVersion, edRevision, edTitle, edCode, edCodingSystem, edPurpose})
    connect(edit, &QLineEdit::textEdited, this, [this] { TakeFields(); });
  connect(cbGelloType, &QComboBox::currentTextChanged, this, [this] { TakeFields(); });
  connect(memKeywords, &QPlainTextEdit::textChanged, this, [this] { TakeFields(); });
  connect(memoGelloCode, &QPlainTextEdit::textChanged, this, [this] { TakeFields(); });
  resize(820, 620);
  Refresh();
}

// Copies every widget, not just the one that changed, so the widgets must already show the
// presenter's state before the first edit. During Refresh they are half filled: setting the
// keywords would come back here while the combo box still shows the old type, and that old type
// would overwrite the presenter's before Refresh has read it.
void TfrmGELLOUpload::TakeFields() {
  if (FRefreshing) return;
  FPresenter.Version = edVersion->text().toStdString();
  FPresenter.Revision = edRevision->text().toStdString();
  FPresenter.Title = edTitle->text().toStdString();
  FPresenter.Code = edCode->text().toStdString();
  FPresenter.CodingSystem = edCodingSystem->text().toStdString();
  FPresenter.Purpose = edPurpose->text().toStdString();
  FPresenter.Keywords = GelloMemoLines(*memKeywords);
  FPresenter.SetGelloType(cbGelloType->currentText().toStdString());
  FPresenter.GelloCode = memoGelloCode->toPlainText().toStdString();
  UpdateActions();
}

// Button state, caption and read-only mode are read from the presenter each time, so this has to
// run after anything that may change them.
void TfrmGELLOUpload::UpdateActions() {
  btnOK->setEnabled(FPresenter.OKEnabled());
  btnEditUpdate->setText(GelloQt(FPresenter.EditUpdateCaption()));
  memoGelloCode->setReadOnly(FPresenter.ReadOnly());
}

// The opposite direction of TakeFields: presenter to widgets. The flag stays set until the last
// widget is filled, and the actions are updated once at the end.
void TfrmGELLOUpload::Refresh() {
  FRefreshing = true;
  setWindowTitle(GelloQt(FPresenter.Caption()));
  edVersion->setText(GelloQt(FPresenter.Version));
  edRevision->setText(GelloQt(FPresenter.Revision));
  edTitle->setText(GelloQt(FPresenter.Title));
  edCode->setText(GelloQt(FPresenter.Code));
  edCodingSystem->setText(GelloQt(FPresenter.CodingSystem));
  edPurpose->setText(GelloQt(FPresenter.Purpose));
  QStringList keywords;
  for (const std::string& keyword : FPresenter.Keywords) keywords << GelloQt(keyword);
  // Setting a memo's text resets its cursor and undo history, so it is replaced only when it
  // differs. The code memo below is handled the same way.
  if (memKeywords->toPlainText() != keywords.join(QLatin1Char('\n')))
    memKeywords->setPlainText(keywords.join(QLatin1Char('\n')));
  cbGelloType->clear();
  for (const std::string& type : FPresenter.GelloTypes()) cbGelloType->addItem(GelloQt(type));
  // findText answers -1 for a type that is not in the list, which leaves nothing selected. The
  // edit text set next then shows that type all the same.
  cbGelloType->setCurrentIndex(cbGelloType->findText(GelloQt(FPresenter.GelloType())));
  cbGelloType->setEditText(GelloQt(FPresenter.GelloType()));
  if (memoGelloCode->toPlainText().toStdString() != FPresenter.GelloCode)
    memoGelloCode->setPlainText(GelloQt(FPresenter.GelloCode));
  FRefreshing = false;
  UpdateActions();
}

// The state is checked again after the fields are taken, since this method is public and can be
// called without the button. accept() is reached only when the presenter's OK returns; an
// Exception skips it, so the form stays open with its fields as typed.
void TfrmGELLOUpload::actOKExecute() {
  TakeFields();
  if (!FPresenter.OKEnabled()) return;
  try {
    FPresenter.OK(*this);
    accept();
  } catch (const Exception& e) {
    GelloUploadFailed(e);
  }
}

// The fields are taken first so that the presenter works on what is on screen. The actions are
// updated after the catch, so caption and read-only mode match the presenter after a failure too.
void TfrmGELLOUpload::actEditUpdateExecute() {
  TakeFields();
  try {
    FPresenter.EditUpdate(*this);
  } catch (const Exception& e) {
    GelloUploadFailed(e);
  }
  UpdateActions();
}

void TfrmGELLOUpload::Inform(const std::string& text) { ShowMessageBox(TMsgDlgType::mtInformation, text); }

// Closing the box with Escape counts as Cancel and answers false.
bool TfrmGELLOUpload::AskUploadError(const std::string& text) {
  return ShowPlainMessageBox(QMessageBox::Critical, this, windowTitle(), GelloQt(text),
                             QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

// show() does not block, so pending events are processed here to let the form paint before the
// caller goes on. User input waiting in the queue is handled in the same call.
void TfrmGELLOUpload::ShowForList() {
  show();
  QApplication::processEvents();
}

bool TfrmGELLOUpload::CorrectModally() {
  // Qt ignores a change of modality on a visible window, so the form shown by ShowForList is
  // hidden before exec() makes it modal. The form is hidden again when exec() returns; true means
  // it was closed through accept(), which the OK action calls after its upload.
  hide();
  BelongToWindow(*this, ShownOwnerWindow(parentWidget()));
  return exec() == QDialog::Accepted;
}

int TfrmGELLOUpload::Execute(const std::string& gelloFilename, const std::string& gelloCode,
                             const TRef<IDSIndexItem>& metadata, QWidget* parent) {
  TfrmGELLOUpload form(parent);
  TGelloUploadPresenter& presenter = form.Presenter();
  // Text and file name are set before the fill, because without metadata the fields are taken from
  // the text.
  presenter.GelloCode = gelloCode;
  presenter.GelloFilename = gelloFilename;
  if (metadata)
    presenter.FillFromIndexItem(metadata);
  else
    presenter.FillFromText();
  // The constructor's Refresh showed a presenter that was still empty. Without this second one the
  // first edit, or OK itself, would copy the empty widgets over the values just filled in.
  form.Refresh();
  BelongToWindow(form, ShownOwnerWindow(parent));
  return form.exec();
}

void TfrmGELLOUpload::ExecuteList(const std::vector<std::string>& gelloFileList, QWidget* parent) {
  TfrmGELLOUpload form(parent);
  // The form is passed as the view and is neither refreshed nor run here; showing it is left to
  // the view calls ShowForList and CorrectModally.
  form.Presenter().UploadList(gelloFileList, form);
}

}  // namespace halyard
