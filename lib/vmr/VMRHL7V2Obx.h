// OBR and OBX segments as observations of the virtual medical record, and observations back as
// OBX segments of a message being built.
#pragma once

#include <string>

#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "vmr/HL7_v2_VMR_V1Impl.h"

namespace halyard {
class THL7Translator;
}

namespace halyard::HL7_v2_VMR_V1 {

// OBR-24 under which an OBX keeps its own date (OBX-14); under any other its OBR's date.
inline constexpr const char* kPhysicalSection = "PHY";
inline constexpr const char* kAbnormalFlagCodeSystem = "2.16.840.1.113883.12.78";
// HL7 table 0074, the code system of the diagnostic service section of OBR-24.
inline constexpr const char* kDiagnosticSectionCodeSystem = "2.16.840.1.113883.12.74";
inline constexpr const char* kDateFlavor = "TS.DATE";
inline constexpr const char* kDateTimeFlavor = "TS.DATETIME.FULL";
inline constexpr const char* kSecondsUnit = "s";
inline constexpr const char* kOBXValueErrorPrefix = "OBX -> VMR error: ";
inline constexpr const char* kUnimplementedOBXType = "unimplemented OBX type conversion: type=%s";
inline constexpr const char* kObservationValueNil = "Observation.value is nil";
inline constexpr const char* kObservationCodeNil = "Observation.observationCode is nil";
inline constexpr const char* kUnsupportedObservationValue =
    "unsupported Observation.value class %s in "
    "TISO_HL7_OBX_Conversions.Observation_to_OBX(Observation: IObservation)";
// An ST longer than this, in characters, goes as "FT".
inline constexpr std::size_t kMaxSTLength = 60;

// The three conversions; no state.
class TISO_HL7_OBX_Conversions {
 public:
  // Date (OBR-7), identifier (OBR-3), code (OBR-4), specimen (body site of OBR-15), the
  // interpreter of OBR-32 when it names a person, and the diagnostic service section (OBR-24).
  static void OBR_to_Observation(const TRef<IOBR>& obr, const TRef<IObservation>& observation);
  // The OBX under `obr` (whose observation is `parentOBR`). A value that does not convert becomes
  // a null value carrying "OBX -> VMR error: " and the reason, so one bad value loses nothing
  // else. An empty OBX-14 receives OBR-7 in the segment given (callers pass their own copy).
  static void OBX_to_Observation(const TRef<IOBX>& obx, const TRef<IObservation>& observation,
                                 const TRef<IOBR>& obr, const std::string& archetypeID,
                                 const TRef<IObservation>& parentOBR);
  // Appends one OBX for the observation and one for each component, depth first, at subID and
  // subID + ".k". Raises for an observation without value or code and for a value of a kind
  // that has no OBX form; what was appended before stays.
  static void Observation_to_OBX(const TRef<IObservation>& observation, THL7Translator& translator,
                                 const std::string& subID);
};

}  // namespace halyard::HL7_v2_VMR_V1
