// The status events the family-history editor's rows raise.
#pragma once

#include <string>

namespace halyard {

// Raises a status event through the framework's status manager; nothing outside its life.
void RaiseHistoryStatusEvent(int eventType, const std::string& text, int value);

}  // namespace halyard
