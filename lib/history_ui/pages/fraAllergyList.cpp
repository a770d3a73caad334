/*
 * Runs the allergy page: a grid of allergy rows beside a display of their interactions, with rows
 * read from and written to AL1 records. Additions, deletions and edits restart a single-shot
 * timer, so one check follows once the changes pause. RefreshInteractions then collects the rows'
 * records, asks the owner's callbacks for drugs and exclusions, runs a checker from the factory
 * and fills the display; a standard or framework exception on the way becomes a "not checked"
 * warning. The free routines at the end show the HTML result and turn pictures into PNG.
 */
#include "history_ui/pages/fraAllergyList.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPicture>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "XML/XMLLiteWriter.h"
#include "controls_ui/ebControlGrid.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "history_ui/pages/AllergyInteractionsIntf.h"
#include "history_ui/pages/FraAllergies.h"
#include "hl7/IAL1Gen.h"
#include "hl7/model/Allergies.h"
#include "terminology_ui/SnomedControl.h"

namespace halyard {

namespace {

constexpr const char* kReadAllergyPrefix = "AL1";
constexpr const char* kNonDrugAllergyExcluded = "DA";

void LogInteractionFailure(const Exception& failure) {
  // The log is the last resort; the check is left as it was.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog())
      log->SendException(failure, kCheckAllergyInteractionsLocation, false);
  });
}

}  // namespace

TfrAllergyList::TfrAllergyList(QWidget* parent)
    : QWidget(parent),
      actADD(new QAction(QStringLiteral("Add"), this)),
      actDelete(new QAction(QStringLiteral("Delete"), this)),
      actExpandAll(new QAction(QStringLiteral("Expand"), this)),
      actCollapseAll(new QAction(QStringLiteral("Collapse"), this)),
      ebControlGrid1(new TebControlGrid(this)),
      InteractionsDisplay(nullptr),
      tmInteractions(new QTimer(this)) {
  setObjectName(QStringLiteral("frAllergyList"));
  auto* toolbar = new QToolBar(this);
  toolbar->setObjectName(QStringLiteral("RzToolbar1"));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* action : {actADD, actDelete, actExpandAll, actCollapseAll})
    toolbar->addAction(action);
  // The class is registered at start-up; a list made before that still finds it.
  RegisterAllergiesPanel();
  ebControlGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ebControlGrid1->SetPanelClassName(kAllergiesPanelClass);
  ebControlGrid1->SetRowSelectColour(QApplication::palette().color(QPalette::ToolTipBase));
  ebControlGrid1->onAddPanel = [](TebControlGrid*, TebControlPanel*) {};
  // Lets eventFilter see the viewport's resize and show events, from which the rows get their
  // width.
  FViewportFilter.Install(ebControlGrid1->viewport(), this);
  // Null until here, so anything that uses the display has to come after this line.
  InteractionsDisplay = MakeInteractionsDisplay(this);
  InteractionsDisplay->ShowAllergiesOnly(true);
  InteractionsDisplay->OnShowFullAllergyInteractionDetails = [this] { ShowFullDetails(); };

  auto* pnlLeft = new QWidget(this);
  pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
  auto* left = new QHBoxLayout(pnlLeft);
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(ebControlGrid1, 3);
  left->addWidget(InteractionsDisplay, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar);
  layout->addWidget(pnlLeft, 1);

  tmInteractions->setInterval(kAllergyCheckDelayMs);
  // One shot per start: the check does not repeat until something restarts the timer.
  tmInteractions->setSingleShot(true);
  connect(tmInteractions, &QTimer::timeout, this, [this] { RefreshInteractions(); });
  connect(actADD, &QAction::triggered, this, [this] { AddItem(); });
  connect(actDelete, &QAction::triggered, this, [this] { DeleteSelected(); });
  connect(actExpandAll, &QAction::triggered, this, [this] { ExpandAll(); });
  connect(actCollapseAll, &QAction::triggered, this, [this] { CollapseAll(); });
  // After the rows have heard of the move, so that the grid's current row is up to date.
  FFocusConnection = connect(
      qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); }, Qt::QueuedConnection);
  UpdateActions();
}

