/*
 * Compares two SNOMED CT concepts, each optionally refined by added qualifiers, and prints the
 * outcome as text. Choosing a concept fills its side with one panel per attribute of its short
 * canonical form; further panels can be added and given a value by lookup or typing. On Compare
 * the panels are read into plain rows, the added rows are joined to the canonical form of their
 * concept, and the two resulting lists are tested against each other. The report functions work on
 * concepts and rows alone and need no dialog.
 */
#include "terminology_ui/FCompareCodes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls_ui/ebButtons.h"
#include "core/FailureKit.h"
#include "core/StringList.h"
#include "core/ebFrame.h"
#include "core/ebPopupIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "terminology/ebCETreeStore.h"
#include "terminology/ebSMObjects.h"
#include "terminology_ui/FCETreeFragment.h"
#include "terminology_ui/FSnomedSearch.h"
#include "terminology_ui/TermSearchForms.h"
#include "ui/PlainText.h"
#include "ui/ebIniOut.h"
#include "ui/placement/WindowOwner.h"
#include "util/UtilExceptions.h"
#include "util/ebCommon.h"

namespace halyard {

// Tells DoLookup where the values of an attribute come from: descendants of a concept, a top-level
// hierarchy or a built-in value set. When a value set is named it wins. For rlCourse both
// 288524001 and "Courses" are given, so the value-set picker opens and the search dialog does not.
TAttributeLookup AttributeLookupFor(TsmRelationShip relationship) {
  using R = TsmRelationShip;
  switch (relationship) {
    case R::rlAccess: return {"", "", "SurgicalAccess"};
    case R::rlApproach: return {"103379005", "", ""};
    case R::rlAssociatedMorphology:
    case R::rlProcedureMorphology: return {"49755003", "", ""};
    case R::rlCourse: return {"288524001", "", "Courses"};
    case R::rlDirectDevice:
    case R::rlIndirectDevice: return {"49062001", "", ""};
    case R::rlDirectSubstance: return {"", "105590001", ""};
    case R::rlEpisodicity: return {"288526004", "", "Episodicities"};
    case R::rlFindingSite: return {"257728006", "", ""};
    case R::rlHasDefinitionalManifestation:
      return {"", TopLevelConceptCode(TsmTopLevelConcept::tlClinicalFinding), ""};
    case R::rlMethod: return {"129264002", "", ""};
    case R::rlOccurrence: return {"307142001", "", ""};
    case R::rlOnset: return {"272147009", "", "Velocities"};
    case R::rlPathologicalProcess: return {"", "", "PathologicalProcess"};
    case R::rlPriority: return {"", "", "Priority"};
    case R::rlProcedureSite:
    case R::rlProcedureSiteDirect:
    case R::rlProcedureSiteIndirect:
      return {"", TopLevelConceptCode(TsmTopLevelConcept::tlBodyStructure), ""};
    case R::rlSeverity: return {"272141005", "", "Severities"};
    case R::rlStage: return {"", "", "Stage"};
    case R::rlAssociatedFinding:
    case R::rlSubjectRelationship:
      ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7ParameterError>(),
                                        kUnknownRelationshipe);
      return {};
    // Three empty fields put no limit on the query, so the search dialog opens unrestricted.
    default: return {};
  }
}

// The value a row contributes, or an empty string for none. A chosen concept wins over the text.
// Without one, the text counts only if each character is a digit, a sign or a point: "2.5" is
// returned as it is, while "5 mg" gives an empty string because of the space and the letters.
std::string FinalCode(const TCompareRow& row) {
  if (row.Concept) return row.Concept->ConceptID();
  if (row.Text.empty()) return {};
  for (const char c : row.Text)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return {};
  return row.Text;
}

TRef<IsmCanonicalList> ExpressionList(const TRef<ISMConcept>& concept_,
                                      const std::vector<TCompareRow>& rows) {
  TRef<IsmCanonicalList> list = SMCache()->ShortCanonicalForm(concept_->ConceptID(), true);
  for (const TCompareRow& row : rows) {
    const std::string code = FinalCode(row);
    // Rows that were not added came from this same canonical form when the concept was chosen, so
    // adding them here would enter them twice. An added row without a usable value is passed over
    // silently.
    if (!row.Added || code.empty()) continue;
    list->AddItem(
        TsmCanonicalItem::CreateValued(RelationshipFromCode(row.RelationshipID), code), false);
  }
  return list;
}

