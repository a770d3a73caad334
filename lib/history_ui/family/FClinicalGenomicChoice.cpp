/*
 * Loads one condition into a modal dialog and writes the controls back into the same object once
 * the dialog is accepted. Loading ends in UpdateActions, which a timer and the picker's selection
 * event also call, so the OK button, its action and the refusal label follow one rule, OkEnabled.
 * EditClinicalGenomicChoice ties it together: build, run, then call ClinicalGenomicChoice only on
 * OK, so a cancelled dialog writes none of its values. The small text functions at the top decide
 * what counts as a complete concept, an acceptable age and a locus worth keeping.
 */
#include "history_ui/family/FClinicalGenomicChoice.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Exception.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "history_ui/grid/TypedTermGuard.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7TypesAssign.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/PlainText.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"

namespace halyard {

namespace {

// How often the OK rule is looked at again while the dialog is up.
constexpr int kActionUpdateInterval = 200;

// One runner shared by the whole program. It starts empty, and EditClinicalGenomicChoice then
// falls back to exec().
TClinicalGenomicChoiceRunner& Runner() {
  static TClinicalGenomicChoiceRunner runner;
  return runner;
}

}  // namespace

bool ConceptIsComplete(const TRef<IHL7CE>& ce) {
  return ce && !ce->GetText().empty() && !ce->GetNameOfCodingSystem().empty() &&
         !ce->GetIdentifier().empty();
}

// The finite test matters because a parsed infinity would otherwise pass as 0 or more. So "" and "
// 45 " are kept, while "-1" and "abc" are refused.
bool ConditionAgeKept(const std::string& text) {
  const std::string trimmed = Trim(text);
  double value = 0;
  return trimmed.empty() || (TryStrToFloat(trimmed, value) && std::isfinite(value) && value >= 0);
}

// Trimming only decides whether a line stays; the line itself keeps its spaces. {"A", "  ", " B"}
// gives {"A", " B"}.
std::vector<std::string> KeptLociLines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines)
    if (!Trim(line).empty()) kept.push_back(line);
  return kept;
}

