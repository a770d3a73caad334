// The post-code look-up service of the client queries subsystem.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class TStringList;

// Post-code, city and state look-ups on the messaging server. A failed look-up answers empty
// (false, empty text, empty lists); none raises. Callers bracket their calls with Lock and
// Unlock.
class IPostCode : public virtual IInterface {
 public:
  virtual std::string GetPostCode(const std::string& country, const std::string& theState,
                                  const std::string& city) = 0;
  // The state for the post code into `theState`, the cities into `city`; true when a state came.
  virtual bool GetLocation(const std::string& country, const std::string& postalCode,
                           std::string& theState, TStringList& city) = 0;
  // True when at least one state came.
  virtual bool GetPostcodesforCity(const std::string& country, const std::string& city,
                                   TStringList& pcodes, TStringList& states) = 0;
  // True when both city and state came.
  virtual bool GetCityStateForPostcode(const std::string& country, const std::string& postalCode,
                                       std::string& city, std::string& state) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual void GetMatchingCities(const std::string& country, const std::string& state,
                                 const std::string& cityFilter, TStringList& alist) = 0;
};

}  // namespace halyard
