/*
 * Asks for a file and exports a family history to it, or imports one from it, through
 * TSurgeonGeneralXMLFileManager. Both operations get their path from Choose, where an empty path
 * means nothing was chosen, and send the text of a caught Exception to Report. The chooser and the
 * reporter are shared settings that can be replaced; while unset, a file dialog and a message box
 * do the work.
 */
#include "history_ui/family/FamilyHistoryFileDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "core/Exception.h"
#include "history/family/SurgeonGeneralPedigreeManagerImpl.h"
#include "ui/PlainText.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

std::string ChooseWithDialog(const TFamilyHistoryFileRequest& request) {
  QFileDialog dialog;
  SetUpFamilyHistoryFileDialog(dialog, request);
  BelongToWindow(dialog, DialogOwnerWindow());
  // An accepted dialog with no selected file counts as cancelled, which also keeps first() from
  // being called on an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdString();
}

void ReportWithMessageBox(const std::string& message) {
  ShowPlainMessageBox(QMessageBox::Critical, nullptr, QStringLiteral("Family history"),
                      QString::fromStdString(message));
}

// Empty until SetFamilyHistoryFileChooser is called; setting an empty chooser brings the file
// dialog back.
TFamilyHistoryFileChooser& Chooser() {
  static TFamilyHistoryFileChooser chooser;
  return chooser;
}

TFamilyHistoryErrorReporter& Reporter() {
  static TFamilyHistoryErrorReporter reporter;
  return reporter;
}

std::string Choose(const TFamilyHistoryFileRequest& request) {
  return Chooser() ? Chooser()(request) : ChooseWithDialog(request);
}

void Report(const std::string& message) {
  if (Reporter()) Reporter()(message);
  else ReportWithMessageBox(message);
}

// "XML files (*.xml)|*.xml" as Qt writes a filter: "XML files (*.xml)".
QString QtFilter(const std::string& filter) {
  const std::size_t bar = filter.find('|');
  if (bar == std::string::npos) return QString::fromStdString(filter);
  const std::string description = filter.substr(0, bar);
  const std::string patterns = filter.substr(bar + 1);
  // A description that already shows its patterns is used alone, so they do not appear twice. "XML
  // files|*.xml" has none and becomes "XML files (*.xml)".
  if (description.find('(') != std::string::npos) return QString::fromStdString(description);
  return QString::fromStdString(description + " (" + patterns + ")");
}

}  // namespace

void SetFamilyHistoryFileChooser(TFamilyHistoryFileChooser chooser) {
  Chooser() = std::move(chooser);
}

void SetFamilyHistoryErrorReporter(TFamilyHistoryErrorReporter reporter) {
  Reporter() = std::move(reporter);
}

void SetUpFamilyHistoryFileDialog(QFileDialog& dialog, const TFamilyHistoryFileRequest& request) {
  dialog.setWindowTitle(QString::fromStdString(request.Title));
  dialog.setDirectory(QString::fromStdString(request.InitialDir));
  dialog.setNameFilter(QtFilter(request.Filter));
  dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving must accept a name that does not exist yet, while opening accepts only a file that
  // does.
  dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  std::string suffix = request.DefaultExtension;
  // ".xml" becomes "xml", so a name typed as "tree" is saved as "tree.xml". The empty test comes
  // first because front() needs at least one character.
  if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
  dialog.setDefaultSuffix(QString::fromStdString(suffix));
}

// False means either that no file was chosen, which is silent, or that saving failed, which has
// been reported. Exceptions of types other than Exception pass on to the caller.
bool ExportFamilyHistory(const std::string& initialDir, const TRef<IFamilyHistory>& fhx) {
  const std::string path =
      Choose({true, kExportFamilyHistoryTitle, initialDir, kFamilyHistoryFileFilter, ".xml"});
  if (path.empty()) return false;
  try {
    MakeRef<TSurgeonGeneralXMLFileManager>()->SaveToFile(path, fhx);
  } catch (const Exception& error) {
    Report(error.what());
    return false;
  }
  return true;
}

bool ImportFamilyHistory(const std::string& initialDir, const TRef<IFamilyHistory>& fhx) {
  const std::string path =
      Choose({false, kImportFamilyHistoryTitle, initialDir, kFamilyHistoryFileFilter, ""});
  if (path.empty()) return false;
  try {
    // The manager's own answer is passed on, so false can also come back with nothing reported,
    // besides a cancelled choice or a caught Exception.
    return MakeRef<TSurgeonGeneralXMLFileManager>()->Import(path, fhx);
  } catch (const Exception& error) {
    Report(error.what());
    return false;
  }
}

}  // namespace halyard