// Both concepts must be non-null, as they are dereferenced without a test. The inclusion tests run
// in both directions, since one expression can include the other without the reverse being true.
std::vector<std::string> CompareCodesReport(const TRef<ISMConcept>& concept1,
                                            const std::vector<TCompareRow>& rows1,
                                            const TRef<ISMConcept>& concept2,
                                            const std::vector<TCompareRow>& rows2) {
  TRef<IsmCanonicalList> list1 = ExpressionList(concept1, rows1);
  TRef<IsmCanonicalList> list2 = ExpressionList(concept2, rows2);
  const auto answer = [](bool value) { return std::string(value ? "True" : "False"); };
  const std::string a = concept1->PreferredName();
  const std::string b = concept2->PreferredName();
  std::vector<std::string> lines{"----Equality test----"};
  // The looser test with inheritance is reported only when the strict one fails; after a strict
  // match it would add nothing.
  if (list1->Equals(list2, false)) {
    lines.push_back("True");
  } else {
    lines.push_back("False");
    lines.push_back("----Testing Equality with Inheritance----");
    lines.push_back(answer(list1->Equals(list2, true)));
  }
  lines.push_back("----Does " + a + " include " + b + "----");
  lines.push_back(answer(list1->IncludesConcept(list2, false)));
  lines.push_back("----Does " + a + " include " + b + " with Inheritance----");
  lines.push_back(answer(list1->IncludesConcept(list2, true)));
  lines.push_back("----Does " + b + " include " + a + "----");
  lines.push_back(answer(list2->IncludesConcept(list1, false)));
  lines.push_back("----Does " + b + " include " + a + " with inheritance----");
  lines.push_back(answer(list2->IncludesConcept(list1, true)));
  lines.push_back("----Is " + a + " a child of " + b + "----");
  // The child tests ask the concepts themselves and not the lists, so added qualifiers have no
  // influence on these two answers.
  lines.push_back(answer(concept1->IsChildOf(concept2->ConceptID())));
  lines.push_back("----Is " + b + " a child of " + a + "----");
  lines.push_back(answer(concept2->IsChildOf(concept1->ConceptID())));
  // Shows the expressions that were really compared, added qualifiers included, the first side
  // before the second.
  for (const TRef<IsmCanonicalList>& list : {list1, list2}) {
    lines.push_back("----------------------");
    TStringList display;
    list->DisplayForm(display);
    for (int i = 0; i < display.Count(); ++i) lines.push_back(display[i]);
  }
  return lines;
}

// ---------------------------------------------------------------------------------------------
// TAttributePanel

TAttributePanel::TAttributePanel(const std::string& relationshipID, bool added, QWidget* parent)
    : QWidget(parent), FAdded(added), FRelationShipID(relationshipID),
      FRelationShip(RelationshipFromCode(relationshipID)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(5, 3, 5, 3);
  layout->setSpacing(1);
  FLabel = NewPlainLabel(QString::fromStdString(RelationshipNameFromCode(relationshipID)), this);
  FLabel->setTextFormat(Qt::PlainText);
  FButtonEdit = new QLineEdit(this);
  FButtonEdit->setToolTip("Double click to clear");
  QAction* lookup = FButtonEdit->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                           QLineEdit::TrailingPosition);
  connect(lookup, &QAction::triggered, this, [this] { RunTermAction([this] { DoLookup(); }); });
  // Lets the panel see the double click before the line edit does; eventFilter depends on this.
  FButtonEdit->installEventFilter(this);
  layout->addWidget(FLabel);
  layout->addWidget(FButtonEdit);
}

// Takes a snapshot for the report, so later edits in the panel do not change rows already
// collected.
TCompareRow TAttributePanel::Row() const {
  return {FRelationShipID, FConcept, FButtonEdit->text().toStdString(), FAdded};
}

