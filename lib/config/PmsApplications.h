// The practice-management systems (TpmsApplication, generated from tables/enums.tsv with their
// display names) and the set of those that accept MDM documents by default.
#pragma once

#include <string_view>

#include "config/ConfigEnumsGen.h"
#include "hl7/types/HL7EnumSet.h"

namespace halyard {

template <>
inline constexpr int kEnumCount<TpmsApplication> = kTpmsApplicationCount;
using TpmsApplications = TEnumSet<TpmsApplication>;

// The systems that accept MDM documents unless the settings say otherwise.
inline constexpr TpmsApplications kDefaultMDMCompatiblePMS{
    TpmsApplication::pmsMD,          TpmsApplication::pmsBP,
    TpmsApplication::pmsGenie,       TpmsApplication::pmsZedMedv29Up,
    TpmsApplication::pmsCareRight,   TpmsApplication::pmsDirectControl};

// The display name of a system ("Medical Director" for pmsMD).
inline const char* PmsApplicationName(TpmsApplication application) {
  return ConfigEnumDisplay(application);
}

// The first system, in enumeration order, whose display name equals `name` ignoring the case of
// ASCII letters; pmsUnknown when none does. Names compare whole, never by prefix.
TpmsApplication StrToPmsApplication(std::string_view name);

// The systems the general settings list as accepting MDM documents (entries "<name>=1").
TpmsApplications ConfiguredMDMCompatiblePMS();

}  // namespace halyard
