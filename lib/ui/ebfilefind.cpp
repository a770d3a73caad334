// The search-progress form of the file finder.
#include "ui/ebfilefind.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "core/ebFrame.h"
#include "platform/Paths.h"
#include "ui/PlainText.h"
#include "ui/ebDialogs.h"
#include "core/Exception.h"
#include "platform/FolderWalk.h"

namespace halyard {

namespace {

namespace fs = std::filesystem;

const char* const kSearchingFor = "Searching for: ";
const char* const kSearchingFolders = "Searching folders";

bool IsWithin(const std::string& path, const std::string& folder) {
  const std::string prefix = IncludeTrailingPathDelimiter(folder);
  return IncludeTrailingPathDelimiter(path).rfind(prefix, 0) == 0;
}

void ProcessWaitingEvents() {
  QCoreApplication::processEvents();
}

}  // namespace

std::vector<std::string> DefaultSearchRoots() {
  std::vector<std::string> candidates = {HomeDir(), DataHome()};
  if (!IsFrameworkStopped()) {
    try {
      const std::string dataFolder = ExcludeTrailingPathDelimiter(Framework()->Base_Directory());
      if (!IsWithin(dataFolder, DataHome())) candidates.push_back(dataFolder);
    } catch (const Exception&) {
      // Without a framework data folder the user's folders are searched alone.
    }
  }
  std::vector<std::string> roots;
  for (std::string& candidate : candidates) {
    candidate = ExcludeTrailingPathDelimiter(candidate);
    if (candidate.empty() || !DirectoryExists(candidate)) continue;
    if (std::find(roots.begin(), roots.end(), candidate) == roots.end()) roots.push_back(candidate);
  }
  return roots;
}

TfrmSearch::TfrmSearch(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSearch");
  setWindowTitle("Looking for:");
  FLblDrives = NewPlainLabel("Drives", this);
  FLblDrives->setObjectName("lblDrives");
  FPbDrives = new QProgressBar(this);
  FPbDrives->setObjectName("pbDrives");
  FLabel1 = NewPlainLabel("Directories", this);
  FLabel1->setObjectName("Label1");
  FPbDirectories = new QProgressBar(this);
  FPbDirectories->setObjectName("pbDirectories");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FLblDrives);
  layout->addWidget(FPbDrives);
  layout->addWidget(FLabel1);
  layout->addWidget(FPbDirectories);
  resize(360, 140);
  FRoots = DefaultSearchRoots();
}

std::vector<std::string> TfrmSearch::CollectFolders(const std::string& folder) {
  std::vector<std::string> folders;
  std::vector<std::string> children;
  std::error_code error;
  for (const std::filesystem::directory_entry& entry : FolderEntries(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code statusError;
    if (entry.is_symlink(statusError) || !entry.is_directory(statusError)) continue;
    children.push_back(entry.path().string());
  }
  // Directory order is whatever the file system gives; sorting makes the walk repeatable.
  std::sort(children.begin(), children.end());
  for (const std::string& child : children) {
    folders.push_back(child);
    FPbDirectories->setMaximum(FPbDirectories->maximum() + 1);
    FPbDirectories->setValue(FPbDirectories->value() + 1);
    std::vector<std::string> subtree = CollectFolders(child);
    folders.insert(folders.end(), subtree.begin(), subtree.end());
  }
  return folders;
}

void TfrmSearch::SearchFolder(const std::string& folder) {
  // An absolute name stands for itself; any other is looked for inside the folder only, so a
  // file of that name in the current folder never stands in for the folders searched.
  const std::string candidate = !FFilename.empty() && FFilename[0] == PathDelim
                                    ? FFilename
                                    : IncludeTrailingPathDelimiter(folder) + FFilename;
  if (FileExists(candidate)) FFilelist.Add(candidate);
}

void TfrmSearch::SearchFolders(const std::vector<std::string>& folders) {
  const int count = static_cast<int>(folders.size());
  FPbDirectories->setRange(0, std::max(1, 2 * count));
  FPbDirectories->setValue(count);
  for (const std::string& folder : folders) {
    ProcessWaitingEvents();
    SearchFolder(folder);
    FPbDirectories->setValue(FPbDirectories->value() + 1);
  }
}

void TfrmSearch::ExecuteSearch() {
  setWindowTitle(QString::fromStdString(kSearchingFor + FFilename));
  FPbDrives->setRange(0, std::max<int>(1, static_cast<int>(FRoots.size())));
  for (std::size_t rootIndex = 0; rootIndex < FRoots.size(); ++rootIndex) {
    FPbDrives->setValue(static_cast<int>(rootIndex + 1));
    ProcessWaitingEvents();
    try {
      FPbDirectories->setRange(0, 0);
      FPbDirectories->setValue(0);
      std::vector<std::string> folders = CollectFolders(FRoots[rootIndex]);
      folders.push_back(FRoots[rootIndex]);
      SearchFolders(folders);
    } catch (const std::exception&) {
      PassOnOutOfMemory();
      // A root that cannot be searched is skipped; the next one follows.
    }
  }
  setResult(mrOk);
}

void TfrmSearch::ExecuteDirectorySearch(const std::string& baseFolder) {
  FLblDrives->setText(kSearchingFolders);
  FPbDrives->hide();
  setWindowTitle(QString::fromStdString(kSearchingFor + FFilename));
  FPbDirectories->setRange(0, 0);
  FPbDirectories->setValue(0);
  std::vector<std::string> folders = CollectFolders(baseFolder);
  folders.push_back(ExcludeTrailingPathDelimiter(baseFolder).empty()
                        ? baseFolder
                        : ExcludeTrailingPathDelimiter(baseFolder));
  SearchFolders(folders);
}

}  // namespace halyard
