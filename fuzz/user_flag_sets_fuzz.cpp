// The flag and type sets of user accounts as the server writes them: any comma-separated text
// reads as a set, and the names of that set read back to the same set.
#include <cstdint>
#include <string>

#include "security/UserSubsystemIntf.h"

using namespace halyard;

namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const TUserFlags flags = TextToUserFlags(text);
  if (flags.Bits >> UserFlagTexts().size()) __builtin_trap();
  if (!(TextToUserFlags(Joined(UserFlagsToNames(flags))) == flags)) __builtin_trap();
  const TUserTypes types = TextToUserTypes(text);
  if (types.Bits >> UserTypeTexts().size()) __builtin_trap();
  if (!(TextToUserTypes(Joined(UserTypesToNames(types))) == types)) __builtin_trap();
  TextToUserCategory(text);
  return 0;
}
