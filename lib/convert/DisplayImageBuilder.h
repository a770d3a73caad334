// The result image builder the display-segment conversions draw PDFs with: installed once by the
// program (the document builders' TORUImageBuilder); tests give their own.
#pragma once

#include "core/ebInterface.h"

namespace halyard {

class IORUMessageImage;

inline constexpr const char* kNoResultImageBuilder = "No result image builder installed";

void SetDisplayImageBuilder(TRef<IORUMessageImage> builder);
// The installed builder; EQDException kNoResultImageBuilder when none is.
TRef<IORUMessageImage> DisplayImageBuilder();

}  // namespace halyard
