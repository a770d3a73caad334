// The state every panel of one archetype editor box shares (the box, the patient model the rules
// run against, the data-changed flag and a nesting painting lock), and the sunken frame drawn
// around the free-text panel's editor.
#pragma once

#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include "core/ebInterfaceBase.h"

namespace halyard {

class ISinglePatient;

// Shared by the panels of one box; the box makes it on first use and owns it.
class TArchetypeUIController : public QObject {
 public:
  explicit TArchetypeUIController(QObject* owner = nullptr);
  ~TArchetypeUIController() override;

  // The box whose painting BeginUpdate locks; null until the box hands itself over.
  QWidget* ArchetypeContainer() const { return FArchetypeContainer; }
  void SetArchetypeContainer(QWidget* value);
  // Set by every change that reaches the top of a panel tree, cleared after every load.
  bool DataChanged() const { return FDataChanged; }
  void SetDataChanged(bool value) { FDataChanged = value; }
  // The host form's main menu; not owned.
  QWidget* MainMenu() const { return FMainMenu; }
  void SetMainMenu(QWidget* value) { FMainMenu = value; }
  // The patient model given to every rule; a counted reference is kept.
  const TRef<ISinglePatient>& Model() const { return FModel; }
  void SetModel(const TRef<ISinglePatient>& value);

  // Nesting: only the outermost pair locks and releases the painting of the box; without a box
  // they only count.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

 private:
  QPointer<QWidget> FArchetypeContainer;
  bool FDataChanged = false;
  QPointer<QWidget> FMainMenu;
  TRef<ISinglePatient> FModel;
  int FUpdateCount = 0;
};

// A sunken frame behind a rich-text editor: shown on the editor's parent, under it, 2 wider on
// the left and top and 1 on the right and bottom, following every resize of the editor.
class TBoxedEditorMediator : public QWidget {
 public:
  explicit TBoxedEditorMediator(QTextEdit* edit);
  ~TBoxedEditorMediator() override;

  QTextEdit* Edit() const { return FEdit; }
  // The bounds the frame takes for the editor's present geometry.
  QRect FrameBounds() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceBehindEdit();

  QPointer<QTextEdit> FEdit;
};

}  // namespace halyard
