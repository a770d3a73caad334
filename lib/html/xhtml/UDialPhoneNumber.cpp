// The national form of a telephone number for dial links.
#include "html/xhtml/UDialPhoneNumber.h"

#include "util/ebString.h"

namespace halyard {

std::string LocalDialNumber(std::string_view number) {
  std::string dialable = DialableCharsOnly(number);
  if (dialable.size() == 12 && dialable.starts_with("610")) dialable.erase(2, 1);
  if (dialable.starts_with("61")) dialable.replace(0, 2, "0");
  return dialable;
}

}  // namespace halyard
