// The medicine and allergen search boxes.
#include "medication_ui/MedicationSelectionCombos.h"

#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/types/HL7Contrns.h"
#include "terminology_ui/DrugConceptCombos.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "medication/UClientREST.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxPack.h"
#include "medication/dmMimsIntf.h"
#include "medication/ebQDMedication.h"

namespace halyard {

namespace {

// The flag that keeps the combo's own text changes from searching, cleared however the block
// ends.
class TComboChanging {
 public:
  explicit TComboChanging(TqdSelectionEdit& edit) : FEdit(edit), FWas(edit.Changing()) {
    FEdit.SetChanging(true);
  }
  ~TComboChanging() { FEdit.SetChanging(FWas); }
  TComboChanging(const TComboChanging&) = delete;
  TComboChanging& operator=(const TComboChanging&) = delete;

 private:
  TqdSelectionEdit& FEdit;
  bool FWas;
};

void LogComboException(const Exception& e, const char* locationFmt, int eventNo) {
  // A failing log leaves the combo working.
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, locationFmt, {eventNo}, false);
  });
}

// What the box shows for a concept: its text, else its alternate text (a product row).
std::string ShownText(const TRef<IHL7CE>& ce) {
  if (!ce) return {};
  const std::string text = ce->GetText();
  return text.empty() ? ce->GetAlternateText() : text;
}

}  // namespace

// ---- TebMIMSSelectionCombo

TebMIMSSelectionCombo::TebMIMSSelectionCombo(QWidget* parent)
    : TebSelectionComboBase(parent, true), FSelectedConcept(MakeRef<TDefaultCE>()) {
  Box()->OnFilterChanged = [this](QObject*) { FilterChanged(); };
  Box()->OnNeedDisplayText = [this](TqdSelectionBox*, int index, int, std::string& cellText) {
    cellText = FResultSet && index >= 0 && index < FResultSet->GetCount()
                   ? FResultSet->GetDisplayText(index)
                   : std::string();
  };
  Box()->OnItemSelected = [this](QObject*) { ItemSelected(); };
  FChangeTimer.setSingleShot(true);
  FChangeTimer.setInterval(kMedicationSearchDelayMs);
  connect(&FChangeTimer, &QTimer::timeout, this, [this] { TimerTick(); });
}

TebMIMSSelectionCombo::~TebMIMSSelectionCombo() {
  FChangeTimer.stop();
  Box()->OnFilterChanged = nullptr;
  Box()->OnNeedDisplayText = nullptr;
  Box()->OnItemSelected = nullptr;
}

void TebMIMSSelectionCombo::SetResultSet(TRef<IMIMSResultSet> resultSet) {
  FResultSet = std::move(resultSet);
  if (FResultSet) FResultSet->SetMaxMatches(FMaxMatches);
}

void TebMIMSSelectionCombo::SetMaxMatches(std::int32_t value) {
  FMaxMatches = value;
  if (FResultSet) FResultSet->SetMaxMatches(value);
}

void TebMIMSSelectionCombo::RestartTimer() {
  FChangeTimer.stop();
  FChangeTimer.start();
}

void TebMIMSSelectionCombo::FilterChanged() { RestartTimer(); }

void TebMIMSSelectionCombo::SetFilterSuspended(bool value) {
  FFilterSuspended = value;
  if (!value && FChangeTimer.isActive()) FChangeTimer.stop();
}

TPrescribingMedicationSearchType TebMIMSSelectionCombo::SearchType() const {
  return FResultSet ? FResultSet->GetSearchType() : TPrescribingMedicationSearchType::mstCustom;
}

void TebMIMSSelectionCombo::SetSearchType(TPrescribingMedicationSearchType value) {
  if (!FResultSet || FResultSet->GetSearchType() == value) return;
  FResultSet->ForceRefilter();
  FResultSet->SetSearchType(value);
  RestartTimer();
}

TRef<IHL7CE> TebMIMSSelectionCombo::SelectedConcept() {
  if (FSelectedConcept->GetIdentifier().empty()) FSelectedConcept->SetText(text().toStdString());
  return FSelectedConcept;
}

