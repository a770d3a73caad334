// The search-progress form of the file finder: looks for one file name in every folder of the
// user's home and data folders, or of one folder tree, while showing its progress.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "core/StringList.h"

class QLabel;
class QProgressBar;

namespace halyard {

// The folders a search without a base folder walks: the user's home folder, the user's data
// folder and, when the framework runs with a data folder outside that, the program's data folder.
// Folders that do not exist are left out.
std::vector<std::string> DefaultSearchRoots();

// Searches folder trees for a file name and keeps the full paths found.
class TfrmSearch : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSearch(QWidget* parent = nullptr);

  void SetFilename(const std::string& fileName) { FFilename = fileName; }
  const std::string& Filename() const { return FFilename; }
  // The roots ExecuteSearch walks; DefaultSearchRoots() unless set.
  void SetRoots(std::vector<std::string> roots) { FRoots = std::move(roots); }
  const std::vector<std::string>& Roots() const { return FRoots; }
  const TStringList& Filelist() const { return FFilelist; }

  // Walks every root; a root that fails is skipped. Ends with the modal result OK.
  void ExecuteSearch();
  // Walks the tree under `baseFolder`, the folder itself last.
  void ExecuteDirectorySearch(const std::string& baseFolder);

  // The folders below `folder`, depth first: each folder followed at once by its own subtree.
  // Hidden folders (names starting with ".") and links are not entered; unreadable folders are
  // passed over.
  std::vector<std::string> CollectFolders(const std::string& folder);

 private:
  void SearchFolder(const std::string& folder);
  void SearchFolders(const std::vector<std::string>& folders);

  QLabel* FLblDrives;
  QLabel* FLabel1;
  QProgressBar* FPbDrives;
  QProgressBar* FPbDirectories;
  std::string FFilename;
  TStringList FFilelist;
  std::vector<std::string> FRoots;
};

}  // namespace halyard