TfrAllergyList::~TfrAllergyList() {
  // The application object outlives the page, and Qt itself would cut this connection only in the
  // base destructor, after the members of this class are gone.
  disconnect(FFocusConnection);
  tmInteractions->stop();
}

// Shared by AddItem and AddPanel. Gives null when the grid returns no panel or one of another
// class; otherwise the row is fitted to the viewport's width and its changes are tied to the
// timer.
TebAllergiesPanel* TfrAllergyList::AddRow(const std::string& id) {
  auto* panel = dynamic_cast<TebAllergiesPanel*>(ebControlGrid1->Add(id, FTag));
  if (!panel) return nullptr;
  panel->resize(ebControlGrid1->viewport()->width(), panel->height());
  panel->OnAllergyChanged = [this](TebAllergiesPanel*) { RestartInteractionsTimer(); };
  return panel;
}

void TfrAllergyList::AddItem() {
  TebAllergiesPanel* panel = AddRow(FBasePath + "." + std::to_string(Count()));
  if (panel) {
    ebControlGrid1->ensureWidgetVisible(panel, 0, 0);
    ebControlGrid1->PanelEntered(panel, true);
    panel->ManualFocus();
  }
  RestartInteractionsTimer();
  UpdateActions();
}

// Does not restart the timer itself, unlike AddItem. A caller that loads rows between BeginUpdate
// and EndUpdate gets one restart from EndUpdate.
TebAllergiesPanel* TfrAllergyList::AddPanel(const TRef<IAL1>& al1) {
  TebAllergiesPanel* panel =
      AddRow(std::string(kReadAllergyPrefix) + "." + std::to_string(Count()));
  if (panel && panel->Frame()) panel->Frame()->SetAL1(al1);
  UpdateActions();
  return panel;
}

void TfrAllergyList::DeleteSelected() {
  const int index = ebControlGrid1->ItemIndex();
  if (index < 0 || index >= Count()) return;
  ebControlGrid1->DeletePanel(index, true);
  // The row after the deleted one slides into its index; clearing the selection keeps a second
  // Delete from taking that row too.
  ebControlGrid1->SetItemIndex(-1);
  RestartInteractionsTimer();
  UpdateActions();
}

void TfrAllergyList::ExpandAll() {
  ebControlGrid1->verticalScrollBar()->setValue(0);
  for (int i = 0; i < Count(); ++i)
    if (TebAllergiesPanel* row = Row(i); row && row->Frame()) row->Frame()->SetExpanded(true);
}

void TfrAllergyList::CollapseAll() {
  ebControlGrid1->verticalScrollBar()->setValue(0);
  for (int i = 0; i < Count(); ++i)
    if (TebAllergiesPanel* row = Row(i); row && row->Frame()) row->Frame()->SetExpanded(false);
}

void TfrAllergyList::BeginUpdate() {
  ebControlGrid1->BeginUpdate();
}

void TfrAllergyList::EndUpdate() {
  ebControlGrid1->EndUpdate();
  RestartInteractionsTimer();
}

int TfrAllergyList::Count() const {
  return ebControlGrid1->Count();
}

TebAllergiesPanel* TfrAllergyList::Row(int index) const {
  return dynamic_cast<TebAllergiesPanel*>(ebControlGrid1->GetPanel(index));
}

// Null for a row that is not valid or has no frame, so callers must test the result.
TRef<IAL1> TfrAllergyList::RetrieveAL1(int index) {
  TebAllergiesPanel* row = Row(index);
  if (!row || !row->Frame() || !row->isValid()) return nullptr;
  TRef<IAL1> al1 = row->Frame()->GetAL1();
  // Numbered by place in the grid, from 1. If the middle one of three rows is invalid, the records
  // carry 1 and 3.
  if (al1) al1->setSet_ID_AL1(std::to_string(index + 1));
  return al1;
}

// The const counterpart of RetrieveAL1, built on the row's as-shown methods; the numbering is the
// same.
TRef<IAL1> TfrAllergyList::AL1AsShown(int index) const {
  TebAllergiesPanel* row = Row(index);
  if (!row || !row->Frame() || !row->ValidAsShown()) return nullptr;
  TRef<IAL1> al1 = row->Frame()->AL1AsShown();
  if (al1) al1->setSet_ID_AL1(std::to_string(index + 1));
  return al1;
}

