// Reading one named value from a server's version block.
#include "hl7/types/HL7ServerVersionInfo.h"

#include <string_view>

#include "collections/HDValue.h"
#include "core/Exception.h"
#include "core/StrCase.h"

namespace halyard {

std::string GetServerVersionInfoValue(const TRef<IHL7HD>& hd, const std::string& name,
                                      const std::string& defaultValue) {
  HALYARD_ASSERT(hd, "Assertion failure");
  const std::string universalID = hd->GetUniversalID();
  const std::size_t open = universalID.find('{');
  // The closing brace must be the very last character; the first "{" opens the block.
  if (open == std::string::npos || universalID.empty() || universalID.back() != '}')
    return defaultValue;
  // Drops both braces: "QD.SERVER{DBV=52;BUILD=7}" has 25 characters with "{" at 9, so 25 - 9 - 2
  // = 14 remain. The view points into universalID, which must outlive it.
  const std::string_view block =
      std::string_view(universalID).substr(open + 1, universalID.size() - open - 2);

  std::size_t lineStart = 0;
  while (lineStart <= block.size()) {
    std::size_t lineEnd = block.find(';', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = block.size();
    const std::string_view line = block.substr(lineStart, lineEnd - lineStart);
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos && SameText(line.substr(0, equals), name))
      return std::string(line.substr(equals + 1));
    // After the last pair this passes block.size() and ends the loop. Pieces without "=" are
    // skipped.
    lineStart = lineEnd + 1;
  }
  return defaultValue;
}

}  // namespace halyard
