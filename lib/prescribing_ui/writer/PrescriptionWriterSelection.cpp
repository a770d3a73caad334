// Choosing the medicine: a prescribable, one of its packs or a custom drug, and what the chosen
// pack sets on the item and the controls.
#include "prescribing_ui/writer/PrescriptionWriterPresenter.h"

#include <algorithm>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "medication/UClientREST.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxMTP.h"
#include "medication/URxPack.h"
#include "prescribing/ebMedicationItem.h"
#include "prescribing/ebMedicationItemStates.h"
#include "prescribing/ebPrescriptionIntf.h"

namespace halyard {

namespace {

constexpr const char* kWriterMTPURL = "prescribable/lookup/prescribable/mtp";
constexpr const char* kWriterPackCodeType = "PK";
// The supplementary flags that decide how the brand prints.
constexpr std::uint8_t kWriterBrandLockedFlag = 8;
constexpr std::uint8_t kWriterBrandSuggestedFlag = 9;

// Sets the loading flag for a scope and puts it back to false at its end, also on failure.
class TWriterLoadingScope {
 public:
  explicit TWriterLoadingScope(bool& flag) : FFlag(flag) { FFlag = true; }
  // The end value is a plain false, not the value found at the start, so an inner scope that ends
  // also ends the loading of the scope around it.
  ~TWriterLoadingScope() { FFlag = false; }
  // Copying is barred because a second object's destructor would clear the flag while the first
  // scope is still loading.
  TWriterLoadingScope(const TWriterLoadingScope&) = delete;
  TWriterLoadingScope& operator=(const TWriterLoadingScope&) = delete;