TRef<IHL7CE> TebMIMSSelectionCombo::ConceptAsShown() const {
  return ConceptWithTypedText(FSelectedConcept, text().toStdString());
}

void TebMIMSSelectionCombo::CopyConcept(const TRef<IHL7CE>& ce) {
  FSelectedConcept = MakeRef<TDefaultCE>();
  if (ce) AssignCE(ce, FSelectedConcept, THL7Version::hl7v_unknown);
}

void TebMIMSSelectionCombo::SetSelectedConcept(const TRef<IHL7CE>& value) {
  CopyConcept(value);
  SetHaveValue(true);
  {
    const TComboChanging changing(*this);
    setText(QString::fromStdString(ShownText(FSelectedConcept)));
  }
  ResetSelectedDetail();
  DoNewSelected();
}

void TebMIMSSelectionCombo::SetNewCE(const TRef<IHL7CE>& ce) {
  const TComboChanging changing(*this);
  CopyConcept(ce);
  ChangeFilter(ShownText(FSelectedConcept));
}

void TebMIMSSelectionCombo::ResetSelection() {
  TebSelectionComboBase::ResetSelection();
  FSelectedConcept = MakeRef<TDefaultCE>();
}

std::string TebMIMSSelectionCombo::GetStatusText(int index) {
  if (index < 0 || !FResultSet || index >= FResultSet->GetCount()) return {};
  return FResultSet->GetDisplayText(index);
}

void TebMIMSSelectionCombo::TimerTick() {
  // A failed search must not leave the timer's slot: it is logged, the box shows no rows and the
  // reason, and the same text searches again after the next change.
  try {
    DoFilter();
    return;
  } catch (const Exception& e) {
    FSearchError = e.Message();
    LogWithoutRaising([&] {
      if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kSearchFailedLocation, false);
    });
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    FSearchError = e.what();
  }
  FLastFilter.clear();
  if (FResultSet) {
    FResultSet->Clear();
    FResultSet->ForceRefilter();
  }
  SetCount(0);
  SetStatusText(FSearchError);
}

void TebMIMSSelectionCombo::DoFilter() {
  FChangeTimer.stop();
  if (!FResultSet) return;
  const TPrescribingMedicationSearchType searchType = FResultSet->GetSearchType();
  if (FFilterSuspended) {
    if (searchType == TPrescribingMedicationSearchType::mstCustom) {
      FLastSearchType = searchType;
      ClearFilter();
      FResultSet->Clear();
    }
    return;
  }
  const std::string filter = Filter();
  if (filter == FLastFilter && searchType == FLastSearchType) return;
  FLastSearchType = searchType;
  SetCount(0);
  FResultSet->SetFilter(filter);
  FSearchError.clear();
  const int count = FResultSet->GetCount();
  SetCount(count);
  FLastFilter = filter;
  if (count < 1) {
    SetSelectedConcept(MakeRef<TDefaultCE>("", filter, "", "", "", ""));
  } else if (count == 1 && SameText(text().toStdString(), FResultSet->GetDisplayText(0))) {
    SetSelectedConcept(FResultSet->GetConcept(0));
  } else {
    SetPopupWidthMaxExample(FResultSet->MaxTextExample());
    if (isVisible()) ShowPopup();
  }
}

void TebMIMSSelectionCombo::ItemSelected() {
  {
    const TComboChanging changing(*this);
    const int index = Box()->LastSelectedIndex();
    if (!FResultSet || index < 0 || index >= FResultSet->GetCount()) return;
    FSelectedConcept = FResultSet->GetConcept(index);
    ResetSelectedDetail();
    FChangeTimer.stop();
    FLastFilter.clear();
    setText(QString::fromStdString(ShownText(FSelectedConcept)));
    setCursorPosition(static_cast<int>(text().size()));
    SetCount(0);
    HidePopup();
    SetHaveValue(true);
  }
  DoNewSelected();
}

