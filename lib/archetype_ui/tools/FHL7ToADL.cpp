/*
 * Lays out the HL7-to-ADL dialog and ties its widgets to the presenter in a loop. Actions and
 * edits call the presenter, which reports each change through OnChanged, and Refresh then copies
 * its lines, selection, text and action states back into the widgets. FRefreshing breaks the loop
 * by muting the widgets' signals while Refresh writes to them. The window placement is restored at
 * the end of construction and saved in the destructor.
 */
#include "archetype_ui/tools/FHL7ToADL.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "archetype_ui/tools/ArchetypeToolWidgets.h"
#include "archetype_ui/tools/FArchetypeView.h"
#include "core/Exception.h"
#include "core/ebFrame.h"
#include "core/ebStorageIntf.h"
#include "ui/DPIUtil.h"
#include "ui/placement/FormGeometry.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

constexpr const char* kHL7FileFilter = "HL7 files (*.hl7 *.txt *.msg);;All files (*)";
constexpr const char* kADLFileFilter = "ADL files (*.adl);;All files (*)";

QString FromUtf8Text(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The memo shows lines ended by LF; saving ends them with CR LF again.
QString MemoText(const std::string& text) {
  QString shown = FromUtf8Text(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

}  // namespace

TfrmHL72ADL::TfrmHL72ADL(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(kHL7ToADLCaption));
  setObjectName(QString::fromLatin1(kHL7ToADLFormName));
  ResizeWithinScreen(*this, QSize(DPIUtil().ScaleInt(720), DPIUtil().ScaleInt(560)));

  tbMain = new QToolBar(this);
  tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  actLoad = NewToolAction(this, kActLoadCaption, kActLoadHint, QStyle::SP_DialogOpenButton);
  actGenerate = NewToolAction(this, kActGenerateCaption, kActGenerateHint, QStyle::SP_MediaPlay);
  actSave = NewToolAction(this, kActSaveCaption, kActSaveHint, QStyle::SP_DialogSaveButton);
  actShow = NewToolAction(this, kActShowCaption, kActShowHint, QStyle::SP_FileDialogDetailedView);
  tbMain->addActions({actLoad, actGenerate, actSave, actShow});

  cbReport = new QComboBox(this);
  cbReport->setObjectName(QStringLiteral("cbReport"));
  cbReport->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  cbReport->setMinimumContentsLength(30);

  pcMain = new QTabWidget(this);
  memADL = new QPlainTextEdit(pcMain);
  memADL->setObjectName(QStringLiteral("memADL"));
  memADL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  memADL->setLineWrapMode(QPlainTextEdit::NoWrap);
  pcMain->addTab(memADL, QString::fromLatin1(kHL7ToADLPage));

  auto* layout = new QVBoxLayout(this);
  // The menu bar slot puts the toolbar above the other widgets and outside the layout's margins.
  layout->setMenuBar(tbMain);
  layout->addWidget(cbReport);
  layout->addWidget(pcMain, 1);

  FPresenter.ChooseHL7File = ToolFileChooser(this, kActLoadHint, kHL7FileFilter, false);
  FPresenter.ChooseSaveFile = ToolFileChooser(this, kActSaveHint, kADLFileFilter, true);
  // The returned pointer can be dropped because such a viewer frees itself when closed.
  FPresenter.ShowArchetype = [](const TRef<adl::IArchetype>& archetype) {
    TfrmArchetypeView::ShowArchetype(archetype);
  };
  FPresenter.OnChanged = [this] { Refresh(); };

  connect(actLoad, &QAction::triggered, this, [this] { FPresenter.Load(); });
  connect(actGenerate, &QAction::triggered, this, [this] { FPresenter.Generate(); });
  connect(actSave, &QAction::triggered, this, [this] { FPresenter.Save(); });
  connect(actShow, &QAction::triggered, this, [this] { FPresenter.Show(); });
  connect(cbReport, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!FRefreshing) FPresenter.SetSelected(index);
  });
  connect(memADL, &QPlainTextEdit::textChanged, this, [this] {
    if (!FRefreshing) FPresenter.SetADLText(memADL->toPlainText().toStdString());
  });

  // The placement is kept in the user's settings under the form's name; a store that cannot give
  // it leaves the designed placement.
  FGeometry = std::make_unique<TQtFormGeometry>(*this, kHL7ToADLFormName);
  // Runs after the designed size was set, so that a stored placement replaces it.
  try {
    if (TRef<IebSettings> settings = Framework()->Settings()) settings->RestoreForm(*FGeometry);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
  }
  // Brings the widgets in line with the still empty presenter: no lines, no text, and Generate,
  // Save and Show disabled.
  Refresh();
}

// The body runs while the dialog and FGeometry, which refers to it, both still exist. The settings
// take the placement before the user storage is told to update its file.
TfrmHL72ADL::~TfrmHL72ADL() {
  try {
    TRef<IFramework> framework = Framework();
    if (TRef<IebSettings> settings = framework->Settings()) settings->SaveForm(*FGeometry);
    if (TRef<IebStorage> user = framework->UserStorage()) user->UpdateFile();
  } catch (const std::exception&) {
    // The placement is a convenience; nothing else is lost without it.
  }
}

void TfrmHL72ADL::Refresh() {
  // Without this flag, clear() would signal index -1 and the first addItem index 0, and each would
  // overwrite the presenter's selection in the middle of the update.
  FRefreshing = true;
  const auto& lines = FPresenter.Lines();
  // Each keystroke in the memo leads here, so the list is rebuilt only when its count or a text
  // differs.
  bool same = cbReport->count() == static_cast<int>(lines.size());
  for (int i = 0; same && i < cbReport->count(); ++i)
    same = cbReport->itemText(i) == FromUtf8Text(lines[static_cast<std::size_t>(i)].Text);
  if (!same) {
    cbReport->clear();
    for (const THL7ToADLReportLine& line : lines) cbReport->addItem(FromUtf8Text(line.Text));
  }
  // A selection of -1 leaves the box with no current item.
  cbReport->setCurrentIndex(FPresenter.Selected());
  const QString text = MemoText(FPresenter.ADLText());
  // setPlainText would reset the cursor and the undo history. After typing, the presenter already
  // holds the memo's text, so the two match and the memo is left alone.
  if (memADL->toPlainText() != text) memADL->setPlainText(text);
  actGenerate->setEnabled(FPresenter.CanGenerate());
  actSave->setEnabled(FPresenter.CanSave());
  actShow->setEnabled(FPresenter.CanShow());
  FRefreshing = false;
}

void RunHL7ToADLForm(QWidget* owner) {
  // The form lives on the stack: exec() blocks until it is closed, and leaving the function then
  // saves its placement.
  TfrmHL72ADL form(owner);
  BelongToWindow(form, ShownOwnerWindow(owner));
  form.exec();
}

}  // namespace halyard
