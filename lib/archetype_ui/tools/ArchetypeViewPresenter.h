// What the archetype viewer does, without its widgets: an ADL archetype read from a file or
// handed over, shown as a tree whose nodes ask the archetype's tree-display items for their
// children only as they are expanded.
#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archetype/adl/ADLArchetype.h"

namespace halyard {

inline constexpr const char* kArchetypeViewCaption = "Quandrel Archetype Viewer";
inline constexpr const char* kArchetypeViewFormName = "TfrmArchetypeView";
inline constexpr const char* kArchetypeViewStatus = "Quandrel ADL Viewer";
inline constexpr const char* kArchetypeRefCountText = "Archetype Ref Count (Should be 1): ";
// The actions' captions and hints.
inline constexpr const char* kActExitCaption = "E&xit";
inline constexpr const char* kActExitHint = "Exit Archetype Viewer";
inline constexpr const char* kActReadCaption = "Read";
inline constexpr const char* kActReadHint = "Open Archetype";
inline constexpr const char* kActClearCaption = "Clear";
inline constexpr const char* kActClearHint = "Clear viewer";
inline constexpr const char* kActTestMemoryCaption = "Test Memory";
inline constexpr const char* kActTestMemoryHint = "Test Reference counting";
inline constexpr const char* kActAboutCaption = "About";
inline constexpr const char* kActAboutHint = "Quandrel Information";
inline constexpr const char* kActExpandAllCaption = "Expand All";
inline constexpr const char* kADLAutodetect = "Autodetect";

// The tree of an archetype: one root node (the archetype), each node holding one reference to
// the tree-display item it shows (which keeps the archetype alive), its children made from the
// item's GetTreeItems when first asked for. Two columns: DisplayText(0) and DisplayText(1).
class TArchetypeTreeModel : public QAbstractItemModel {
 public:
  explicit TArchetypeTreeModel(QObject* parent = nullptr);
  ~TArchetypeTreeModel() override;

  // Replaces the tree by one whose root shows `root`; none empties it.
  void SetRoot(const TRef<adl::ITreeDisplay>& root);
  bool IsEmpty() const { return !FRoot; }
  // The item a model index shows; null for none.
  adl::ITreeDisplay* ItemAt(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;

 private:
  struct TNode {
    TRef<adl::ITreeDisplay> Item;
    TNode* Parent = nullptr;
    int Row = 0;
    bool ChildrenMade = false;
    std::vector<std::unique_ptr<TNode>> Children;
  };
  TNode* NodeOf(const QModelIndex& index) const;
  // The node's children, made on the first request.
  std::vector<std::unique_ptr<TNode>>& ChildrenOf(TNode& node) const;

  std::unique_ptr<TNode> FRoot;
};

class TArchetypeViewPresenter {
 public:
  using TFileChooser = std::function<bool(std::string& fileName)>;

  TArchetypeViewPresenter();
  ~TArchetypeViewPresenter();

  TFileChooser ChooseArchetypeFile;
  // The window caption to show (Test Memory sets it to the archetype's identifier).
  std::function<void(const std::string& caption)> OnCaption;

  TArchetypeTreeModel& Tree() { return FTree; }
  const TRef<adl::IArchetype>& Archetype() const { return FArchetype; }

  // Shows `archetype` (which must be set: "Assertion failure" otherwise).
  void DisplayArchetype();
  void SetArchetype(const TRef<adl::IArchetype>& archetype);
  // An existing file: the tree emptied, the file parsed ("Autodetect") and shown. A parse error
  // passes on with the tree empty and the archetype held before still held.
  void OpenFile(const std::string& fileName);
  // The open dialog, then OpenFile; a parse error is reported. A cancelled dialog changes
  // nothing.
  void Read();
  // Empties the tree and drops the archetype.
  void Clear();
  // The open dialog; the file parsed into a reference of its own, the caption set to its
  // identifier and its reference count shown. A parse error is reported.
  void TestMemory();
  // The status line of the node that got the focus: its expanded term.
  std::string StatusText(const QModelIndex& index) const;

 private:
  TArchetypeTreeModel FTree;
  TRef<adl::IArchetype> FArchetype;
};

// The first command-line argument when it names an existing file, else empty.
std::string ArchetypeFileFromCommandLine();

}  // namespace halyard
