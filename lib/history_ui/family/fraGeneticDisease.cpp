/*
 * Lets a user edit one genetic risk in a single grid row, writing each change into the risk as it
 * is typed. Plain functions at the top read a risk into texts, write texts back and judge the
 * result, and the frame wires its controls to them. Because the risk stores numbers and cannot
 * hold text that fails to read as one, judging a row needs both the risk and the texts still on
 * screen, which Shown gathers. Loading a risk sets a flag that stops the change handlers from
 * writing the same values back. The hosting panel creates the frame in Initialise and does little
 * without it.
 */
#include "history_ui/family/fraGeneticDisease.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "history_ui/family/HistoryStatus.h"
#include "history_ui/grid/TypedTermGuard.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

constexpr int kFrameHeight = 30;
// Coding system of an algorithm typed as text.
constexpr const char* kLocalCodingSystem = "L";

}  // namespace

// --- the rules of a row ----------------------------------------------------------------------

double GeneticRiskNumber(const std::string& text) {
  // A readable negative number comes back as it is: " 0.25 " gives 0.25, "abc" gives -1 and "-3"
  // gives -3. Callers must therefore test for below zero, not for equality with -1.
  const std::string trimmed = Trim(text);
  double value = -1;
  if (trimmed.empty() || !TryStrToFloat(trimmed, value) || !std::isfinite(value)) return -1;
  return value;
}

std::string GeneticRiskNumberText(double value) {
  // Zero is a real value and shows as "0"; only a negative value turns into an empty text.
  return value >= 0 ? FloatToStr(value) : std::string();
}

TGeneticRiskTexts GeneticRiskTexts(const TRef<IGeneticRisk>& risk) {
  TGeneticRiskTexts texts;
  if (!risk) return texts;
  texts.Disease = risk->GetGeneticDiseaseAssessed();
  const TRef<IInputParameters> parameters = risk->GetInputParameters();
  // The count is tested before entry 0 is taken, and the First... accessors are avoided because
  // they add a missing entry. Only the first entry is shown even when the list has more.
  if (parameters->GetCount() > 0) {
    const TRef<IInputParameter> first = parameters->GetInputParameter(0);
    texts.Algorithm = first->GetAlgorithmUsed()->GetText();
    texts.Sensitivity = GeneticRiskNumberText(first->GetSensitivity());
  }
  const TRef<IDiseaseProbabilities> probabilities = risk->GetProbabilityOfDisease();
  if (probabilities->GetCount() > 0) {
    const TRef<IDiseaseProbability> first = probabilities->GetDiseaseProbability(0);
    texts.ProbabilityType = static_cast<int>(first->GetProbabilityType());
    texts.Probability = GeneticRiskNumberText(first->GetRisk());
    texts.Units = first->GetProbabilityUnits()->GetIdentifier();
  }
  return texts;
}

void SetGeneticRiskAlgorithm(const TRef<IGeneticRisk>& risk, const std::string& text) {
  if (!risk) return;
  const TRef<IHL7CE> algorithm = risk->FirstInputParameter()->GetAlgorithmUsed();
  algorithm->SetText(text);
  // The typed text serves as both identifier and text, so the coded element is complete without a
  // term list. Clearing the edit leaves the parameter and its coding system in place;
  // GeneticRiskHasEntry looks at the text alone, so that remainder does not count as an entry.
  algorithm->SetIdentifier(text);
  algorithm->SetNameOfCodingSystem(kLocalCodingSystem);
}

void SetGeneticRiskSensitivity(const TRef<IGeneticRisk>& risk, const std::string& text) {
  // Blank or unreadable text replaces the earlier number with -1. The risk then looks as if
  // nothing had been entered, and only the edit still knows what was typed.
  if (risk) risk->FirstInputParameter()->SetSensitivity(GeneticRiskNumber(text));
}

void SetGeneticRiskProbability(const TRef<IGeneticRisk>& risk, const std::string& text) {
  if (risk) risk->FirstProbabilityOfDisease()->SetRisk(GeneticRiskNumber(text));
}

std::string SetGeneticRiskProbabilityType(const TRef<IGeneticRisk>& risk, int index,
                                          const std::string& probabilityText) {
  if (!risk) return {};
  const TRef<IDiseaseProbability> probability = risk->FirstProbabilityOfDisease();
  // The index is cast straight to the enum, so the order of the items in cbxProbability must
  // follow TProbabilityType. The units are read last so that they belong to the new type.
  probability->SetProbabilityType(static_cast<TProbabilityType>(index));
  probability->SetRisk(GeneticRiskNumber(probabilityText));
  return probability->GetProbabilityUnits()->GetIdentifier();
}

