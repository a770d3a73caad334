// The message conversions library's one registration call.
#pragma once

namespace halyard {

// Registers the libraries the conversions stand on and installs the RTF to formatted-text
// converter of the observation display (SetRTFToFT), the result image builder the display
// segments draw PDFs with (SetDisplayImageBuilder) and the result-to-referral conversion of the
// send road (SetORUToREFConversion); safe to call more than once.
void RegisterConvert();

}  // namespace halyard
