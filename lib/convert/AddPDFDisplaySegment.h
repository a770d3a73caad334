// PDF display segments: for each OBR group of a result or referral that has none, an ED OBX coded
// PDF in AUSPDI whose value is that group drawn as a PDF by the result image builder.
#pragma once

#include <cstdint>

#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IHTMLDisplayParams;
class IORUMessageImage;
class THL7MsgTranslator;

enum class TAddPDFDisplaySegmentMode { addPDFIfNotPresent, addPDFIfNotPresentAndOBXRP_URIPresent };

inline constexpr const char* kPDFDisplayInvalidMode =
    "Invalid Paramaneter AMode: TAddPDFDisplaySegmentMode";

// The encoding and display options are not used (PDFs are always Base64). Messages other than
// ORU and REF are left alone. The builder is the installed one (DisplayImageBuilder) when null.
// All operations require the translator's individual-message mode.
void AddPDFDisplaySegments(THL7MsgTranslator& translator, THL7ED_Encoding encoding,
                           const TRef<IHTMLDisplayParams>& displayParams,
                           TAddPDFDisplaySegmentMode mode,
                           const TRef<IORUMessageImage>& imageBuilder = nullptr);
bool AnyOBRGroupLacksPDFDisplay(THL7MsgTranslator& translator);
bool OBRGroupHasPDFDisplay(THL7MsgTranslator& translator, std::int32_t group);
std::int32_t NextOBXSetIDInOBRGroup(THL7MsgTranslator& translator, std::int32_t group);
// Moves the message's last segment to just after the OBX run of the group's OBR.
void MoveLastSegmentToEndOfOBRGroup(THL7MsgTranslator& translator, std::int32_t group);
void AddPDFDisplayOBXs(THL7MsgTranslator& translator, const TRef<IORUMessageImage>& imageBuilder);

}  // namespace halyard
