// The medication items of the eight states and territories, each with the prescribing rules its
// legislation sets for controlled substances, and the choice of class by the prescriber's state.
//
// The classes themselves (`TQDMedicationItem_QLD` ... `TQDMedicationItem_ACT`) are generated
// from tables/states.tsv, state_rules.tsv, state_names.tsv and hand_written_parts.tsv; their
// rules are made of the helpers below. An item without a pack is controlled nowhere.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "medication/UMedicationCore.h"
#include "prescribing/PrescribingStatesGen.h"
#include "prescribing/UMedicationUtils.h"
#include "prescribing/ebMedicationItem.h"

namespace halyard {

// A new item of the class the prescriber's state selects ("QLD", "NSW", "VIC", "TAS", "WA",
// "NT", "SA", "ACT", compared exactly); any other text, lower case included, raises
// EQDPrescriptionSerialisationException "Prescriber with unknown Australian state". The item is
// not added to any list and has no prescription.
TRef<IQDMedicationItem> CreateMedication(const std::string& prescriberState);

// The name to print for the item under the prescription's active-ingredient prescribing type:
// the item's name, or one of its pack's extended names when the pack is a medicinal or trade
// product unit of use. An MPUU under aiptBrandOnly whose equivalent packs hold none of its own
// key, an item without a pack, and a pack whose name for the type has a blank base (nothing to
// name the medicine by: no AMT description, no ingredients or one without a generic name, no
// description) give the item's name, so that a script always names its medicine; a null item
// gives an empty text.
std::string ApplyActiveIngredientPrescribingTypeToMedName(
    TActiveIngredientPrescribingType prescribingType,
    const TRef<IQDMedicationItem>& AMedicationItem);

// The medicine's name as the script prints it and the order carries it, one text for both: the
// name an order carried for an item read back from it (its `SentName`), the item's own name for
// an outdated item (its pack is no longer the catalogue's), else the name under the prescribing
// type (ApplyActiveIngredientPrescribingTypeToMedName). A null item gives an empty text.
std::string PrintedMedicineName(TActiveIngredientPrescribingType prescribingType,
                                const TRef<IQDMedicationItem>& AMedicationItem);

// The item's quantity flags against the pack's official quantity (its
// DefaultScriptQuantityExtended): more or less than it when the quantity and the official one
// are whole numbers and the official one is above 0. A pack without an official quantity (a
// custom preparation's "0", a volume, a blank) sets neither.
void SetOfficialQuantityFlags(IQDMedicationItem& item, TRxPack& pack);

// The catalogue's pack of an item by its drug identifier; null where the catalogue has none.
using TOfficialPackLookup = std::function<TRef<TRxPack>(const std::string& drugID)>;

// The quantity flags of items read back from their order, which carries only that a quantity
// was unusual, not which way: each catalogue item (a drug identifier, not outdated) has its
// pack looked up again for its official quantity (SetOfficialQuantityFlags). An item the
// look-up does not find, a custom drug and an outdated item set neither flag.
void RestoreOfficialQuantityFlags(IQDMedicationItemList& items, const TOfficialPackLookup& lookup);

// ---- What the generated rules are made of

// The item's pack is a controlled substance (Schedule 8) in the region; false without a pack.
// The pack is asked afresh on every call.
bool ControlledIn(IQDMedicationItem& item, TRxRegion region);

// The name with its ASCII letters lowered equals one of the (lower-case) names.
bool NamedAmong(const std::string& name, std::span<const char* const> names);

enum class THandWrittenWhen { Always, Repeats, Interval };

// One part of the script a state wants hand-written, and when it is listed.
struct THandWrittenPart {
  THandWrittenWhen When;
  const char* Part;
};

// When the item needs a hand-written section: the parts that apply (always, with repeats, when
// an interval is required), joined with "and", in place of the %s of `format`, as a warning.
void AddHandWrittenWarning(IQDMedicationItem& item, const TRef<IPrescriptionNotice>& notice,
                           const std::string& format, std::span<const THandWrittenPart> parts);

// When the item needs an interval and has none: `text` as an error.
void AddIntervalError(IQDMedicationItem& item, const TRef<IPrescriptionNotice>& notice,
                      const std::string& text);

}  // namespace halyard
