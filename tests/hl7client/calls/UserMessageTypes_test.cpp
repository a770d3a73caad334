// User-message kinds: the names they travel under, read back without regard to case.
#include "hl7client/calls/UserMessageTypes.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

// A table checks reading names, and four direct calls check writing them. Every row starts from
// umtForEditing, so a failed read must leave that kind in place. The forEditing row is therefore
// proved by its return value alone. Near misses such as newMessage, or error after a blank, must
// be refused and not matched loosely.
TEST(UserMessageTypes, NamesReadBackInAnyCaseAndUnknownNamesLeaveTheKind) {
  const struct {
    const char* text;
    bool found;
    TUserMessageType type;
  } cases[] = {
      {"error", true, umtError},
      {"forEditing", true, umtForEditing},
      {"newMessages", true, umtNewMessages},
      {"NEWmessages", true, umtNewMessages},
      {"newmessages", true, umtNewMessages},
      {"OTHER", true, umtOther},
      {"", false, umtForEditing},
      {"newMessage", false, umtForEditing},
      {" error", false, umtForEditing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TUserMessageType type = umtForEditing;
    EXPECT_EQ(TryUserMessageTypeFromName(c.text, type), c.found);
    EXPECT_EQ(type, c.type);
  }
  EXPECT_EQ(UserMessageTypeName(umtError), "error");
  EXPECT_EQ(UserMessageTypeName(umtForEditing), "forEditing");
  EXPECT_EQ(UserMessageTypeName(umtNewMessages), "newMessages");
  EXPECT_EQ(UserMessageTypeName(umtOther), "other");
}

}  // namespace
}  // namespace halyard
