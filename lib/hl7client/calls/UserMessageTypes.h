// The kinds of user messages the server sends, and the names they travel under.
#pragma once

#include <string>
#include <string_view>

namespace halyard {

enum TUserMessageType { umtError, umtForEditing, umtNewMessages, umtOther };

// "error", "forEditing", "newMessages", "other".
std::string UserMessageTypeName(TUserMessageType type);
// The kind whose name equals `name` without regard to case; false (and `type` untouched) when
// none does. Readers take umtOther then.
bool TryUserMessageTypeFromName(std::string_view name, TUserMessageType& type);

}  // namespace halyard