 private:
  bool& FFlag;
};

// The whole text must parse as an integer: "30" passes, while "2 x 30" or an empty text does not.
// Callers use the answer to decide whether the quantity box may be edited, and the parsed value is
// dropped.
bool WriterIsWholeNumber(const std::string& text) {
  int value = 0;
  return TryStrToInt(text, value);
}

// Sets the text and runs the control's change handler also when the text was already there.
void WriterSetTextAndRun(TWriterControl& control, const std::string& text) {
  if (control.Text() == text) {
    if (control.OnChange) control.OnChange();
  } else {
    control.SetText(text);
  }
}

// The pack code token `index` of the pack's first "PK" mapping; "" when there is none.
std::string WriterPackCodeToken(const TRef<TRxPack>& pack, int index) {
  // Every link from the pack to its first mapping may be null, and each gap ends in an empty code,
  // so callers can compare codes without checking the pack first.
  if (!pack) return {};
  const TRef<IRxCodeMappings> mappings = pack->GetMappings();
  if (!mappings) return {};
  const TRef<IRxCodeMappings> codes = mappings->WithCodeType(kWriterPackCodeType);
  const TRef<IRxCodeMappingItem> first = codes ? codes->FirstMapping() : nullptr;
  return first ? first->GetToken(index) : std::string();
}

}  // namespace

// The comparison ignores case, so "NIL" and "nil" both become "0". Any other text, the empty one
// included, passes through unchanged.
std::string WriterRepeatsText(const std::string& pbsRepeats) {
  return SameText(pbsRepeats, "NIL") ? std::string("0") : pbsRepeats;
}

// ---------------------------------------------------------------------------------------------
// Pack codes

std::string TPrescriptionWriterPresenter::GetPackProdCode(const TRef<TRxPack>& APack) {
  // The position in the mapping decides the meaning: token 0 is the product code, token 1 the form
  // code and token 2 the pack code, as this method and the next two read them.
  return WriterPackCodeToken(APack, 0);
}

std::string TPrescriptionWriterPresenter::GetPackFormCode(const TRef<TRxPack>& APack) {
  return WriterPackCodeToken(APack, 1);
}

std::string TPrescriptionWriterPresenter::GetPackPackCode(const TRef<TRxPack>& APack) {
  return WriterPackCodeToken(APack, 2);
}

// ---------------------------------------------------------------------------------------------
// The look-up frame's three reactions

void TPrescriptionWriterPresenter::frMedicationLookupPrescribableSelected(
    const TRef<IPrescribableItem>& APrescribable) {
  FIsCustomDrug = false;
  ClearMedication();
  SetSelectedPrescribable(APrescribable);
  if (FPrescriptionMedication) FPrescriptionMedication->SetName({});
  SetScriptID({});
  // The first pack stands in for the whole prescribable until a pack is chosen. This has to follow
  // SetSelectedPrescribable, which empties the product code through ClearMedication.
  std::string prodCode;
  if (APrescribable) {
    const TRef<TRxPackList> packs = APrescribable->GetPacks();
    if (packs && packs->GetCount() > 0) prodCode = GetPackProdCode(packs->GetRxPack(0));
  }
  SetProdCode(prodCode);
}

// Swaps the prescribable and drops everything that hung on the old one. ClearMedication is called
// here as well because SetPack(nullptr) reaches ApplyPack, and the clearing done there, only when
// a pack was applied before.
void TPrescriptionWriterPresenter::SetSelectedPrescribable(const TRef<IPrescribableItem>& Value) {
  FSelectedPrescribable = Value;
  ClearMedication();
  SetPack(nullptr);
  ClearInformation(kWriterInfoNotSelected);
  LoadBrowserHTML(FControls.webAuthority, {});
  LoadBrowserHTML(FControls.webIndications, {});
}

// Takes one of two paths. For a custom drug the pack goes to the item only and FPack is left
// alone, so ApplyPack does not run; otherwise the pack is applied in full through SetPack.
void TPrescriptionWriterPresenter::frMedicationLookupNewSelected(const TRef<TRxPack>& APack) {
  if (FIsCustomDrug) {
    // A custom drug keeps its own name, dose and script type; the pack only lends its counts.
    if (FPrescriptionMedication) FPrescriptionMedication->SetPack(APack);
    if (!APack) return;
    FControls.edtRepeats.SetText(WriterRepeatsText(APack->PBSRepeats()));
    const std::string quantity = APack->DefaultScriptQuantityExtended();
    FControls.edtQuantity.SetText(quantity);
    FControls.edtQuantity.SetEnabled(WriterIsWholeNumber(quantity));
    return;
  }
  if (!APack) return;
  // Runs before anything is changed: it throws when the server does not answer 200, and the pack
  // applied earlier then stays in place.
  LoadMedicinalTradeProducts();
  SetPack(APack);
  if (FPrescriptionMedication)
    FPrescriptionMedication->SetName(APack->IsTPUU() ? APack->ProductPackNameExtended()
                                                     : APack->GetDescription());
  // Both numbers are emptied on every choice of a pack, so a number typed for one pack is not
  // carried over to the next.
  FControls.edtAuthorityNumber.SetText({});
  FControls.edtARN.SetText({});
  const std::string prodCode = GetPackProdCode(APack);
  const std::string formCode = GetPackFormCode(APack);
  ShowProductImages(prodCode, formCode, GetPackPackCode(APack));
  // After a real change of pack, ApplyPack has already stored these codes and the test finds them
  // equal. They can still differ when SetPack was handed the pack it already held and skipped
  // ApplyPack.
  if (!SameText(prodCode, FProdCode) || !SameText(formCode, FFormCode)) {
    SetProdCode(prodCode);
    SetFormCode(formCode);
  }
}

void TPrescriptionWriterPresenter::frMedicationLookupCustomDrugEntered() {
  // Has to come first: with a pack applied, it sets the item's pack to null through SetPack, which
  // would wipe out the custom pack given to the item below.
  if (FSelectedPrescribable) SetSelectedPrescribable(nullptr);
  const TRef<TRxPack> customPack = FView.LookupCustomPack();
  if (FPrescriptionMedication) FPrescriptionMedication->SetPack(customPack);
  // FPack is emptied directly, not through SetPack, so the item keeps the custom pack it was just
  // given. The two update calls that SetPack would have made therefore follow here.
  FPack = nullptr;
  actProductInformationUpdate();
  actCMIUpdate();
  SetProdCode({});
  ClearInformation(kWriterInfoCustom);
  // Empties the dose box among others, so it must run before the name and dose of the custom drug
  // are filled in.
  ClearMedication();
  const std::string name = FView.LookupText();
  if (!name.empty()) {
    if (FPrescriptionMedication) FPrescriptionMedication->SetName(name);
    if (customPack)
      FControls.edtDose.SetText(Trim(customPack->GetActiveAmount()) + " " +
                                Trim(customPack->GetActiveUnits()));
  }
  if (FPrescriptionMedication)
    FPrescriptionMedication->SetPrescriptionType(TPrescriptionType::ptPrivate);
  // Must stay after ClearMedication, which resets this flag to false. While it is true, choosing a
  // pack in the look-up takes the custom path of frMedicationLookupNewSelected.
  FIsCustomDrug = true;
  FCustomPack = customPack;
}

// ---------------------------------------------------------------------------------------------
// Applying a pack

void TPrescriptionWriterPresenter::SetPack(const TRef<TRxPack>& APack) {
  // Compares object identity, not codes: another object for the same product counts as a new pack
  // and refills the controls, while the same object keeps what the user has typed.
  if (APack.get() != FPack.get()) {
    FPack = APack;
    if (FPrescriptionMedication) FPrescriptionMedication->SetPack(FPack);
    TWriterControls& c = FControls;
    if (FPack) {
      std::string flagText;
      // Flag 8 is tested first and wins when a pack carries both flags. Ticked and disabled
      // together is the state UpdateActiveIngredientPrescribingType looks for, along with this
      // flag, to choose brand-only printing.
      if (FPack->RetrievePackSuppFlag(kWriterBrandLockedFlag, flagText)) {
        c.cbPrintBrandName.SetChecked(true);
        c.cbPrintBrandName.SetEnabled(false);
        c.lblPrescribingInfo.SetCaption(flagText);
        c.lblPrescribingInfo.SetVisible(true);
      } else if (FPack->RetrievePackSuppFlag(kWriterBrandSuggestedFlag, flagText)) {
        // Flag 9 only ticks the box in advance; it stays enabled, so the user can still untick it.
        c.cbPrintBrandName.SetChecked(true);
        c.cbPrintBrandName.SetEnabled(true);
        c.lblPrescribingInfo.SetCaption(flagText);
        c.lblPrescribingInfo.SetVisible(true);
      } else {
        c.cbPrintBrandName.SetEnabled(true);
        // With neither flag, an MPUU pack starts unticked and any other pack starts ticked.
        c.cbPrintBrandName.SetChecked(!FPack->IsMPUU());
        c.lblPrescribingInfo.SetCaption(kWriterNeitherLEMINorLMBC);
        c.lblPrescribingInfo.SetVisible(false);
      }
      // Only the value 1 allows substitution. Any other value ticks "not permitted" and locks the
      // box, so the user cannot lift the ban.
      const bool substitutionAllowed = FPack->GetAllowBrandSubstitution() == 1;
      c.cbBrandSubstitutionNotPermitted.SetChecked(!substitutionAllowed);
      c.cbBrandSubstitutionNotPermitted.SetEnabled(substitutionAllowed);
      c.memoInstructions.SetText(FPack->GetFoodAdvice());
    } else {
      c.cbPrintBrandName.SetChecked(false);
      c.cbPrintBrandName.SetEnabled(true);
      c.cbBrandSubstitutionNotPermitted.SetChecked(false);
      c.cbBrandSubstitutionNotPermitted.SetEnabled(true);
      c.lblPrescribingInfo.SetCaption({});
      c.lblPrescribingInfo.SetVisible(false);
      c.memoInstructions.SetText({});
    }
    ApplyPack();
    actProductInformationUpdate();
    actCMIUpdate();
  }
  // Runs for an unchanged pack too. It has to come after ApplyPack, because UpdateQuantityFlags
  // returns at once while the loading flag is set.
  UpdateQuantityFlags();
}

namespace {

// The script types a pack allows: which buttons are enabled, which one is selected and whether
// "Has received authority previously" shows. A row that does not apply changes nothing.
struct TWriterScriptTypeRow {
  bool Applies = false;
  // The three buttons start enabled, and the rules for a pack only take buttons away.
  bool PBSEnabled = true;
  bool PrivateEnabled = true;
  bool RPBSEnabled = true;
  // The button selected: 0 PBS, 1 Private, 2 RPBS; -1 PBS only when Private was selected; -2 as
  // it was.
  int Select = -2;
  bool ReceivedAuthority = false;
};

// Without a pack the writer offers what a non-PBS pack without a DVA number offers.
TWriterScriptTypeRow WriterPrivateOnlyRow() {
  TWriterScriptTypeRow row;
  row.Applies = true;
  row.PBSEnabled = row.RPBSEnabled = false;
  row.Select = 1;
  return row;
}

// The order of the tests matters: a non-PBS pack is settled first, whatever its authority type.
// The DVA number counts only there, where it opens RPBS while Private is still the one selected.
TWriterScriptTypeRow WriterScriptTypesFor(TRxPack& pack, bool haveDVANumber) {
  TWriterScriptTypeRow row;
  row.Applies = true;
  const TAuthorityType authority = pack.AuthorityType();
  const bool restrictedOrNone =
      authority == TAuthorityType::authRestricted || authority == TAuthorityType::authNone;
  if (pack.IsNonPBS()) {
    row.PBSEnabled = false;
    row.RPBSEnabled = haveDVANumber;
    row.Select = 1;
  } else if (restrictedOrNone) {
    if (pack.IsRPBSOnly()) {
      row.PBSEnabled = false;
      row.Select = 2;
    } else {
      row.Select = -1;
    }
  } else if (authority == TAuthorityType::authStreamlined) {
    row.Select = -1;
    row.ReceivedAuthority = true;
  } else if (authority == TAuthorityType::authTelephone) {
    row.ReceivedAuthority = true;
    if (pack.IsRPBSOnly()) {
      row.PBSEnabled = false;
      row.Select = 2;
    } else {
      row.Select = -1;
    }
  } else {
    // An authority type outside the four above leaves the buttons and the selection as they were.
    row.Applies = false;
  }
  return row;
}

void WriterApplyScriptTypes(TWriterControls& c, const TWriterScriptTypeRow& row) {
  if (!row.Applies) return;
  c.rbPBS.SetEnabled(row.PBSEnabled);
  c.rbPrivate.SetEnabled(row.PrivateEnabled);
  c.rbRPBS.SetEnabled(row.RPBSEnabled);
  c.pnlReceivedAuthority.SetVisible(row.ReceivedAuthority);
  switch (row.Select) {
    case 0:
      c.rbPBS.SetChecked(true);
      break;
    case 1:
      c.rbPrivate.SetChecked(true);
      break;
    case 2:
      c.rbRPBS.SetChecked(true);
      break;
    case -1:
      // A selected RPBS survives. If a non-PBS pack had selected Private, a following restricted
      // pack moves the choice to PBS; had the user picked RPBS, it would stay.
      if (c.rbPrivate.Checked()) c.rbPBS.SetChecked(true);
      break;
    default:
      break;
  }
}

}  // namespace

// Fills the controls from FPack, or empties them when there is none. SetPack calls it after
// storing the new pack, while FProdCode and FFormCode still hold the previous codes, which the
// test for a changed product relies on.
void TPrescriptionWriterPresenter::ApplyPack() {
  TWriterControls& c = FControls;
  // Stays true without a pack, so the interactions are refreshed after a clearing too. The
  // abbreviated information is not started then, since ClearMedication has emptied FProdCode.
  bool packChanged = true;
  // Keeps UpdateQuantityFlags from working on half-filled fields while the texts below are set one
  // by one.
  TWriterLoadingScope loading(FisLoading);
  c.dtStartDate.SetDate(Date());
  if (FPack) {
    TRxPack& pack = *FPack;
    const bool haveDVA = FPrescriptionData && FPrescriptionData->GetHaveDVANumber();
    WriterApplyScriptTypes(c, WriterScriptTypesFor(pack, haveDVA));
    const bool section100 = pack.IsSection100();
    // Overrides the row just applied, so it must come after it. For a non-PBS Section 100 pack the
    // row disables PBS and selects Private; this enables PBS again, moves the selection there and
    // then disables Private.
    if (section100) {
      c.rbPBS.SetEnabled(true);
      if (c.rbPrivate.Checked()) c.rbPBS.SetChecked(true);
      c.rbPrivate.SetEnabled(false);
    }
    const TRef<IPrescriber> prescriber =
        FPrescriptionData ? FPrescriptionData->GetPrescriber() : nullptr;
    const std::string state = prescriber ? prescriber->GetState() : std::string();
    // The answer depends on the prescriber's state. actSaveAndPrintExecute reads the flag to
    // decide whether a new prescription needs the pass phrase.
    if (prescriber && !state.empty()) FIsSchedule8Medicine = pack.IsControlledSubstance(state);
    FIsMinIntervalRequired = pack.IsMinIntervalRequired(state);
    // Uses the raw repeats text: "5" gives 5 and enables the box, while "NIL" or an empty text
    // falls back to 0 and disables it. A Section 100 pack disables it whatever its repeats.
    const bool repeatsAllowed = StrToIntDef(pack.PBSRepeats(), 0) >= 1 && !section100;
    c.cbRegulation24.SetChecked(false);
    c.cbRegulation24.SetEnabled(repeatsAllowed);
    WriterSetTextAndRun(c.edtDose, pack.LikelyDose());
    const std::string route = pack.LikelyRoute();
    if (!route.empty()) {
      c.edtRoute.SelectCode(route);
      edtRouteChange();
    }
    c.edtRepeats.SetText(WriterRepeatsText(pack.PBSRepeats()));
    const std::string quantity = pack.DefaultScriptQuantityExtended();
    c.edtQuantity.SetText(quantity);
    c.edtQuantity.SetEnabled(WriterIsWholeNumber(quantity));
    if (pack.IsMPUU())
      ClearInformation(kWriterInfoGeneric);
    else
      ShowAdditionalInformation();
    const std::string prodCode = GetPackProdCode(FPack);
    const std::string formCode = GetPackFormCode(FPack);
    // Compared before the new codes are stored, or it would always find them equal. Another pack
    // size with the same product and form codes gives false, and the interactions and abbreviated
    // information are not loaded again.
    packChanged = !(SameText(prodCode, FProdCode) && SameText(formCode, FFormCode));
    SetProdCode(prodCode);
    SetFormCode(formCode);
  } else {
    ClearMedication();
    // ClearMedication ends the loading it set; the rest of this step is still loading.
    FisLoading = true;
    WriterApplyScriptTypes(c, WriterPrivateOnlyRow());
  }
  // Called with a null pack as well, which replaces the previous pack's authorities with the blank
  // row.
  LoadStreamlinedAuthorities(FPack);
  WriterSetTextAndRun(c.mmoClinicalJustification,
                      HTMLToPlainText(RestrictedIndicationHTML(FPack, false)));
  LoadBrowserHTML(c.webIndications, RestrictedIndicationHTML(FPack, true));
  if (packChanged) {
    UpdateInteractions();
    if (!FProdCode.empty()) StartAbbreviatedInformation(FProdCode);
  }
  if (c.edtDose.Visible() && c.edtDose.Enabled()) c.edtDose.SetFocus();
}

// Reads the pack from the item, not from FPack, which is null for a custom drug. Without a pack
// the official quantity flags are left alone, but the authority type is still updated.
void TPrescriptionWriterPresenter::UpdateQuantityFlags() {
  if (FisLoading || !FPrescriptionMedication) return;
  IQDMedicationItem& item = *FPrescriptionMedication;
  // The item's pack: the applied pack, or the pack a custom drug was given (its own or one
  // chosen for its quantity and repeats), whose authority the script-type change applied.
  const TRef<TRxPack> pack = item.GetPack();
  if (pack) SetOfficialQuantityFlags(item, *pack);
  item.UpdateAuthorityType(pack);
}

// Resets the fields, codes and flags of the chosen medicine but leaves FPack and
// FSelectedPrescribable as they are; callers change those themselves. Whatever a caller wants to
// keep in these fields must be set after this call.
void TPrescriptionWriterPresenter::ClearMedication() {
  TWriterLoadingScope loading(FisLoading);
  TWriterControls& c = FControls;
  ShowProductImages({}, {}, {});
  SetProdCode({});
  SetFormCode({});
  c.pnlAuthority.SetVisible(false);
  c.pnlARN.SetVisible(false);
  for (TWriterControl* control :
       {&c.edtDose, &c.edtRepeats, &c.edtQuantity, &c.memoInstructions, &c.mmoClinicalJustification,
        &c.edtIndicationCustom, &c.edtRepeatsInterval, &c.edtFrequency})
    control->SetText({});
  c.dtEndDate.SetDate(kEmptyItemDate);
  // The previous pack may have locked the box because its quantity was not a whole number.
  c.edtQuantity.SetEnabled(true);
  if (FPrescriptionMedication) FPrescriptionMedication->SetIndication({});
  c.chkReceivedAuthorityPreviously.SetChecked(false);
  FIsCustomDrug = false;
  FIsSchedule8Medicine = false;
  FIsMinIntervalRequired = false;
}

// Fetches the products of the selected prescribable and stores them on it; without one it does
// nothing. On any answer but 200 it throws before storing, so the products held earlier stay.
void TPrescriptionWriterPresenter::LoadMedicinalTradeProducts() {
  if (!FSelectedPrescribable) return;
  const TRef<IClientREST> call = MakeRef<TClientPrescribableRESTViaHL7>();
  call->SetURL(kWriterMTPURL);
  call->SetParameters("Id", IntToStr(FSelectedPrescribable->GetID()));
  call->Execute();
  if (call->GetResponseNo() != 200)
    throw EQDException(Format(kWriterMTPLookupFailed, {call->GetRESTURL(), call->GetResponseNo()}));
  FSelectedPrescribable->SetMedicinalTradeProducts(
      TRxMedicinalTradeProducts::FromJSON(call->GetResponse()));
}

void TPrescriptionWriterPresenter::LoadStreamlinedAuthorities(const TRef<TRxPack>& APack) {
  std::vector<std::vector<std::string>> rows;
  // A null pack, a list of another type and an empty list all end the same way, as the single
  // blank row added below.
  const TRef<TRxStreamlinedAuthorityList> authorities =
      APack ? Supports<TRxStreamlinedAuthorityList>(APack->GetStreamlinedAuthorities()) : nullptr;
  if (authorities) {
    authorities->Sort();
    for (const TRef<IRxStreamlinedAuthorityItem>& authority : authorities->Items())
      rows.push_back({authority->GetAuthorityCode(), authority->GetIndication()});
  }
  // The grid keeps one empty data row below its header when there is no authority.
  if (rows.empty()) rows.push_back({{}, {}});
  FControls.grdStreamlinedAuthority.SetItems(
      {kWriterStreamlinedAuthorityHeader, kWriterStreamlinedIndicationHeader});
  FControls.grdStreamlinedAuthority.SetRows(std::move(rows));
}

}  // namespace halyard
