/*
 * Holds a latitude and a longitude and converts them to and from text. Values from the
 * constructors, the other Load and both parsers meet in Load(latitude, longitude), which passes
 * them to the setters; these wrap each angle, so finite values are stored in range. The parsers
 * read into local variables first and store only when both numbers were read. Text is written with
 * a point, while reading falls back to decimal commas when the text has exactly three commas.
 */
#include "util/Geocode.h"

#include <cmath>

#include "core/SysUtils.h"

namespace halyard {

namespace {

constexpr double kLatitudeLimit = 90;
constexpr double kLongitudeLimit = 180;
// One degree of latitude, in millimetres.
constexpr double kMillimetresPerDegree = 111000000;

// The stored text form is independent of the process's number format: a decimal comma would
// make the pair read back as four numbers. A default profile writes ".".
const TFormatSettings& PointSettings() {
  static const TFormatSettings settings;
  return settings;
}

const TFormatSettings& CommaSettings() {
  static const TFormatSettings settings = [] {
    TFormatSettings s;
    // Both separators are changed together, so the comma does not stand for decimals and thousands
    // at once.
    s.DecimalSeparator = ',';
    s.ThousandSeparator = '.';
    return s;
  }();
  return settings;
}

bool ReadAngle(std::string_view text, double& value, const TFormatSettings& settings) {
  return !text.empty() && TryStrToFloat(text, value, settings);
}

}  // namespace

TGeocode::TGeocode(const TRef<IGeocode>& geocode) {
  Load(geocode);
}

TGeocode::TGeocode(double latitude, double longitude) {
  Load(latitude, longitude);
}

TGeocode::TGeocode(std::string_view text) {
  // The result is dropped: text that cannot be read leaves both angles 0, which IsValid reports as
  // not set.
  LoadFromString(text);
}

TGeocode::TGeocode(std::string_view latitudeText, std::string_view longitudeText) {
  LoadFromString(latitudeText, longitudeText);
}

// Both ends of the range are kept as they are. 190.25 with limit 180 splits into 190 and 0.25;
// fmod(190, 360) leaves 190, the sum 190.25 is over the limit, and taking off 360 gives -169.75. A
// latitude wraps by 180 in the same way: 95.5 becomes -84.5.
double TGeocode::WrapAngle(double value, double limit) {
  if (value >= -limit && value <= limit) return value;
  const double whole = std::trunc(value);
  const double fraction = value - whole;
  double result = std::fmod(whole, 2 * limit) + fraction;
  if (result > limit)
    result -= 2 * limit;
  else if (result < -limit)
    result += 2 * limit;
  return result;
}

void TGeocode::SetLatitude(double value) {
  FLatitude = WrapAngle(value, kLatitudeLimit);
}

void TGeocode::SetLongitude(double value) {
  FLongitude = WrapAngle(value, kLongitudeLimit);
}

// Counts the decimals in the text form: "-26.671773" has 6, so 111000000 / 10^6 gives 111 mm.
// Without a decimal point the answer is a whole degree.
double TGeocode::LatitudePrecisionMM() const {
  const std::string text = FloatToStr(FLatitude, PointSettings());
  const std::size_t point = text.find('.');
  const std::size_t decimals =
      point == std::string::npos || point == 0 ? 0 : text.size() - point - 1;
  const float power = std::pow(10.0F, static_cast<float>(decimals));
  return kMillimetresPerDegree / static_cast<double>(power);
}

void TGeocode::Clear() {
  FLatitude = 0;
  FLongitude = 0;
}

bool TGeocode::Equals(const TRef<IGeocode>& geocode) const {
  return geocode && geocode->Latitude() == FLatitude && geocode->Longitude() == FLongitude;
}

// NaN compares unequal to 0, so it counts as set, as any other non-zero value.
bool TGeocode::IsValid() const {
  return FLatitude != 0 && FLongitude != 0;
}

std::string TGeocode::AsString() const {
  if (!IsValid()) return {};
  return FloatToStr(FLatitude, PointSettings()) + "," + FloatToStr(FLongitude, PointSettings());
}

void TGeocode::Load(double latitude, double longitude) {
  SetLatitude(latitude);
  SetLongitude(longitude);
}

void TGeocode::Load(const TRef<IGeocode>& geocode) {
  // A null geocode leaves the current angles untouched; it does not clear them.
  if (geocode) Load(geocode->Latitude(), geocode->Longitude());
}

bool TGeocode::LoadFromString(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  double latitude = 0;
  double longitude = 0;
  if (ReadAngle(text.substr(0, comma), latitude, PointSettings()) &&
      ReadAngle(text.substr(comma + 1), longitude, PointSettings())) {
    Load(latitude, longitude);
    // False here does not mean unchanged: "0,153" is read and stored, but a zero angle counts as
    // not set.
    return IsValid();
  }
  // "lat,frac,lon,frac": two decimal-comma numbers split at the second comma.
  std::size_t commas = 0;
  for (const char c : text) commas += c == ',' ? 1 : 0;
  if (commas != 3) return false;
  // In "-26,671773,153,084908" the second comma is at index 10, which leaves "-26,671773" and
  // "153,084908".
  const std::size_t middle = text.find(',', comma + 1);
  if (ReadAngle(text.substr(0, middle), latitude, CommaSettings()) &&
      ReadAngle(text.substr(middle + 1), longitude, CommaSettings())) {
    Load(latitude, longitude);
    return IsValid();
  }
  return false;
}

bool TGeocode::LoadFromString(std::string_view latitudeText, std::string_view longitudeText) {
  double latitude = 0;
  double longitude = 0;
  if (!ReadAngle(latitudeText, latitude, PointSettings()) ||
      !ReadAngle(longitudeText, longitude, PointSettings()))
    return false;
  Load(latitude, longitude);
  return IsValid();
}

}  // namespace halyard
