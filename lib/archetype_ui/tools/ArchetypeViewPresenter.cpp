/*
 * Parses ADL archetypes and offers them to a Qt view as a two-column tree. The presenter holds the
 * archetype and hands its tree-display side to the tree model, which wraps display items in nodes
 * and makes a node's children when the view first needs them. Model indexes carry raw node
 * pointers, so the tree is replaced only inside a model reset. Opening a file, clearing and
 * destruction empty the tree before the archetype reference is let go. OpenFile lets parse errors
 * through; Read and TestMemory catch and report them.
 */
#include "archetype_ui/tools/ArchetypeViewPresenter.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <filesystem>

#include "archetype/adl/ADLParse.h"
#include "archetype/adl/ADLUtils.h"
#include "core/Exception.h"
#include "core/UserMessages.h"

namespace halyard {

namespace {

// The pictures of the tree items' image indexes: archetype, fixed sections, leaves, values,
// sections and objects.
QIcon ArchetypeTreeIcon(int imageIndex) {
  QStyle* style = QApplication::style();
  if (!style) return {};
  // An index without a case of its own gets the plain file picture, the same as 2.
  switch (imageIndex) {
    case 0: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 1: return style->standardIcon(QStyle::SP_FileDialogInfoView);
    case 2: return style->standardIcon(QStyle::SP_FileIcon);
    case 5: return style->standardIcon(QStyle::SP_DirClosedIcon);
    case 6: return style->standardIcon(QStyle::SP_DirIcon);
    default: return style->standardIcon(QStyle::SP_FileIcon);
  }
}

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The tree model

TArchetypeTreeModel::TArchetypeTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

TArchetypeTreeModel::~TArchetypeTreeModel() = default;

void TArchetypeTreeModel::SetRoot(const TRef<adl::ITreeDisplay>& root) {
  // Indexes held by views point straight at the nodes freed below, so the change must sit between
  // the begin and end of a reset, which makes views discard them.
  beginResetModel();
  FRoot.reset();
  if (root) {
    FRoot = std::make_unique<TNode>();
    FRoot->Item = root;
  }
  endResetModel();
}

TArchetypeTreeModel::TNode* TArchetypeTreeModel::NodeOf(const QModelIndex& index) const {
  // The cast holds because this model puts a TNode pointer into each index it creates; an index
  // from another model must not be passed in.
  return index.isValid() ? static_cast<TNode*>(index.internalPointer()) : nullptr;
}

adl::ITreeDisplay* TArchetypeTreeModel::ItemAt(const QModelIndex& index) const {
  TNode* node = NodeOf(index);
  return node ? node->Item.get() : nullptr;
}

std::vector<std::unique_ptr<TArchetypeTreeModel::TNode>>& TArchetypeTreeModel::ChildrenOf(
    TNode& node) const {
  if (!node.ChildrenMade) {
    // Set before the item is asked, so an item that fails is not asked again at each later call.
    // If it counts 3 and fails on the second, the node keeps one child.
    node.ChildrenMade = true;
    // The view asks from inside Qt's event handling, where nothing may be thrown: an item that
    // fails to give its children shows those it gave.
    try {
      const int count = node.Item ? node.Item->Count() : 0;
      for (int i = 0; i < count; ++i) {
        auto child = std::make_unique<TNode>();
        child->Item = TRef<adl::ITreeDisplay>(node.Item->GetTreeItems(i));
        // Nodes are owned through unique_ptr, so their addresses, and with them this pointer and
        // those in the indexes, survive growth of the vector.
        child->Parent = &node;
        child->Row = i;
        node.Children.push_back(std::move(child));
      }
    } catch (const std::exception&) {
      PassOnOutOfMemory();
    }
  }
  return node.Children;
}

QModelIndex TArchetypeTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column < 0 || column >= 2 || row < 0) return {};
  if (!parent.isValid()) {
    // The invisible top level has exactly one row, the archetype; other rows give an invalid
    // index.
    return FRoot && row == 0 ? createIndex(row, column, FRoot.get()) : QModelIndex();
  }
  TNode* node = NodeOf(parent);
  auto& children = ChildrenOf(*node);
  if (row >= static_cast<int>(children.size())) return {};
  return createIndex(row, column, children[static_cast<std::size_t>(row)].get());
}

QModelIndex TArchetypeTreeModel::parent(const QModelIndex& child) const {
  TNode* node = NodeOf(child);
  // The root has no parent node and so reports an invalid index. Parents are always given in
  // column 0, the only column that has children here.
  if (!node || !node->Parent) return {};
  return createIndex(node->Parent->Row, 0, node->Parent);
}

int TArchetypeTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return FRoot ? 1 : 0;
  if (parent.column() > 0) return 0;
  // Counting rows makes the child nodes, so a view that calls this for a node loads that level;
  // hasChildren avoids it.
  return static_cast<int>(ChildrenOf(*NodeOf(parent)).size());
}

int TArchetypeTreeModel::columnCount(const QModelIndex&) const { return 2; }

bool TArchetypeTreeModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<bool>(FRoot);
  if (parent.column() > 0) return false;
  TNode* node = NodeOf(parent);
  // The root is marked as having children; others when their item counts any.
  if (node == FRoot.get()) return true;
  // Once the nodes are made, they decide and not the item's count: an item that counts 3 but fails
  // on the first has no children to show.
  if (node->ChildrenMade) return !node->Children.empty();
  try {
    // Asks only for the count and makes no nodes, so a collapsed node can show its expand mark
    // without its children being loaded.
    return node->Item && node->Item->Count() > 0;
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    return false;
  }
}

QVariant TArchetypeTreeModel::data(const QModelIndex& index, int role) const {
  TNode* node = NodeOf(index);
  if (!node || !node->Item) return {};
  try {
    if (role == Qt::DisplayRole) return FromUtf8(node->Item->DisplayText(index.column()));
    if (role == Qt::DecorationRole && index.column() == 0)
      return ArchetypeTreeIcon(node->Item->ImageIndex());
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // A text the item cannot give shows as none (see ChildrenOf).
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// The presenter

TArchetypeViewPresenter::TArchetypeViewPresenter() = default;

// Members are destroyed in reverse order of declaration, so FArchetype would be released before
// FTree if the tree were not emptied here.
TArchetypeViewPresenter::~TArchetypeViewPresenter() {
  // The tree's references go before the archetype's own.
  FTree.SetRoot(nullptr);
}

void TArchetypeViewPresenter::SetArchetype(const TRef<adl::IArchetype>& archetype) {
  FArchetype = archetype;
  DisplayArchetype();
}

void TArchetypeViewPresenter::DisplayArchetype() {
  // Emptied before the check, so that a missing archetype leaves an empty tree and not the
  // previous one.
  FTree.SetRoot(nullptr);
  if (!FArchetype) adl::ADLAssertionFailed();
  // An archetype that does not also implement ITreeDisplay gives null in the cast, and the tree
  // stays empty.
  FTree.SetRoot(TRef<adl::ITreeDisplay>(dynamic_cast<adl::ITreeDisplay*>(FArchetype.get())));
}

void TArchetypeViewPresenter::OpenFile(const std::string& fileName) {
  std::error_code error;
  // The error_code overload reports failure by its result and does not throw. A missing path or a
  // directory therefore returns silently, with the current tree and archetype kept.
  if (!std::filesystem::is_regular_file(fileName, error)) return;
  FTree.SetRoot(nullptr);
  FArchetype = adl::ParseADLFile(fileName, kADLAutodetect);
  DisplayArchetype();
}

void TArchetypeViewPresenter::Read() {
  std::string fileName;
  // A chooser that was never set counts as a cancelled dialog.
  if (!ChooseArchetypeFile || !ChooseArchetypeFile(fileName)) return;
  try {
    OpenFile(fileName);
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
}

void TArchetypeViewPresenter::Clear() {
  FTree.SetRoot(nullptr);
  FArchetype = nullptr;
}

void TArchetypeViewPresenter::TestMemory() {
  std::string fileName;
  if (!ChooseArchetypeFile || !ChooseArchetypeFile(fileName)) return;
  try {
    // The result is held by this local alone and not given to the tree or FArchetype, so the
    // viewer adds one reference to the count shown. The archetype on display is not touched.
    TRef<adl::IArchetype> archetype = adl::ParseADLFile(fileName, kADLAutodetect);
    if (OnCaption) OnCaption(archetype->ArchetypeID());
    ShowMessageBox(TMsgDlgType::mtInformation,
                   kArchetypeRefCountText + std::to_string(archetype->MyRefCount()));
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
  }
}

std::string TArchetypeViewPresenter::StatusText(const QModelIndex& index) const {
  // An invalid index has no item and gives an empty status text.
  adl::ITreeDisplay* item = FTree.ItemAt(index);
  return item ? item->ExpandedTerm() : std::string();
}

std::string ArchetypeFileFromCommandLine() {
  const QStringList arguments = QCoreApplication::arguments();
  // Argument 0 is the program itself, so a file name needs at least two entries; further arguments
  // are ignored. The application object must exist before this is called, as Qt takes the list
  // from it.
  if (arguments.size() < 2) return {};
  const std::string fileName = arguments.at(1).toStdString();
  std::error_code error;
  return std::filesystem::is_regular_file(fileName, error) ? fileName : std::string();
}

}  // namespace halyard
