// An outline ADL archetype derived from one HL7 v2 result message: each OBR gives the archetype's
// concept and a top-level structure, each OBX after it one data element, and the codes of OBR-4
// and OBX-3 term definitions and bindings. The result is an archetype of the ADL object model;
// its ADL text is what the model writes for it.
#pragma once

#include <cstdint>
#include <string>

#include "archetype/adl/ADLArchetype.h"
#include "core/Component.h"

namespace halyard {
class IOBR;
class IOBX;
class THL7ComboBase;
}  // namespace halyard

namespace halyard::adl {

class TcADLStatement;
class TEHRArchetype;
class TTermList;

// openEHR: an OBSERVATION with the reference model's structure, ELEMENTs whose values are dADL
// blocks; NEHTA: a flat DATA_GROUP of DATA_ELEMENTs constrained by plain matches.
enum class TadlFormat : std::uint8_t { openEHR, NEHTA };

// The fixed texts of the generated archetypes.
inline constexpr const char* kHL7toADLUnknownID = "Unknown";
inline constexpr const char* kHL7toADLIDPrefix = "hl7-v2-OBSERVATION.";
inline constexpr const char* kHL7toADLNATA = "NATA";
inline constexpr const char* kHL7toADLMainTestName = "Main Test name";
inline constexpr const char* kHL7toADLDescribesTest = "Describes Test";
inline constexpr const char* kHL7toADLComment = "Comment";
inline constexpr const char* kHL7toADLPITDisplay = "PIT Display Segment";
inline constexpr const char* kHL7toADLDisplaySegment = "Display Segment";
// The magnitude interval of numeric values, written "|>=0.0|".
inline constexpr const char* kHL7toADLMagnitude = ">=0.0";
inline constexpr const char* kHL7toADLOrganisation = "Quandrel";
// The domain suffix of the NEHTA-form identifier.
inline constexpr const char* kHL7toADLDomainSuffix = "halyard";
// The log line of an OBX that comes before any OBR.
inline constexpr const char* kHL7toADLOBXBeforeOBR = "HL7 to ADL: OBX before the first OBR skipped";

// OBX-2 as the property of the element's value: "SN"/"NM" give "numeric" with units, else
// "count"; "FT"/"TX" "free text"; "ST" "string"; any other value type itself.
std::string ValueTypeToADLProperty(IOBX& obx);

class THL7toADL : public TComponent {
 public:
  explicit THL7toADL(TComponent* owner = nullptr);
  ~THL7toADL() override;

  // Converts the decoder's current message (the caller selects it with the decoder's message
  // index). The component keeps no reference to the result; the model's errors pass on.
  TRef<IArchetype> Convert(THL7ComboBase& combo, TadlFormat desiredFormat);
  // Drops the working archetype and the two statement references.
  void Clear();

  // SNOMED CT bindings for LOINC codes, through the concept cache; off unless set.
  bool FindSnomedCodes() const { return FFindSnomedCodes; }
  void SetFindSnomedCodes(bool value) { FFindSnomedCodes = value; }
  // The description's author; empty (the default): the name of the logged-in user, when one is.
  const std::string& Author() const { return FAuthor; }
  void SetAuthor(const std::string& value) { FAuthor = value; }

 private:
  void AddOBRAsObservation(IOBR& obr, int obxCount);
  void AddOBRAsDataGroup(IOBR& obr);
  void AddOBXAsElement(IOBX& obx);
  void AddOBXAsDataElement(IOBX& obx);
  std::string AddOBXTerm(IOBX& obx);
  void AddSnomedBinding(const std::string& loincCode, TTermList& termList);
  void AddArchetypeHeader();
  std::string AuthorLine() const;
  // A new object statement "name[code]" whose code is a new term of `text` and `description`.
  std::unique_ptr<TcADLStatement> NewObject(const std::string& name, const std::string& text,
                                            const std::string& description);

  TRef<IArchetype> FADL;
  TEHRArchetype* FArchetype = nullptr;
  std::string FArchetypeName;
  bool FFindSnomedCodes = false;
  std::string FAuthor;
  TcADLStatement* FTopLevelcADL = nullptr;
  TcADLStatement* FOBRcADL = nullptr;
};

}  // namespace halyard::adl
