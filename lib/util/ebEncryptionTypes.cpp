// Encipherment kinds to and from their display names.
#include "util/ebEncryptionTypes.h"

#include "core/StrCase.h"

namespace halyard {

TEncryptionType StrToEncryptionType(std::string_view text) {
  for (std::size_t kind = 0; kind < EncryptionTypeNames.size(); ++kind) {
    std::string name = EncryptionTypeNames[kind];
    if (SameText(text, name) || SameText(text, "et" + name))
      return static_cast<TEncryptionType>(kind);
  }
  return etUnknown;
}

std::string EncryptionTypeToStr(TEncryptionType value) {
  if (value >= EncryptionTypeNames.size()) return EncryptionTypeNames[etUnknown];
  return EncryptionTypeNames[value];
}

}  // namespace halyard
