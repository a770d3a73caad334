// Fuzzed geocode texts: loading never raises, angles stay in range, and text -> geocode -> text
// is stable (the written form loads back to the same text and the same set test).
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "util/Geocode.h"

using namespace halyard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool twoTexts = input.ConsumeBool();
  TGeocode geocode(input.ConsumeFloatingPoint<double>(), input.ConsumeFloatingPoint<double>());
  if (twoTexts) {
    const std::string latitude = fuzz::TakeText(input, 64);
    geocode.LoadFromString(latitude, input.ConsumeRemainingBytesAsString());
  } else {
    geocode.LoadFromString(input.ConsumeRemainingBytesAsString());
  }
  const auto inRange = [](const TGeocode& g) {
    return std::isnan(g.Latitude()) || std::isnan(g.Longitude()) ||
           (g.Latitude() >= -90 && g.Latitude() <= 90 && g.Longitude() >= -180 &&
            g.Longitude() <= 180);
  };
  if (!inRange(geocode)) __builtin_trap();
  (void)geocode.LatitudePrecisionMM();
  const std::string text = geocode.AsString();
  if (text.empty()) return 0;
  if (std::isnan(geocode.Latitude()) || std::isnan(geocode.Longitude())) return 0;
  TGeocode reloaded;
  if (!reloaded.LoadFromString(text)) __builtin_trap();
  if (!inRange(reloaded) || reloaded.AsString() != text) __builtin_trap();
  return 0;
}
