#include "parsers/DateEditParser.h"

#include <gtest/gtest.h>

#include "parsers/RegisterParsers.h"

namespace halyard {
namespace {

TEST(DateEditParser, Smoke) {
  RegisterParsers();
  std::string ts, error;
  TRef<IDateEditParser> parser = CreateDateEditParser();
  EXPECT_TRUE(parser->DateStringToHL7TS("13/6/2021", ts, error)) << error;
  EXPECT_EQ(ts, "20210613");
}

}  // namespace
}  // namespace halyard
