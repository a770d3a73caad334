// Geocodes: the text form both ways, the set test, wrapping into range and the precision the
// latitude's text shows.
#include "util/Geocode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace halyard {
namespace {

TEST(Geocode, LoadFromStringTable) {
  struct Case {
    const char* text;
    bool result;
    double latitude;  // after the load; the start is (1, 2)
    double longitude;
    const char* asString;
  };
  const Case cases[] = {
      {"-26.671773,153.084908", true, -26.671773, 153.084908, "-26.671773,153.084908"},
      // Latitude 0 loads but is no geocode.
      {"0,153.084908", false, 0, 153.084908, ""},
      {"abc,153.08", false, 1, 2, "1,2"},
      {"-26.67", false, 1, 2, "1,2"},
      {",153.08", false, 1, 2, "1,2"},
      {"-26.67,", false, 1, 2, "1,2"},
      {"", false, 1, 2, "1,2"},
      // Written by a process with a decimal comma: still two numbers, written back with ".".
      {"-26,671773,153,084908", true, -26.671773, 153.084908, "-26.671773,153.084908"},
      {"1,2,3", false, 1, 2, "1,2"},
      {"a,2,3,4", false, 1, 2, "1,2"},
      // Split at the first comma; out-of-range angles wrap.
      {"100,190", true, -80, -170, "-80,-170"},
      {" 12.5 , 7 ", true, 12.5, 7, "12.5,7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TGeocode geocode(1, 2);
    EXPECT_EQ(geocode.LoadFromString(c.text), c.result);
    EXPECT_DOUBLE_EQ(geocode.Latitude(), c.latitude);
    EXPECT_DOUBLE_EQ(geocode.Longitude(), c.longitude);
    EXPECT_EQ(geocode.AsString(), c.asString);
  }
}

TEST(Geocode, AnglesWrapByWholeTurnsKeepingTheFraction) {
  struct Case {
    double value;
    double latitude;
    double longitude;
  };
  const Case cases[] = {
      {90, 90, 90},    {-90, -90, -90},  {180, 0, 180},        {-180, 0, -180},
      {190, 10, -170}, {-190, -10, 170}, {540, 0, 180},        {90.5, -89.5, 90.5},
      {100, -80, 100}, {-100, 80, -100}, {720.25, 0.25, 0.25}, {-359.75, 0.25, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TGeocode geocode;
    geocode.SetLatitude(c.value);
    geocode.SetLongitude(c.value);
    EXPECT_DOUBLE_EQ(geocode.Latitude(), c.latitude);
    EXPECT_DOUBLE_EQ(geocode.Longitude(), c.longitude);
    EXPECT_GE(geocode.Latitude(), -90);
    EXPECT_LE(geocode.Latitude(), 90);
    EXPECT_GE(geocode.Longitude(), -180);
    EXPECT_LE(geocode.Longitude(), 180);
  }
}

TEST(Geocode, SetMeansNeitherAngleZeroAndNotANumberCountsAsSet) {
  EXPECT_FALSE(TGeocode().IsValid());
  EXPECT_FALSE(TGeocode(0, 5).IsValid());
  EXPECT_FALSE(TGeocode(5, 0).IsValid());
  EXPECT_TRUE(TGeocode(5, 5).IsValid());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TGeocode notANumber(nan, 5);
  EXPECT_TRUE(notANumber.IsValid());
  EXPECT_TRUE(std::isnan(notANumber.Latitude()));
}

TEST(Geocode, CopiesComparesAndClears) {
  const TRef<IGeocode> source = MakeRef<TGeocode>(-26.5, 153.25);
  const TRef<IGeocode> copy = MakeRef<TGeocode>(source);
  EXPECT_TRUE(copy->Equals(source));
  EXPECT_FALSE(copy->Equals(nullptr));
  EXPECT_FALSE(copy->Equals(MakeRef<TGeocode>(-26.5, 153.250001)));
  EXPECT_FALSE(TGeocode(TRef<IGeocode>()).IsValid());
  copy->Load(TRef<IGeocode>());
  EXPECT_TRUE(copy->Equals(source));
  copy->Clear();
  EXPECT_EQ(copy->Latitude(), 0);
  EXPECT_EQ(copy->Longitude(), 0);
  EXPECT_EQ(copy->AsString(), "");

  TGeocode twoTexts("-26.5", "153.25");
  EXPECT_TRUE(twoTexts.Equals(source));
  EXPECT_FALSE(twoTexts.LoadFromString("x", "1"));
  EXPECT_FALSE(twoTexts.LoadFromString("1", ""));
  EXPECT_TRUE(twoTexts.Equals(source));
}

TEST(Geocode, LatitudePrecisionFollowsTheDecimalsWritten) {
  struct Case {
    double latitude;
    double millimetres;
  };
  const Case cases[] = {
      {-27, 111000000}, {-27.5, 11100000}, {-27.123, 111000}, {-26.671773, 111}, {0, 111000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latitude);
    TGeocode geocode(c.latitude, 1);
    EXPECT_NEAR(geocode.LatitudePrecisionMM(), c.millimetres, c.millimetres * 1e-6);
  }
}

}  // namespace
}  // namespace halyard
