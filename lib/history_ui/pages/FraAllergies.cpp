#include "history_ui/pages/FraAllergies.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include "controls_ui/HL7DateEdit.h"
#include "controls_ui/HL7LookupComboBox.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/IAL1Gen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "history_ui/grid/TypedTermGuard.h"
#include "terminology_ui/SnomedControl.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

constexpr const char* kDrugAllergyCode = "DA";
constexpr const char* kDrugAllergyText = "Drug allergy";
constexpr const char* kFoodAllergyCode = "FA";
constexpr const char* kMiscellaneousAllergyCode = "MA";
// Read back from a message, this type marks a drug-database allergy.
constexpr const char* kDrugDatabaseAllergyCode = "GS";
constexpr const char* kDrugDatabaseMarker = "MIMS";
constexpr const char* kDrugDatabaseKinds[] = {"MIMS_SC", "MIMS_Prod", "MIMS_Gen"};
// The SNOMED CT hierarchies a type restricts the allergen to.
constexpr const char* kDrugAllergenParent = "414053005";
constexpr const char* kFoodAllergenParent = "414284002";
constexpr const char* kMiscellaneousAllergenParent = "406455002";
constexpr const char* kDateMask = "YYYYMMDD";
constexpr const char* kReactionHint =
    "To add multiple reactions, enter each reaction on a new line.";

bool IsDrugDatabaseKind(const std::string& code) {
  for (const char* kind : kDrugDatabaseKinds)
    if (SameText(code, kind)) return true;
  return false;
}

}  // namespace

// --- the type drop-down ---------------------------------------------------------------------

TAllergyTypeComboBox::TAllergyTypeComboBox(QWidget* parent) : THL7LookupComboBox(parent) {}

void TAllergyTypeComboBox::FilterList(TStringList& list) {
  if (list.IndexOfName(kDrugAllergyCode) < 0)
    list.Insert(0, std::string(kDrugAllergyCode) + "=" + kDrugAllergyText);
  for (const std::string& code : FKeptCodes)
    if (list.IndexOfName(code) < 0) list.Add(code + "=" + code);
}

void TAllergyTypeComboBox::SetHL7CodeKept(const std::string& code) {
  if (!code.empty() && CodeList().Count() != 0 && IndexOfHL7Code(code) < 0) {
    FKeptCodes.push_back(code);
    LoadTable();
  }
  SetHL7Code(code);
}

// --- the frame -------------------------------------------------------------------------------