void TebMIMSSelectionCombo::DoNewSelected() {
  if (OnNewSelected) {
    try {
      OnNewSelected(this);
    } catch (const Exception& e) {
      HandleNotifyError(e, 1);
    }
  }
  if (OnNewConcept) {
    try {
      OnNewConcept(this);
    } catch (const Exception& e) {
      HandleNotifyError(e, 2);
    }
  }
}

// ---- TebMIMSSelectionComboDrug

TebMIMSSelectionComboDrug::TebMIMSSelectionComboDrug(QWidget* parent)
    : TebMIMSSelectionCombo(parent), FSelectedDrug(MakeRef<TebDrug>()) {
  SetResultSet(MakeRef<TMIMSResultSetDrug>());
}

TebMIMSSelectionComboDrug::~TebMIMSSelectionComboDrug() = default;

void TebMIMSSelectionComboDrug::ResetSelectedDetail() { FSelectedDrug = nullptr; }

void TebMIMSSelectionComboDrug::HandleNotifyError(const Exception& e, int eventNo) {
  LogComboException(e, kDrugComboNotifyLocation, eventNo);
}

void TebMIMSSelectionComboDrug::ResetSelection() {
  TebMIMSSelectionCombo::ResetSelection();
  FSelectedDrug = nullptr;
}

void TebMIMSSelectionComboDrug::SetNewCE(const TRef<IHL7CE>& ce) {
  const TComboChanging changing(*this);
  TebMIMSSelectionCombo::SetNewCE(ce);
  if (ce && ce->GetNameOfCodingSystem() == kMIMSCodingSystem) LoadDrug(ce->GetIdentifier());
}

TRef<IebDrug> TebMIMSSelectionComboDrug::SelectedDrug() {
  if (!FSelectedDrug) {
    const TRef<IHL7CE> ce = SelectedConcept();
    // A product row keeps its MIMS code in the alternate components.
    const bool alternateMIMS = ce->GetNameOfCodingSystem() != kMIMSCodingSystem &&
                               ce->GetNameOfAlternateCodingSystem() == kMIMSCodingSystem;
    LoadDrug(alternateMIMS ? ce->GetAlternateIdentifier() : ce->GetIdentifier());
  }
  return FSelectedDrug;
}

void TebMIMSSelectionComboDrug::LoadDrug(const std::string& code) {
  FSelectedDrug = MakeRef<TebDrug>();
  if (code.empty()) return;
  const std::string prodCode = code.substr(0, code.find(':'));
  TdmVQQ vqq;
  vqq.Build_Mims_Query_Abbrev_Product_By_prodcode(prodCode);
  const TRef<IMIMS_ACCESS> reply =
      CreateMimsAccess(vqq.Execute(THL7MessageType::mtMASTER, kDefaultServerName));
  FSelectedDrug->ReadMimsDrug(reply->GetMIMS_ABBREV_DRUG());
}

// ---- TebMIMSSelectionComboAllergy

TebMIMSSelectionComboAllergy::TebMIMSSelectionComboAllergy(QWidget* parent)
    : TebMIMSSelectionCombo(parent) {
  SetResultSet(MakeRef<TMIMSResultSetAllergy>());
}

std::string TebMIMSSelectionComboAllergy::SelectedAllergy() {
  return SelectedConcept()->GetIdentifier();
}

void TebMIMSSelectionComboAllergy::SetAllergyType(const std::string& value) {
  FAllergyType = value;
  ResultSet()->SetFilterType(value);
}

void TebMIMSSelectionComboAllergy::HandleNotifyError(const Exception& e, int eventNo) {
  LogComboException(e, kAllergyComboNotifyLocation, eventNo);
}

// ---- The catalogue combos

void TCatalogueSelectionCombo::HandleNotifyError(const Exception& e, int) { e.Raise(); }

void TCatalogueSelectionCombo::TextChanged() {
  TebMIMSSelectionCombo::TextChanged();
  FSelectedFromList = ResultSet()->HasDisplayText(text().toStdString());
}

