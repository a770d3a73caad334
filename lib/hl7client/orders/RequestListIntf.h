// A list of requested tests, as the pathology request list of the local data repository keeps it
// and the order set-up reads it: one order group (the list's placer order number) of requests,
// each with its code, description, coding scheme, placer order number, date, specimen source and
// site modifier.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"

namespace halyard {

class IRequestItem : public virtual IInterface {
 public:
  virtual std::string Code() = 0;
  virtual std::string Description() = 0;
  virtual std::string CodingScheme() = 0;
  virtual std::string PlacerOrderID() = 0;
  virtual std::string RequestDate() = 0;
  virtual std::string SpecimenSource() = 0;
  virtual std::string SiteModifier() = 0;
};

class IRequestList : public virtual IInterface {
 public:
  virtual std::int32_t Count() = 0;
  // An index outside 0 to Count() - 1 raises the list's index error.
  virtual TRef<IRequestItem> GetRequest(std::int32_t index) = 0;
  // The placer group number shared by the list's requests.
  virtual std::string PlacerOrderID() = 0;
  virtual void SetPlacerOrderID(const std::string& value) = 0;
};

}  // namespace halyard