TfrAllergies::TfrAllergies(QWidget* parent)
    : QFrame(parent),
      lbType(NewPlainLabel(QStringLiteral("Allergy Type:"), this)),
      edAllergyType(new TAllergyTypeComboBox(this)),
      lbSnomed(NewPlainLabel(QStringLiteral("Allergy To:"), this)),
      edAllergyTo(new TSnomedControl(this)),
      lbSeverity(NewPlainLabel(QStringLiteral("Severity:"), this)),
      edSeverity(new THL7LookupComboBox(this)),
      lbDate(NewPlainLabel(QStringLiteral("Date:"), this)),
      eddate(new THL7DateEdit(this)),
      lbReaction(NewPlainLabel(QStringLiteral("Reaction(s):"), this)),
      edReaction(new QPlainTextEdit(this)),
      imgCollapsed(new QToolButton(this)),
      imgExpanded(new QToolButton(this)) {
  setObjectName(QStringLiteral("frAllergies"));
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  resize(653, kCollapsedHeight);
  setFocusPolicy(Qt::ClickFocus);

  edAllergyType->setObjectName(QStringLiteral("edAllergyType"));
  edAllergyType->SetAllowBlankItem(true);
  edAllergyType->SetDisplayHL7Code(false);
  edAllergyType->SetHL7Table(kAllergyTypeTable);
  edSeverity->setObjectName(QStringLiteral("edSeverity"));
  edSeverity->SetAllowBlankItem(true);
  edSeverity->SetDisplayHL7Code(false);
  edSeverity->SetHL7Table(kAllergySeverityTable);
  edAllergyTo->SetMIMSDrug(false);
  edAllergyTo->SetMIMSAllergy(false);
  edAllergyTo->SetTopLevelConcept(TsmTopLevelConcept::tlPharmProduct);
  eddate->SetHL7MinimumMask(kDateMask);
  eddate->SetHL7MaximumMask(kDateMask);
  edReaction->setToolTip(AsPlainText(QString::fromUtf8(kReactionHint)));
  edReaction->setTabChangesFocus(true);
  imgCollapsed->setArrowType(Qt::DownArrow);
  imgCollapsed->setToolTip(QStringLiteral("Expand"));
  imgExpanded->setArrowType(Qt::UpArrow);
  imgExpanded->setToolTip(QStringLiteral("Collapse"));
  for (QToolButton* button : {imgCollapsed, imgExpanded}) {
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
  }
  imgExpanded->hide();

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 3, 4, 3);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  auto* first = new QHBoxLayout;
  first->addWidget(lbType);
  first->addWidget(edAllergyType, 2);
  first->addSpacing(6);
  first->addWidget(lbSnomed);
  first->addWidget(edAllergyTo, 5);
  grid->addLayout(first, 0, 0);
  auto* second = new QHBoxLayout;
  second->addWidget(lbSeverity);
  second->addWidget(edSeverity, 1);
  second->addSpacing(12);
  second->addWidget(lbDate);
  second->addWidget(eddate, 1);
  second->addStretch(2);
  grid->addLayout(second, 1, 0);
  auto* third = new QHBoxLayout;
  third->addWidget(lbReaction, 0, Qt::AlignTop);
  third->addWidget(edReaction, 1);
  grid->addLayout(third, 2, 0);
  grid->setRowStretch(2, 1);
  auto* strip = new QVBoxLayout;
  strip->addWidget(imgCollapsed);
  strip->addWidget(imgExpanded);
  strip->addStretch(1);
  grid->addLayout(strip, 0, 1, 3, 1);

  connect(edAllergyType, &QComboBox::currentIndexChanged, this, [this] { AllergyTypeChanged(); });
  edAllergyTo->OnNewSelected = [this](QObject*) {
    if (OnAllergyChanged) OnAllergyChanged(this);
  };
  // What was typed and not chosen stays in the box, for OK to name.
  FTypedAllergen = new TTypedTermGuard(edAllergyTo, nullptr);
  connect(imgCollapsed, &QToolButton::clicked, this, [this] { ExpandClicked(); });
  connect(imgExpanded, &QToolButton::clicked, this, [this] { CollapseClicked(); });
  FFocusConnection = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget* from, QWidget* to) { FocusMoved(from, to); });
  ResizeDisplay(true);
}

TfrAllergies::~TfrAllergies() {
  disconnect(FFocusConnection);
}

void TfrAllergies::SetExpanded(bool value) {
  FExpanded = value;
  ResizeDisplay(!value);
}

void TfrAllergies::ResizeDisplay(bool collapsed) {
  for (QWidget* widget : {static_cast<QWidget*>(edReaction), static_cast<QWidget*>(lbReaction),
                          static_cast<QWidget*>(eddate), static_cast<QWidget*>(lbDate),
                          static_cast<QWidget*>(edSeverity), static_cast<QWidget*>(lbSeverity)})
    widget->setVisible(!collapsed);
  imgCollapsed->setVisible(collapsed);
  imgExpanded->setVisible(!collapsed);
  setFixedHeight(collapsed ? kCollapsedHeight : kExpandedHeight);
  if (OnHeightChanged) OnHeightChanged();
}

void TfrAllergies::ExpandClicked() {
  SetExpanded(true);
}

void TfrAllergies::CollapseClicked() {
  SetExpanded(false);
  edAllergyTo->SetFocus();
}

void TfrAllergies::ForceSubstance() {
  if (edAllergyTo->TopLevelConcept() == TsmTopLevelConcept::tlSubstance) return;
  edAllergyTo->SetTopLevelConcept(TsmTopLevelConcept::tlSubstance);
  edAllergyTo->Clear();
}

