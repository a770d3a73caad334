// The message conversions library's one registration call.
#pragma once

namespace halyard {

// Registers the libraries the conversions stand on; safe to call more than once.
void RegisterConvert();

}  // namespace halyard