void TAttributePanel::SetConcept(TRef<ISMConcept> value) {
  FConcept = std::move(value);
  FButtonEdit->setText(FConcept ? QString::fromStdString(FConcept->FullySpecifiedName())
                                : QString());
}

void TAttributePanel::Clear() {
  FButtonEdit->clear();
  FConcept = nullptr;
  FQuery = nullptr;
}

void TAttributePanel::DoLookup() {
  const TAttributeLookup lookup = AttributeLookupFor(FRelationShip);
  FQuery = SMCache()->QueryObject();
  if (!lookup.ChildOf.empty()) FQuery->AddChildof(lookup.ChildOf, false);
  if (!lookup.TopLevel.empty()) FQuery->SetParentTopLevelConcept(lookup.TopLevel);
  if (!lookup.ValueSet.empty()) {
    TRef<IHL7CE> ce;
    // Cancelling returns before FConcept and the text are touched, so the earlier value stays in
    // place.
    if (!TfrmCEFragment::SelectCode(ReadSnomedBinaryResource(lookup.ValueSet), "",
                                    kSelectValueCaption, ce))
      return;
    FConcept = SMCache()->RetrieveConcept(ce->GetIdentifier());
    // The text is for display only; FinalCode takes the id from FConcept as long as that is set.
    FButtonEdit->setText(
        QString::fromStdString(ce->GetText() + " (" + ce->GetIdentifier() + ")"));
    return;
  }
  FConcept = nullptr;
  TRef<ISMConcept> chosen;
  if (TfrmSnomedSearch::SearchForSnomedConcept(FQuery, chosen, true)) {
    FConcept = chosen;
    FButtonEdit->setText(QString::fromStdString(chosen->DisplayString(true)));
  }
}

bool TAttributePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FButtonEdit && event->type() == QEvent::MouseButtonDblClick) {
    Clear();
    // Marks the event as handled, so the line edit does not go on to select the word under the
    // pointer.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// TfrmCompareCodes

namespace {

// Returns the layout that takes the panels and hands back the scroll area through `area`. The
// stretch added here stays the last item and pushes the panels to the top; AddAttributePanel and
// ClearScrollBox both count on it.
QVBoxLayout* NewScrollBox(QWidget* parent, QWidget*& area) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  auto* inner = new QWidget(scroll);
  auto* box = new QVBoxLayout(inner);
  box->setContentsMargins(0, 0, 0, 0);
  box->addStretch(1);
  scroll->setWidget(inner);
  area = scroll;
  return box;
}

constexpr const char* kCodesFormIniItem = "splmain;Position;;CodesForm;SpMain;1;0";

}  // namespace

