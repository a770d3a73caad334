// The HTML display segment: an ED OBX coded HTML in AUSPDI whose value is the translator's
// current message rendered as a page, and the rules the PDF display segments share with it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IHTMLDisplayParams;
class IOBX;
class THL7MsgTranslator;

enum class TAddHTMLDisplaySegmentMode {
  addHTMLIfNotPresent,
  addHTMLIfNotPresentAndOBXRP_URIPresent
};

inline constexpr const char* kIndividualMessageModeMustBeOn = "Individual Message Mode must be on";
inline constexpr const char* kHTMLDisplayUnsupportedType =
    "AddHTMLDisplay segment does not support message type \"%s\"";
inline constexpr const char* kHTMLDisplayInvalidMode =
    "Invalid Paramaneter AMode: TAddHTMLDisplaySegmentMode";
inline constexpr const char* kCharacterEncodingNoMSH =
    "CurrentMessageCharacterEncoding - MSH Expected but not found";

// The page of a message: its MSH-9.1 ("REF" or "ORU"), its text and the display options.
using TDisplayPageRenderer =
    std::function<std::string(const std::string& messageCode, const std::string& messageText,
                              const TRef<IHTMLDisplayParams>& displayParams)>;
// The referral page (TebREFhtmlGeneration) or the result page (CreateORXHTMLGenerator for Best
// Practice, Medical Director or any system, as the options say); EQDException
// kHTMLDisplayUnsupportedType for any other code.
std::string RenderDisplayPage(const std::string& messageCode, const std::string& messageText,
                              const TRef<IHTMLDisplayParams>& displayParams);

// Every operation that takes a translator requires its individual-message mode (assertion
// kIndividualMessageModeMustBeOn) and works on its current message.
void AddHTMLDisplaySegments(THL7MsgTranslator& translator, THL7ED_Encoding encoding,
                            const TRef<IHTMLDisplayParams>& displayParams,
                            TAddHTMLDisplaySegmentMode mode,
                            const TDisplayPageRenderer& renderer = RenderDisplayPage);
void AddHTMLDisplayOBX(THL7MsgTranslator& translator, THL7ED_Encoding encoding,
                       const TRef<IHTMLDisplayParams>& displayParams,
                       const TDisplayPageRenderer& renderer = RenderDisplayPage);

// The display OBX AddHTMLDisplayOBX appends, made without appending it: the page, the encoding
// it is stored in, its set ID and result status, and the code of the message it shows.
struct THTMLDisplayOBX {
  std::string MessageCode;
  std::string Page;
  THL7ED_Encoding Encoding = THL7ED_Encoding::enBase64;
  std::int32_t SetID = 1;
  std::string ResultStatus;
};
// As AddHTMLDisplaySegments up to the OBX itself (the message's FT reports balanced, the page
// rendered); none when the mode gives the message no display.
std::optional<THTMLDisplayOBX> MakeHTMLDisplaySegment(
    THL7MsgTranslator& translator, THL7ED_Encoding encoding,
    const TRef<IHTMLDisplayParams>& displayParams, TAddHTMLDisplaySegmentMode mode,
    const TDisplayPageRenderer& renderer = RenderDisplayPage);
// Appends the display as AddHTMLDisplayOBX does, at the end of the translator (of its current
// message in individual-message mode; a referral's display is not moved in front of its PV1).
TRef<IOBX> AppendHTMLDisplayOBX(THL7MsgTranslator& translator, const THTMLDisplayOBX& display);
bool HasHTMLDisplaySegment(THL7MsgTranslator& translator);
// Some OBX has an RP value whose application ID has universal ID type "URI".
bool HasOBXRPURI(THL7MsgTranslator& translator);
// 1 + the largest OBX-1 (non-numbers as 0), at least 1.
std::int32_t NextOBXSetID(THL7MsgTranslator& translator);
// "C" when any OBR-25 or OBX-11, trimmed, is "C"; otherwise "F".
std::string OverallResultStatus(THL7MsgTranslator& translator);
// MSH-18's first repetition, "ASCII" when empty; EHL7Exception kCharacterEncodingNoMSH without
// an MSH.
std::string CurrentMessageCharacterEncoding(THL7MsgTranslator& translator);
// The encoding name of an HL7 character set (trimmed, any case); none for a set not known.
std::optional<std::string> HL7CharsetToEncodingName(const std::string& charset);
// False when OBX-3's coding system or identifier is "PIT", "RTF" or "HTML" (exactly).
bool IsNonDisplayObservation(const TRef<IOBX>& obx);

// Appends an ED OBX with set ID `setID` coded `identifier`^`text`^AUSPDI whose value's source
// application is this system's sending application; returns it.
TRef<IOBX> AppendDisplayOBX(THL7MsgTranslator& translator, const std::string& identifier,
                            const std::string& text, std::int32_t setID);
// Asserts the translator's individual-message mode.
void RequireIndividualMessages(THL7MsgTranslator& translator);
// MSH-9.1 of the first MSH of the current message, "" without one.
std::string CurrentMessageCode(THL7MsgTranslator& translator);

}  // namespace halyard
