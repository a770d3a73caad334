// The message conversions library's one registration call.
#pragma once

namespace halyard {

// Registers the libraries the conversions stand on, installs the RTF to formatted-text converter
// of the observation display (SetRTFToFT) and the result image builder the display segments
// draw PDFs with (SetDisplayImageBuilder); safe to call more than once.
void RegisterConvert();

}  // namespace halyard
