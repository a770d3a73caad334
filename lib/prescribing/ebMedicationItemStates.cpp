/*
 * Chooses the item class for a prescriber's state, works out the medicine name a script prints,
 * and supplies the checks from which the state rules are built. Naming runs from
 * PrintedMedicineName, which prefers a name carried by an order, to the pack's composed names, and
 * falls back to the item's own name. The quantity flags come from comparing the item's quantity
 * with the pack's official one, either directly or after a catalogue look-up. The warning and
 * error helpers write to a notice sink and do nothing when it is null.
 */
#include "prescribing/ebMedicationItemStates.h"

#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "medication/URxBaseObject.h"
#include "medication/URxPackList.h"
#include "prescribing/ebPrescriptionData.h"
#include "util/ebString.h"

namespace halyard {

namespace {

constexpr const char* kUnknownStateMessage = "Prescriber with unknown Australian state";

}  // namespace

namespace {

// The pack's composed name where its base names the medicine, else the item's own name: a
// script always names its medicine, even under a prescribing type that asked for another name.
std::string ComposedOrItemName(const std::string& base, const std::string& composed,
                               const std::string& name) {
  return RxIsBlank(base) || RxIsBlank(composed) ? name : composed;
}

}  // namespace

TRef<IQDMedicationItem> CreateMedication(const std::string& prescriberState) {
  // A plain scan with exact comparison: "QLD" finds its entry, while "qld" or " QLD" matches none
  // and reaches the throw.
  for (const TStateItemClass& entry : kStateItemClasses)
    if (prescriberState == entry.State) return entry.Create();
  throw EQDPrescriptionSerialisationException(kUnknownStateMessage);
}

std::string ApplyActiveIngredientPrescribingTypeToMedName(
    TActiveIngredientPrescribingType prescribingType,
    const TRef<IQDMedicationItem>& AMedicationItem) {
  if (!AMedicationItem) return {};
  const std::string name = AMedicationItem->GetName();
  const TRef<TRxPack> pack = AMedicationItem->GetPack();
  if (!pack) return name;
  using T = TActiveIngredientPrescribingType;
  // Tested before the trade product case. A medicinal pack whose equivalents are null or empty
  // does not return here but drops to the IsTPUU test below.
  if (pack->IsMPUU()) {
    const TRef<IRxEquivalentPacks> equivalents = pack->GetEquivalentPacks();
    if (equivalents && equivalents->GetCount() > 0) {
      switch (prescribingType) {
        case T::aiptBrandOnly: {
          // Without an equivalent pack of its own key the item keeps its name, so that there is
          // always something to print.
          const TRef<TRxPack> brand = equivalents->FindPKPack(pack->SourcePrimaryKey());
          return brand ? ComposedOrItemName(brand->ProductPackNameBase(),
                                            brand->ProductPackNameExtended(), name)
                       : name;
        }
        // The two switches mirror each other: here the item's own name serves for the active
        // ingredient alone, while for a trade product it serves for the brand alone.
        case T::aiptActiveIngredientOnly:
          return name;
        case T::aiptActiveIngredientAndBrandName:
        case T::aiptActiveIngredientAndBrandNameWithBSNotPermitted:
          return ComposedOrItemName(pack->PackNameWithActiveIngredientNBrandBase(),
                                    pack->PackNameWithActiveIngredientNBrandExtended(), name);
      }
      return name;
    }
  }
  if (!pack->IsTPUU()) return name;
  switch (prescribingType) {
    case T::aiptBrandOnly:
      return name;
    case T::aiptActiveIngredientOnly:
      return ComposedOrItemName(pack->IngredientPackNameBase(), pack->IngredientPackNameExtended(),
                                name);
    case T::aiptActiveIngredientAndBrandName:
    case T::aiptActiveIngredientAndBrandNameWithBSNotPermitted:
      return ComposedOrItemName(pack->PackNameWithActiveIngredientNBrandBase(),
                                pack->PackNameWithActiveIngredientNBrandExtended(), name);
  }
  return name;
}

std::string PrintedMedicineName(TActiveIngredientPrescribingType prescribingType,
                                const TRef<IQDMedicationItem>& AMedicationItem) {
  if (!AMedicationItem) return {};
  // Comes before the outdated test, so an outdated item that was read from an order still prints
  // the text the order carried.
  if (const std::string sent = AMedicationItem->GetSentName(); !sent.empty()) return sent;
  if (AMedicationItem->GetIsOutdatedMedication()) return AMedicationItem->GetName();
  return ApplyActiveIngredientPrescribingTypeToMedName(prescribingType, AMedicationItem);
}

void SetOfficialQuantityFlags(IQDMedicationItem& item, TRxPack& pack) {
  int official = 0;
  int quantity = 0;
  // The official quantity is parsed and checked before the item's own. With an official 20, a
  // quantity of "30" sets more, "10" sets less and "20" neither; a text that is no whole number
  // leaves compared false. Both setters run in each case, so earlier values never linger.
  const bool compared = TryStrToInt(pack.DefaultScriptQuantityExtended(), official) &&
                        official > 0 && TryStrToInt(item.GetQuantity(), quantity);
  item.SetMoreThanOfficalQuantity(compared && quantity > official);
  item.SetLessThanOfficalQuantity(compared && quantity < official);
}

void RestoreOfficialQuantityFlags(IQDMedicationItemList& items, const TOfficialPackLookup& lookup) {
  for (int index = 0; index < items.GetCount(); ++index) {
    const TRef<IQDMedicationItem> item = items.GetMedication(index);
    if (!item) continue;
    // Both flags are cleared before the skip test, so custom, outdated and unfound items end with
    // neither, whatever they held before. An empty look-up function counts as finding nothing.
    item->SetMoreThanOfficalQuantity(false);
    item->SetLessThanOfficalQuantity(false);
    if (item->GetIsCustomDrug() || item->GetIsOutdatedMedication() || !lookup) continue;
    if (const TRef<TRxPack> pack = lookup(Trim(item->GetDrugID())))
      SetOfficialQuantityFlags(*item, *pack);
  }
}

bool ControlledIn(IQDMedicationItem& item, TRxRegion region) {
  const TRef<TRxPack> pack = item.GetPack();
  return pack && pack->IsControlledSubstance(region);
}

bool NamedAmong(const std::string& name, std::span<const char* const> names) {
  // Just the name is lowered, so a candidate containing a capital letter could never match.
  const std::string lowered = LowerCase(name);
  for (const char* candidate : names)
    if (lowered == candidate) return true;
  return false;
}

void AddHandWrittenWarning(IQDMedicationItem& item, const TRef<IPrescriptionNotice>& notice,
                           const std::string& format, std::span<const THandWrittenPart> parts) {
  if (!notice || !item.GetHandWrittenSectionRequired()) return;
  TStringList listed;
  for (const THandWrittenPart& part : parts) {
    // For example, with two repeats and no interval required, the Always and Repeats parts are
    // listed, in table order, and the Interval part is left out.
    const bool applies = part.When == THandWrittenWhen::Always ||
                         (part.When == THandWrittenWhen::Repeats && item.GetRepeats() > 0) ||
                         (part.When == THandWrittenWhen::Interval && item.GetIntervalRequired());
    if (applies) listed.Add(part.Part);
  }
  // The format comes from the state table with its one %s; the parts go in as plain text.
  std::string text = format;
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, JoinWithAnd(&listed));
  notice->AddNotice(TNoticeType::noticeWarning, text, "");
}

void AddIntervalError(IQDMedicationItem& item, const TRef<IPrescriptionNotice>& notice,
                      const std::string& text) {
  // The interval is tested untrimmed, so one made of blanks counts as given.
  if (!notice || !item.GetIntervalRequired() || !item.GetInterval().empty()) return;
  notice->AddNotice(TNoticeType::noticeError, text, "");
}

}  // namespace halyard
