// The development environment's "Model Explorer": a lazy tree over the class model (packages,
// classes, properties, operations, parameters) in four view kinds with a search filter, and the
// selection of a package or a class in it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QAbstractItemModel>
#include <QWidget>

#include "cds/ide/ModelViewBuilder.h"
#include "rtti/model/RTTIClassIntf.h"

class QAction;
class QLineEdit;
class QMenu;
class QTreeView;

namespace halyard {

class IRTTIGlobals;

inline constexpr const char* kModelExplorerRootName = "Models";

// The tree's nodes, made when their parent is first expanded. Each node holds one element of the
// model or of a view; the columns are the name, the kind and the description.
class TModelExplorerModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  // The image of column 1 (operation 0, stereotype 2, class 3, property 4, enumeration 5,
  // package 6, -1 for none).
  static constexpr int ImageIndexRole = Qt::UserRole + 1;

  explicit TModelExplorerModel(QObject* parent = nullptr);
  ~TModelExplorerModel() override;

  // Shows the members of `root` (null: nothing). `customView` and `kind` decide how the members
  // of scopes are unfolded.
  void SetRoot(const TRef<IRTTIScope>& root, bool customView, TModelViewKind kind);
  TRef<IRTTIScope> Root() const;
  TRef<IRTTIElement> Element(const QModelIndex& index) const;
  // Whether the view expands the node as soon as it is made (the packages of a custom view).
  bool AutoExpand(const QModelIndex& index) const;
  // Makes the node's children when they are not made yet.
  void EnsureFetched(const QModelIndex& index);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  struct TNode;

 private:
  TNode* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(TNode* node, int column) const;
  void MakeChildren(TNode* node);

  std::unique_ptr<TNode> FRoot;
  bool FCustomView = false;
  TModelViewKind FKind = mvByClass;
};

// The texts of a node: its kind ("attribute", "parameter", "operation", "stereotype", "enum",
// "class", "package", "element") and its description.
std::string ModelExplorerKindText(const TRef<IRTTIElement>& element, bool underOperation);
std::string ModelExplorerDescription(const TRef<IRTTIElement>& element);
int ModelExplorerImageIndex(const TRef<IRTTIElement>& element);
// The class a double click on the element leads to: a property's type, a collection's element
// type; null when there is none.
TRef<IRTTIClass> ModelExplorerTargetClass(const TRef<IRTTIElement>& element);

// The panel: the search edit "ModelSearchEdit" over the tree "ModelExplorer", the view kinds in
// its pop-up menu.
class TModelExplorerPanel : public QWidget {
  Q_OBJECT

 public:
  using TGlobalsSource = std::function<TRef<IRTTIGlobals>()>;

  explicit TModelExplorerPanel(QWidget* parent = nullptr);
  ~TModelExplorerPanel() override;

  // Where the panel finds the current globals and the base globals the views are built over.
  void SetGlobalsSources(TGlobalsSource globals, TGlobalsSource baseGlobals);

  void RefreshModelExplorer();
  TModelViewKind ModelViewKind() const { return FModelViewKind; }
  // Checks the view actions; a new kind clears the search text and rebuilds.
  void SetModelViewKind(TModelViewKind kind);
  void ApplyViewKind();
  // Drops the filtered or regrouped view (the next rebuild shows the globals themselves).
  void ClearCustomModelView();
  TRef<IRTTIPackage> CustomModelView() const { return FCustomModelView; }
  TRef<IRTTIScope> ModelExplorerRoot() const { return FModelExplorerRoot; }

  // The package of the focused node, else null.
  TRef<IRTTIPackage> SelectedPackage() const;
  // Focuses and selects the first class node (in tree order) named `name`, or without `exact`
  // whose name contains it; false when there is none.
  bool SelectClassInModelExplorer(const std::string& name, bool exact);
  // What a double click on the node does: selects the class its type leads to.
  void ActivateNode(const QModelIndex& index);

  QTreeView* Tree() const { return FTree; }
  QLineEdit* SearchEdit() const { return FSearch; }
  TModelExplorerModel* Model() const { return FModel; }
  // "actViewByClass", "actViewByClassIncludeInherited", "actViewByAncestor", "actViewByStructure".
  QAction* ViewAction(TModelViewKind kind) const;
  QMenu* PopupMenu() const { return FPopup; }

 signals:
  // A click with Ctrl held: the source of the element is asked for.
  void locateSourceRequested();

 private:
  void SearchChanged();
  void AutoExpandRows(const QModelIndex& parent, int first, int last);

  TGlobalsSource FGlobals;
  TGlobalsSource FBaseGlobals;
  TModelViewKind FModelViewKind = mvByClass;
  TRef<IRTTIPackage> FCustomModelView;
  TRef<IRTTIScope> FModelExplorerRoot;
  bool FApplyingKind = false;

  QLineEdit* FSearch = nullptr;
  QTreeView* FTree = nullptr;
  TModelExplorerModel* FModel = nullptr;
  QMenu* FPopup = nullptr;
  QAction* FViewActions[4] = {};
};

}  // namespace halyard
