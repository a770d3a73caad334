// "Compiler Settings": the model search path (one folder a line, reordered, added, removed) and
// the remote server's URL with its history of at most 20 URLs, most recent first.
#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "core/StringList.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace halyard {

inline constexpr const char* kCompilerSettingsCaption = "Compiler Settings";
inline constexpr int kRemoteURLHistoryLimit = 20;

// The history after confirming `url`: moved or put first, the oldest dropped past the limit.
void UpdateRemoteURLHistory(std::vector<std::string>& items, const std::string& url);

class TFCompilerSettings : public QDialog {
  Q_OBJECT
 public:
  explicit TFCompilerSettings(QWidget* parent = nullptr);

  // The list box's lines.
  TStringList SearchPaths() const;
  void SetSearchPaths(const TStringList& paths);
  std::string RemoteURL() const;
  void SetRemoteURL(const std::string& value);
  // The combo's items joined with ";"; written, the items become the value's ";"-separated parts.
  std::string RemoteURLHistory() const;
  void SetRemoteURLHistory(const std::string& value);

  // The folder dialog; tests answer instead. False when cancelled.
  std::function<bool(std::string& folder)> ChooseFolder;

  void btnOKClick();
  void UpdateActions();

  QListWidget* lbPathList = nullptr;
  QComboBox* cbxRemoteServer = nullptr;
  QAction* actMoveUp = nullptr;
  QAction* actMoveDown = nullptr;
  QAction* actAddPath = nullptr;
  QAction* actRemovePath = nullptr;
  QPushButton* btnMoveUp = nullptr;
  QPushButton* btnMoveDown = nullptr;
  QPushButton* btnAddPath = nullptr;
  QPushButton* btnRemovePath = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void MoveSelected(int step);
};

}  // namespace halyard