// A new list on each call, never null; rows that give no record are left out.
TRef<IQDAllergies> TfrAllergyList::GetAllergyList() {
  TRef<IQDAllergies> allergies = MakeRef<TebAllergies>();
  for (int i = 0; i < Count(); ++i)
    if (const TRef<IAL1> al1 = RetrieveAL1(i)) allergies->AddAL1(al1);
  return allergies;
}

// Adds to the caller's list without clearing it.
void TfrAllergyList::GetNonDrugAllergyList(TStringList& allergyList) {
  for (int i = 0; i < Count(); ++i) {
    const TRef<IAL1> al1 = RetrieveAL1(i);
    if (!al1) continue;
    const TRef<IHL7CE> type = al1->GetAllergy_Type();
    // The comparison ignores case. An entry without a type is not excluded.
    if (type && SameText(type->GetIdentifier(), kNonDrugAllergyExcluded)) continue;
    const TRef<IHL7CE> allergen = al1->getAllergy_Code_Mnemonic_Description();
    if (!allergen) continue;
    const std::string text = Trim(allergen->GetText());
    const std::string alternate = Trim(allergen->GetAlternateText());
    // The alternate text serves only when the main text is blank after trimming: a text of spaces
    // with the alternate "Latex" adds "Latex". With both blank the entry adds nothing.
    if (!text.empty()) {
      allergyList.Add(text);
    } else if (!alternate.empty()) {
      allergyList.Add(alternate);
    }
  }
}

// Counts the rows that AL1AsShown turns away by the same test: no row, no frame, or not valid as
// shown.
int TfrAllergyList::RowsNotWritten() const {
  int rows = 0;
  for (int i = 0; i < Count(); ++i)
    if (TebAllergiesPanel* row = Row(i); !row || !row->Frame() || !row->ValidAsShown()) ++rows;
  return rows;
}

void TfrAllergyList::CleanupInvalidEntries() {
  ebControlGrid1->DeleteInvalidPanels();
  UpdateActions();
}

// The full delay counts from the latest change, so three quick edits lead to one check.
void TfrAllergyList::RestartInteractionsTimer() {
  tmInteractions->stop();
  tmInteractions->start();
}

void TfrAllergyList::RefreshInteractions() {
  // A direct call may come while the timer is running; stopping it avoids a second check for the
  // same change.
  tmInteractions->stop();
  // A hidden or disabled display is not refreshed and keeps what it last showed.
  if (!InteractionsDisplay->isVisible() || !InteractionsDisplay->isEnabled()) return;
  const TAllergyInteractionCheckerFactory& factory = AllergyInteractionCheckerFactory();
  if (!factory) return;
  // Declared outside the try block so that the handlers can still ask it how far the check got.
  TRef<IAllergyInteractionChecker> checker;
  try {
    const std::unique_ptr<TStringList> excluded =
        FExcludedDrugAndAllergyListCallBack ? FExcludedDrugAndAllergyListCallBack() : nullptr;
    // The owner sets the drug list before it adds entries; without one there is nothing to check.
    const TRef<IInterface> drugs = FDrugListCallBack ? FDrugListCallBack() : nullptr;
    const TRef<IQDAllergies> allergies = GetAllergyList();
    checker = factory(drugs, excluded.get(), allergies);
    if (!checker) return;
    checker->Execute();
    // The list, the HTML and the excluded names are results of the run, so they are read only
    // after Execute.
    InteractionsDisplay->UpdateAllergyInteractionList(checker->GetInteractionsList());
    FAllergyInteractionHTML = checker->GetasHTML();
    const TStringList names = checker->ExcludedList();
    // No list from the owner and none left out stays "no list", as the display counts changes.
    InteractionsDisplay->UpdateExcludedDrugList(excluded || names.Count() > 0 ? &names : nullptr);
  } catch (const Exception& failure) {
    // Logged first, then shown: the display must not go on presenting the previous result as
    // current.
    LogInteractionFailure(failure);
    ShowNotChecked(checker, failure.Message());
  } catch (const std::exception& failure) {
    LogInteractionFailure(Exception(failure.what()));
    ShowNotChecked(checker, failure.what());
  }
}

