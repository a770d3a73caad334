/*
 * Builds the viewer window around a presenter: toolbar actions call it, its tree model feeds the
 * tree view, and its callbacks set the caption and ask for a file name. Moving through the tree
 * passes the current index to the presenter, whose answer goes to the status bar. ShowArchetype is
 * the other way in: it fills a window that owns itself with an archetype already in memory.
 */
#include "archetype_ui/tools/FArchetypeView.h"

#include <QAction>
#include <QHeaderView>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>

#include "archetype_ui/tools/ArchetypeToolWidgets.h"
#include "core/UserMessages.h"
#include "ui/DPIUtil.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

namespace {

constexpr const char* kArchetypeFileFilter = "ADL files (*.adl);;All files (*)";

// A static inside a function is built at first use, so a runner can be installed during another
// file's static initialisation, whatever the link order.
TArchetypeAboutBoxRunner& AboutBoxRunner() {
  static TArchetypeAboutBoxRunner runner;
  return runner;
}

}  // namespace

void SetArchetypeAboutBoxRunner(TArchetypeAboutBoxRunner runner) {
  AboutBoxRunner() = std::move(runner);
}

TfrmArchetypeView::TfrmArchetypeView(QWidget* parent, const std::string& fileToOpen)
    : QMainWindow(parent) {
  setWindowTitle(QString::fromLatin1(kArchetypeViewCaption));
  setObjectName(QString::fromLatin1(kArchetypeViewFormName));
  ResizeWithinScreen(*this, QSize(DPIUtil().ScaleInt(640), DPIUtil().ScaleInt(560)));

  tbMain = addToolBar(QStringLiteral("Main"));
  tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  actExit = NewToolAction(this, kActExitCaption, kActExitHint, QStyle::SP_DialogCloseButton);
  actRead = NewToolAction(this, kActReadCaption, kActReadHint, QStyle::SP_DialogOpenButton);
  actClear = NewToolAction(this, kActClearCaption, kActClearHint, QStyle::SP_DialogResetButton);
  actTestMemory =
      NewToolAction(this, kActTestMemoryCaption, kActTestMemoryHint, QStyle::SP_BrowserReload);
  actAbout = NewToolAction(this, kActAboutCaption, kActAboutHint, QStyle::SP_MessageBoxInformation);
  actExpandAll = new QAction(QString::fromLatin1(kActExpandAllCaption), this);
  tbMain->addActions({actExit, actRead, actClear, actTestMemory, actAbout});

  VST = new QTreeView(this);
  VST->setObjectName(QStringLiteral("VST"));
  VST->setModel(&FPresenter.Tree());
  VST->setHeaderHidden(true);
  VST->setUniformRowHeights(true);
  // Both columns as wide as their texts: a deep tree scrolls sideways rather than cut them.
  VST->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // QTreeView stretches its last section by default, which would override the fit to contents for
  // that column.
  VST->header()->setStretchLastSection(false);
  setCentralWidget(VST);

  sbTerminology = statusBar();
  sbTerminology->showMessage(QString::fromLatin1(kArchetypeViewStatus));

  FPresenter.ChooseArchetypeFile =
      ToolFileChooser(this, kActReadHint, kArchetypeFileFilter, false);
  FPresenter.OnCaption = [this](const std::string& caption) {
    setWindowTitle(QString::fromUtf8(caption.data(), static_cast<int>(caption.size())));
  };

  connect(actExit, &QAction::triggered, this, &QWidget::close);
  connect(actRead, &QAction::triggered, this, [this] { FPresenter.Read(); });
  connect(actClear, &QAction::triggered, this, [this] { FPresenter.Clear(); });
  connect(actTestMemory, &QAction::triggered, this, [this] { FPresenter.TestMemory(); });
  connect(actAbout, &QAction::triggered, this, [this] {
    // Looked up at each click, so a runner installed after this window was built still applies;
    // with none, the click does nothing.
    if (AboutBoxRunner()) AboutBoxRunner()(this);
  });
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(VST->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            const std::string term = FPresenter.StatusText(current);
            sbTerminology->showMessage(QString::fromUtf8(term.data(), static_cast<int>(term.size())));
          });

  // Comes last, when the presenter's callbacks are in place. A failed read is reported and the
  // window still opens.
  if (!fileToOpen.empty()) {
    try {
      FPresenter.OpenFile(fileToOpen);
    } catch (const std::exception& e) {
      PassOnOutOfMemory(e);
      ShowMessageBox(TMsgDlgType::mtError, e.what());
    }
  }
}

TfrmArchetypeView::~TfrmArchetypeView() = default;

// The window has no parent and deletes itself on close, so the returned pointer must not be
// deleted or used after that.
TfrmArchetypeView* TfrmArchetypeView::ShowArchetype(const TRef<adl::IArchetype>& archetype) {
  auto* view = new TfrmArchetypeView(nullptr);
  view->FIsNonModal = true;
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->FPresenter.SetArchetype(archetype);
  // The first row exists once SetArchetype has filled the tree; this opens that row alone, not its
  // descendants.
  view->VST->expand(view->FPresenter.Tree().index(0, 0));
  view->show();
  return view;
}

}  // namespace halyard
