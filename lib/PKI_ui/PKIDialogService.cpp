/*
 * Answers the PKI forms' questions with Qt dialogs and the framework's pick list, behind an
 * interface that callers reach through one shared service object. Both file dialogs go through a
 * single routine that turns the ask into Qt's terms and turns the chosen filter back into a
 * 1-based index. The shared object is made on first request and kept until another is set; a lock
 * guards reading and replacing it, but not the dialogs it shows.
 */
#include "PKI_ui/PKIDialogService.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <mutex>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebPopupIntf.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// "Caption|*.a;*.b|Caption2|*.c" as Qt filters "Caption (*.a *.b)".
QStringList QtFilters(const std::string& filter) {
  // Captions and patterns alternate, so "Certificates|*.cer;*.crt" becomes "Certificates (*.cer
  // *.crt)". A last caption without a pattern is dropped.
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString caption = parts[i];
    const int paren = caption.indexOf('(');
    // Qt reads the patterns from the parentheses, so a list already in the caption is cut off
    // first: "Keys (*.pfx)" is reduced to "Keys".
    if (paren > 0) caption = caption.left(paren).trimmed();
    filters << caption + " (" + parts[i + 1].split(';').join(' ') + ")";
  }
  return filters;
}

class TQtPKIDialogService : public TebInterfacedObject, public virtual IPKIDialogService {
 public:
  std::string OpenFile(QWidget* parent, const TFileDialogAsk& ask, int& filterIndex) override {
    return Run(parent, ask, filterIndex, QFileDialog::AcceptOpen);
  }
  std::string SaveFile(QWidget* parent, const TFileDialogAsk& ask, int& filterIndex) override {
    return Run(parent, ask, filterIndex, QFileDialog::AcceptSave);
  }
  bool AskYesNo(QWidget* parent, const std::string& question) override {
    return ShowPlainMessageBox(QMessageBox::Warning, parent, QString(),
                               QString::fromStdString(question),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  // The list comes from the framework's popup, so without a framework or popup this raises instead
  // of answering -1, which callers take for a cancel.
  int Pick(const TStringList& lines, const std::string& caption) override {
    TRef<IFramework> framework = Framework();
    TRef<IebPopup> popup = framework ? framework->Popup() : nullptr;
    if (!popup) throw Exception("No pick list is available");
    return popup->SelectFromTStrings(&lines, caption, -1);
  }

  bool ProceedDespite(QWidget* parent, const TStringList& errors) override {
    QString text;
    for (const auto& line : errors) text += QString::fromStdString(line) + "\n";
    TPlainMessageBox box(QMessageBox::Warning, QString(), text.trimmed(), QMessageBox::NoButton,
                         parent);
    QPushButton* proceed = box.addButton("Proceed", QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    BelongToWindow(box, ShownOwnerWindow(parent));
    box.exec();
    // Only a click on Proceed counts; Cancel, Escape and closing the box all answer false.
    return box.clickedButton() == proceed;
  }
  std::string ClipboardText() override {
    return QApplication::clipboard()->text().toStdString();
  }
  void SetClipboardText(const std::string& text) override {
    QApplication::clipboard()->setText(QString::fromStdString(text));
  }

 private:
  static std::string Run(QWidget* parent, const TFileDialogAsk& ask, int& filterIndex,
                         QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, QString::fromStdString(ask.Title),
                       QString::fromStdString(ask.InitialFolder));
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = QtFilters(ask.Filter);
    dialog.setNameFilters(filters);
    std::string extension = ask.DefaultExtension;
    // Qt wants the bare suffix: "*.cer" and ".cer" both become "cer".
    while (!extension.empty() && (extension[0] == '*' || extension[0] == '.'))
      extension.erase(0, 1);
    dialog.setDefaultSuffix(QString::fromStdString(extension));
    BelongToWindow(dialog, ShownOwnerWindow(parent));
    // A cancel returns before filterIndex is written, so the caller's value stays.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // The second filter gives 1 + 1 = 2; a filter not found in the list gives 0.
    filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return dialog.selectedFiles().first().toStdString();
  }
};

// Function-local statics are built on first use, so the service can be asked for during static
// initialisation of other units.
std::mutex& ServiceLock() {
  static std::mutex lock;
  return lock;
}
TRef<IPKIDialogService>& Installed() {
  static TRef<IPKIDialogService> service;
  return service;
}

}  // namespace

TRef<IPKIDialogService> PKIDialogService() {
  std::lock_guard<std::mutex> guard(ServiceLock());
  // This also serves the reset: after a null was set, the next request makes a new standard
  // service.
  if (!Installed()) Installed() = MakeRef<TQtPKIDialogService>();
  return Installed();
}

void SetPKIDialogService(const TRef<IPKIDialogService>& service) {
  std::lock_guard<std::mutex> guard(ServiceLock());
  Installed() = service;
}

}  // namespace halyard