void TfrAllergies::AllergyTypeChanged() {
  const std::string code = edAllergyType->HL7Code();
  if (code == FOldAllergyCode) return;
  FOldAllergyCode = code;
  if (edAllergyTo->MIMSAllergy()) edAllergyTo->SetMIMSAllergy(false);
  if (code.find(kDrugDatabaseMarker) != std::string::npos) {
    // "MIMS_SC" gives "SC": the drug database's kind follows the prefix.
    edAllergyTo->SetAllergyType(code.size() > 5 ? code.substr(5) : std::string());
    edAllergyTo->SetMIMSAllergy(true);
    ForceSubstance();
  } else if (code == kDrugAllergyCode) {
    edAllergyTo->SetChildOf(kDrugAllergenParent);
    if (edAllergyTo->TopLevelConcept() != TsmTopLevelConcept::tlSubstance) {
      edAllergyTo->SetTopLevelConcept(TsmTopLevelConcept::tlSubstance);
      const TRef<IHL7CE> chosen = edAllergyTo->SelectedConcept();
      if (chosen && !chosen->GetIdentifier().empty()) edAllergyTo->Clear();
    }
  } else if (code == kFoodAllergyCode) {
    edAllergyTo->SetChildOf(kFoodAllergenParent);
    ForceSubstance();
  } else if (code == kMiscellaneousAllergyCode) {
    edAllergyTo->SetChildOf(kMiscellaneousAllergenParent);
    ForceSubstance();
  } else {
    edAllergyTo->SetChildOf(std::string());
    edAllergyTo->SetTopLevelConcept(TsmTopLevelConcept::tlSubstance);
  }
}

TRef<IAL1> TfrAllergies::GetAL1() { return AL1Of(edAllergyTo->SelectedConcept()); }

TRef<IAL1> TfrAllergies::AL1AsShown() const { return AL1Of(edAllergyTo->ConceptAsShown()); }

TRef<IAL1> TfrAllergies::AL1Of(const TRef<IHL7CE>& allergen) const {
  if (edAllergyType->currentIndex() < 0) return nullptr;
  if (!allergen || allergen->GetIdentifier().empty()) return nullptr;
  const TRef<IAL1> al1 = Supports<IAL1>(THL7ComboBase::SegmentHolder("AL1"));
  if (!al1) return nullptr;
  const std::string code = edAllergyType->HL7Code();
  if (IsDrugDatabaseKind(code)) {
    al1->SetAllergy_Type(MakeRef<TDefaultCE>(kDrugAllergyCode, kDrugAllergyText, "", "", "", ""));
  } else {
    al1->SetAllergy_Type(MakeRef<TDefaultCE>(code, "", "", "", "", ""));
  }
  al1->setAllergy_Code_Mnemonic_Description(allergen);
  al1->SetAllergy_Severity(MakeRef<TDefaultCE>(edSeverity->HL7Code(), "", "", "", "", ""));
  al1->setIdentification_Date(eddate->HL7DateTime());
  const TRef<IHL7StringList> reactions = al1->GetAllergy_Reaction_List();
  while (reactions && reactions->GetCount() > 0) reactions->Delete(reactions->GetCount() - 1);
  const QStringList lines = edReaction->toPlainText().split(QLatin1Char('\n'));
  std::int32_t repeat = 0;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty()) continue;
    al1->setAllergy_Reaction(repeat++, line.toStdString());
  }
  return al1;
}

std::string TfrAllergies::Problem() { return ProblemWith(edAllergyTo->SelectedConcept()); }

std::string TfrAllergies::ProblemAsShown() const {
  return ProblemWith(edAllergyTo->ConceptAsShown());
}

std::string TfrAllergies::ProblemWith(const TRef<IHL7CE>& allergen) const {
  if (const std::string typed = FTypedAllergen->UnchosenText(); !typed.empty())
    return Format("no allergen was chosen for \"%s\"", {typed});
  const std::string code = edAllergyType->HL7Code();
  if (!IsDrugDatabaseKind(code) || !allergen || allergen->GetIdentifier().empty()) return {};
  if (SameText(allergen->GetNameOfCodingSystem(), code)) return {};
  return Format("the type \"%s\" is not the drug database's kind of its allergen \"%s\"; "
                "choose the allergen again under that type",
                {edAllergyType->currentText().toStdString(), allergen->GetText()});
}

