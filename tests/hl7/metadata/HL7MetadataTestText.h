// What the segment metadata tests read back: one segment line of a message text, and the text of
// a value the catalogues gave.
#pragma once

#include <algorithm>
#include <string>

#include "hl7/HL7DataTypesGen.h"

namespace halyard {

// The first line of `text` (segments separated by CR) of segment `name`; "" when there is none.
inline std::string MetadataSegmentLine(const std::string& text, const std::string& name) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\r', start), text.size());
    const std::string line = text.substr(start, end - start);
    if (line == name || line.starts_with(name + "|")) return line;
    start = end + 1;
  }
  return {};
}

// The text of a text carrier; "<not a text>" for anything else, nil included.
inline std::string MetadataShownText(const TRef<IInterface>& value) {
  TRef<IHL7SimpleTypes> text = Supports<IHL7SimpleTypes>(value);
  return text ? text->GetSimpleTypeValue(false) : "<not a text>";
}

}  // namespace halyard