TMedicationSelectionCombo::TMedicationSelectionCombo(QWidget* parent)
    : TCatalogueSelectionCombo(parent) {
  SetResultSet(MakeRef<TMedicationResultSet>());
}

TMedicationSelectionCombo::~TMedicationSelectionCombo() = default;

void TMedicationSelectionCombo::ResetSelectedDetail() { FPack = nullptr; }

void TMedicationSelectionCombo::ResetSelection() { FPack = nullptr; }

void TMedicationSelectionCombo::SetNewCE(const TRef<IHL7CE>& ce) {
  const TComboChanging changing(*this);
  setToolTip(QString());
  TebMIMSSelectionCombo::SetNewCE(ce);
  if (ce && ce->GetNameOfCodingSystem() == kMIMSCodingSystem) LoadPack(ce->GetIdentifier());
}

TRef<TRxPack> TMedicationSelectionCombo::SelectedPack() {
  if (!FPack && FErrorString.empty()) {
    const std::string id = SelectedConcept()->GetIdentifier();
    if (!id.empty()) LoadPack(id);
  }
  return FPack;
}

void TMedicationSelectionCombo::LoadPack(const std::string& code) {
  const TRef<TClientPrescribableRESTViaHL7> call = MakeRef<TClientPrescribableRESTViaHL7>();
  call->SetURL(kPackLookupURL);
  call->SetParameters("PK", code);
  call->Execute();
  if (call->GetResponseNo() == 200) {
    FPack = TRxPack::FromJSON(call->GetResponse());
  } else if (FErrorString.empty()) {
    FErrorString = Format(kPackNotFoundInMIMSVersion, {SelectedConcept()->GetText(), code});
  }
}

// ---- TPrescribingMedicationSelectionCombo

TPrescribingMedicationSelectionCombo::TPrescribingMedicationSelectionCombo(QWidget* parent)
    : TCatalogueSelectionCombo(parent) {
  SetResultSet(MakeRef<TPrescribingMedicationResultSet>());
  SetSearchType(TPrescribingMedicationSearchType::mstBoth);
}

TPrescribingMedicationSelectionCombo::~TPrescribingMedicationSelectionCombo() = default;

void TPrescribingMedicationSelectionCombo::ResetSelectedDetail() { FPrescribableItem = nullptr; }

void TPrescribingMedicationSelectionCombo::ResetSelection() { FPrescribableItem = nullptr; }

TRef<IPrescribableItem> TPrescribingMedicationSelectionCombo::RetrieveSelectedPrescribableItem(
    const std::string& id) {
  const TRef<TClientPrescribableRESTViaHL7> call = MakeRef<TClientPrescribableRESTViaHL7>();
  call->SetURL(kPrescribableItemURL);
  call->SetParameters("id", id);
  call->SetParameters("fetchAll", "true");
  call->Execute();
  if (call->GetResponseNo() != 200) throw CreateRESTException(*call);
  return TPrescribableItem::FromJSON(call->GetResponse());
}

TRef<IPrescribableItem> TPrescribingMedicationSelectionCombo::SelectedPrescribableItem() {
  if (!FPrescribableItem) {
    const std::string id = SelectedConcept()->GetIdentifier();
    if (!id.empty() && id != "0") FPrescribableItem = RetrieveSelectedPrescribableItem(id);
  }
  return FPrescribableItem;
}

void TPrescribingMedicationSelectionCombo::SetNewCE(const TRef<IHL7CE>& ce) {
  const TComboChanging changing(*this);
  TebMIMSSelectionCombo::SetNewCE(ce);
  if (!ce) return;
  const std::string system = ce->GetNameOfCodingSystem();
  if (system == kMIMSCodingSystem) {
    const std::string id = ce->GetIdentifier();
    FPrescribableItem = id == "0" ? nullptr : RetrieveSelectedPrescribableItem(id);
  } else if (system == kCustomDrugCodingSystem) {
    ResetSelection();
  }
}

}  // namespace halyard