// The checker is null when a callback, the reading of the rows or the factory failed; the warning
// is then made from the reason. A checker that itself reports "not checked" supplies its own
// warning and HTML.
void TfrAllergyList::ShowNotChecked(const TRef<IAllergyInteractionChecker>& checker,
                                    const std::string& reason) {
  // A failure before the check could run is still a list not checked, never "none found".
  const std::string warning = checker && checker->GetNotChecked()
                                  ? checker->NotCheckedWarning()
                                  : Format(kAllergyInteractionsNotCheckedFormat, {reason});
  InteractionsDisplay->AllergyInteractionsNotChecked(warning);
  // Replaces the HTML of the last good check, so that the full details show the warning as well.
  // The text is escaped because a reason may contain characters such as < or &.
  FAllergyInteractionHTML =
      checker && checker->GetNotChecked() ? checker->GetasHTML() : "<p>" + XMLEscape(warning) + "</p>";
}

void TfrAllergyList::HideInteractionsPopUp() {
  InteractionsDisplay->HidePopup();
}

void TfrAllergyList::ShowFullDetails() {
  ShowInteractionsHTML(kInteractionsCaption, FAllergyInteractionHTML, this);
}

bool TfrAllergyList::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) &&
      FViewportFilter.Watches(watched)) {
    const int width = ebControlGrid1->viewport()->width();
    for (int i = 0; i < Count(); ++i) {
      TebControlPanel* row = ebControlGrid1->GetPanel(i);
      // Only the width follows the viewport; each row keeps its own height. Rows already at that
      // width are left alone.
      if (row->width() != width) row->resize(width, row->height());
    }
  }
  // The event is only observed here; the base class decides whether it goes on to the viewport.
  return QWidget::eventFilter(watched, event);
}

void TfrAllergyList::UpdateActions() {
  const int index = ebControlGrid1->ItemIndex();
  actDelete->setEnabled(index >= 0 && index < Count());
}

// --- free routines ---------------------------------------------------------------------------

void ShowInteractionsHTML(const std::string& caption, const std::string& html, QWidget* asker) {
  // With no window routine set, the request does nothing.
  if (const TInteractionsHTMLWindow& window = InteractionsHTMLWindow())
    window(caption, html, asker);
}

QImage PngToBitmap(const QImage& png) {
  return png.convertToFormat(QImage::Format_ARGB32);
}

void MetafileToPNG(const QPicture& metafile, QImage& png) {
  const QRect frame = metafile.boundingRect();
  // At least 1 by 1 pixel: an empty picture would otherwise give a null image, which cannot be
  // painted on.
  QImage bitmap(frame.size().expandedTo(QSize(1, 1)), QImage::Format_RGB888);
  // A new QImage has undefined pixels and this format has no alpha, so the background must be
  // filled.
  bitmap.fill(Qt::white);
  {
    // The inner block ends the painter before the bitmap is copied out.
    QPainter painter(&bitmap);
    // Moves the picture's frame to the origin: a frame starting at (10, 20) is drawn at (-10,
    // -20), so nothing is cut off at the left or top.
    painter.drawPicture(-frame.topLeft(), metafile);
  }
  png = bitmap;
}

// Replaces the buffer's content in place. If the picture cannot be read the exception leaves
// before that, with the old bytes still there.
void MetafileStreamToPNG(QBuffer& stream) {
  if (!stream.isOpen()) stream.open(QIODevice::ReadWrite);
  stream.seek(0);
  QPicture metafile;
  if (!metafile.load(&stream) || metafile.isNull()) throw EQDException("Invalid metafile");
  QImage png;
  MetafileToPNG(metafile, png);
  // QBuffer refuses setData while open, hence the close and reopen around it. After the save the
  // position is at the end of the PNG, so a reader must seek to 0 first.
  stream.close();
  stream.setData(QByteArray());
  stream.open(QIODevice::ReadWrite);
  png.save(&stream, "PNG");
}

}  // namespace halyard
