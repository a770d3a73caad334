// The two file commands of the family-tree frame: export a family history to a file the US
// Surgeon General's family-history tool reads, and import one from such a file. The file is
// chosen in a file dialog, and a failure is shown to the user; both go through functions that
// tests replace.
#pragma once

#include <functional>
#include <string>

#include "history/family/FamilyHistoryIntf.h"

class QFileDialog;

namespace halyard {

inline constexpr const char* kFamilyHistoryFileFilter = "XML files (*.xml)|*.xml";
inline constexpr const char* kExportFamilyHistoryTitle =
    "Save to Surgeon General's Family History compatible XML file";
inline constexpr const char* kImportFamilyHistoryTitle =
    "Select Surgeon General's Family History XML file";

// What the dialog is asked to show.
struct TFamilyHistoryFileRequest {
  bool Save = false;
  std::string Title;
  std::string InitialDir;
  // "description|patterns", as kFamilyHistoryFileFilter.
  std::string Filter;
  // With its dot (".xml"); empty for none.
  std::string DefaultExtension;
};

// The chosen file's path, or empty when the user cancelled.
using TFamilyHistoryFileChooser = std::function<std::string(const TFamilyHistoryFileRequest&)>;
// Shows a failure's message to the user.
using TFamilyHistoryErrorReporter = std::function<void(const std::string&)>;

// Replace the dialog and the message box (null restores the real ones).
void SetFamilyHistoryFileChooser(TFamilyHistoryFileChooser chooser);
void SetFamilyHistoryErrorReporter(TFamilyHistoryErrorReporter reporter);

// The real file dialog, set up for a request but not shown.
void SetUpFamilyHistoryFileDialog(QFileDialog& dialog, const TFamilyHistoryFileRequest& request);

// False when the user cancels or the file cannot be written (the failure is shown; a file that
// was there stays whole).
bool ExportFamilyHistory(const std::string& initialDir, const TRef<IFamilyHistory>& fhx);
// False when the user cancels or the file is refused (the reason is shown and the family
// history is as it was); true once the file's family history has replaced it.
bool ImportFamilyHistory(const std::string& initialDir, const TRef<IFamilyHistory>& fhx);

}  // namespace halyard