bool GeneticRiskHasEntry(const TRef<IGeneticRisk>& risk) {
  if (!risk) return false;
  const TRef<IHL7CE> disease = risk->GetGeneticDiseaseAssessed();
  if (!Trim(disease->GetText()).empty() || !Trim(disease->GetIdentifier()).empty()) return true;
  const TRef<IInputParameters> parameters = risk->GetInputParameters();
  // Goes through the whole list, not just the first entry that the row displays, so a value in a
  // later entry also counts.
  for (int i = 0; i < parameters->GetCount(); ++i) {
    const TRef<IInputParameter> parameter = parameters->GetInputParameter(i);
    if (!Trim(parameter->GetAlgorithmUsed()->GetText()).empty() || parameter->GetSensitivity() >= 0)
      return true;
  }
  const TRef<IDiseaseProbabilities> probabilities = risk->GetProbabilityOfDisease();
  for (int i = 0; i < probabilities->GetCount(); ++i)
    if (!(probabilities->GetDiseaseProbability(i)->GetRisk() < 0)) return true;
  return false;
}

namespace {

// The disease shown is a term chosen from the list (the box showing it), or the risk's own
// disease as the box shows it (a peer's words given without a term among them).
std::string GeneticRiskDiseaseProblem(const TRef<IGeneticRisk>& risk,
                                      const TGeneticRiskShown& shown) {
  const std::string typed = Trim(shown.DiseaseText);
  // The text must match as well as the identifier, or a term chosen earlier would vouch for words
  // typed over it. With the concept "asthma" and "asthmatic" in the box, this check fails, and the
  // next one fails too unless the risk's own disease reads "asthmatic".
  if (shown.Disease && !shown.Disease->GetIdentifier().empty() &&
      Trim(shown.Disease->GetText()) == typed)
    return std::string();
  if (!typed.empty() && Trim(risk->GetGeneticDiseaseAssessed()->GetText()) == typed)
    return std::string();
  if (typed.empty()) return "no disease was chosen";
  return "no disease was chosen for \"" + typed + "\"";
}

}  // namespace

std::string GeneticRiskProblem(const TRef<IGeneticRisk>& risk, const TGeneticRiskShown& shown) {
  if (!risk) return "no risk";
  // The first problem found is the one reported, in the order disease, probability, sensitivity.
  // The shown texts are checked before the risk's own Validate because an unreadable number is
  // stored as -1, and the text to quote would be lost.
  if (std::string problem = GeneticRiskDiseaseProblem(risk, shown); !problem.empty())
    return problem;
  if (const std::string typed = Trim(shown.Probability); !typed.empty()) {
    // The type sets the upper limit: "50" passes as a percentage but is refused as a probability,
    // whose limit is 1. Unreadable text reads as -1 and is caught by the same test. A blank
    // probability is left to Validate.
    const bool percentage = shown.ProbabilityType == static_cast<int>(ptPercentageRisk);
    const double value = GeneticRiskNumber(typed);
    if (value < 0 || value > (percentage ? 100.0 : 1.0))
      return "the probability \"" + typed + "\" is not a number from 0 to " +
             (percentage ? "100" : "1");
  }
  if (const std::string typed = Trim(shown.Sensitivity);
      !typed.empty() && GeneticRiskNumber(typed) < 0)
    return "the sensitivity \"" + typed + "\" is not a number of 0 or more";
  if (risk->Validate()) return std::string();
  // What the controls show passes; the risk's own values do not.
  if (Trim(risk->GetGeneticDiseaseAssessed()->GetText()).empty()) return "no disease was chosen";
  if (!risk->GetProbabilityOfDisease()->Validate()) return "the probability is out of its range";
  // Reached by elimination: the disease has a text and the probabilities validate, so the input
  // parameters are what remains to name.
  return "no algorithm or sensitivity was given";
}

// --- the frame -------------------------------------------------------------------------------

