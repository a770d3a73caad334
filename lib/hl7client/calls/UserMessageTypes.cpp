#include "hl7client/calls/UserMessageTypes.h"

#include <array>
#include <utility>

#include "core/StrCase.h"

namespace halyard {
namespace {

constexpr std::array<std::pair<TUserMessageType, const char*>, 4> kUserMessageTypeNames{{
    {umtError, "error"},
    {umtForEditing, "forEditing"},
    {umtNewMessages, "newMessages"},
    {umtOther, "other"},
}};

}  // namespace

std::string UserMessageTypeName(TUserMessageType type) {
  for (const auto& [value, name] : kUserMessageTypeNames)
    if (value == type) return name;
  return {};
}

bool TryUserMessageTypeFromName(std::string_view name, TUserMessageType& type) {
  for (const auto& [value, text] : kUserMessageTypeNames) {
    if (SameText(name, text)) {
      type = value;
      return true;
    }
  }
  return false;
}

}  // namespace halyard