std::string DecimalText(double value) {
  char buffer[64];
  // Fifteen significant digits hide binary rounding: 0.1 prints as "0.1", where seventeen would
  // give 0.10000000000000001. Such a number fits the buffer even with sign, point and exponent.
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

// An empty age therefore becomes 0, and DecimalText shows it as "0" the next time the condition is
// loaded.
double ReadDecimal(const std::string& text) {
  double value = 0;
  return TryStrToFloat(Trim(text), value) ? value : 0;
}

TfrmClinicalGenomicChoice::TfrmClinicalGenomicChoice(QWidget* owner,
                                                     const TRef<IClinicalGenomicChoice>& choice)
    : QDialog(owner),
      edSMClinicalObservation(new TSnomedControl),
      lbOkRefusal(NewPlainLabel()),
      FTypedTerm(nullptr),
      chkNegationIndicator(new QCheckBox(QStringLiteral("Not Present"))),
      chkCauseOfDeath(new QCheckBox(QStringLiteral("Cause Of Death"))),
      edDataEstimatedAge(new QLineEdit),
      mmoGeneticLoci(new QPlainTextEdit),
      FOkButton(nullptr),
      actOK(new QAction(QStringLiteral("OK"), this)),
      FUpdateTimer(new QTimer(this)) {
  // Null is refused only here; SetClinicalGenomicChoice accepts it and clears the controls.
  HALYARD_ASSERT(choice != nullptr, "Assertion failure");
  setWindowTitle(QString::fromUtf8(kClinicalGenomicChoiceCaption));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The loci memo takes what the other rows leave of the dialog's 359 by 224.
  mmoGeneticLoci->setMinimumHeight(40);
  mmoGeneticLoci->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);

  edSMClinicalObservation->SetTopLevelConcept(TsmTopLevelConcept::tlClinicalFinding);
  // The refusal quotes what was typed, so plain text keeps a "<b>" in it from being taken as
  // formatting.
  lbOkRefusal->setTextFormat(Qt::PlainText);
  lbOkRefusal->setWordWrap(true);
  lbOkRefusal->setStyleSheet(QStringLiteral("color: #a00000;"));
  FTypedTerm = new TTypedTermGuard(edSMClinicalObservation, nullptr);
  QPalette cream = edSMClinicalObservation->palette();
  cream.setColor(QPalette::Base, QColor(0xFF, 0xFB, 0xF0));
  edSMClinicalObservation->setPalette(cream);

  // The layout makes the dialog the parent of the controls created above without one, so they are
  // freed with it.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewPlainLabel(QStringLiteral("Clinical Observation")));
  layout->addWidget(edSMClinicalObservation);
  layout->addWidget(lbOkRefusal);
  auto* checks = new QHBoxLayout;
  checks->addWidget(chkNegationIndicator);
  checks->addWidget(chkCauseOfDeath);
  checks->addStretch(1);
  layout->addLayout(checks);
  auto* ageRow = new QFormLayout;
  ageRow->addRow(QStringLiteral("Age At Onset"), edDataEstimatedAge);
  layout->addLayout(ageRow);
  layout->addWidget(NewPlainLabel(QStringLiteral("  Genetic Loci")));
  layout->addWidget(mmoGeneticLoci, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  FOkButton = buttons->button(QDialogButtonBox::Ok);
  layout->addWidget(buttons);

  // Triggering a disabled action does nothing, so a click gets through only while actOK is
  // enabled.
  QObject::connect(FOkButton, &QPushButton::clicked, actOK, &QAction::trigger);
  QObject::connect(actOK, &QAction::triggered, this, [this] {
    // The enabled state can be as old as the last timer tick, so the rule is run again on the
    // current text before accepting.
    UpdateActions();
    if (actOK->isEnabled()) accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The clicked signal comes from a person's click and not from setChecked. Loading a condition
  // marked not present thus leaves its stored age and loci showing, merely disabled, instead of
  // clearing them.
  QObject::connect(chkNegationIndicator, &QCheckBox::clicked, this, [this] { NegationChanged(); });
  edSMClinicalObservation->OnNewSelected = [this](QObject*) { UpdateActions(); };
  // The rule follows the picker's typing too, which raises no event of its own.
  FUpdateTimer->setInterval(kActionUpdateInterval);
  QObject::connect(FUpdateTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
  FUpdateTimer->start();

  // Must follow the creation of the typed-term guard and the OK button: loading ends in
  // UpdateActions, which uses both.
  SetClinicalGenomicChoice(choice);
  // 359 by 224 is the least size asked for; larger hints win. A width hint of 400 gives 400, one
  // of 300 gives 359.
  ResizeWithinScreen(*this, QSize(std::max(359, sizeHint().width()),
                                  std::max(224, minimumSizeHint().height())));
}

TfrmClinicalGenomicChoice::~TfrmClinicalGenomicChoice() = default;

void TfrmClinicalGenomicChoice::SetClinicalGenomicChoice(const TRef<IClinicalGenomicChoice>& value) {
  // Keeps a reference to the caller's condition, so what ClinicalGenomicChoice writes later lands
  // in that same object.
  FClinicalGenomicChoice = value;
  mmoGeneticLoci->clear();
  if (!value) {
    edSMClinicalObservation->Clear();
    FTypedTerm->Forget();
    chkNegationIndicator->setChecked(false);
    chkCauseOfDeath->setChecked(false);
    edDataEstimatedAge->clear();
  } else {
    edSMClinicalObservation->SetSelectedConcept(value->GetClinicalObservation());
    chkNegationIndicator->setChecked(value->GetNegationIndicator());
    chkCauseOfDeath->setChecked(value->GetCauseOfDeath());
    edDataEstimatedAge->setText(QString::fromStdString(DecimalText(value->GetDataEstimatedAge())));
    QStringList lines;
    const TStringList& loci = value->GetGeneticLoci();
    for (int i = 0; i < loci.Count(); ++i) lines << QString::fromStdString(loci[i]);
    mmoGeneticLoci->setPlainText(lines.join(QLatin1Char('\n')));
  }
  // Repeats the enabling half of NegationChanged without its clearing, since the values just
  // loaded must stay.
  const bool present = !chkNegationIndicator->isChecked();
  chkCauseOfDeath->setEnabled(present);
  edDataEstimatedAge->setEnabled(present);
  mmoGeneticLoci->setEnabled(present);
  UpdateActions();
}

// With no condition loaded it returns null and writes nothing. It does not check OkEnabled itself:
// an age that does not parse would be stored as 0, so callers should have passed the OK rule
// first.
TRef<IClinicalGenomicChoice> TfrmClinicalGenomicChoice::ClinicalGenomicChoice() {
  const TRef<IClinicalGenomicChoice>& choice = FClinicalGenomicChoice;
  if (!choice) return nullptr;
  // Made empty on first read when the condition has none.
  AssignCE(edSMClinicalObservation->SelectedConcept(), choice->GetClinicalObservation(),
           THL7Version::hl7v_unknown);
  choice->SetNegationIndicator(chkNegationIndicator->isChecked());
  choice->SetCauseOfDeath(chkCauseOfDeath->isChecked());
  choice->SetDataEstimatedAge(ReadDecimal(edDataEstimatedAge->text().toStdString()));
  std::vector<std::string> lines;
  const QString memo = mmoGeneticLoci->toPlainText();
  // Splitting an empty text yields one empty line, which would count as a dropped line below and
  // rewrite the memo for nothing.
  if (!memo.isEmpty())
    for (const QString& line : memo.split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
  const std::vector<std::string> kept = KeptLociLines(lines);
  QStringList keptLines;
  TStringList loci;
  for (const std::string& line : kept) {
    keptLines << QString::fromStdString(line);
    loci.Add(line);
  }
  // Shows the loci as they are stored once blank lines were dropped: "A", "", "B" is three lines
  // against two kept, so the memo becomes "A", "B". With nothing dropped the memo is left
  // untouched.
  if (kept.size() != lines.size()) mmoGeneticLoci->setPlainText(keptLines.join(QLatin1Char('\n')));
  choice->SetGeneticLoci(loci);
  return choice;
}

// Clearing is one way: unchecking the box enables the three controls again but does not bring back
// their earlier values.
void TfrmClinicalGenomicChoice::NegationChanged() {
  const bool absent = chkNegationIndicator->isChecked();
  if (absent) {
    chkCauseOfDeath->setChecked(false);
    edDataEstimatedAge->clear();
    mmoGeneticLoci->clear();
  }
  chkCauseOfDeath->setEnabled(!absent);
  edDataEstimatedAge->setEnabled(!absent);
  mmoGeneticLoci->setEnabled(!absent);
}

bool TfrmClinicalGenomicChoice::OkEnabled() {
  return ConceptIsComplete(edSMClinicalObservation->SelectedConcept()) &&
         ConditionAgeKept(edDataEstimatedAge->text().toStdString());
}

// Tests in the same order as OkEnabled, so a missing term is named before a bad age. The last
// message is reached only with a complete concept, when the age must be what failed; "abc" is then
// quoted in it, trimmed.
std::string TfrmClinicalGenomicChoice::OkRefusal() {
  if (OkEnabled()) return std::string();
  if (!ConceptIsComplete(edSMClinicalObservation->SelectedConcept())) {
    const std::string typed = FTypedTerm->UnchosenText();
    if (typed.empty()) return std::string(kConditionNeedsTerm) + ".";
    return QString::fromUtf8(kNoTermChosenFormat).arg(QString::fromStdString(typed)).toStdString() +
           ": " + kConditionNeedsTerm + ".";
  }
  return "The age at onset \"" + Trim(edDataEstimatedAge->text().toStdString()) +
         "\" is not a number of 0 or more.";
}

void TfrmClinicalGenomicChoice::UpdateActions() {
  const bool enabled = OkEnabled();
  actOK->setEnabled(enabled);
  FOkButton->setEnabled(enabled);
  const QString refusal = QString::fromStdString(OkRefusal());
  // This runs on each timer tick, so the label is set only when its text differs, sparing needless
  // layout and repainting.
  if (lbOkRefusal->text() != refusal) lbOkRefusal->setText(refusal);
  lbOkRefusal->setVisible(!enabled);
  // The typed text shows as typed, never as markup.
  FOkButton->setToolTip(refusal.isEmpty() ? QString() : AsPlainText(refusal));
}

void TfrmClinicalGenomicChoice::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edSMClinicalObservation->SetFocus();
}

void SetClinicalGenomicChoiceRunner(TClinicalGenomicChoiceRunner runner) {
  Runner() = std::move(runner);
}

// A null choice answers false here, before the constructor's assertion could fail. The caption
// replaces the title the constructor set.
bool EditClinicalGenomicChoice(QWidget* owner, const TRef<IClinicalGenomicChoice>& choice,
                               const std::string& caption) {
  if (!choice) return false;
  TfrmClinicalGenomicChoice dialog(owner, choice);
  dialog.setWindowTitle(QString::fromStdString(caption));
  BelongToWindow(dialog, ShownOwnerWindow(owner));
  const bool ok = Runner() ? Runner()(dialog) : dialog.exec() == QDialog::Accepted;
  // The returned reference is not needed, as the values go into `choice` itself. This must come
  // before the return, while the dialog and its controls still exist.
  if (ok) dialog.ClinicalGenomicChoice();
  return ok;
}

}  // namespace halyard
