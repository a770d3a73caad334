/*
 * Asks the messaging server for codes matching a text and lets the user take one row of the reply.
 * Search turns the text into a TdmVQQ query shaped by the mode, and TBRViewer writes the tabular
 * reply into lvLOINC. The static functions set the server name before running the form and then
 * read the selected row by column number, so the column order of the reply is what gives each
 * value its meaning. An event filter on the child widgets lets Enter and Backspace drive the
 * search and the choice.
 */
#include "terminology_ui/FLOINCSearch.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls_ui/TBRViewer.h"
#include "controls_ui/ebButtons.h"
#include "core/Exception.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "terminology_ui/FICD10Search.h"
#include "terminology_ui/TermSearchForms.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

TfrmLOINCSearch::TfrmLOINCSearch(TCESearchMode mode, QWidget* parent)
    : QDialog(parent),
      FSearchMode(mode),
      FPlacement(std::make_unique<TTermFormPlacement>(*this, kLOINCSearchFormName)) {
  setWindowTitle(mode == TCESearchMode::ceseHL7CE ? kCESearchCaption : kLOINCSearchCaption);
  resize(594, 335);
  actSearch = new QAction("Search", this);
  actOK = new QAction("&OK", this);
  actCancel = new QAction("&Cancel", this);

  auto* top = new QWidget(this);
  auto* grid = new QGridLayout(top);
  auto* lbSearch = NewPlainLabel("&Search text", top);
  edSearch = new QLineEdit(top);
  edSearch->setObjectName("edSearch");
  lbSearch->setBuddy(edSearch);
  lbSearchBy = NewPlainLabel("Search &by", top);
  cbxSearchBy = new QComboBox(top);
  // Search compares the chosen caption with "Code" and "Coding System" and treats anything else as
  // text, so a caption changed here has to be changed there as well. Index 1 makes "Text" the
  // default.
  cbxSearchBy->addItems({"Code", "Text", "Coding System"});
  cbxSearchBy->setCurrentIndex(1);
  lbSearchBy->setBuddy(cbxSearchBy);
  grid->addWidget(lbSearch, 0, 0);
  grid->addWidget(edSearch, 1, 0);
  grid->addWidget(ActionButton(top, actSearch), 1, 1);
  grid->addWidget(lbSearchBy, 0, 2);
  grid->addWidget(cbxSearchBy, 1, 2);
  grid->setColumnStretch(0, 1);
  const bool ce = mode == TCESearchMode::ceseHL7CE;
  lbSearchBy->setVisible(ce);
  cbxSearchBy->setVisible(ce);

  lvLOINC = new QTreeWidget(this);
  lvLOINC->setObjectName("lvLOINC");
  lvLOINC->setRootIsDecorated(false);
  lvLOINC->setSelectionMode(QAbstractItemView::SingleSelection);
  lvLOINC->setSelectionBehavior(QAbstractItemView::SelectRows);
  TBRViewer = new TTBRViewer(this);
  TBRViewer->SetListView(lvLOINC);
  // Each request for a viewer is answered with lvLOINC, whatever string is passed.
  TBRViewer->SetOnNeedViewer(
      [this](QObject*, const std::string&, QTreeWidget*& listView) { listView = lvLOINC; });

  ebButtons1 = NewOKCancelBar(this, actOK, actCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(top);
  layout->addWidget(lvLOINC, 1);
  layout->addWidget(ebButtons1);

  connect(actSearch, &QAction::triggered, this, [this] { RunTermAction([this] { Search(); }); });
  connect(actOK, &QAction::triggered, this, [this] {
    if (actOK->isEnabled()) accept();
  });
  connect(actCancel, &QAction::triggered, this, &QDialog::reject);
  connect(edSearch, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  connect(lvLOINC, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  // The form sees the keys first, wherever the focus is.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  UpdateActions();
}

TfrmLOINCSearch::~TfrmLOINCSearch() = default;

void TfrmLOINCSearch::showEvent(QShowEvent* event) {
  FPlacement->Restore();
  QDialog::showEvent(event);
}

void TfrmLOINCSearch::done(int result) {
  FPlacement->Save();
  QDialog::done(result);
}

// The list is replaced only once a reply has come: if building or executing the query throws, the
// earlier rows stay.
void TfrmLOINCSearch::Search() {
  if (edSearch->text().isEmpty()) return;
  TRef<IInterface> cursor = AutoWaitCursor();
  TdmVQQ query;
  query.SetServerName(FServerName.empty() ? std::string(kDefaultServerName) : FServerName);
  const std::string text = edSearch->text().toStdString();
  switch (FSearchMode) {
    case TCESearchMode::ceSeLOINC:
      query.BuildLOINCSearch(text, kLOINCSearchMaxMatches);
      break;
    case TCESearchMode::ceseHL7CE: {
      TRef<TDefaultCE> ce = MakeRef<TDefaultCE>();
      // Exactly one field of the element is filled: "glucose" searched by "Text" goes to SetText,
      // and by "Code" to SetIdentifier.
      const QString by = cbxSearchBy->currentText();
      if (by == "Code")
        ce->SetIdentifier(text);
      else if (by == "Coding System")
        ce->SetNameOfCodingSystem(text);
      else
        ce->SetText(text);
      query.BuildCESearch(ce, kLOINCSearchMaxMatches);
      break;
    }
    default:
      throw Exception(kUnknownSearchType);
  }
  const std::string reply = query.Execute(THL7MessageType::mtMASTER, "DEFAULT");
  TBRViewer->TBRtoListView(reply);
  // Selecting the first row and moving the focus to the list lets a second Enter accept it. With
  // no rows the focus is not moved.
  if (lvLOINC->topLevelItemCount() > 0) {
    lvLOINC->setFocus();
    lvLOINC->setCurrentItem(lvLOINC->topLevelItem(0));
  }
  UpdateActions();
}

// Turns the 1-based column into the widget's 0-based one: SelectedColumn(6) reads text(5). A
// column the row lacks gives an empty string, as QTreeWidgetItem::text does.
std::string TfrmLOINCSearch::SelectedColumn(int column) const {
  const QList<QTreeWidgetItem*> selected = lvLOINC->selectedItems();
  if (selected.isEmpty()) return {};
  return selected.first()->text(column - 1).toStdString();
}

void TfrmLOINCSearch::UpdateActions() {
  actSearch->setEnabled(!edSearch->text().isEmpty());
  actOK->setEnabled(!lvLOINC->selectedItems().isEmpty());
}

// Returning true consumes the key, so the dialog does not also react to Enter through a default
// button.
bool TfrmLOINCSearch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (watched == edSearch && enter) {
    actSearch->trigger();
    return true;
  }
  // Enter on the list with nothing selected is consumed too and closes nothing.
  if (watched == lvLOINC && enter) {
    if (!lvLOINC->selectedItems().isEmpty()) accept();
    return true;
  }
  // Backspace outside the search box starts a new search text. Clearing the box disables Search
  // through textChanged, while the rows already found stay in the list.
  if (watched != edSearch && key == Qt::Key_Backspace) {
    edSearch->clear();
    edSearch->setFocus();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The outputs are cleared before the dialog opens, so a cancelled search leaves none of the
// caller's old values behind.
bool TfrmLOINCSearch::SearchForLOINC(std::string& loincCode, std::string& description,
                                     std::string& scalarType, const std::string& serverName) {
  loincCode.clear();
  description.clear();
  scalarType.clear();
  TfrmLOINCSearch form(TCESearchMode::ceSeLOINC, QApplication::activeWindow());
  form.SetServerName(serverName);
  BelongToWindow(form, DialogOwnerWindow());
  if (form.exec() != QDialog::Accepted || form.lvLOINC->selectedItems().isEmpty()) return false;
  loincCode = form.SelectedColumn(1);
  description = form.SelectedColumn(2);
  scalarType = form.SelectedColumn(6);
  return true;
}

// A null ce is tested only after the dialog has closed, and the result is then false. On success
// all six fields are set, so an empty column is written as an empty string.
bool TfrmLOINCSearch::SearchForCE(const TRef<IHL7CE>& ce, const std::string& serverName) {
  TfrmLOINCSearch form(TCESearchMode::ceseHL7CE, QApplication::activeWindow());
  form.SetServerName(serverName);
  BelongToWindow(form, DialogOwnerWindow());
  if (form.exec() != QDialog::Accepted || form.lvLOINC->selectedItems().isEmpty() || !ce)
    return false;
  ce->SetIdentifier(form.SelectedColumn(1));
  ce->SetText(form.SelectedColumn(2));
  ce->SetNameOfCodingSystem(form.SelectedColumn(3));
  ce->SetAlternateIdentifier(form.SelectedColumn(4));
  ce->SetAlternateText(form.SelectedColumn(5));
  ce->SetNameOfAlternateCodingSystem(form.SelectedColumn(6));
  return true;
}

}  // namespace halyard
