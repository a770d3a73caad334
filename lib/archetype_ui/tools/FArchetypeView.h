// The archetype viewer: an ADL archetype as an expandable tree, read from a file or handed over
// by the HL7-to-ADL form; several may be open at once.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "archetype_ui/tools/ArchetypeViewPresenter.h"

class QAction;
class QStatusBar;
class QToolBar;
class QTreeView;

namespace halyard {

// The program's About box, shown modally over `parent`; the application shell installs it.
using TArchetypeAboutBoxRunner = std::function<void(QWidget* parent)>;
void SetArchetypeAboutBoxRunner(TArchetypeAboutBoxRunner runner);

class TfrmArchetypeView : public QMainWindow {
 public:
  // `fileToOpen`: an ADL file shown at once (when it exists); empty for none.
  explicit TfrmArchetypeView(QWidget* parent = nullptr, const std::string& fileToOpen = {});
  ~TfrmArchetypeView() override;

  // A new viewer of its own (freed when closed) showing `archetype`, without blocking; it is
  // returned for whoever wants to follow it.
  static TfrmArchetypeView* ShowArchetype(const TRef<adl::IArchetype>& archetype);

  TArchetypeViewPresenter& Presenter() { return FPresenter; }
  // Whether the window frees itself on closing (made by ShowArchetype).
  bool IsNonModal() const { return FIsNonModal; }

  QTreeView* VST = nullptr;
  QToolBar* tbMain = nullptr;
  QStatusBar* sbTerminology = nullptr;
  QAction* actExit = nullptr;
  QAction* actRead = nullptr;
  QAction* actClear = nullptr;
  QAction* actTestMemory = nullptr;
  QAction* actAbout = nullptr;
  // Does nothing and is on no toolbar.
  QAction* actExpandAll = nullptr;

 private:
  TArchetypeViewPresenter FPresenter;
  bool FIsNonModal = false;
};

}  // namespace halyard
