// The value trees of the GELLO windows: the nodes that browse a GELLO value (an instance's
// properties, a collection's elements, the machine's stack rows), their three cell texts, the
// lazy item model over them that the development environment's explorers and the GELLO log frame
// show, and the map from each tree to the value at its root.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModel>

class QTreeView;

#include "core/ebInterfaceBase.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/values/RTTIInstanceIntf.h"

namespace halyard {

// Columns of a value tree.
inline constexpr const char* kGelloDataColumns[] = {"Name", "Class", "Data"};
// A collection shows at most this many elements, then one node "[....]".
inline constexpr int kGelloDataMaxElements = 1000;
inline constexpr const char* kGelloDataMoreElements = "[....]";

// One node of a value tree: a name, the value it shows (may be null), the class it was declared
// with (may be null) and how many elements of a collection value it shows.
struct TGelloDataNode {
  std::string Name;
  TRef<IRTTIClassInstance> Value;
  TRef<IRTTIClass> Class;
  int Limit = kGelloDataMaxElements;
  bool HasChildren = false;
};

// Node `index` among the children of `container` (the parent node's value, or the tree's root for
// the top level). With `hideNulls` the index counts only the container's properties that have a
// value (the top level of a tree passes false: its rows are counted from the root's class). A
// failure while building leaves the node as far as it got.
TGelloDataNode GelloDataNode(const TRef<IRTTIClassInstance>& container, int index, bool hideNulls = false);
// The children a node with `value` has: the properties of an instance (with `hideNulls` only
// those with a value), the elements of a collection (at most `limit` + 1, the last one "[....]"),
// none otherwise.
int GelloDataChildCount(const TRef<IRTTIClassInstance>& value, bool hideNulls = false,
                        int limit = kGelloDataMaxElements);
// The top level of a tree over `root`: a collection's elements (at most 1000), else the properties
// of the root's class; 0 without a root.
int GelloDataRootCount(const TRef<IRTTIClassInstance>& root);
// The text of a column (0 Name, 1 Class, 2 Data); a null node shows "?name", "?class", "?data";
// a stack row shows its own name. A failure shows the exception's class name, ":" and its message.
std::string GelloDataCellText(const TGelloDataNode* node, int column);

// The root value of each tree, keyed by the tree's identity: a nil value removes the key, and
// setting it again appends a new entry. Keys and values stay aligned by position.
class TInterfaceMapper {
 public:
  TInterfaceMapper() = default;
  TInterfaceMapper(const TInterfaceMapper&) = delete;
  TInterfaceMapper& operator=(const TInterfaceMapper&) = delete;

  TRef<IInterface> GetItems(const TRef<IInterface>& key) const;
  void SetItems(const TRef<IInterface>& key, const TRef<IInterface>& value);
  int Count() const { return static_cast<int>(FValues.size()); }
  void Clear();

 private:
  int IndexOfKey(const IInterface* key) const;
  std::vector<TRef<IInterface>> Fkeys;
  std::vector<TRef<IInterface>> FValues;
};

// The lazy model of one value tree: three columns, children made when a node is first expanded
// (`fetchMore`), the root read from the tree's entry in a `TInterfaceMapper` (its own when none is
// given). `SetRoot` rebuilds the tree; so does `SetHideNulls` when the state changes.
class TGelloValueTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit TGelloValueTreeModel(TInterfaceMapper* roots = nullptr, QObject* parent = nullptr);
  ~TGelloValueTreeModel() override;

  // The tree's identity in the map of roots.
  const TRef<IInterface>& Key() const { return FKey; }
  TRef<IRTTIClassInstance> Root() const;
  // Clears the tree and records `root` for it (a nil root removes the entry).
  void SetRoot(const TRef<IRTTIClassInstance>& root);
  // SetRoot with null properties hidden or shown, the tree rebuilt once.
  void Show(const TRef<IRTTIClassInstance>& root, bool hideNulls);
  bool HideNulls() const { return FHideNulls; }
  void SetHideNulls(bool value);
  // The node behind an index; null for the invisible root or an index of another model.
  const TGelloDataNode* Node(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  struct TItem;
  TItem* ItemOf(const QModelIndex& index) const;
  void Rebuild();

  std::unique_ptr<TInterfaceMapper> FOwnRoots;
  TInterfaceMapper* FRoots;
  TRef<IInterface> FKey;
  std::unique_ptr<TItem> FTop;
  bool FHideNulls = false;
};

// A tree view named `objectName` over a new model of its own (owned by the view): three columns
// with their titles, uniform rows, children made as soon as a node is expanded.
QTreeView* MakeValueTreeView(const char* objectName, TInterfaceMapper* roots, QWidget* parent = nullptr);
// The model of a view made by MakeValueTreeView; null for another view.
TGelloValueTreeModel* ValueTreeModel(const QTreeView* view);

}  // namespace halyard
