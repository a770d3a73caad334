// A vertically scrolling list whose rows are whole panels, each the editor of one list entry:
// kept in order under identifiers, stacked at the grid's width, the focused one highlighted,
// reordered by dragging one onto another.
#pragma once

#include <QColor>
#include <QFrame>
#include <QScrollArea>
#include <functional>
#include <string>
#include <vector>

namespace halyard {

class TebControlGrid;

// One row of the grid. Heirs override the three hooks.
class TebControlPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TebControlPanel(QWidget* parent = nullptr);

  // Called when the grid adds the panel.
  virtual void Initialise() {}
  virtual bool isValid() { return true; }
  // Called after the grid gives the panel the focus.
  virtual void ManualFocus() {}

  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  TebControlGrid* Grid() const;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int FTag = 0;
  QPoint FPressPoint;
  bool FPressed = false;
};

using TebControlPanelFactory = std::function<TebControlPanel*(QWidget* owner)>;
using TAddPanelEvent = std::function<void(TebControlGrid* sender, TebControlPanel* panel)>;

class TebControlGrid : public QScrollArea {
  Q_OBJECT
 public:
  // The drag starts once the mouse has moved this far.
  static constexpr int kDragThreshold = 4;
  static constexpr int kClickStatusEvent = 33;

  explicit TebControlGrid(QWidget* parent = nullptr);
  ~TebControlGrid() override;

  // The class that Add makes; by name through RegisterControlPanelClass.
  void SetDefaultPanelClass(TebControlPanelFactory factory) {
    FDefaultPanelClass = std::move(factory);
  }
  const std::string& PanelClassName() const { return FPanelClassName; }
  // Raises EQDException "Class %s not found" for a name nobody registered.
  void SetPanelClassName(const std::string& name);
  static void RegisterControlPanelClass(const std::string& name, TebControlPanelFactory factory);

  TAddPanelEvent onAddPanel;
  QColor RowSelectColour() const { return FRowSelectColour; }
  void SetRowSelectColour(const QColor& value) { FRowSelectColour = value; }
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool value) { FRowSelect = value; }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int value);
  const std::vector<std::string>& Panels() const { return FIds; }
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }

  // Makes a panel of the default class; an assertion failure "No default panel Class Defined"
  // without one.
  TebControlPanel* Add(const std::string& id, int eventID);
  void AddPanel(const std::string& id, TebControlPanel* panel);
  void InsertPanel(const std::string& id, int index, TebControlPanel* panel);
  // Returns the panel, or null when it was freed. An index outside the list raises EListError.
  TebControlPanel* DeletePanel(int index, bool freePanel);
  void DeleteAllPanels();
  void DeleteInvalidPanels();
  void MovePanel(TebControlPanel* from, TebControlPanel* target, bool before);
  void SwapPanels(int index1, int index2);
  int Count() const { return static_cast<int>(FPanels.size()); }
  // Identifiers compared without regard to case; -1 when absent.
  int IndexOf(const std::string& id) const;
  int IndexOfPanel(const TebControlPanel* panel) const;
  // Raises EListError outside 0 .. Count - 1.
  TebControlPanel* GetPanel(int index) const;
  TebControlPanel* Panel(int index) const { return GetPanel(index); }

  void BeginUpdate();
  void EndUpdate();
  void RepositionPanels(int startIndex);
  void UpdatepanelWidths();
  void PanelEntered(TebControlPanel* panel, bool clearOtherFocus);
  void PanelExited(TebControlPanel* panel);
  // A drop of `dragged` at height `y` inside `target`: before it in the upper half.
  void DropPanel(TebControlPanel* dragged, TebControlPanel* target, int y);

  QWidget* Content() const { return FContent; }

 protected:
  virtual void DoAddPanel(TebControlPanel* panel);
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CheckIndex(int index) const;
  void ResetColour(TebControlPanel* panel);

  QWidget* FContent = nullptr;
  std::vector<std::string> FIds;
  std::vector<TebControlPanel*> FPanels;
  TebControlPanelFactory FDefaultPanelClass;
  std::string FPanelClassName;
  int FItemIndex = -1;
  int FOldItemIndex = -1;
  int FUpdateCount = 0;
  bool FRowSelect = true;
  QColor FRowSelectColour;
  int FTag = 0;
};

}  // namespace halyard