void TfrAllergies::SetAL1(const TRef<IAL1>& value) {
  if (!value) return;
  const TRef<IHL7CE> type = value->GetAllergy_Type();
  const TRef<IHL7CE> allergen = value->getAllergy_Code_Mnemonic_Description();
  const std::string typeCode = type ? type->GetIdentifier() : std::string();
  if (typeCode == kDrugDatabaseAllergyCode) edAllergyTo->SetMIMSAllergy(true);
  const std::string allergenSystem = allergen ? allergen->GetNameOfCodingSystem() : std::string();
  const bool legacyDrugDatabase = typeCode == kDrugDatabaseAllergyCode;
  std::string shownCode = typeCode;
  // A drug-database allergen under "GS" is shown as its kind too, so that it is written back as
  // a drug allergy instead of being dropped for want of a type.
  if ((SameText(typeCode, kDrugAllergyCode) || legacyDrugDatabase) &&
      IsDrugDatabaseKind(allergenSystem))
    shownCode = allergenSystem;
  if (legacyDrugDatabase && shownCode == typeCode) {
    edAllergyType->SetHL7Code(shownCode);
  } else {
    edAllergyType->SetHL7CodeKept(shownCode);
  }
  AllergyTypeChanged();
  edAllergyTo->SetSelectedConcept(allergen);
  const TRef<IHL7CE> severity = value->GetAllergy_Severity();
  edSeverity->SetHL7Code(severity ? severity->GetIdentifier() : std::string());
  eddate->SetHL7DateTime(value->getIdentification_Date());
  QStringList lines;
  for (std::int32_t i = 0; i < value->Allergy_Reaction_count(); ++i)
    lines << QString::fromStdString(value->getAllergy_Reaction(i));
  edReaction->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfrAllergies::FocusMoved(QWidget* from, QWidget* to) {
  const auto inside = [this](const QWidget* widget) {
    return widget && (widget == this || isAncestorOf(widget));
  };
  // Given to the row as a whole, the focus goes on to the type. The type's caption stays when
  // the focus leaves: a filled row still says what its first field holds.
  if (inside(to) && !inside(from) && (to == this || to == parentWidget()))
    edAllergyType->setFocus(Qt::OtherFocusReason);
}

// --- the row ---------------------------------------------------------------------------------

TebAllergiesPanel::TebAllergiesPanel(QWidget* parent) : TebFramePanel(parent) {}

void TebAllergiesPanel::Initialise() {
  if (FFrame) return;
  FFrame = new TfrAllergies(this);
  FFrame->setPalette(palette());
  FFrame->SetExpanded(false);
  HostFrame(FFrame);
  FFrame->OnHeightChanged = [this] { FollowFrame(); };
  FFrame->OnAllergyChanged = [this](TfrAllergies* sender) { AllergyHasChanged(sender); };
}

bool TebAllergiesPanel::isValid() { return FFrame && Valid(FFrame->GetAL1()); }

bool TebAllergiesPanel::ValidAsShown() const { return FFrame && Valid(FFrame->AL1AsShown()); }

bool TebAllergiesPanel::Valid(const TRef<IAL1>& al1) const {
  if (!al1) return false;
  const TRef<IHL7CE> allergen = al1->getAllergy_Code_Mnemonic_Description();
  if (!allergen) return false;
  if (Trim(allergen->GetText()).empty() && Trim(allergen->GetAlternateText()).empty()) return false;
  // A date typed but unreadable would be written as no date.
  return FFrame->eddate->text().trimmed().isEmpty() || !FFrame->eddate->HL7DateTime().empty();
}

void TebAllergiesPanel::ManualFocus() {
  if (FFrame) FFrame->edAllergyType->setFocus(Qt::OtherFocusReason);
}

void TebAllergiesPanel::AllergyHasChanged(TfrAllergies*) {
  if (OnAllergyChanged) OnAllergyChanged(this);
}

void RegisterAllergiesPanel() {
  TebControlGrid::RegisterControlPanelClass(
      kAllergiesPanelClass, [](QWidget* owner) { return new TebAllergiesPanel(owner); });
}

}  // namespace halyard
