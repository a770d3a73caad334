/*
 * Holds the behaviour of a prescribed medicine: change events, validity, comparison, copying and
 * the choice of authority type, plus the sorting and lookup of the list that holds such items.
 * Setters store a value and then fire the matching handler, so a handler reads the new state.
 * UpdateAuthorityType combines a pack's authority with the item's prescription type, quantity flag
 * and repeats, and the result decides which authority fields GetIsValid demands. Prescription
 * type, quantity flag, repeats and the item's own pack therefore have to be set before
 * UpdateAuthorityType is called.
 */
#include "prescribing/ebMedicationItem.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"

namespace halyard {

namespace {

bool Blank(const std::string& text) { return Trim(text).empty(); }

// An unset handler is an empty std::function, and calling one throws std::bad_function_call, hence
// the test.
void Fire(const TItemNotifyEvent& event, IQDMedicationItem* sender) {
  if (event) event(sender);
}

// The generic name of the first ingredient of the item's pack; false when there is none.
bool GenericKey(const TRef<IQDMedicationItem>& item, std::string& key) {
  // Each link may be null, including the item itself, since GetMedication returns null for an
  // entry that is no item. On false the key is left untouched. An empty generic name still counts
  // as a key and sorts before the others.
  if (!item) return false;
  const TRef<TRxPack> pack = item->GetPack();
  if (!pack) return false;
  const TRef<IRxIngredients> ingredients = pack->GetAllIngredients();
  if (!ingredients) return false;
  const TRef<IRxIngredientItem> first = ingredients->GetIngredient(0);
  if (!first) return false;
  key = first->GetGeneric();
  return true;
}

}  // namespace

TQDMedicationItem::~TQDMedicationItem() {
  FPack = nullptr;
  FPrescriptionData = nullptr;
}

void TQDMedicationItem::SetQuantity(const std::string& value) {
  // The text is compared exactly, so "1" and "1 " count as different quantities and fire the
  // event.
  if (value == FQuantity) return;
  FQuantity = value;
  Fire(FOnQuantityChanged, this);
}

void TQDMedicationItem::SetRepeats(const std::int32_t& value) {
  // This test also ends recursion: a handler that sets the same value again returns here.
  if (value == FRepeats) return;
  FRepeats = value;
  Fire(FOnRepeatsChanged, this);
}

void TQDMedicationItem::SetPrescriptionType(const TPrescriptionType& value) {
  if (value == FPrescriptionType) return;
  FPrescriptionType = value;
  Fire(FOnPrescriptionTypeChanged, this);
}

void TQDMedicationItem::SetRestrictionType(const TRestrictionType& value) {
  if (value == FRestrictionType) return;
  FRestrictionType = value;
  Fire(FOnRestrictionTypeChanged, this);
}

void TQDMedicationItem::SetAuthorityType(const TAuthorityType& value) {
  // There is no equality test, so a handler that calls this setter on its sender re-enters itself
  // even with an unchanged value.
  FAuthorityType = value;
  Fire(FOnAuthorityTypeChanged, this);
}

void TQDMedicationItem::SetStartDate(const TDateTime& value) {
  FStartDate = value;
  Fire(FOnStartDateChanged, this);
}

bool TQDMedicationItem::GetIsCustomDrug() { return Blank(GetDrugID()); }

bool TQDMedicationItem::GetIsSection100Drug() {
  // Reads the item's current authority type, not the pack's, so the answer can change after
  // UpdateAuthorityType.
  return FAuthorityType == TAuthorityType::authSec100;
}

bool TQDMedicationItem::GetAuthorityRequired() {
  switch (FAuthorityType) {
    case TAuthorityType::authTelephone:
    case TAuthorityType::authIncreaseMaximumQuantity:
    case TAuthorityType::authIncreaseNumberRepeats:
    case TAuthorityType::authRPBSUnlistedforRepat:
      return true;
    // Streamlined authority lands here too; it is reported by GetAuthorityStreamlinedRequired
    // instead.
    default:
      return false;
  }
}

bool TQDMedicationItem::GetAuthorityStreamlinedRequired() {
  return FAuthorityType == TAuthorityType::authStreamlined;
}

bool TQDMedicationItem::GetIsValid() {
  // Blank-only text counts as missing. The initial quantity "0" and zero repeats both pass;
  // negative repeats fail.
  const bool baseValid = !Blank(GetFrequency()) && !Blank(GetInstructions()) &&
                         !Blank(GetName()) && !Blank(FQuantity) && FRepeats >= 0 &&
                         !Blank(GetRoute()) && !Blank(GetStrength());
  if (!baseValid) return false;
  switch (FAuthorityType) {
    case TAuthorityType::authTelephone:
    case TAuthorityType::authIncreaseMaximumQuantity:
    case TAuthorityType::authIncreaseNumberRepeats:
      return !Blank(GetAuthorityApprovalNumber()) && !Blank(GetAuthorityFormNumber());
    case TAuthorityType::authStreamlined:
      return !Blank(GetStreamlinedAuthorityCode()) && !Blank(GetAuthorityIndication());
    default:
      return true;
  }
}

std::string TQDMedicationItem::GetAsString() {
  return FPack ? FPack->ProductPackName() : GetName();
}

void TQDMedicationItem::Validate(const TRef<IPrescriptionNotice>&) {}

bool TQDMedicationItem::SameDrug(const TRef<IQDMedicationItem>& source) {
  if (!source) return false;
  // Two custom items with different names are not rejected here; they can still match through
  // their packs below.
  if (source->GetIsCustomDrug() && GetIsCustomDrug() && SameText(GetName(), source->GetName()))
    return true;
  const TRef<TRxPack> theirs = source->GetPack();
  if (FPack && theirs) return SameText(FPack->SourcePrimaryKey(), theirs->SourcePrimaryKey());
  return false;
}

bool TQDMedicationItem::IsSame(const TRef<IQDMedicationItem>& source) {
  // SameDrug comes first because it returns false for a null source, which keeps the later calls
  // from dereferencing null.
  return SameDrug(source) && FRepeats == source->GetRepeats() &&
         SameText(GetFrequency(), source->GetFrequency()) &&
         SameText(GetStrength(), source->GetStrength()) &&
         SameText(GetRoute(), source->GetRoute());
}

bool TQDMedicationItem::IsSimilar(const TRef<IQDMedicationItem>& source) {
  if (!SameDrug(source)) return false;
  // The exact opposite of the details IsSame compares, so for one drug exactly one of the two
  // holds: equal items with 2 and 5 repeats are similar, not same.
  return FRepeats != source->GetRepeats() || !SameText(GetFrequency(), source->GetFrequency()) ||
         !SameText(GetStrength(), source->GetStrength()) ||
         !SameText(GetRoute(), source->GetRoute());
}

bool TQDMedicationItem::DiffersByAdministration(const TRef<IQDMedicationItem>& source) {
  return SameDrug(source) && SameText(GetStrength(), source->GetStrength()) &&
         !SameText(GetRoute(), source->GetRoute());
}

void TQDMedicationItem::UpdateAuthorityType(const TRef<TRxPack>& APack) {
  // The reset is the result for a null pack and for pack authority types the switch does not
  // handle. It fires the event as well, so handlers may run twice in one call and see authNone
  // first.
  SetAuthorityType(TAuthorityType::authNone);
  if (!APack) return;
  if (APack->IsNonPBS()) {
    // An item not linked to a prescription counts as having no DVA number.
    const bool dva = FPrescriptionData && FPrescriptionData->GetHaveDVANumber();
    SetAuthorityType(dva && FPrescriptionType == TPrescriptionType::ptRPBS
                         ? TAuthorityType::authRPBSUnlistedforRepat
                         : TAuthorityType::authNone);
    return;
  }
  // The repeats are measured against the item's own pack; without one nothing is exceeded.
  const auto overQuantityOrRepeats = [this](TAuthorityType last) {
    if (FPrescriptionType == TPrescriptionType::ptPrivate) return TAuthorityType::authNone;
    if (GetMoreThanOfficalQuantity()) return TAuthorityType::authIncreaseMaximumQuantity;
    if (FPack && FRepeats > FPack->GetMaximumRepeats())
      return TAuthorityType::authIncreaseNumberRepeats;
    return last;
  };
  const TAuthorityType a = APack->AuthorityType();
  switch (a) {
    case TAuthorityType::authRestricted:
    case TAuthorityType::authNone:
    case TAuthorityType::authSec100:
    case TAuthorityType::authStreamlined:
      SetAuthorityType(overQuantityOrRepeats(a));
      break;
    case TAuthorityType::authTelephone:
      // Telephone authority already covers the item, so quantity and repeats are not examined.
      SetAuthorityType(FPrescriptionType == TPrescriptionType::ptPrivate
                           ? TAuthorityType::authNone
                           : TAuthorityType::authTelephone);
      break;
    default:
      break;
  }
}

// Builds a base-class item that shares the pack and carries the same uncounted prescription
// pointer. Handlers are not copied, so the setters below run silently, and ePrescriptionState
// stays at psUnknown. A newly added property needs its own line here to be copied.
TRef<IQDMedicationItem> TQDMedicationItem::ShallowCopy() {
  const TRef<TQDMedicationItem> copy = MakeRef<TQDMedicationItem>();
  copy->SetName(GetName());
  copy->SetStrength(GetStrength());
  copy->SetForm(GetForm());
  copy->SetInstructions(GetInstructions());
  copy->SetQuantity(FQuantity);
  copy->SetFrequency(GetFrequency());
  copy->SetRepeats(FRepeats);
  copy->SetRepeatsInterval(FRepeatsInterval);
  copy->SetUnusualOfficalDose(GetUnusualOfficalDose());
  copy->SetLessThanOfficalQuantity(GetLessThanOfficalQuantity());
  copy->SetMoreThanOfficalQuantity(GetMoreThanOfficalQuantity());
  copy->SetRestricted(GetRestricted());
  copy->SetInterval(GetInterval());
  copy->SetRegulation24(GetRegulation24());
  copy->SetAllowBrandSubstitution(GetAllowBrandSubstitution());
  copy->SetPrescriberNumber(GetPrescriberNumber());
  copy->SetAuthorityFormNumber(GetAuthorityFormNumber());
  copy->SetAuthorityApprovalNumber(GetAuthorityApprovalNumber());
  copy->SetAuthorisationReferenceNumber(GetAuthorisationReferenceNumber());
  copy->SetAuthorityIndication(GetAuthorityIndication());
  copy->SetStreamlinedAuthorityCode(GetStreamlinedAuthorityCode());
  copy->SetRoute(GetRoute());
  copy->SetPrescriptionType(FPrescriptionType);
  copy->SetRestrictionType(FRestrictionType);
  copy->SetAuthorityType(FAuthorityType);
  copy->SetClosingTheGap(GetClosingTheGap());
  copy->SetCTGAnnotation(GetCTGAnnotation());
  copy->SetLongTermMedication(GetLongTermMedication());
  copy->SetIndication(GetIndication());
  copy->SetIsPastMedication(GetIsPastMedication());
  copy->SetStartDate(FStartDate);
  copy->SetEndDate(GetEndDate());
  copy->SetPrescriptionData(FPrescriptionData);
  copy->SetDrugID(GetDrugID());
  copy->SetDrugSourceID(GetDrugSourceID());
  copy->SetReceivedAuthorityPreviously(GetReceivedAuthorityPreviously());
  copy->SetIsOutdatedMedication(GetIsOutdatedMedication());
  // Must come before SetSentName: the new item starts without a pack, so setting one clears the
  // sent name.
  copy->SetPack(FPack);
  copy->SetSentName(FSentName);
  return copy;
}

void TQDMedicationItem::SetPack(const TRef<TRxPack>& value) {
  // The comparison has to precede the assignment; setting the same pack again keeps the sent name.
  if (value != FPack) FSentName.clear();
  FPack = value;
}

TQDMedicationItemList::~TQDMedicationItemList() {
  // Items are counted and can outlive the list, so their raw prescription pointer is cleared here.
  // The clearing does not check which prescription an item points to, which is why a gathering
  // list must be built with the flag off.
  if (!FClearsPrescriptions) return;
  for (const TRef<IInterface>& entry : Snapshot()) {
    if (const TRef<IQDMedicationItem> item = Supports<IQDMedicationItem>(entry))
      item->SetPrescriptionData(nullptr);
  }
}

// A bubble sort that carries the smallest key towards the front. For C, A, B the first pass gives
// A, C, B with its last swap at 1, so the next pass starts at 2 and gives A, B, C.
void TQDMedicationItemList::GenericSort() {
  const int count = GetCount();
  if (count < 2) return;
  int start = 1;
  while (start <= count - 1) {
    int last = count - 1;
    for (int j = count - 1; j >= start; --j) {
      std::string before;
      std::string after;
      // A pair with a missing key is never swapped, so items do not cross a keyless one and each
      // run between such items is sorted on its own. The strict comparison leaves equal keys in
      // order.
      if (GenericKey(GetMedication(j - 1), before) && GenericKey(GetMedication(j), after) &&
          before > after) {
        Exchange(j - 1, j);
        last = j;
      }
    }
    // Everything before the lowest swap is settled. Without a swap, last is still count - 1, so
    // start becomes count and the loop ends.
    start = last + 1;
  }
}

TRef<IQDMedicationItem> TQDMedicationItemList::GetMedication(int index) {
  if (index >= GetCount()) return nullptr;
  return Supports<IQDMedicationItem>(Get(index));
}

TRef<IQDMedicationItem> TQDMedicationItemList::MedicationByName(const std::string& name) {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const TRef<IQDMedicationItem> item = GetMedication(i);
    // The argument is not trimmed while TQDMedicationItem stores its name trimmed, so a search
    // text with outer blanks finds no such item.
    if (item && SameText(item->GetName(), name)) return item;
  }
  return nullptr;
}

}  // namespace halyard
