// The medication items of the eight states and territories, each with the prescribing rules its
// legislation sets for controlled substances, and the choice of class by the prescriber's state.
//
// The classes themselves (`TQDMedicationItem_QLD` ... `TQDMedicationItem_ACT`) are generated
// from tables/states.tsv, state_rules.tsv, state_names.tsv and hand_written_parts.tsv; their
// rules are made of the helpers below. An item without a pack is controlled nowhere.
#pragma once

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
// key, and an item without a pack, give the item's name; a null item gives an empty text.
std::string ApplyActiveIngredientPrescribingTypeToMedName(
    TActiveIngredientPrescribingType prescribingType,
    const TRef<IQDMedicationItem>& AMedicationItem);

// The medicine's name as the script prints it and the order carries it, one text for both: the
// name an order carried for an item read back from it (its `SentName`), the item's own name for
// an outdated item (its pack is no longer the catalogue's), else the name under the prescribing
// type (ApplyActiveIngredientPrescribingTypeToMedName), or the item's own name where that is
// blank. A null item gives an empty text.
std::string PrintedMedicineName(TActiveIngredientPrescribingType prescribingType,
                                const TRef<IQDMedicationItem>& AMedicationItem);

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
