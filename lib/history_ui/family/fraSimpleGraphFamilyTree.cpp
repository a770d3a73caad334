/*
 * Shows a family as a genogram beside pages that list and edit the selected relative. Clicks in
 * the genogram and in lstRelatives lead to SetSelectedRelative, which loads the edits; typing
 * writes straight back into FSelectedRelative, and input that cannot be stored is noted in
 * FNotKept for RelativesNotKept and FirstRelativeNotKept to report. Adding, deleting or importing
 * relatives ends in CreateAndDisplayGenogram, which must empty the genogram before it lets go of
 * the pedigree builder whose nodes are drawn. FamilyTreeActionEnabled decides from a snapshot of
 * the state which actions may run, and the snapshot is taken again after an action's handler.
 */
#include "history_ui/family/fraSimpleGraphFamilyTree.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "config/ConfigObjects.h"
#include "config/ConfigTextRoutines.h"
#include "config/PrintingConfig.h"
#include "core/StringList.h"
#include "core/UserMessages.h"
#include "history/family/ClinicalGenomics.h"
#include "history_ui/family/FClinicalGenomicChoice.h"
#include "history_ui/family/FamilyHistoryFileDialogs.h"
#include "history_ui/family/Genogram.h"
#include "history_ui/family/frmPedigreeSetup.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesAssign.h"
#include "print/PrinterSystemIntf.h"
#include "print/ebPrinterManager.h"
#include "print_ui/CupsPrinterSystem.h"
#include "terminology_ui/SnomedSelectionCombos.h"
#include "ui/PlainText.h"
#include "util/ebConst.h"
#include "core/Exception.h"