TfrGeneticDisease::TfrGeneticDisease(QWidget* parent)
    : QFrame(parent),
      edSMCode(new TSnomedControl(this)),
      cbxProbability(new QComboBox(this)),
      edProbability(new QLineEdit(this)),
      lblUnits(NewPlainLabel(this)),
      edSensitivity(new QLineEdit(this)),
      edGeneticAlgorithm(new QLineEdit(this)),
      lblDisease(NewPlainLabel(QStringLiteral("Disease:"), this)),
      lblSensitivity(NewPlainLabel(QStringLiteral("Sensitivity:"), this)),
      lblAlgorithm(NewPlainLabel(QStringLiteral("Algorithm:"), this)) {
  setObjectName(QStringLiteral("frGeneticDisease"));
  cbxProbability->setObjectName(QStringLiteral("cbxProbability"));
  edProbability->setObjectName(QStringLiteral("edProbability"));
  edSensitivity->setObjectName(QStringLiteral("edSensitivity"));
  edGeneticAlgorithm->setObjectName(QStringLiteral("edGeneticAlgorithm"));
  setFixedHeight(kFrameHeight);
  setFocusPolicy(Qt::ClickFocus);
  cbxProbability->addItems({QStringLiteral("Probability"), QStringLiteral("Percentage Risk")});
  cbxProbability->setCurrentIndex(0);
  edProbability->setMaximumWidth(70);
  lblUnits->setMinimumWidth(16);
  edSensitivity->setMaximumWidth(70);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(4);
  layout->addWidget(lblDisease);
  layout->addWidget(edSMCode, 3);
  layout->addWidget(cbxProbability);
  layout->addWidget(edProbability);
  layout->addWidget(lblUnits);
  layout->addWidget(lblSensitivity);
  layout->addWidget(edSensitivity);
  layout->addWidget(lblAlgorithm);
  layout->addWidget(edGeneticAlgorithm, 2);
  // The captions start hidden and appear only while the focus is inside the row; see FocusMoved.
  ShowLabels(false);

  edSMCode->OnNewSelected = [this](QObject*) { DiseaseChosen(); };
  FTypedDisease = new TTypedTermGuard(edSMCode, nullptr);
  // Qt emits textChanged for setText as well as for typing, so this handler and those below check
  // FIsLoading to keep SetGeneticRisk from writing back what it has just read.
  connect(edGeneticAlgorithm, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!FIsLoading && FGeneticRisk) SetGeneticRiskAlgorithm(FGeneticRisk, text.toStdString());
  });
  connect(edSensitivity, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!FIsLoading && FGeneticRisk) SetGeneticRiskSensitivity(FGeneticRisk, text.toStdString());
  });
  connect(cbxProbability, &QComboBox::currentIndexChanged, this, [this](int index) {
    // A combo box reports index -1 when it has no current item, which must not be cast to a
    // probability type.
    if (FIsLoading || !FGeneticRisk || index < 0) return;
    // Passes the edit's text, not the stored number, so the probability is read afresh under the
    // new type.
    lblUnits->setText(QString::fromStdString(SetGeneticRiskProbabilityType(
        FGeneticRisk, index, edProbability->text().toStdString())));
  });
  connect(edProbability, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!FIsLoading && FGeneticRisk) SetGeneticRiskProbability(FGeneticRisk, text.toStdString());
  });
  // This signal covers the whole application, so each frame hears every focus move and sorts out
  // its own. The connection is kept for the destructor.
  FFocusConnection = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget* from, QWidget* to) { FocusMoved(from, to); });
}

TfrGeneticDisease::~TfrGeneticDisease() {
  // Must happen here: Qt drops connections by itself only in the QObject base destructor, after
  // this class's members are gone, and destroying the child widgets can still move the focus and
  // call FocusMoved.
  disconnect(FFocusConnection);
  // Destroying the row deletes the risk from the family history's list. Code that discards a row
  // but keeps its risk must call DetachGeneticRisk first.
  if (FGeneticRisk) FGeneticRisk->RemoveFromGeneticRisksList();
}

void TfrGeneticDisease::SetGeneticRisk(const TRef<IGeneticRisk>& value) {
  FIsLoading = true;
  // The risk held before is merely let go; unlike the destructor, this does not take it out of its
  // list.
  FGeneticRisk = value;
  const TGeneticRiskTexts texts = GeneticRiskTexts(value);
  if (value) edSMCode->SetSelectedConcept(texts.Disease);
  edGeneticAlgorithm->setText(QString::fromStdString(texts.Algorithm));
  edSensitivity->setText(QString::fromStdString(texts.Sensitivity));
  if (value) {
    cbxProbability->setCurrentIndex(texts.ProbabilityType);
    edProbability->setText(QString::fromStdString(texts.Probability));
    lblUnits->setText(QString::fromStdString(texts.Units));
  }
  FIsLoading = false;
}

bool TfrGeneticDisease::isValid() const {
  return FGeneticRisk && Problem().empty();
}

bool TfrGeneticDisease::HasEntry() const {
  if (GeneticRiskHasEntry(FGeneticRisk)) return true;
  const TGeneticRiskShown shown = Shown();
  // GeneticRiskHasEntry ignores the probability type, so a row where only "Percentage Risk" was
  // picked is recognised here. Index 0 is the default and does not count.
  if (shown.ProbabilityType > 0) return true;
  for (const std::string* text :
       {&shown.DiseaseText, &shown.Probability, &shown.Sensitivity, &shown.Algorithm})
    if (!Trim(*text).empty()) return true;
  return false;
}

