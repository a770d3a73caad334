// New GUIDs as bare text.
#include "util/ebGUIDText.h"

#include "core/Guid.h"
#include "core/StrCase.h"

namespace halyard {

std::string NewGUIDText() {
  std::string text;
  for (char c : GUIDToString(NewGUID()))
    if (c != ' ' && c != '{' && c != '}' && c != '[' && c != ']') text.push_back(c);
  return text;
}

std::string NewGUIDTextLower() {
  std::string braced = LowerCase(GUIDToString(NewGUID()));
  return braced.substr(1, braced.size() - 2);
}

}  // namespace halyard
