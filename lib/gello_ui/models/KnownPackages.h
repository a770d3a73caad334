// The development environment's "Known Packages": the packages the package managers know, with
// their locations, filtered by a case-blind search and read again on refresh.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "rtti/model/RttiPackageManagers.h"

class QAction;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace halyard {

inline constexpr const char* kRefreshKnownPackagesCaption = "Refresh Known Packages";

// The search edit "edtSearchPackages", the tool bar with "Refresh Known Packages" and the list
// "vstKnownPackages" (name and location).
class TKnownPackagesPanel : public QWidget {
  Q_OBJECT

 public:
  using TPackageManagerSource = std::function<TRef<IRTTIPackageManager>()>;

  explicit TKnownPackagesPanel(QWidget* parent = nullptr);

  void SetPackageManagerSource(TPackageManagerSource source) { FPackageManager = std::move(source); }

  // Lists the names whose lower-cased form contains the lower-cased `text` (all for an empty
  // text), in the manager's order, each with the manager's location for it.
  void FilterKnownPackages(const std::string& text);
  // Empties the search, drops the cached registries of the manager and of every manager attached
  // to it, and lists every package again.
  void RefreshKnownPackages();
  const std::vector<std::string>& KnownPackages() const { return FKnownPackages; }

  QLineEdit* SearchEdit() const { return FSearch; }
  QTreeWidget* List() const { return FList; }
  QAction* RefreshAction() const { return FRefresh; }

 protected:
  // The list is filled the first time the panel shows.
  void showEvent(QShowEvent* event) override;

 signals:
  // A double click on a package: the module at that location is to be opened.
  void openPackageRequested(const QString& location);

 private:
  TPackageManagerSource FPackageManager;
  std::vector<std::string> FKnownPackages;
  bool FFilled = false;
  QLineEdit* FSearch = nullptr;
  QTreeWidget* FList = nullptr;
  QAction* FRefresh = nullptr;
};

}  // namespace halyard
