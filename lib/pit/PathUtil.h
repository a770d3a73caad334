// The text primitives of PIT listings: fixed-width fields, the date and time forms, the display
// markers of result text, the conversion's clock and the cut of one report's block.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/DateUtils.h"

namespace halyard {

class TStringBuffer;

inline constexpr const char* kMadPadFailure = "Failure in MadPad";

// Display markers of result text.
inline constexpr const char* kMarkerStartBold = "~SBLD~";
inline constexpr const char* kMarkerEndBold = "~EBLD~";
inline constexpr const char* kMarkerStartUnderline = "~SUND~";
inline constexpr const char* kMarkerEndUnderline = "~EUND~";
inline constexpr const char* kMarkerHighlight = "~FG04~";
inline constexpr const char* kMarkerBlue = "~FG01~";
inline constexpr const char* kMarkerNormalColour = "~FG99~";
inline constexpr const char* kMarkerBackground = "~BG04~";
inline constexpr const char* kMarkerNormalBackground = "~BG99~";

// `source` cut or blank-filled on the right to exactly `newLength` code points (never splitting
// a UTF-8 sequence); a negative length fails an assertion "Failure in MadPad".
std::string MadPad(std::string_view source, int newLength);
// "hh:nn:ss" (the locale's time separator), or 8 blanks for the no-date value.
std::string FormatTimeOrBlanks(TDateTime dateTime);
// "dd/mm/yyyy" (the locale's date separator), or 10 blanks for the no-date value.
std::string FormatDateOrBlanks(TDateTime dateTime);
// "hh:nn", or 5 blanks for the no-date value.
std::string FormatShortTimeOrBlanks(TDateTime dateTime);

// `line` with each CR and LF made a blank: a field whose text holds a line break (an FT escape
// in a name, say) stays on its line and keeps its width.
std::string OneLine(std::string_view line);
// Appends `line` made OneLine and CR LF.
void AddPITLine(TStringBuffer& output, std::string_view line);

// Characters 2, 3, 14, 15, 16 and 17 as the bold, background and underline markers.
std::string ControlCharsToMarkers(std::string_view text);
// Appends one report's result-text block to `target`, dropping unpaired bold and highlight
// markers and closing what is still open before the block's final line break.
void NormaliseDisplayMarkers(TStringBuffer& target, std::string_view source);

// The first report's block of a listing, from its "100" line through its "390" (or "399") line,
// each line ended by CR LF.
std::string DisplayPITOfListing(std::string_view listing);

// "Now" of every listing (creation and writing dates); tests set a fixed clock so that listings
// compare byte for byte. An empty function goes back to the system clock.
using TPITClock = std::function<TDateTime()>;
void SetPITClock(TPITClock clock);
TDateTime PITNow();

}  // namespace halyard
