// Post-code look-ups end to end against the fake messaging server: the request each method sends,
// the outputs read from the first row, and a failed exchange answered empty and logged once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/ebCommon.h"
#include "core/ebRegistrar.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/masterfiles/ebPostCode.h"
#include "support/LinesLog.h"

namespace halyard {
namespace {

// Builds a successful reply around the given rows. The column definition is fixed at two, whatever
// number of columns a row holds, so tests can pass short rows.
std::string PostCodeReply(const std::string& rows) {
  return std::string(kLoopbackReplyHeader) + "QAK||OK\rRDF|2|A^ST~B^ST\r" + rows;
}

std::vector<std::string> PostCodeLines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int index = 0; index < list.Count(); ++index) lines.push_back(list[index]);
  return lines;
}

class PostCodeTest : public THL7LoopbackTest {
 protected:
  TebPostCode FPostCode;
};

// Replies are scripted under the procedure name, so they can all be set up before the first call.
// The requests are then compared in calling order, which is why the order of the calls and of the
// expected texts must agree.
TEST_F(PostCodeTest, EachLookUpSendsItsProcedureAndParametersAndReadsTheFirstRow) {
  // The second row is there to be ignored: the answer must be 3000 and not 9999.
  Script("GetPostCode", PostCodeReply("RDT|3000\rRDT|9999\r"));
  // Several values share one column, parted by the escaped line break \.br\, and arrive as
  // separate lines of the list.
  Script("GetLocation", PostCodeReply("RDT|VIC|Melbourne\\.br\\Southbank\r"));
  Script("GetPostcodesforCity", PostCodeReply("RDT|3000\\.br\\3004|VIC\\.br\\VIC\r"));
  Script("GetCityStateForPostcode", PostCodeReply("RDT|Melbourne|VIC\r"));
  Script("GetMatchingCities", PostCodeReply("RDT|Melbourne\\.br\\Melton\r"));

  EXPECT_EQ(FPostCode.GetPostCode("AU", "VIC", "Melbourne"), "3000");
  // The outputs start with old values to show that they are replaced and not added to.
  std::string state = "NSW";
  TStringList cities;
  cities.Add("stale");
  EXPECT_TRUE(FPostCode.GetLocation("AU", "3000", state, cities));
  EXPECT_EQ(state, "VIC");
  EXPECT_EQ(PostCodeLines(cities), (std::vector<std::string>{"Melbourne", "Southbank"}));
  TStringList pcodes, states;
  EXPECT_TRUE(FPostCode.GetPostcodesforCity("AU", "Melbourne", pcodes, states));
  EXPECT_EQ(PostCodeLines(pcodes), (std::vector<std::string>{"3000", "3004"}));
  EXPECT_EQ(PostCodeLines(states), (std::vector<std::string>{"VIC", "VIC"}));
  std::string city;
  EXPECT_TRUE(FPostCode.GetCityStateForPostcode("AU", "3000", city, state));
  EXPECT_EQ(city, "Melbourne");
  EXPECT_EQ(state, "VIC");
  TStringList matching;
  FPostCode.GetMatchingCities("AU", "VIC", "Mel", matching);
  EXPECT_EQ(PostCodeLines(matching), (std::vector<std::string>{"Melbourne", "Melton"}));

  const std::vector<std::string> bodies = Bodies();
  ASSERT_EQ(bodies.size(), 5u);
  // The parameter names and their order differ between procedures: Postal_Code in one and
  // PostalCode, sent first, in another. TheState goes out without a value in GetLocation although
  // the caller's variable held NSW, so it is purely an output there.
  const char* expectedSPR[] = {
      "SPR|IPOSTCODE||GetPostCode^^L|Country^AU~TheState^VIC~City^Melbourne",
      "SPR|IPOSTCODE||GetLocation^^L|Country^AU~Postal_Code^3000~TheState",
      "SPR|IPOSTCODE||GetPostcodesforCity^^L|Country^AU~City^Melbourne",
      "SPR|IPOSTCODE||GetCityStateForPostcode^^L|PostalCode^3000~Country^AU",
      "SPR|IPOSTCODE||GetMatchingCities^^L|Country^AU~State^VIC~CityFilter^Mel",
  };
  for (int index = 0; index < 5; ++index) {
    SCOPED_TRACE(index);
    EXPECT_NE(bodies[index].find("|SPQ^Z01|"), std::string::npos) << bodies[index];
    // The carriage returns on both sides make this a match of the whole segment, so an extra
    // parameter at the end fails too.
    EXPECT_NE(bodies[index].find(std::string("\r") + expectedSPR[index] + "\r"),
              std::string::npos)
        << bodies[index];
  }
}

