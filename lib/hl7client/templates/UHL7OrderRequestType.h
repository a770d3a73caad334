// The kinds of the requests offered for ordering (the groups of the pathology request list) and
// their text names, converted both ways.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

enum class THL7OrderRequestType { rtLaboratory = 0, rtMRU = 1, rtClinical = 2, rtRadiology = 3,
                                  rtAll = 4 };

// "laboratory", "mru", "clinical", "radiology", "all".
std::string OrderRequestTypeToText(THL7OrderRequestType value);
// The kind whose name equals `text` without regard to the case of ASCII letters; false, with
// `value` as it was, for any other text.
bool TextToOrderRequestType(std::string_view text, THL7OrderRequestType& value);

}  // namespace halyard