TGeneticRiskShown TfrGeneticDisease::Shown() const {
  TGeneticRiskShown shown;
  shown.Disease = edSMCode->ConceptAsShown();
  // If the inner widget is not a line edit the cast gives null, and the text stays empty until the
  // guard's text is tried below.
  if (const auto* box = qobject_cast<const QLineEdit*>(edSMCode->InnerWidget()))
    shown.DiseaseText = box->text().toStdString();
  // Cleared by the look-up as the focus left, the text typed is put back at once.
  if (Trim(shown.DiseaseText).empty()) shown.DiseaseText = FTypedDisease->UnchosenText();
  shown.ProbabilityType = cbxProbability->currentIndex();
  shown.Probability = edProbability->text().toStdString();
  shown.Sensitivity = edSensitivity->text().toStdString();
  shown.Algorithm = edGeneticAlgorithm->text().toStdString();
  return shown;
}

std::string TfrGeneticDisease::Problem() const {
  return GeneticRiskProblem(FGeneticRisk, Shown());
}

// Uses isHidden, not isVisible, so the answer reflects ShowLabels even while the window itself is
// not on screen. One label can speak for all three because they are switched together.
bool TfrGeneticDisease::LabelsShown() const { return !lblDisease->isHidden(); }

void TfrGeneticDisease::DiseaseChosen() {
  if (FIsLoading || !FGeneticRisk) return;
  // Fills the disease element the risk already has instead of giving it a new one.
  AssignCE(edSMCode->SelectedConcept(), FGeneticRisk->GetGeneticDiseaseAssessed(),
           THL7Version::hl7v_unknown);
}

void TfrGeneticDisease::ShowLabels(bool shown) {
  for (QLabel* label : {lblDisease, lblSensitivity, lblAlgorithm}) label->setVisible(shown);
}

void TfrGeneticDisease::FocusMoved(QWidget* from, QWidget* to) {
  const auto inside = [this](const QWidget* widget) {
    // isAncestorOf does not count a widget as its own ancestor, so the frame is compared
    // separately.
    return widget && (widget == this || isAncestorOf(widget));
  };
  // Acts only when the focus crosses the row's edge; moves between its controls match neither
  // branch. That also covers the nested signal from SetFocus below, whose two ends are both inside
  // when the frame itself had the focus.
  if (inside(to) && !inside(from)) {
    ShowLabels(true);
    // Given to the row as a whole, the focus goes on to the disease; a click into another of its
    // controls leaves it there.
    if (to == this || to == parentWidget()) edSMCode->SetFocus();
    // When the focus goes to no widget at all, as when the application loses it, the labels stay
    // as they are.
    RaiseHistoryStatusEvent(kGeneticDiseaseClickStatusEvent, std::string(), FTag);
  } else if (to && inside(from) && !inside(to)) {
    ShowLabels(false);
  }
}

void TfrGeneticDisease::mousePressEvent(QMouseEvent* event) {
  QFrame::mousePressEvent(event);
  // Reports a press on the frame even when the focus is already inside, where FocusMoved stays
  // silent.
  RaiseHistoryStatusEvent(kGeneticDiseaseClickStatusEvent, std::string(), FTag);
}

// --- the row ---------------------------------------------------------------------------------

TebGeneticDiseasePanel::TebGeneticDiseasePanel(QWidget* parent) : TebFramePanel(parent) {}

void TebGeneticDiseasePanel::Initialise() {
  // A second call keeps the existing frame and the risk it holds.
  if (FFrame) return;
  FFrame = new TfrGeneticDisease(this);
  // The tag is copied once, so the panel's tag has to be set before this call for the frame's
  // events to carry it.
  FFrame->SetTag(Tag());
  HostFrame(FFrame);
}

void TebGeneticDiseasePanel::ManualFocus() {
  if (!FFrame) return;
  FFrame->edSMCode->SetFocus();
  // Sends the class name with 0 in place of the tag, so a listener learns the kind of row from
  // this event, not which row.
  RaiseHistoryStatusEvent(kGeneticDiseaseFocusStatusEvent, kGeneticDiseasePanelClass, 0);
}

TRef<IGeneticRisk> TebGeneticDiseasePanel::GeneticRisk() const {
  return FFrame ? FFrame->GeneticRisk() : nullptr;
}

void TebGeneticDiseasePanel::SetGeneticRisk(const TRef<IGeneticRisk>& value) {
  // A risk given before Initialise is dropped, not remembered for the frame made later.
  if (FFrame) FFrame->SetGeneticRisk(value);
}

void RegisterGeneticDiseasePanel() {
  // The factory returns a panel that has no frame yet; Initialise must run before a risk can be
  // set on it.
  TebControlGrid::RegisterControlPanelClass(
      kGeneticDiseasePanelClass, [](QWidget* owner) { return new TebGeneticDiseasePanel(owner); });
}

}  // namespace halyard
