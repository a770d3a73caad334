// A practice address's geocode: a latitude and a longitude in degrees, kept in range, held in
// the address as the text "latitude,longitude".
#pragma once

#include <string>
#include <string_view>

#include "core/ebInterface.h"

namespace halyard {

// 0 in either angle stands for "no geocode". Parsing never raises: bad text gives false and
// leaves the value as it was; angles outside the range are wrapped, never refused.
class IGeocode : public virtual IInterface {
 public:
  virtual double Latitude() const = 0;
  virtual void SetLatitude(double value) = 0;
  virtual double Longitude() const = 0;
  virtual void SetLongitude(double value) = 0;
  // How far apart, in millimetres, the latitudes the text form can tell are.
  virtual double LatitudePrecisionMM() const = 0;
  virtual void Clear() = 0;
  // False for null; otherwise both angles exactly equal.
  virtual bool Equals(const TRef<IGeocode>& geocode) const = 0;
  virtual bool IsValid() const = 0;
  // "" when not set; otherwise always written with "." as the decimal separator.
  virtual std::string AsString() const = 0;
  virtual void Load(double latitude, double longitude) = 0;
  virtual void Load(const TRef<IGeocode>& geocode) = 0;
  // "latitude,longitude". A text of exactly three commas that does not read that way is taken as
  // two numbers with a decimal comma ("-26,671773,153,084908"), as older stores wrote them.
  virtual bool LoadFromString(std::string_view text) = 0;
  // True when both texts are numbers and the loaded geocode is set.
  virtual bool LoadFromString(std::string_view latitudeText, std::string_view longitudeText) = 0;
};

class TGeocode : public TebInterfacedObject, public virtual IGeocode {
 public:
  TGeocode() = default;
  explicit TGeocode(const TRef<IGeocode>& geocode);
  TGeocode(double latitude, double longitude);
  explicit TGeocode(std::string_view text);
  TGeocode(std::string_view latitudeText, std::string_view longitudeText);

  double Latitude() const override { return FLatitude; }
  void SetLatitude(double value) override;
  double Longitude() const override { return FLongitude; }
  void SetLongitude(double value) override;
  double LatitudePrecisionMM() const override;
  void Clear() override;
  bool Equals(const TRef<IGeocode>& geocode) const override;
  bool IsValid() const override;
  std::string AsString() const override;
  void Load(double latitude, double longitude) override;
  void Load(const TRef<IGeocode>& geocode) override;
  bool LoadFromString(std::string_view text) override;
  bool LoadFromString(std::string_view latitudeText, std::string_view longitudeText) override;

  // An angle brought into -limit..limit by whole turns of 2 * limit, its fraction kept.
  static double WrapAngle(double value, double limit);

 private:
  double FLatitude = 0;
  double FLongitude = 0;
};

}  // namespace halyard
