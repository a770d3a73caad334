// Per-thread logging context: ids per thread and the actor stack.
#include "core/ebLogDataThreadElements.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace halyard {
namespace {

using Vars = TLoggingThreadVars;

TEST(LoggingThreadVars, NestedActorsRestoreInTurnAndEndWithNone) {
  // Every test that runs on the main thread starts with Clear, because the context belongs to the
  // thread and anything an earlier test left there would still be visible here.
  Vars::Clear();
  Vars::PushAndUseAuthActor("A");
  Vars::PushAndUseAuthActor("B");
  EXPECT_EQ(Vars::GetAuthActor(), "B");
  Vars::PopOrClearAuthActor();
  EXPECT_EQ(Vars::GetAuthActor(), "A");
  Vars::PopOrClearAuthActor();
  EXPECT_EQ(Vars::GetAuthActor(), "");
  EXPECT_EQ(Vars::ActorStackDepth(), 0);
}

TEST(LoggingThreadVars, EmptyActorsArePushedTooSoInnerWorkIsNotAttributedToOuterUsers) {
  Vars::Clear();
  Vars::PushAndUseAuthActor("A");
  Vars::PushAndUseAuthActor("");
  EXPECT_EQ(Vars::GetAuthActor(), "");
  // The stack now holds "A", "" and "B". The first pop brings back "" and the second "A", so an
  // empty actor takes up a level of its own and needs its own pop.
  Vars::PushAndUseAuthActor("B");
  Vars::PopOrClearAuthActor();
  EXPECT_EQ(Vars::GetAuthActor(), "") << "the empty actor of the middle bracket comes back";
  Vars::PopOrClearAuthActor();
  EXPECT_EQ(Vars::GetAuthActor(), "A");
  Vars::PopOrClearAuthActor();
  EXPECT_EQ(Vars::GetAuthActor(), "");

  // A bracket entered with no actor leaves none behind.
  Vars::PushAndUseAuthActor("C");
  Vars::PopOrClearAuthActor();
  EXPECT_EQ(Vars::GetAuthActor(), "");
}

TEST(LoggingThreadVars, PopOnAFreshThreadLeavesNoActor) {
  // The starting value differs from the expected "", so the check also proves that the thread ran
  // and assigned it. The join makes the read afterwards safe.
  std::string actor = "unset";
  std::thread([&] {
    Vars::PopOrClearAuthActor();
    actor = Vars::GetAuthActor();
  }).join();
  EXPECT_EQ(actor, "");
}

TEST(LoggingThreadVars, NewIdsAreLowerCaseBracedGuidsSeenOnlyOnTheirThread) {
  Vars::Clear();
  std::string id = Vars::NewCorrelationID();
  EXPECT_TRUE(std::regex_match(
      id, std::regex("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}")))
      << id;
  EXPECT_EQ(Vars::GetCorrelationId(), id);
  // Two ids created in a row must differ, even though one is a request id and the other a
  // correlation id.
  EXPECT_NE(Vars::NewRequestID(), id);
  Vars::UseAuthSessionID("session");
  Vars::PushAndUseAuthActor("A");
  // Non-empty placeholders, so that four empty strings can only come from the getters on the new
  // thread.
  std::string other[4] = {"x", "x", "x", "x"};
  std::thread([&] {
    other[0] = Vars::GetCorrelationId();
    other[1] = Vars::GetRequestID();
    other[2] = Vars::GetAuthSessionID();
    other[3] = Vars::GetAuthActor();
  }).join();
  for (const std::string& value : other) EXPECT_EQ(value, "");
  Vars::Clear();
  EXPECT_EQ(Vars::GetCorrelationId(), "");
  EXPECT_EQ(Vars::GetAuthSessionID(), "");
  EXPECT_EQ(Vars::GetAuthActor(), "");
}

}  // namespace
}  // namespace halyard