TfrmCompareCodes::TfrmCompareCodes(QWidget* parent)
    : QDialog(parent),
      FPlacement(std::make_unique<TTermFormPlacement>(*this, kCompareCodesFormName, true)) {
  setWindowTitle(kCompareCodesCaption);
  resize(640, 480);
  actExecute = new QAction("Compare", this);
  actAddQual1 = new QAction("Add Qualifier 1", this);
  actADDQual2 = new QAction("Add Qualifier 2", this);
  actOK = new QAction("&OK", this);
  actCancel = new QAction("&Cancel", this);

  auto* toolbar = new QToolBar(this);
  toolbar->addAction(actExecute);
  toolbar->addAction(actAddQual1);
  toolbar->addAction(actADDQual2);
  cbProcedure = new QCheckBox("Procedure", toolbar);
  toolbar->addWidget(cbProcedure);

  splmain = new TPositionSplitter(Qt::Vertical, this);
  splmain->setObjectName("splmain");
  auto* sides = new QSplitter(Qt::Horizontal, splmain);
  // Builds one side and stores its edit and layout in the members passed by reference. The click
  // handler captures `index` by value because it runs long after this lambda and its local
  // variables are gone.
  const auto side = [&](QLineEdit*& edit, QVBoxLayout*& box, int index) {
    auto* panel = new QWidget(sides);
    auto* layout = new QVBoxLayout(panel);
    auto* row = new QHBoxLayout;
    auto* button = new QToolButton(panel);
    button->setText("...");
    button->setToolTip("Search for a concept");
    edit = new QLineEdit(panel);
    edit->setReadOnly(true);
    row->addWidget(button);
    row->addWidget(edit, 1);
    layout->addLayout(row);
    QWidget* area = nullptr;
    box = NewScrollBox(panel, area);
    layout->addWidget(area, 1);
    connect(button, &QToolButton::clicked, this,
            [this, index] { RunTermAction([this, index] { ChooseConcept(index); }); });
  };
  side(edConcept1, sbConcept1, 1);
  side(edConcept2, sbConcept2, 2);
  edResults = new QPlainTextEdit(splmain);
  edResults->setReadOnly(true);
  ebButtons1 = NewOKCancelBar(this, actOK, actCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(toolbar);
  layout->addWidget(splmain, 1);
  layout->addWidget(ebButtons1);

  connect(actExecute, &QAction::triggered, this, [this] { RunTermAction([this] { Compare(); }); });
  // FConcept1 is read when the action fires and not when it is connected, so the handler works on
  // the concept chosen at that time.
  connect(actAddQual1, &QAction::triggered, this,
          [this] { RunTermAction([this] { AddQualifier(sbConcept1, FConcept1); }); });
  connect(actADDQual2, &QAction::triggered, this,
          [this] { RunTermAction([this] { AddQualifier(sbConcept2, FConcept2); }); });
  connect(actOK, &QAction::triggered, this, &QDialog::accept);
  connect(actCancel, &QAction::triggered, this, &QDialog::reject);
  IniOut1 = new TIniOut(this);
  IniOut1->Items().Add(kCodesFormIniItem);
  // No concept is chosen yet, so this disables Compare and both qualifier actions.
  UpdateActions();
  // Has to come last: it loads through IniOut1, whose item is registered just above, and acts on
  // the splitter built earlier.
  LoadSettings();
}

TfrmCompareCodes::~TfrmCompareCodes() { SaveSettings(); }

void TfrmCompareCodes::LoadSettings() {
  FPlacement->Restore();
  RunTermAction([this] {
    if (IniOut1->Storage()) IniOut1->Load();
  });
}

void TfrmCompareCodes::SaveSettings() {
  // The splitter's place is a convenience; closing goes on.
  RunWithoutRaising("TfrmCompareCodes.SaveSettings", [&] {
    if (IniOut1->Storage()) IniOut1->Save();
  });
  // Stands outside the guarded call, so the window's place is saved even if saving the splitter
  // failed.
  FPlacement->Save();
}

// The form lives on the stack, so its settings are saved when this returns, whether it was closed
// with OK or Cancel.
void TfrmCompareCodes::Execute() {
  TfrmCompareCodes form(QApplication::activeWindow());
  BelongToWindow(form, DialogOwnerWindow());
  form.exec();
}

// Read anew for each search. Changing the box later does not affect concepts already chosen.
TsmTopLevelConcept TfrmCompareCodes::TopLevelConcept() const {
  return cbProcedure->isChecked() ? TsmTopLevelConcept::tlProcedure
                                  : TsmTopLevelConcept::tlClinicalFinding;
}

void TfrmCompareCodes::ChooseConcept(int side) {
  TRef<ISMConcept> chosen;
  // A cancelled search leaves this side, with its panels and added qualifiers, as it was.
  if (!TfrmSnomedSearch::SearchForSnomedConcept(TopLevelConcept(), chosen, "")) return;
  if (side == 1)
    SetConcept1(chosen);
  else
    SetConcept2(chosen);
}

void TfrmCompareCodes::ClearScrollBox(QVBoxLayout* box) {
  // Runs backwards because each removal shifts the items after it. With three panels and the
  // stretch, index 3 is the stretch, which has no widget and is kept; then 2, 1 and 0 are deleted,
  // leaving a count of 1.
  for (int i = box->count() - 1; i >= 0; --i) {
    QLayoutItem* item = box->itemAt(i);
    if (auto* panel = qobject_cast<QWidget*>(item->widget())) {
      box->removeWidget(panel);
      delete panel;
    }
  }
}

// Shared by both sides: `field`, `edit` and `box` must belong to the same side. Every panel of the
// former concept goes, including qualifiers the user added. A null value empties the side.
void TfrmCompareCodes::SetConcept(TRef<ISMConcept>& field, TRef<ISMConcept> value,
                                  QLineEdit* edit, QVBoxLayout* box) {
  field = std::move(value);
  ClearScrollBox(box);
  if (field) {
    edit->setText(QString::fromStdString(field->DisplayString(true)));
    TRef<IsmCanonicalList> form = SMCache()->ShortCanonicalForm(field->ConceptID(), true);
    for (std::int32_t i = 0; i < form->GetCount(); ++i) {
      TRef<IsmCanonicalItem> item = form->GetItems(i);
      // Is-a entries name the parent concepts and are not attributes with a value to edit, so they
      // get no panel. They still take part in the comparison, as ExpressionList fetches the
      // canonical form again.
      if (item->GetRelationShip() == TsmRelationShip::rlIsA) continue;
      // The false marks the panel as part of the concept's definition, which keeps ExpressionList
      // from adding it a second time.
      AddAttributePanel(item->GetRelationShipID(), box, false)
          ->SetConcept(SMCache()->RetrieveConcept(item->ConceptID()));
    }
  } else {
    edit->clear();
  }
  UpdateActions();
}

void TfrmCompareCodes::SetConcept1(TRef<ISMConcept> value) {
  SetConcept(FConcept1, std::move(value), edConcept1, sbConcept1);
}

void TfrmCompareCodes::SetConcept2(TRef<ISMConcept> value) {
  SetConcept(FConcept2, std::move(value), edConcept2, sbConcept2);
}

TAttributePanel* TfrmCompareCodes::AddAttributePanel(const std::string& relationshipID,
                                                     QVBoxLayout* box, bool newItem) {
  // Created without a parent; inserting it into the layout gives it to the scroll area's inner
  // widget, which then owns it. In an empty box the count is 1, so the panel goes to index 0.
  auto* panel = new TAttributePanel(relationshipID, newItem);
  // Before the closing stretch.
  box->insertWidget(box->count() - 1, panel);
  return panel;
}

void TfrmCompareCodes::AddQualifier(QVBoxLayout* box, const TRef<ISMConcept>& concept_) {
  if (!concept_) return;
  TStringList codes;
  GetAllowedRelationships(TopLevelConceptFromCode(concept_->TopLevelConcept()), codes, concept_);
  TStringList names;
  // Built in step with `codes`, so the index picked from the names also selects the code, even if
  // two names read the same.
  for (int i = 0; i < codes.Count(); ++i) names.Add(RelationshipNameFromCode(codes[i]));
  const int chosen = Framework()->Popup()->SelectFromTStrings(&names, kSelectQualifierCaption, -1);
  // A negative index means nothing was picked; the upper bound guards the access to `codes` below.
  if (chosen < 0 || chosen >= codes.Count()) return;
  AddAttributePanel(codes[chosen], box, true);
}

// Gives the rows in the order shown. The closing stretch has no widget, so the cast yields null
// and it is left out.
std::vector<TCompareRow> TfrmCompareCodes::Rows(QVBoxLayout* box) const {
  std::vector<TCompareRow> rows;
  for (int i = 0; i < box->count(); ++i)
    if (auto* panel = dynamic_cast<TAttributePanel*>(box->itemAt(i)->widget()))
      rows.push_back(panel->Row());
  return rows;
}

void TfrmCompareCodes::Compare() {
  // Emptied before anything else, so no old report remains in view if the comparison stops early
  // or raises.
  edResults->clear();
  if (!FConcept1 || !FConcept2) return;
  QStringList text;
  for (const std::string& line :
       CompareCodesReport(FConcept1, Rows(sbConcept1), FConcept2, Rows(sbConcept2)))
    text << QString::fromStdString(line);
  edResults->setPlainText(text.join('\n'));
}

// Must run after each change of either concept. A qualifier action needs only its own side,
// whereas Compare needs both.
void TfrmCompareCodes::UpdateActions() {
  actAddQual1->setEnabled(FConcept1 != nullptr);
  actADDQual2->setEnabled(FConcept2 != nullptr);
  actExecute->setEnabled(FConcept1 && FConcept2);
}

}  // namespace halyard