namespace halyard {

namespace {

// Roles of the list rows. kMarkupRole holds the text TMarkupDelegate draws; kObjectRole holds what
// the row stands for: a relative's id in lstRelatives, a condition's key in lstConditions, a
// code's identifier in lstAllConditions.
constexpr int kMarkupRole = Qt::UserRole + 1;
constexpr int kObjectRole = Qt::UserRole + 2;

std::string TrimBlank(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  // Blank text ends here with an empty result; substr would throw if it were given npos as its
  // start.
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// Ids compare without regard to case, so "a1" equals "A1". The casts to unsigned char are needed
// because tolower is undefined for negative values, which the bytes of a UTF-8 letter can be.
bool SameID(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// ConditionToStr joins loci with commas, so a locus with a blank, a comma or a quote is put in
// quotes and its own quotes are doubled: A,B becomes "A,B" and A"B becomes "A""B".
std::string QuotedLocus(const std::string& locus) {
  if (locus.find_first_of(" ,\"") == std::string::npos) return locus;
  std::string quoted = "\"";
  for (char c : locus) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Rows 0, 2, 4 and so on get a grey background, odd ones none. TMarkupDelegate::paint recognises
// the band by this very colour, so the two have to be changed together.
std::string WrapRow(int index, const std::string& inner) {
  if (index % 2 != 0) return inner;
  return "<body bgcolor=\"#F8F8F8\">" + inner + "</body>";
}

// The search goes on behind the inserted text, so replacing "a" by "aa" ends instead of finding
// its own output. `from` must not be empty, or the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Draws a row's markup through a rich-text document that reads no picture from outside.
class TMarkupDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The row background is filled here and the document is drawn on top of it. The painter is
  // shared with the other rows, so its state is saved and restored around the translation.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    TEmbeddedOnlyTextDocument document;
    document.setDocumentMargin(2);
    document.setHtml(QString::fromStdString(
        MarkupToHtml(index.data(kMarkupRole).toString().toStdString())));
    painter->save();
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    // The markup keeps its own black, blue and red when the row is selected, so the highlight
    // colour is lightened behind it.
    painter->fillRect(option.rect, selected ? option.palette.highlight().color().lighter(160)
                                            : QColor(Qt::white));
    // Looks for the colour WrapRow sets and fills the whole row with it. The text searched is Qt's
    // own rendering of the document, hence the match without regard to case.
    if (!selected && document.toHtml().contains(QStringLiteral("#f8f8f8"), Qt::CaseInsensitive))
      painter->fillRect(option.rect, QColor(0xF8, 0xF8, 0xF8));
    // The document draws itself from (0, 0), so the origin is moved to the corner of the row
    // first.
    painter->translate(option.rect.topLeft());
    document.setTextWidth(option.rect.width());
    QAbstractTextDocumentLayout::PaintContext context;
    document.documentLayout()->draw(painter, context);
    painter->restore();
  }
  // Margin, markup and text width are set up as in paint; if they differed, rows would be cut off
  // or leave a gap.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TEmbeddedOnlyTextDocument document;
    document.setDocumentMargin(2);
    document.setHtml(QString::fromStdString(
        MarkupToHtml(index.data(kMarkupRole).toString().toStdString())));
    // The rectangle can be empty when the view asks for a size, so the text is laid out at no less
    // than 100 pixels; otherwise it would wrap into a very tall row.
    document.setTextWidth(std::max(100, option.rect.width()));
    return QSize(static_cast<int>(document.idealWidth()), static_cast<int>(document.size().height()));
  }
};

void AddMarkupRow(QListWidget& list, const std::string& markup, const QVariant& object) {
  // Constructing the item with the list appends it there and makes the list its owner.
  auto* item = new QListWidgetItem(&list);
  item->setData(kMarkupRole, QString::fromStdString(markup));
  item->setData(kObjectRole, object);
}

}  // namespace

// --- rules and rows --------------------------------------------------------------------------

bool FamilyTreeActionEnabled(TFamilyTreeAction action, const TFamilyTreeState& s) {
  // Works on the snapshot alone, with no widget involved. An action without a case falls through
  // to false at the end and so stays disabled.
  const bool relative = s.HasSelected && !s.SelectedIsProband;
  switch (action) {
    case TFamilyTreeAction::AddFamilyDetails:
      return s.HasSelected && s.SelectedIsProband && !s.FamilyHasRelatives;
    case TFamilyTreeAction::AddParents:
      // Levels bound the tree at both ends: a relative at level 0 gets no parents and one at level
      // 4 no children, while level 2 can have both.
      return s.HasSelected && !s.SelectedHasParents && s.SelectedLevel > 0;
    case TFamilyTreeAction::AddBrother:
    case TFamilyTreeAction::AddSister:
      // AddSibling copies the parent ids of the selected relative, so there have to be parents
      // before a brother or sister can be added.
      return s.HasSelected && s.SelectedLevel >= 1 && s.SelectedHasParents;
    case TFamilyTreeAction::AddSon:
    case TFamilyTreeAction::AddDaughter:
      return s.HasSelected && s.SelectedLevel < 4;
    case TFamilyTreeAction::HotTrack:
    case TFamilyTreeAction::ShowSubText:
    case TFamilyTreeAction::Print:
    case TFamilyTreeAction::Import:
      return true;
    case TFamilyTreeAction::Export:
      return s.HasFamily && s.FamilyHasRelatives;
    case TFamilyTreeAction::AddCondition:
    case TFamilyTreeAction::AddConditionEllipsis:
      return relative;
    case TFamilyTreeAction::EditCondition:
      return s.HasSelectedCondition && relative;
    case TFamilyTreeAction::DeleteCondition:
      return s.HasSelectedCondition;
    case TFamilyTreeAction::EditRelative:
    case TFamilyTreeAction::DeleteRelative:
      return relative;
    case TFamilyTreeAction::AssignQuickViewConditions:
      return relative && s.QuickViewSelected > 0;
    case TFamilyTreeAction::SelectAllConditions:
      // With 5 rows and 5 selected there is nothing left to select and this is off; "Clear
      // Selection" needs at least one selected row.
      return s.QuickViewRows > 0 && s.QuickViewSelected < s.QuickViewRows;
    case TFamilyTreeAction::SelectNoConditions:
      return s.QuickViewRows > 0 && s.QuickViewSelected > 0;
    case TFamilyTreeAction::SelectNaturalFather:
      return s.HasNaturalFather;
    case TFamilyTreeAction::SelectNaturalMother:
      return s.HasNaturalMother;
  }
  return false;
}

// Returns string literals, so the pointer stays good. The constructor uses each caption once; for
// AssignQuickViewConditions, UpdateActions later puts in the name of the selected condition.
const char* FamilyTreeActionCaption(TFamilyTreeAction action) {
  switch (action) {
    case TFamilyTreeAction::AddFamilyDetails: return "Add Family";
    case TFamilyTreeAction::AddParents: return "Add Parents";
    case TFamilyTreeAction::AddBrother: return "Add Brother";
    case TFamilyTreeAction::AddSister: return "Add Sister";
    case TFamilyTreeAction::AddSon: return "Add Son";
    case TFamilyTreeAction::AddDaughter: return "Add Daughter";
    case TFamilyTreeAction::HotTrack: return "Track";
    case TFamilyTreeAction::ShowSubText: return "Info";
    case TFamilyTreeAction::Print: return "Print";
    case TFamilyTreeAction::Import: return "Import";
    case TFamilyTreeAction::Export: return "Export";
    case TFamilyTreeAction::AddCondition: return "Add";
    case TFamilyTreeAction::EditCondition: return "Edit";
    case TFamilyTreeAction::AddConditionEllipsis: return "Add Condition ...";
    case TFamilyTreeAction::DeleteCondition: return "Delete";
    case TFamilyTreeAction::EditRelative: return "Edit";
    case TFamilyTreeAction::DeleteRelative: return "Delete";
    case TFamilyTreeAction::AssignQuickViewConditions: return "Add Quick View Conditions";
    case TFamilyTreeAction::SelectAllConditions: return "Select All";
    case TFamilyTreeAction::SelectNoConditions: return "Clear Selection";
    case TFamilyTreeAction::SelectNaturalFather: return "actSelectNaturalFather";
    case TFamilyTreeAction::SelectNaturalMother: return "actSelectNaturalMother";
  }
  return "";
}

// `index` decides the background band and nothing else. A null relative gives an empty text, and a
// relative without a relationship keeps its name with nothing after it.
std::string RelativeToStr(int index, const TRef<IRelative>& relative) {
  if (!relative) return {};
  const TRef<IHL7CE> relationship = relative->GetRelationship();
  // The name and the relationship are the user's or a file's words, shown as they are inside the
  // row's own markup.
  return WrapRow(index, "<font face=\"Tahoma\" size=\"8\" color=\"clBlack\"><b>" +
                            EscapedForMarkup(relative->GetRelativeName()) +
                            "</b></font><IND x=\"160\"><font color=\"clBlue\">" +
                            EscapedForMarkup(relationship ? relationship->GetText() : std::string()) +
                            "</font>");
}

std::string ConditionToStr(int index, const TRef<IClinicalGenomicChoice>& condition) {
  if (!condition) return {};
  const TRef<IHL7CE> observation = condition->GetClinicalObservation();
  std::string row = "<font face=\"Tahoma\" size=\"8\" color=\"clBlack\"><b>" +
                    EscapedForMarkup(observation ? observation->GetText() : std::string()) +
                    "</b></font>";
  // A condition recorded as not present ends here: age, cause of death and loci are left out
  // whatever the choice holds.
  if (condition->GetNegationIndicator()) {
    row += "<font color=\"clBlue\">&nbsp;(Not Present)</font>";
    return WrapRow(index, row);
  }
  if (condition->GetCauseOfDeath()) row += "<font color=\"clRed\">&nbsp;(Cause of Death)</font>";
  const TStringList& loci = condition->GetGeneticLoci();
  // Age and loci share the second line, so the break is added once, if at least one of them
  // follows.
  if (condition->GetDataEstimatedAge() > 0 || loci.Count() > 0) row += "<br/>";
  if (condition->GetDataEstimatedAge() > 0)
    row += "<font color=\"clBlack\">Age: " + DecimalText(condition->GetDataEstimatedAge()) + "</font>&nbsp;";
  if (loci.Count() > 0) {
    std::string joined;
    // Loci A and "B C" are joined as A,"B C". The joined text is escaped as a whole afterwards, so
    // the added quotes are escaped along with it.
    for (int i = 0; i < loci.Count(); ++i) joined += (i > 0 ? "," : "") + QuotedLocus(loci[i]);
    row += "<font color=\"clBlack\">Genetic Loci: " + EscapedForMarkup(joined) + "</font>";
  }
  return WrapRow(index, row);
}

// Turns the rows' markup into HTML that Qt's rich text reads: color="clBlue" becomes color="blue"
// and size="8" becomes style="font-size:8pt". The quotes are part of what is searched for, so a
// bare clBlue in a name is left alone.
std::string MarkupToHtml(const std::string& markup) {
  std::string html = markup;
  ReplaceAll(html, "\"clBlack\"", "\"black\"");
  ReplaceAll(html, "\"clBlue\"", "\"blue\"");
  ReplaceAll(html, "\"clRed\"", "\"red\"");
  ReplaceAll(html, "<IND x=\"160\">", "&nbsp;&nbsp;&nbsp;&nbsp;");
  // Sizes outside this list keep their size attribute unchanged.
  for (const char* size : {"7", "8", "9", "10"})
    ReplaceAll(html, std::string(" size=\"") + size + "\"",
               std::string(" style=\"font-size:") + size + "pt\"");
  return html;
}

// --- frame -----------------------------------------------------------------------------------

std::string RelativeNotKeptProblem(const TRelativeNotKept& entry, const TRef<IRelative>& relative) {
  // With no relative to compare the note against there is nothing to report, and an empty text
  // means no problem.
  if (!relative) return std::string();
  // The first problem found wins, in the order relationship, age, deceased. The note alone is not
  // enough here: the relative is asked again, since a concept may have been chosen after the note
  // was made.
  if (entry.RelationshipTyped) {
    const TRef<IHL7CE> relationship = relative->GetRelationship();
    const std::string typed = relationship ? TrimBlank(relationship->GetText()) : std::string();
    if (!relationship || relationship->GetIdentifier().empty())
      return typed.empty() ? std::string("no relationship was chosen")
                           : "no relationship was chosen for \"" + typed + "\"";
  }
  // Age holds the typed text itself, such as "abc" or "-3", because the relative has no place for
  // it.
  if (!entry.Age.empty()) return "the age \"" + entry.Age + "\" is not a number above 0";
  // Asked again rather than taken from the note: a cause of death entered since then can have made
  // the relative deceased.
  if (entry.Deceased && !relative->GetDeceased())
    return "\"Deceased\" is ticked without an age at death or a cause of death";
  return std::string();
}

// The order of the parts matters. The actions come first because the tool bar, the parent buttons
// and the menus look them up in FActions; the signals are connected after the widgets are set up,
// so building them calls no handler. Widgets made without a parent get one from the layout, tab or
// splitter they are put into.
TfraFamilyTree::TfraFamilyTree(QWidget* parent)
    : QWidget(parent),
      FGenogram(new TGenogram),
      edtSelectedRelativeName(new QLineEdit),
      edtAge(new QLineEdit(QStringLiteral("0"))),
      chkDeceased(new QCheckBox(QStringLiteral("Deceased"))),
      edRelative(new TebSnomedFragmentSelectionCombo),
      PgCtrlRelatives(new QTabWidget),
      N1(new QAction(this)),
      lblNaturalFather(NewPlainLabel()),
      lblNaturalMother(NewPlainLabel()),
      lstConditions(new QListWidget),
      lstRelatives(new QListWidget),
      lstAllConditions(new QListWidget) {
  auto* toolbar = new QToolBar;
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Makes the action, files it in FActions and wraps its handler so that the enabled states are
  // worked out again after it has run. The handler is copied into the connection, so the temporary
  // lambdas below may go.
  const auto make = [&](TFamilyTreeAction action, auto handler) {
    auto* qaction = new QAction(QString::fromUtf8(FamilyTreeActionCaption(action)), this);
    FActions[action] = qaction;
    QObject::connect(qaction, &QAction::triggered, this, [this, handler] {
      handler();
      UpdateActions();
    });
    return qaction;
  };
  using A = TFamilyTreeAction;
  make(A::AddFamilyDetails, [this] { AddFamilyDetails(); });
  make(A::AddParents, [this] { AddParents(); });
  make(A::AddBrother, [this] { AddSibling(true); });
  make(A::AddSister, [this] { AddSibling(false); });
  make(A::AddSon, [this] { AddChild(true); });
  make(A::AddDaughter, [this] { AddChild(false); });
  // The handler flips the frame's own flag and UpdateActions then sets the check mark from it, so
  // the flag decides and not the mark.
  make(A::HotTrack, [this] { FHotTrack = !FHotTrack; })->setCheckable(true);
  make(A::ShowSubText, [this] {
    // The selected conditions are handed over first, so the genogram already has them when the
    // sub-text appears.
    ApplyQuickViewConditions();
    FGenogram->SetIncludeSubText(!FGenogram->IncludeSubText());
  })->setCheckable(true);
  make(A::Import, [this] { Import(); });
  make(A::Export, [this] { ExportFamilyHistory("", FFamilyHistory); });
  make(A::Print, [this] { Print(); });
  make(A::AddCondition, [this] { AddCondition(); });
  make(A::AddConditionEllipsis, [this] { AddCondition(); });
  make(A::EditCondition, [this] { EditCondition(SelectedCondition()); });
  make(A::DeleteCondition, [this] { DeleteCondition(); });
  make(A::EditRelative, [this] { EditSelectedRelative(); });
  make(A::DeleteRelative, [this] { DeleteRelatives(); });
  make(A::AssignQuickViewConditions, [this] { AssignQuickViewConditions(); });
  make(A::SelectAllConditions, [this] {
    lstAllConditions->selectAll();
    // selectAll raises no itemClicked, the signal that otherwise passes the selection on, so it is
    // passed on here.
    ApplyQuickViewConditions();
  });
  make(A::SelectNoConditions, [this] {
    lstAllConditions->clearSelection();
    ApplyQuickViewConditions();
  });
  make(A::SelectNaturalFather, [this] {
    if (FSelectedRelative && FSelectedRelative->GetNaturalFather())
      SelectByIdentity(FSelectedRelative->GetNaturalFather()->GetRelativeID());
  });
  make(A::SelectNaturalMother, [this] {
    if (FSelectedRelative && FSelectedRelative->GetNaturalMother())
      SelectByIdentity(FSelectedRelative->GetNaturalMother()->GetRelativeID());
  });
  for (A action : {A::AddFamilyDetails, A::AddParents, A::AddBrother, A::AddSister, A::AddSon,
                   A::AddDaughter, A::HotTrack, A::ShowSubText, A::Import, A::Export, A::Print}) {
    toolbar->addAction(FActions[action]);
    if (action == A::AddFamilyDetails || action == A::AddParents || action == A::AddSister ||
        action == A::AddDaughter || action == A::ShowSubText || action == A::Export)
      toolbar->addSeparator();
  }

  auto* markup = new TMarkupDelegate(this);
  for (QListWidget* list : {lstConditions, lstRelatives, lstAllConditions}) list->setItemDelegate(markup);
  // Rows of lstAllConditions are plain text without a kMarkupRole; the markup delegate would draw
  // them empty, so this list gets an ordinary one.
  lstAllConditions->setItemDelegate(new QStyledItemDelegate(this));
  // A click toggles one row and leaves the others selected, so several conditions can be shown in
  // the genogram at once.
  lstAllConditions->setSelectionMode(QAbstractItemView::MultiSelection);
  QFont bold = GenogramFont(9, true);
  lstAllConditions->setFont(bold);

  auto* properties = new QWidget;
  auto* form = new QFormLayout(properties);
  // pnlName: grey with the name in bold white; white with plain black text while editing.
  auto* namePanel = new QWidget;
  namePanel->setObjectName(QStringLiteral("pnlName"));
  namePanel->setAutoFillBackground(true);
  auto* nameLayout = new QHBoxLayout(namePanel);
  nameLayout->setContentsMargins(4, 4, 4, 4);
  nameLayout->addWidget(edtSelectedRelativeName);
  // Has to be set before StyleNameEdit, which recolours the panel through this pointer.
  FNamePanel = namePanel;
  StyleNameEdit(false);
  // Focus changes of the edit reach eventFilter, which switches between the two looks.
  edtSelectedRelativeName->installEventFilter(this);
  form->addRow(namePanel);
  auto* ageRow = new QHBoxLayout;
  ageRow->addWidget(edtAge);
  ageRow->addWidget(chkDeceased);
  form->addRow(QStringLiteral("Age"), ageRow);
  edRelative->SetFragmentName("Relative");
  form->addRow(QStringLiteral("Relationship"), edRelative);
  // Each parent with a button that selects that parent.
  const auto parentRow = [&](const char* caption, QLabel* label, TFamilyTreeAction action) {
    auto* row = new QHBoxLayout;
    auto* button = new QToolButton;
    // Through its default action the button is enabled and disabled with it, so it is grey when
    // the relative has no such parent. The arrow and the icon-only style are set afterwards to
    // replace the action's caption.
    button->setDefaultAction(FActions[action]);
    button->setArrowType(Qt::RightArrow);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    row->addWidget(label, 1);
    row->addWidget(button);
    form->addRow(AsPlainText(QString::fromUtf8(caption)), row);
  };
  parentRow("Natural father", lblNaturalFather, A::SelectNaturalFather);
  parentRow("Natural mother", lblNaturalMother, A::SelectNaturalMother);
  auto* conditionBar = new QToolBar;
  for (A action : {A::AddCondition, A::EditCondition, A::DeleteCondition})
    conditionBar->addAction(FActions[action]);
  form->addRow(QStringLiteral("Conditions"), conditionBar);
  form->addRow(lstConditions);
  form->addRow(NewPlainLabel(QStringLiteral("All Relatives")));
  form->addRow(lstRelatives);

  auto* quickView = new QWidget;
  auto* quickLayout = new QVBoxLayout(quickView);
  quickLayout->addWidget(NewPlainLabel(QStringLiteral("All Conditions")));
  quickLayout->addWidget(lstAllConditions);
  // Qt builds the context menu from the widget's own actions, so adding the two below is all the
  // menu needs.
  lstAllConditions->setContextMenuPolicy(Qt::ActionsContextMenu);
  lstAllConditions->addAction(FActions[A::SelectAllConditions]);
  lstAllConditions->addAction(FActions[A::SelectNoConditions]);

  QTabWidget* pages = PgCtrlRelatives;
  pages->addTab(properties, QStringLiteral("Properties"));
  pages->addTab(quickView, QStringLiteral("Quick View"));

  auto* splitter = new QSplitter;
  splitter->addWidget(FGenogram);
  splitter->addWidget(pages);
  splitter->setStretchFactor(0, 58);
  splitter->setStretchFactor(1, 42);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(toolbar);
  layout->addWidget(splitter, 1);

  // pmuGenogramNode: groups split by separators; N1 goes with "Add Family".
  FGenogram->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Kept as a member, unlike the other separators, because UpdateActions shows and hides it
  // together with "Add Family".
  N1->setSeparator(true);
  const auto separator = [this] {
    auto* line = new QAction(this);
    line->setSeparator(true);
    FGenogram->addAction(line);
  };
  FGenogram->addAction(FActions[A::AddFamilyDetails]);
  FGenogram->addAction(N1);
  FGenogram->addAction(FActions[A::AddParents]);
  separator();
  FGenogram->addAction(FActions[A::AddSon]);
  FGenogram->addAction(FActions[A::AddDaughter]);
  separator();
  FGenogram->addAction(FActions[A::AddBrother]);
  FGenogram->addAction(FActions[A::AddSister]);
  separator();
  FGenogram->addAction(FActions[A::AddCondition]);
  FGenogram->addAction(FActions[A::AssignQuickViewConditions]);
  separator();
  FGenogram->addAction(FActions[A::EditRelative]);
  FGenogram->addAction(FActions[A::DeleteRelative]);
  separator();
  FGenogram->addAction(FActions[A::Print]);

  // A node leaving the selection raises the event too: selecting it again would leave two nodes
  // selected (and both deleted by "Delete") once the frame has moved on to another relative.
  FGenogram->OnRelativeSelected = [this](TGenogram&, TGenoGramNode* node, const std::string& id) {
    // Without a node there is no selection state to ask, so the id is then taken as it comes.
    if (node != nullptr && !node->isSelected()) return;
    SelectByIdentity(id);
    UpdateActions();
  };
  FGenogram->OnRelativeMouseEnter = [this](TGenogram&, TGenoGramNode*, const std::string& id) {
    // Nothing more is needed here: SelectByIdentity updates the actions itself when the selection
    // changes.
    if (FHotTrack) SelectByIdentity(id);
  };
  FGenogram->OnRelativeDoubleClick = [this](TGenogram&, TGenoGramNode*, const std::string&) {
    if (FSelectedRelative && !FSelectedRelative->GetIsProband()) {
      // Tracking is switched off before the edit gets the focus; otherwise moving the mouse across
      // the genogram would select another relative while the user is typing.
      FHotTrack = false;
      FActions[TFamilyTreeAction::HotTrack]->setChecked(false);
      EditSelectedRelative();
    }
  };
  // A double-click beside the nodes goes back to the proband.
  FGenogram->OnDoubleClick = [this](TGenogram& genogram) {
    // With a node still selected, this is not taken as a double-click beside the nodes.
    if (!genogram.GetSelectedRelativeIDs().empty()) return;
    FHotTrack = false;
    SelectProband();
    UpdateActions();
  };
  // textEdited is raised by the user's typing and not by setText, so loading a relative does not
  // come back as a change.
  QObject::connect(edtSelectedRelativeName, &QLineEdit::textEdited, this, [this] { NameChanged(); });
  QObject::connect(edtAge, &QLineEdit::textEdited, this, [this] { AgeChanged(); });
  // toggled is raised by setChecked too, unlike textEdited; FSelectingRelative makes AgeChanged
  // ignore it while a relative is being loaded.
  QObject::connect(chkDeceased, &QCheckBox::toggled, this, [this] { AgeChanged(); });
  QObject::connect(lstRelatives, &QListWidget::itemClicked, this, [this] { RelativeRowClicked(); });
  QObject::connect(lstAllConditions, &QListWidget::itemClicked, this, [this] {
    ApplyQuickViewConditions();
    UpdateActions();
  });
  QObject::connect(lstConditions, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
  QObject::connect(lstConditions, &QListWidget::itemDoubleClicked, this, [this] {
    if (lstConditions->currentItem() != nullptr) EditCondition(SelectedCondition());
    UpdateActions();
  });
  edRelative->OnNewConcept = [this](QObject*) { RelationshipChanged(); };
  // Typing counts as a change as well as choosing a concept, so that text without a chosen concept
  // can be noted as not kept.
  QObject::connect(edRelative, &QLineEdit::textEdited, this, [this] { RelationshipChanged(); });
  // Starts with the edits cleared or disabled, as nobody is selected yet.
  SetSelectedRelative(nullptr);
}

TfraFamilyTree::~TfraFamilyTree() {
  // The genogram's nodes draw the builder's tree nodes: empty it before the builder goes.
  FGenogram->SetNodes(nullptr);
}

void TfraFamilyTree::SetFamilyHistory(const TRef<IFamilyHistory>& value) {
  FFamilyHistory = value;
  // The notes are filed under the relative ids of the former family and would be taken for those
  // of the new one.
  FNotKept.clear();
  // Comes before the refresh, because list rows and genogram nodes are found by these ids.
  if (FFamilyHistory) FFamilyHistory->FixRelativeIDs();
  RefreshGenogram();
}

void TfraFamilyTree::RefreshGenogram() {
  // The list has to be filled first: SelectProband goes through SelectByIdentity, which looks for
  // the row. It also moves the selection off a relative that has just been deleted.
  FillRelativesList();
  SelectProband();
  CreateAndDisplayGenogram();
}

void TfraFamilyTree::CreateAndDisplayGenogram() {
  // The nodes on show belong to the present builder, which is released two lines down; they have
  // to go first.
  FGenogram->SetNodes(nullptr);
  // The family history is itself the proband, so it can be selected as a relative. A null history
  // gives a null relative, which clears the edits.
  SetSelectedRelative(TRef<IRelative>(FFamilyHistory));
  FPedigreeBuilder = nullptr;
  if (FFamilyHistory) {
    FPedigreeBuilder = TPedigreeBuilder::CreateWithFamilyHistory(FFamilyHistory);
    FGenogram->SetNodes(&FPedigreeBuilder->GetNodeList());
  }
  // Refilling leaves lstRelatives without a current row, so a SelectBookmark or SelectProband
  // after this call does its full work even for the proband.
  FillRelativesList();
  ConditionChanged();
  UpdateActions();
}

void TfraFamilyTree::DisplayAll() {
  FGenogram->SetIncludeSubText(true);
  // Does nothing when the action is disabled, as when the family has no conditions or all of them
  // are selected already.
  Execute(TFamilyTreeAction::SelectAllConditions);
}

void TfraFamilyTree::SelectProband() {
  if (FFamilyHistory) SelectByIdentity(FFamilyHistory->GetRelativeID());
}

// An id that has no row changes nothing. Rows exist only while there is a family history, so
// FFamilyHistory needs no check in the loop.
void TfraFamilyTree::SelectByIdentity(const std::string& relativeID) {
  for (int row = 0; row < lstRelatives->count(); ++row) {
    if (!SameID(lstRelatives->item(row)->data(kObjectRole).toString().toStdString(), relativeID))
      continue;
    if (row == lstRelatives->currentRow()) return;
    // Made current before SetSelectedRelative, which selects the node in the genogram. If that
    // raises OnRelativeSelected and comes back here, the check above ends it.
    lstRelatives->setCurrentRow(row);
    SetSelectedRelative(FFamilyHistory->RelativeWithID(relativeID));
    UpdateActions();
    return;
  }
}

// The clicked row is current already, so SelectByIdentity would return without doing anything; the
// relative is looked up and set here instead.
void TfraFamilyTree::RelativeRowClicked() {
  QListWidgetItem* item = lstRelatives->currentItem();
  if (item == nullptr || !FFamilyHistory) return;
  const std::string id = item->data(kObjectRole).toString().toStdString();
  // The proband is the family history itself and is handled apart from the entries of
  // GetRelatives.
  if (SameID(id, FFamilyHistory->GetRelativeID())) {
    SetSelectedRelative(TRef<IRelative>(FFamilyHistory));
  } else {
    const TRef<IRelatives> relatives = FFamilyHistory->GetRelatives();
    for (int i = 0; i < relatives->GetCount(); ++i) {
      const TRef<IRelative> relative = relatives->GetRelative(i);
      if (relative && SameID(relative->GetRelativeID(), id)) {
        SetSelectedRelative(relative);
        break;
      }
    }
  }
  UpdateActions();
}

void TfraFamilyTree::SetSelectedRelative(const TRef<IRelative>& value) {
  FSelectedRelative = value;
  // Holds FSelectingRelative up until the method ends, on either return or on an exception. The
  // change handlers test it; without it, ticking "Deceased" below would make AgeChanged write the
  // previous relative's age into the new one.
  struct TFlag {
    bool& Flag;
    explicit TFlag(bool& flag) : Flag(flag) { Flag = true; }
    ~TFlag() { Flag = false; }
  } selecting(FSelectingRelative);
  if (!value) {
    // The genogram may have no scene while it shows no nodes.
    if (FGenogram->scene() != nullptr) FGenogram->scene()->clearSelection();
    edtSelectedRelativeName->setEnabled(false);
    edtSelectedRelativeName->clear();
    edtAge->setEnabled(false);
    chkDeceased->setEnabled(false);
    edRelative->clear();
    edRelative->setEnabled(false);
    lblNaturalFather->clear();
    lblNaturalMother->clear();
    lstConditions->clear();
    return;
  }
  FGenogram->SelectWithRelativeID(value->GetRelativeID());
  edtSelectedRelativeName->setEnabled(true);
  // The proband's name can be seen and copied here but not changed.
  edtSelectedRelativeName->setReadOnly(value->GetIsProband());
  edtSelectedRelativeName->setText(QString::fromStdString(value->GetRelativeName()));
  const TRef<IRelative> father = value->GetNaturalFather();
  const TRef<IRelative> mother = value->GetNaturalMother();
  lblNaturalFather->setText(father ? QString::fromStdString(father->GetRelativeName()) : QString());
  lblNaturalMother->setText(mother ? QString::fromStdString(mother->GetRelativeName()) : QString());
  edtAge->setEnabled(!value->GetIsProband());
  chkDeceased->setEnabled(!value->GetIsProband());
  // The proband's relationship is the family's own: the record keeps none.
  edRelative->setEnabled(!value->GetIsProband());
  // The flag raised above also keeps RelationshipChanged from taking this for a choice of the
  // user.
  edRelative->SetNewCE(value->GetRelationship());
  // An age at death goes before a living age; AgeChanged sets one of the two to 0. An age of 0
  // stands for not known and is shown as an empty edit.
  if (value->GetDeceasedEstimatedAge() > 0) {
    chkDeceased->setChecked(true);
    edtAge->setText(QString::fromStdString(DecimalText(value->GetDeceasedEstimatedAge())));
  } else {
    chkDeceased->setChecked(false);
    edtAge->setText(value->GetLivingEstimatedAge() > 0
                        ? QString::fromStdString(DecimalText(value->GetLivingEstimatedAge()))
                        : QString());
  }
  // What was typed for the relative and not kept is shown again, for OK to name.
  if (const auto entry = FNotKept.find(value->GetRelativeID()); entry != FNotKept.end()) {
    if (!entry->second.Age.empty()) edtAge->setText(QString::fromStdString(entry->second.Age));
    if (entry->second.Deceased) chkDeceased->setChecked(true);
  }
  FillConditionsList(value->GetClinicalGenomicChoices());
}

// The row carries the condition's key and not its index: FillConditionsList skips null choices, so
// row numbers and indexes can differ. Null when no relative or no row is selected.
TRef<IClinicalGenomicChoice> TfraFamilyTree::SelectedCondition() const {
  if (!FSelectedRelative || lstConditions->currentItem() == nullptr) return nullptr;
  return FSelectedRelative->GetClinicalGenomicChoices()->ByKey(
      lstConditions->currentItem()->data(kObjectRole).toInt());
}

int TfraFamilyTree::LevelOf(const TRef<IRelative>& relative) const {
  return relative ? relative->GetGenoGramLevel() : 0;
}

// Gathers what the rules need in one go, so UpdateActions judges all actions by the same state.
// Without a selected relative the fields about it keep their defaults.
TFamilyTreeState TfraFamilyTree::State() const {
  TFamilyTreeState s;
  s.HasFamily = FFamilyHistory != nullptr;
  s.FamilyHasRelatives = FFamilyHistory && FFamilyHistory->GetRelatives()->GetCount() > 0;
  s.HasSelected = FSelectedRelative != nullptr;
  if (FSelectedRelative) {
    s.SelectedIsProband = FSelectedRelative->GetIsProband();
    s.SelectedHasParents = FSelectedRelative->HasParents();
    s.SelectedLevel = LevelOf(FSelectedRelative);
    s.HasNaturalFather = FSelectedRelative->GetNaturalFather() != nullptr;
    s.HasNaturalMother = FSelectedRelative->GetNaturalMother() != nullptr;
  }
  s.HasSelectedCondition = SelectedCondition() != nullptr;
  s.QuickViewRows = lstAllConditions->count();
  s.QuickViewSelected = static_cast<int>(lstAllConditions->selectedItems().size());
  return s;
}

void TfraFamilyTree::UpdateActions() {
  const TFamilyTreeState state = State();
  for (auto& [action, qaction] : FActions) qaction->setEnabled(FamilyTreeActionEnabled(action, state));
  // The separator below "Add Family" goes when that entry does.
  N1->setVisible(FActions[TFamilyTreeAction::AddFamilyDetails]->isVisible());
  // Qt flips the mark of a checkable action when it is triggered; setting it from the real state
  // corrects the mark when the state was changed from elsewhere, such as a double-click that ends
  // tracking.
  FActions[TFamilyTreeAction::HotTrack]->setChecked(FHotTrack);
  FActions[TFamilyTreeAction::ShowSubText]->setChecked(FGenogram->IncludeSubText());
  const auto selected = lstAllConditions->selectedItems();
  QAction* assign = FActions[TFamilyTreeAction::AssignQuickViewConditions];
  // With one condition "Asthma" selected the entry reads "Add Asthma"; with none or several it
  // keeps the general wording.
  assign->setText(selected.size() == 1 ? QStringLiteral("Add ") + selected.front()->text()
                                       : QStringLiteral("Add Quick View Conditions"));
  // Its tool tip would be the text, which holds a condition's words.
  assign->setToolTip(AsPlainText(assign->text()));
}

// Runs an action from code under the same rules as a click. The states are refreshed first because
// they may be out of date; false means the action was disabled and nothing ran.
bool TfraFamilyTree::Execute(TFamilyTreeAction action) {
  UpdateActions();
  QAction* qaction = FActions.at(action);
  if (!qaction->isEnabled()) return false;
  qaction->trigger();
  return true;
}

void TfraFamilyTree::FillRelativesList() {
  lstRelatives->clear();
  if (!FFamilyHistory) return;
  // Row 0 is the proband and the relatives follow in the order of GetRelatives. The id stored with
  // a row is what SelectByIdentity and UpdateRelativeItem search for.
  AddMarkupRow(*lstRelatives, RelativeToStr(0, FFamilyHistory),
               QString::fromStdString(FFamilyHistory->GetRelativeID()));
  const TRef<IRelatives> relatives = FFamilyHistory->GetRelatives();
  for (int i = 0; i < relatives->GetCount(); ++i) {
    const TRef<IRelative> relative = relatives->GetRelative(i);
    if (!relative) continue;
    AddMarkupRow(*lstRelatives, RelativeToStr(i + 1, relative),
                 QString::fromStdString(relative->GetRelativeID()));
  }
}

// Rewrites one row in place, so the current row stays; a refill would lose it at each key typed
// into the name.
void TfraFamilyTree::UpdateRelativeItem(const TRef<IRelative>& relative) {
  if (!relative) return;
  for (int row = 0; row < lstRelatives->count(); ++row) {
    QListWidgetItem* item = lstRelatives->item(row);
    if (!SameID(item->data(kObjectRole).toString().toStdString(), relative->GetRelativeID())) continue;
    item->setData(kMarkupRole, QString::fromStdString(RelativeToStr(row, relative)));
    return;
  }
}

void TfraFamilyTree::FillConditionsList(const TRef<IClinicalGenomicChoices>& conditions) {
  lstConditions->clear();
  if (!conditions) return;
  for (int i = 0; i < conditions->GetCount(); ++i) {
    const TRef<IClinicalGenomicChoice> choice = conditions->GetChoice(i);
    if (!choice) continue;
    AddMarkupRow(*lstConditions, ConditionToStr(i, choice), choice->GetKey());
  }
  // No condition is current after a fill, so Edit and Delete wait until the user picks one.
  lstConditions->setCurrentRow(-1);
}

// Rebuilds the list from the whole family's conditions. The selection is lost with the rows and is
// restored from the genogram's DisplayConditions, which hold it in between.
void TfraFamilyTree::ConditionChanged() {
  lstAllConditions->clear();
  if (FFamilyHistory) {
    const TRef<IHL7CEList> all = FFamilyHistory->AllConditionsList();
    for (int i = 0; i < all->GetCount(); ++i) {
      const TRef<IHL7CE> code = all->GetItem(i);
      if (!code) continue;
      auto* item = new QListWidgetItem(QString::fromStdString(code->GetText()), lstAllConditions);
      item->setData(kObjectRole, QString::fromStdString(code->GetIdentifier()));
      // The item has to be in the list before it can be selected, which the constructor call above
      // has seen to.
      item->setSelected(FGenogram->DisplayConditions().ConditonExists(code->GetIdentifier()));
    }
  }
  FGenogram->viewport()->update();
}

// The reverse of ConditionChanged: the rows selected in the list become the conditions the
// genogram displays. The set is emptied first, so rows no longer selected drop out.
void TfraFamilyTree::ApplyQuickViewConditions() {
  TGenogramConditionList& conditions = FGenogram->DisplayConditions();
  conditions.Clear();
  for (int row = 0; row < lstAllConditions->count(); ++row) {
    QListWidgetItem* item = lstAllConditions->item(row);
    if (item->isSelected())
      conditions.AddCondition(item->text().toStdString(), item->data(kObjectRole).toString().toStdString());
  }
}

// Callers have checked FFamilyHistory. The new relative has no parents yet: the caller sets the
// links and rebuilds the genogram afterwards, once for all it has added.
TRef<IRelative> TfraFamilyTree::NewRelative(const std::string& name, TRelativeGender gender) {
  const TRef<IRelative> relative =
      FFamilyHistory->GetRelatives()->AddNewRelative(FFamilyHistory->NextRelativeID());
  relative->SetRelativeName(name);
  relative->SetGender(gender);
  return relative;
}

// Keeps the id of the selected relative across CreateAndDisplayGenogram, which moves the selection
// to the proband; SelectBookmark brings it back.
void TfraFamilyTree::SetBookmark() {
  FPreviousRelativeID = FSelectedRelative ? FSelectedRelative->GetRelativeID() : std::string();
}

void TfraFamilyTree::SelectBookmark() {
  if (!FPreviousRelativeID.empty()) SelectByIdentity(FPreviousRelativeID);
}

void TfraFamilyTree::AddParents() {
  if (!FSelectedRelative || !FFamilyHistory) return;
  SetBookmark();
  const TRef<IRelative> selected = FSelectedRelative;
  const TRef<IRelative> father = NewRelative("Father", rgMale);
  const TRef<IRelative> mother = NewRelative("Mother", rgFemale);
  // The links go in before the genogram is rebuilt, as the new tree is built from the family
  // history.
  selected->SetNaturalFatherID(father->GetRelativeID());
  selected->SetNaturalMotherID(mother->GetRelativeID());
  CreateAndDisplayGenogram();
  SelectBookmark();
}

void TfraFamilyTree::AddSibling(bool brother) {
  if (!FSelectedRelative || !FFamilyHistory) return;
  SetBookmark();
  const TRef<IRelative> selected = FSelectedRelative;
  const TRef<IRelative> sibling = NewRelative(brother ? "Brother" : "Sister", brother ? rgMale : rgFemale);
  // The sibling gets the same two parent ids: selected with father 2 and mother 3, the new sister
  // has father 2 and mother 3 as well.
  sibling->SetNaturalFatherID(selected->GetNaturalFatherID());
  sibling->SetNaturalMotherID(selected->GetNaturalMotherID());
  CreateAndDisplayGenogram();
  SelectBookmark();
}

void TfraFamilyTree::AddChild(bool son) {
  if (!FSelectedRelative || !FFamilyHistory) return;
  const TRef<IRelative> selected = FSelectedRelative;
  const TRef<IRelatives> partners = FFamilyHistory->PartnersOf(selected);
  // With two or more partners the selection does not tell who the other parent is, so nothing is
  // added.
  if (partners && partners->GetCount() >= 2) return;
  SetBookmark();
  const TRelativeGender g = selected->GetGender();
  TRef<IRelative> partner = partners && partners->GetCount() > 0 ? partners->GetRelative(0) : nullptr;
  // A partner already known becomes the other parent; a new one is made when there is none, female
  // for a male and male otherwise.
  if (!partner) partner = NewRelative("Partner", g == rgMale ? rgFemale : rgMale);
  const TRef<IRelative> child = NewRelative(son ? "Son" : "Daughter", son ? rgMale : rgFemale);
  // Anyone not recorded as male becomes the mother, which matches the gender given to a new
  // partner above.
  if (g != rgMale) {
    child->SetNaturalMotherID(selected->GetRelativeID());
    child->SetNaturalFatherID(partner->GetRelativeID());
  } else {
    child->SetNaturalMotherID(partner->GetRelativeID());
    child->SetNaturalFatherID(selected->GetRelativeID());
  }
  CreateAndDisplayGenogram();
  SelectBookmark();
}

void TfraFamilyTree::DeleteRelatives() {
  if (!FFamilyHistory) return;
  // Read before the nodes go, since the selection goes with them.
  const std::vector<std::string> ids = FGenogram->GetSelectedRelativeIDs();
  if (ids.empty()) return;
  TStringList list;
  for (const std::string& id : ids) list.Add(id);
  // The nodes leave before their relatives are deleted, so nothing is drawn for a relative that is
  // gone. RefreshGenogram builds them again.
  FGenogram->SetNodes(nullptr);
  FFamilyHistory->DeleteRelativesWithIDs(list);
  RefreshGenogram();
}

void TfraFamilyTree::NameChanged() {
  if (FSelectingRelative || !FSelectedRelative) return;
  const std::string text = edtSelectedRelativeName->text().toStdString();
  // A blank name is stored as "Unknown" while the edit stays as typed, so the user can go on
  // typing. Other names are stored as they are, with any blanks around them.
  FSelectedRelative->SetRelativeName(TrimBlank(text).empty() ? "Unknown" : text);
  UpdateRelativeItem(FSelectedRelative);
  FGenogram->viewport()->update();
}

void TfraFamilyTree::AgeChanged() {
  if (FSelectingRelative || !FSelectedRelative) return;
  const QString typed = edtAge->text().trimmed();
  bool ok = false;
  double age = QLocale().toDouble(typed, &ok);
  if (!ok || !std::isfinite(age)) age = 0;
  // The age goes to one side and the other is set to 0: 70 with "Deceased" ticked is an age at
  // death, and taking the tick off moves the 70 to the living age.
  if (chkDeceased->isChecked()) {
    FSelectedRelative->SetDeceasedEstimatedAge(age);
    FSelectedRelative->SetLivingEstimatedAge(0);
  } else {
    FSelectedRelative->SetDeceasedEstimatedAge(0);
    FSelectedRelative->SetLivingEstimatedAge(age);
  }
  TRelativeNotKept& entry = NotKeptEntry();
  // "abc" and "-3" are noted for the user to be told of, an empty edit is not, and "45" wipes an
  // earlier note.
  entry.Age = !typed.isEmpty() && !(age > 0) ? typed.toStdString() : std::string();
  // Asked after the ages are set above, so a valid age at death already counts and leaves no note.
  entry.Deceased = chkDeceased->isChecked() && !FSelectedRelative->GetDeceased();
  // Removes the entry again if it came out empty, so `entry` must not be used after this call.
  ForgetKeptEntries();
  FGenogram->viewport()->update();
}

// Creates an empty entry on the first call for a relative, so callers follow it with
// ForgetKeptEntries. They have also made sure that a relative is selected.
TRelativeNotKept& TfraFamilyTree::NotKeptEntry() {
  return FNotKept[FSelectedRelative->GetRelativeID()];
}

// Dropping settled entries keeps FNotKept.empty() useful as the quick way out of the two report
// methods.
void TfraFamilyTree::ForgetKeptEntries() {
  std::erase_if(FNotKept, [](const auto& entry) {
    return entry.second.Age.empty() && !entry.second.Deceased && !entry.second.RelationshipTyped;
  });
}

// The proband first and then the relatives, without null entries: the same order as the rows of
// lstRelatives.
std::vector<TRef<IRelative>> TfraFamilyTree::FamilyInOrder() const {
  std::vector<TRef<IRelative>> family;
  if (!FFamilyHistory) return family;
  family.push_back(TRef<IRelative>(FFamilyHistory));
  const TRef<IRelatives> relatives = FFamilyHistory->GetRelatives();
  for (int i = 0; i < relatives->GetCount(); ++i)
    if (const TRef<IRelative> relative = relatives->GetRelative(i)) family.push_back(relative);
  return family;
}

std::string TfraFamilyTree::RelativesNotKept() const {
  std::string lines;
  if (FNotKept.empty()) return lines;
  // Walks the family and not FNotKept: that gives the lines in list order and passes over notes of
  // relatives deleted since.
  for (const TRef<IRelative>& relative : FamilyInOrder()) {
    const auto entry = FNotKept.find(relative->GetRelativeID());
    if (entry == FNotKept.end()) continue;
    // A note may have been settled in the meantime and then gives no line. One that stands reads
    // like: 3 Ann: the age "abc" is not a number above 0.
    if (const std::string problem = RelativeNotKeptProblem(entry->second, relative);
        !problem.empty())
      lines +=
          relative->GetRelativeID() + " " + relative->GetRelativeName() + ": " + problem + "\n";
  }
  return lines;
}

// Finds the first of the problems RelativesNotKept would list. On false, `id` and `name` are as
// passed in, but `problem` may have been emptied.
bool TfraFamilyTree::FirstRelativeNotKept(std::string& id, std::string& name,
                                          std::string& problem) const {
  if (FNotKept.empty()) return false;
  for (const TRef<IRelative>& relative : FamilyInOrder()) {
    const auto entry = FNotKept.find(relative->GetRelativeID());
    if (entry == FNotKept.end()) continue;
    problem = RelativeNotKeptProblem(entry->second, relative);
    if (problem.empty()) continue;
    id = relative->GetRelativeID();
    name = relative->GetRelativeName();
    return true;
  }
  return false;
}

void TfraFamilyTree::AddFamilyDetails() {
  if (!FFamilyHistory) return;
  TFamilyCounts counts;
  bool ok = false;
  // AskFamilyCounts, when set, takes the place of the dialog. If either is declined, the family
  // stays as it was.
  if (AskFamilyCounts) {
    ok = AskFamilyCounts(counts);
  } else {
    TfrmAddFamilyMembers dialog(this);
    ok = dialog.exec() == QDialog::Accepted;
    if (ok) counts = dialog.Counts();
  }
  if (!ok) return;
  AddFamilyMembers(FFamilyHistory, counts);
  CreateAndDisplayGenogram();
}

void TfraFamilyTree::Import() {
  // Read before the import, which can replace the proband's name.
  const std::string kept = FFamilyHistory ? FFamilyHistory->GetRelativeName() : std::string();
  ImportFamilyHistory("", FFamilyHistory);
  // The question comes up when there was a name before and the new one differs in more than case:
  // "SMITH" for "Smith" is taken without asking.
  if (FFamilyHistory && !kept.empty() && !SameID(FFamilyHistory->GetRelativeName(), kept)) {
    const std::string question = "Rather than use the new proband name (" +
                                 FFamilyHistory->GetRelativeName() +
                                 "), would you prefer to keep the original proband name (" + kept + ")?";
    const bool keep =
        Confirm ? Confirm(question)
                : ShowPlainMessageBox(QMessageBox::Question, this, QString(),
                                      QString::fromStdString(question),
                                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (keep) FFamilyHistory->SetRelativeName(kept);
  }
  // The nodes on show still belong to the tree built before the import, so they go before the ids
  // are put in order.
  FGenogram->SetNodes(nullptr);
  if (FFamilyHistory) FFamilyHistory->FixRelativeIDs();
  // The relatives are the imported ones now.
  FNotKept.clear();
  FillRelativesList();
  CreateAndDisplayGenogram();
  // Comes after the rebuild, because "Select All" needs the conditions that ConditionChanged has
  // just listed.
  DisplayAll();
  // The rebuild loaded the proband into the edits but left no current row in lstRelatives; this
  // sets the row and selects the node.
  SelectProband();
}

void TfraFamilyTree::AssignQuickViewConditions() {
  if (!FSelectedRelative) return;
  const TRef<IClinicalGenomicChoices> choices = FSelectedRelative->GetClinicalGenomicChoices();
  for (int row = 0; row < lstAllConditions->count(); ++row) {
    QListWidgetItem* item = lstAllConditions->item(row);
    if (!item->isSelected()) continue;
    const std::string code = item->data(kObjectRole).toString().toStdString();
    // A condition the relative already has is not added again, so running the action twice adds
    // nothing the second time.
    if (choices->HasCondition(code)) continue;
    const TRef<IClinicalGenomicChoice> choice = choices->NewClinicalGenomicChoice();
    choice->SetClinicalObservation(MakeRef<TDefaultCE>(code, item->text().toStdString(),
                                                       std::string(kCodingSystemSCT), "", "", ""));
  }
  // Refreshed after the loop and not within it, because ConditionChanged clears the very rows the
  // loop reads.
  FillConditionsList(choices);
  ConditionChanged();
  FGenogram->viewport()->update();
}

void TfraFamilyTree::AddCondition() {
  if (!FSelectedRelative) return;
  // Made on its own and not in the relative's list, so cancelling the dialog leaves nothing
  // behind.
  const TRef<IClinicalGenomicChoice> choice = MakeRef<TClinicalGenomicChoice>();
  const TRef<IClinicalGenomicChoices> choices = FSelectedRelative->GetClinicalGenomicChoices();
  if (EditClinicalGenomicChoice(this, choice, kAddConditionCaption)) {
    // The key is needed before the list is filled: SelectedCondition finds the condition by it.
    choice->SetKey(choices->NextKey());
    choices->Add(TRef<IInterface>(static_cast<IClinicalGenomicChoice*>(choice.get())));
  }
  FillConditionsList(choices);
  ConditionChanged();
}

void TfraFamilyTree::EditCondition(const TRef<IClinicalGenomicChoice>& condition) {
  if (!condition || !FSelectedRelative) return;
  // The dialog works on the condition itself, so accepting it leaves nothing to copy back; the
  // lists are redrawn from the changed object.
  if (!EditClinicalGenomicChoice(this, condition, kEditConditionCaption)) return;
  FillConditionsList(FSelectedRelative->GetClinicalGenomicChoices());
  ConditionChanged();
}

void TfraFamilyTree::DeleteCondition() {
  const TRef<IClinicalGenomicChoice> condition = SelectedCondition();
  if (!condition || !FSelectedRelative) return;
  FSelectedRelative->GetClinicalGenomicChoices()->Remove(condition);
  // Deleting the item takes it out of lstConditions, so no refill is needed. The condition was
  // fetched first because it is found through this item.
  delete lstConditions->currentItem();
  ConditionChanged();
}

void TfraFamilyTree::EditSelectedRelative() {
  if (!FSelectedRelative || FSelectedRelative->GetIsProband()) return;
  // Page 0 is "Properties", which holds the name edit; a widget on a hidden page could not take
  // the focus.
  PgCtrlRelatives->setCurrentIndex(0);
  if (edtSelectedRelativeName->isEnabled()) edtSelectedRelativeName->setFocus();
  // With the whole name selected, typing replaces it, which suits the "Brother" or "Partner" that
  // new relatives start with.
  edtSelectedRelativeName->selectAll();
}

void TfraFamilyTree::RelationshipChanged() {
  if (FSelectingRelative || !FSelectedRelative) return;
  // Writes the concept into the relationship object the relative already has; UpdateRelativeItem
  // then shows the new wording in its row.
  AssignCE(edRelative->SelectedConcept(), FSelectedRelative->GetRelationship(),
           THL7Version::hl7v_unknown);
  // Text typed without choosing a concept leaves the identifier empty and is noted; choosing one
  // fills it and the note is dropped.
  NotKeptEntry().RelationshipTyped = FSelectedRelative->GetRelationship()->GetIdentifier().empty();
  ForgetKeptEntries();
  UpdateRelativeItem(FSelectedRelative);
}

// These are the entries of the genogram's context menu in their order, separators included.
QList<QAction*> TfraFamilyTree::GenogramMenu() const { return FGenogram->actions(); }

// False stands for both a cancelled dialog and a failure; a failure has already been shown to the
// user in a message box.
bool TfraFamilyTree::Print() {
  try {
    const TRef<IPrinterManager> manager = PrinterManager();
    // Sets the current printer before the dialog opens: the session's default when the
    // configuration names no particular printer, otherwise the configured one.
    if (IsDefaultPrinterName(FrameworkConfig()->VirtualPrinters()->GetEHRPrinter()))
      manager->ResetCurrentPrinterToSessionDefault();
    else
      manager->ApplyPrinterSetup(FrameworkConfig()->VirtualPrinters()->GetEHRPrinter());
    const TRef<IPrinterSystem> system = PrinterSystem();
    QPrinter printer(QPrinter::HighResolution);
    // Under CUPS the settings of the current printer are carried over to the QPrinter, so the
    // dialog starts from them.
    if (const TRef<TCupsPrinterSystem> cups = Supports<TCupsPrinterSystem>(system))
      cups->ConfigureQPrinter(printer);
    bool chosen = false;
    if (ChoosePrinter) {
      chosen = ChoosePrinter(printer);
    } else {
      QPrintDialog dialog(&printer, this);
      chosen = dialog.exec() == QDialog::Accepted;
    }
    if (!chosen) return false;
    // The printer picked in the dialog becomes the current one.
    const int picked = InstalledPrinterIndex(*system, printer.printerName().toStdString());
    // A negative index means that the chosen name is not among the installed printers; the current
    // printer then stays as it is.
    if (picked >= 0) system->SetPrinterIndex(picked);
    FGenogram->PrintGenogramTo(printer);
    // The choice is remembered when the configuration leaves the printer open; a printer named
    // there is not overridden by it.
    if (IsDefaultPrinterName(FrameworkConfig()->VirtualPrinters()->GetEHRPrinter()))
      manager->SetLastSelectedPrinter(system->PrinterIndex());
    return true;
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    ShowMessageBox(TMsgDlgType::mtError, e.what());
    return false;
  }
}

// Panel and edit get the same colour in either state, so the edit without a border looks like part
// of its panel. The panel's colour shows because the constructor turned on its automatic
// background.
void TfraFamilyTree::StyleNameEdit(bool editing) {
  const QColor panel = editing ? QColor(Qt::white) : QColor(0xA0, 0xA0, 0xA4);
  QPalette colours = FNamePanel->palette();
  colours.setColor(QPalette::Window, panel);
  FNamePanel->setPalette(colours);
  edtSelectedRelativeName->setStyleSheet(
      editing ? QStringLiteral("QLineEdit { border: none; background: white; color: black; "
                               "font-weight: normal; }")
              : QStringLiteral("QLineEdit { border: none; background: #A0A0A4; color: white; "
                               "font-weight: bold; }"));
}

bool TfraFamilyTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtSelectedRelativeName) {
    if (event->type() == QEvent::FocusIn) StyleNameEdit(true);
    else if (event->type() == QEvent::FocusOut) StyleNameEdit(false);
  }
  // The focus events are watched and not consumed, so the edit still handles them itself.
  return QWidget::eventFilter(watched, event);
}

}  // namespace halyard