// A look-up with two outputs is true just when both came. A false result still leaves the half
// that was found, so callers cannot take false to mean untouched or empty outputs.
TEST_F(PostCodeTest, PartialAnswersAreFalseWithWhatCameFilledIn) {
  Script("GetPostCode", PostCodeReply("RDT||VIC\r"));
  Script("GetLocation", PostCodeReply("RDT||Melbourne\r"));
  Script("GetPostcodesforCity", PostCodeReply("RDT|3000\r"));
  EXPECT_EQ(FPostCode.GetPostCode("AU", "VIC", "Nowhere"), "");
  std::string state;
  TStringList cities;
  EXPECT_FALSE(FPostCode.GetLocation("AU", "3000", state, cities));
  EXPECT_EQ(PostCodeLines(cities), (std::vector<std::string>{"Melbourne"}));
  TStringList pcodes, states;
  EXPECT_FALSE(FPostCode.GetPostcodesforCity("AU", "Melbourne", pcodes, states));
  EXPECT_EQ(PostCodeLines(pcodes), (std::vector<std::string>{"3000"}));
  EXPECT_EQ(states.Count(), 0);

  struct Case {
    const char* Row;
    const char* City;
    const char* State;
  } cases[] = {{"RDT|Melbourne\r", "Melbourne", ""}, {"RDT||VIC\r", "", "VIC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row);
    Script("GetCityStateForPostcode", PostCodeReply(c.Row));
    // Both start filled, so the column missing from the row is seen to be emptied.
    std::string city = "old", cityState = "old";
    EXPECT_FALSE(FPostCode.GetCityStateForPostcode("AU", "3000", city, cityState));
    EXPECT_EQ(city, c.City);
    EXPECT_EQ(cityState, c.State);
  }
}

TEST_F(PostCodeTest, AFailedExchangeAnswersEmptyAndLogsOneEntryPerCall) {
  // A reply without rows, then a server that closes without answering.
  Script("GetPostCode", std::string(kLoopbackReplyHeader) + "QAK||OK\r");
  EXPECT_EQ(FPostCode.GetPostCode("AU", "VIC", "Melbourne"), "");
  // From here the four other look-ups get no answer at all, while GetPostCode above failed on a
  // reply without rows. Both kinds of failure must end in empty outputs and not in an exception.
  GoSilent();
  std::string state = "VIC", city = "x";
  TStringList cities, pcodes, states;
  cities.Add("x");
  EXPECT_FALSE(FPostCode.GetLocation("AU", "3000", state, cities));
  EXPECT_EQ(state, "");
  EXPECT_EQ(cities.Count(), 0);
  EXPECT_FALSE(FPostCode.GetPostcodesforCity("AU", "Melbourne", pcodes, states));
  EXPECT_FALSE(FPostCode.GetCityStateForPostcode("AU", "3000", city, state));
  EXPECT_EQ(city, "");
  FPostCode.GetMatchingCities("AU", "VIC", "M", cities);
  EXPECT_EQ(cities.Count(), 0);
  const char* locations[] = {"TebPostCode.GetPostCode", "TebPostCode.GetLocation",
                             "TebPostCode.GetPostcodesforCity",
                             "TebPostCode.GetCityStateForPostcode",
                             "TebPostCode.GetMatchingCities"};
  const std::vector<std::string> lines = FLog->Lines();
  for (const char* location : locations) {
    SCOPED_TRACE(location);
    int count = 0;
    // The search is case-sensitive, which keeps the counts apart: "GetPostCode" has a capital C
    // and so is not found inside "GetPostcodesforCity".
    for (const std::string& line : lines)
      if (line.find(location) != std::string::npos) ++count;
    EXPECT_EQ(count, 1);
  }
}

TEST_F(PostCodeTest, TheServiceIsMadeFromTheRegistryOnlyOnceRegistered) {
  // Expects that nothing in the process has registered the service yet. The test unregisters it at
  // the end, which leaves the registry in the same state for a repeated run.
  EXPECT_FALSE(Supports<IPostCode>(Registrar().CreateObject(kPostCodeInterface, "RUNTIME", false)));
  RegisterPostCode();
  TRef<IPostCode> service =
      Supports<IPostCode>(Registrar().CreateObject(kPostCodeInterface, "RUNTIME", false));
  EXPECT_TRUE(service);
  EXPECT_TRUE(dynamic_cast<TebPostCode*>(service.get()));
  UnregisterPostCode();
  EXPECT_FALSE(Supports<IPostCode>(Registrar().CreateObject(kPostCodeInterface, "RUNTIME", false)));
}

}  // namespace
}  // namespace halyard
