// The value trees: nodes and cell texts, the map of roots and the lazy item model.
#include "gello_ui/ide/GelloValueTree.h"

#include <QHeaderView>
#include <QTreeView>
#include <exception>
#include <typeinfo>

#include "core/Exception.h"
#include "gello/GelloVMDebug.h"
#include "ocl/OCLIntf.h"
#include "ui/PlainText.h"

namespace halyard {

// ---------------------------------------------------------------------------------------------
// Nodes

namespace {

// Turns values into rows of name, class and data, and serves them to Qt views as a tree that grows
// on demand. The free functions do the reading: one counts the rows under a value, another builds
// the row at an index, a third gives a cell's text. TGelloValueTreeModel calls them, building the
// top level in Rebuild and deeper levels in fetchMore. Its root is kept in a TInterfaceMapper
// under the model's key, so it must be stored there before Rebuild runs. Counting and building
// have to use the same hideNulls setting, or row numbers and properties drift apart.
TRef<IRTTICollectionInstance> ValueTreeCollection(const TRef<IRTTIClassInstance>& value) {
  return value ? Supports<IRTTICollectionInstance>(value) : nullptr;
}

// An instance of a class that is no collection (a tuple, a model object, a plain value).
bool ValueTreeIsObject(const TRef<IRTTIClassInstance>& value) {
  // Collections are ruled out first, so a value takes either the element path or the property path
  // in the functions below, never both.
  if (!value || ValueTreeCollection(value)) return false;
  TRef<IRTTIClass> type = value->GetInstanceType();
  return type && !type->IsCollection();
}

// The position of the (index+1)-th property of `container` that has a value; -1 when there are
// not that many.
int ValueTreeNonNullProperty(const TRef<IRTTIClassInstance>& container, int index) {
  // With property values null, A, null, B, index 0 gives position 1, index 1 gives 3 and index 2
  // gives -1. Every call scans from the first property.
  const int count = container->GetPropertyCount();
  for (int p = 0, seen = 0; p < count; ++p) {
    if (!container->GetPropertyValue(p)) continue;
    if (seen++ == index) return p;
  }
  return -1;
}

std::string ValueTreeFailureText(const std::exception& e) {
  if (const auto* own = dynamic_cast<const Exception*>(&e)) return own->ClassName() + ":" + own->Message();
  return ClassNameOf(typeid(e)) + ":" + e.what();
}

}  // namespace

TGelloDataNode GelloDataNode(const TRef<IRTTIClassInstance>& container, int index, bool hideNulls) {
  TGelloDataNode node;
  try {
    if (ValueTreeIsObject(container)) {
      const int p = hideNulls ? ValueTreeNonNullProperty(container, index) : index;
      // Fewer properties with a value than the index asks for: the node stays empty.
      if (p < 0) return node;
      // The name is stored before the value is read, so a property whose getter throws still shows
      // its name.
      node.Name = container->GetPropertyName(p);
      node.Value = container->GetPropertyValue(p);
      // A collection's size becomes part of the name: a property "Items" holding three elements
      // reads "Items[3]".
      if (TRef<IRTTICollectionInstance> elements = ValueTreeCollection(node.Value))
        node.Name += "[" + std::to_string(elements->GetCount()) + "]";
      TRef<IRTTIClass> type = container->GetInstanceType();
      // The position comes from the instance, so it is checked against the class's own count
      // before the declared class is looked up; beyond that count Class stays null.
      if (p < type->GetPropertyCount())
        if (TRef<IRTTIProperty> property = type->GetProperties(p)) node.Class = property->GetPropertyType();
    } else if (TRef<IRTTICollectionInstance> elements = ValueTreeCollection(container)) {
      // Names count from 1 while the index counts from 0: index 0 is "[1]" and index 999 is
      // "[1000]". Index 1000 becomes the "[....]" row, and no element is read for it.
      if (index >= kGelloDataMaxElements) {
        node.Name = kGelloDataMoreElements;
      } else {
        node.Name = "[" + std::to_string(index + 1) + "]";
        node.Value = elements->GetElements(index);
        if (TRef<IRTTIClass> type = container->GetInstanceType()) node.Class = type->GetElementType();
      }
    } else if (container) {
      // A value that is neither object nor collection has no parts to show, so the row gets only a
      // name made of the class name and the 0-based index.
      TRef<IRTTIClass> type = container->GetInstanceType();
      node.Name = (type ? type->GetName() : std::string()) + "[" + std::to_string(index) + "]";
    } else {
      node.Name = "[" + std::to_string(index) + "]";
    }
    // Decided from counts alone, without reading the properties of the value. With nulls hidden,
    // an instance whose properties are all null therefore counts as having children until
    // fetchMore finds none.
    if (TRef<IRTTICollectionInstance> elements = ValueTreeCollection(node.Value))
      node.HasChildren = elements->GetCount() > 0;
    else if (ValueTreeIsObject(node.Value))
      node.HasChildren = node.Value->GetInstanceType()->GetPropertyCount() > 0;
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // A value that cannot be read leaves the node as far as it got.
  }
  return node;
}

int GelloDataChildCount(const TRef<IRTTIClassInstance>& value, bool hideNulls, int limit) {
  try {
    if (TRef<IRTTICollectionInstance> elements = ValueTreeCollection(value)) {
      const int count = elements->GetCount();
      // With a limit of 1000, 2500 elements give 1001 rows, the last being the "[....]" row;
      // exactly 1000 elements give 1000 rows and no such row.
      return count > limit ? limit + 1 : count;
    }
    if (ValueTreeIsObject(value)) {
      const int count = value->GetPropertyCount();
      if (!hideNulls) return count;
      // Must count by the same test as ValueTreeNonNullProperty, which later turns each of these
      // row numbers into a property position.
      int present = 0;
      for (int p = 0; p < count; ++p)
        if (value->GetPropertyValue(p)) ++present;
      return present;
    }
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // A value that cannot be counted shows no children.
  }
  return 0;
}

// Differs from GelloDataChildCount in two ways: a long collection is cut without a "[....]" row,
// so 2500 elements give 1000 rows, and properties are counted from the class, null ones included.
int GelloDataRootCount(const TRef<IRTTIClassInstance>& root) {
  if (!root) return 0;
  try {
    if (TRef<IRTTICollectionInstance> elements = ValueTreeCollection(root))
      return std::min(elements->GetCount(), kGelloDataMaxElements);
    TRef<IRTTIClass> type = root->GetInstanceType();
    return type ? type->GetPropertyCount() : 0;
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    return 0;
  }
}

std::string GelloDataCellText(const TGelloDataNode* node, int column) {
  if (!node) {
    static const char* const kNoNodeTexts[] = {"?name", "?class", "?data"};
    return column >= 0 && column < 3 ? kNoNodeTexts[column] : std::string();
  }
  try {
    switch (column) {
      case 0:
        if (node->Value)
          if (TRef<IGelloVMStackDetail> entry = Supports<IGelloVMStackDetail>(node->Value)) return entry->GetName();
        return node->Name;
      case 1:
        // The class of the actual value goes before the declared one, which is shown only when the
        // value is null.
        if (node->Value) {
          TRef<IRTTIClass> type = node->Value->GetInstanceType();
          return type ? type->GetName() : std::string("<null>");
        }
        return node->Class ? node->Class->GetName() : std::string("<null>");
      case 2: {
        if (!node->Value) return "<null>";
        // An undefined value is an object that exists but holds no data; its reason is shown,
        // which tells it apart from the plain "<null>" of a missing value.
        if (TRef<IOCLAny> value = Supports<IOCLAny>(node->Value))
          if (value->unDefined()) return "<null: " + value->GetExceptionMessage() + ">";
        return node->Value->GetasString();
      }
      default:
        return {};
    }
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    return ValueTreeFailureText(e);
  }
}

// ---------------------------------------------------------------------------------------------
// The map of roots

int TInterfaceMapper::IndexOfKey(const IInterface* key) const {
  // Keys match by pointer, not by content, so a lookup needs the very interface pointer that was
  // stored.
  for (std::size_t i = 0; i < Fkeys.size(); ++i)
    if (Fkeys[i].get() == key) return static_cast<int>(i);
  return -1;
}

TRef<IInterface> TInterfaceMapper::GetItems(const TRef<IInterface>& key) const {
  const int position = IndexOfKey(key.get());
  return position < 0 ? nullptr : FValues[static_cast<std::size_t>(position)];
}

void TInterfaceMapper::SetItems(const TRef<IInterface>& key, const TRef<IInterface>& value) {
  const int position = IndexOfKey(key.get());
  if (value) {
    if (position < 0) {
      Fkeys.push_back(key);
      FValues.push_back(value);
    } else {
      FValues[static_cast<std::size_t>(position)] = value;
    }
  } else if (position >= 0) {
    // Both lists lose the same position, which keeps later keys beside their values. A null value
    // for an unknown key changes nothing.
    Fkeys.erase(Fkeys.begin() + position);
    FValues.erase(FValues.begin() + position);
  }
}

void TInterfaceMapper::Clear() {
  FValues.clear();
  Fkeys.clear();
}

// ---------------------------------------------------------------------------------------------
// The item model

struct TGelloValueTreeModel::TItem {
  TGelloDataNode Node;
  // Not owned: the parent owns this item through its Children. Null only for the top item.
  TItem* Parent = nullptr;
  // The position within Parent's Children, which parent() needs to build an index without
  // searching.
  int Row = 0;
  // Set once the children have been made, even if there were none; from then on Children decides,
  // not Node.HasChildren.
  bool Fetched = false;
  // Held by pointer because model indexes carry item addresses, which must not change when the
  // vector's storage moves.
  std::vector<std::unique_ptr<TItem>> Children;
};

namespace {

// The tree's identity: an object of its own, so that the map never counts the model.
class TGelloValueTreeKey final : public TebInterfacedObject {};

}  // namespace

// A map passed in is not owned and must outlive the model. Without one the model makes its own,
// and FOwnRoots is declared before FRoots so that its pointer is ready to be taken.
TGelloValueTreeModel::TGelloValueTreeModel(TInterfaceMapper* roots, QObject* parent)
    : QAbstractItemModel(parent),
      FOwnRoots(roots ? nullptr : std::make_unique<TInterfaceMapper>()),
      FRoots(roots ? roots : FOwnRoots.get()),
      FKey(MakeRef<TGelloValueTreeKey>().get()),
      FTop(std::make_unique<TItem>()) {
  FTop->Fetched = true;
}

// Defined here, where TItem is complete, because destroying FTop needs its full type.
TGelloValueTreeModel::~TGelloValueTreeModel() = default;

TRef<IRTTIClassInstance> TGelloValueTreeModel::Root() const {
  TRef<IInterface> root = FRoots->GetItems(FKey);
  return root ? Supports<IRTTIClassInstance>(root) : nullptr;
}

// The map is updated first, since Rebuild reads the root back from it through Root().
void TGelloValueTreeModel::SetRoot(const TRef<IRTTIClassInstance>& root) {
  FRoots->SetItems(FKey, root ? TRef<IInterface>(static_cast<IInterface*>(root.get())) : nullptr);
  Rebuild();
}

void TGelloValueTreeModel::Show(const TRef<IRTTIClassInstance>& root, bool hideNulls) {
  // Set directly, because SetHideNulls would first rebuild the tree over the old root.
  FHideNulls = hideNulls;
  SetRoot(root);
}

void TGelloValueTreeModel::SetHideNulls(bool value) {
  if (value == FHideNulls) return;
  FHideNulls = value;
  Rebuild();
}

void TGelloValueTreeModel::Rebuild() {
  // Existing indexes point into the old items, so these are replaced only between the begin and
  // end of a reset, which makes views drop their indexes.
  beginResetModel();
  FTop = std::make_unique<TItem>();
  FTop->Fetched = true;
  const TRef<IRTTIClassInstance> root = Root();
  FTop->Node.Value = root;
  const int count = GelloDataRootCount(root);
  FTop->Children.reserve(static_cast<std::size_t>(count));
  for (int row = 0; row < count; ++row) {
    auto item = std::make_unique<TItem>();
    // Nulls are kept at this level whatever FHideNulls says, because GelloDataRootCount counted
    // them; skipping them would leave empty rows at the end.
    item->Node = GelloDataNode(root, row, false);
    item->Parent = FTop.get();
    item->Row = row;
    FTop->Children.push_back(std::move(item));
  }
  endResetModel();
}

TGelloValueTreeModel::TItem* TGelloValueTreeModel::ItemOf(const QModelIndex& index) const {
  // Qt uses an invalid index for the invisible root. An index of another model is treated alike,
  // so its pointer is never read as a TItem.
  if (!index.isValid() || index.model() != this) return FTop.get();
  return static_cast<TItem*>(index.internalPointer());
}

const TGelloDataNode* TGelloValueTreeModel::Node(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return nullptr;
  return &ItemOf(index)->Node;
}

QModelIndex TGelloValueTreeModel::index(int row, int column, const QModelIndex& parent) const {
  TItem* item = ItemOf(parent);
  if (row < 0 || column < 0 || column >= 3 || row >= static_cast<int>(item->Children.size())) return {};
  // The index carries the child's own item, not its parent's, and ItemOf relies on that.
  return createIndex(row, column, item->Children[static_cast<std::size_t>(row)].get());
}

QModelIndex TGelloValueTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  TItem* parent = ItemOf(child)->Parent;
  // Top-level rows have FTop as parent, which Qt must see as an invalid index. Other parents are
  // given in column 0, the only column with children.
  if (!parent || parent == FTop.get()) return {};
  return createIndex(parent->Row, 0, parent);
}

int TGelloValueTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return 0;
  return static_cast<int>(ItemOf(parent)->Children.size());
}

int TGelloValueTreeModel::columnCount(const QModelIndex&) const { return 3; }

bool TGelloValueTreeModel::hasChildren(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return false;
  const TItem* item = ItemOf(parent);
  // Before the fetch the node's estimate decides whether a view offers to expand; afterwards the
  // real children do.
  return item->Fetched ? !item->Children.empty() : item->Node.HasChildren;
}

bool TGelloValueTreeModel::canFetchMore(const QModelIndex& parent) const {
  // The invisible root never fetches, as Rebuild has already filled the top level.
  if (!parent.isValid() || parent.column() != 0) return false;
  const TItem* item = ItemOf(parent);
  return !item->Fetched && item->Node.HasChildren;
}

void TGelloValueTreeModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  TItem* item = ItemOf(parent);
  // Set before the rows are made, so an empty result is not fetched again and a slot called during
  // the insertion finds nothing more to fetch.
  item->Fetched = true;
  const TRef<IRTTIClassInstance> container = item->Node.Value ? item->Node.Value : FTop->Node.Value;
  const int count = GelloDataChildCount(item->Node.Value, FHideNulls, item->Node.Limit);
  if (count <= 0) return;
  // The last row is inclusive, so three children are announced as 0 to 2; this is why a count of 0
  // has to return before this call.
  beginInsertRows(parent, 0, count - 1);
  item->Children.reserve(static_cast<std::size_t>(count));
  for (int row = 0; row < count; ++row) {
    auto child = std::make_unique<TItem>();
    child->Node = GelloDataNode(container, row, FHideNulls);
    child->Parent = item;
    child->Row = row;
    item->Children.push_back(std::move(child));
  }
  endInsertRows();
}

QVariant TGelloValueTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  return TextForRole(role, QString::fromStdString(GelloDataCellText(Node(index), index.column())));
}

QVariant TGelloValueTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 3) return {};
  return QString::fromLatin1(kGelloDataColumns[section]);
}

// ---------------------------------------------------------------------------------------------
// The view

QTreeView* MakeValueTreeView(const char* objectName, TInterfaceMapper* roots, QWidget* parent) {
  auto* view = new QTreeView(parent);
  view->setObjectName(QString::fromLatin1(objectName));
  view->setUniformRowHeights(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The view is the model's parent and so deletes it; setModel alone would not take ownership.
  auto* model = new TGelloValueTreeModel(roots, view);
  view->setModel(model);
  view->header()->setStretchLastSection(true);
  QObject::connect(view, &QTreeView::expanded, model, [model](const QModelIndex& index) {
    if (model->canFetchMore(index)) model->fetchMore(index);
  });
  return view;
}

TGelloValueTreeModel* ValueTreeModel(const QTreeView* view) {
  // The cast gives null for a view without a model as well as for one with a model of another
  // class.
  return view ? qobject_cast<TGelloValueTreeModel*>(view->model()) : nullptr;
}

}  // namespace halyard
