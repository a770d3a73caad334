// The clinical and radiology request lists built from the LOINC catalogue, as the terminology
// installs them; without it the lists are not available.
#pragma once

#include <string>

#include "core/ebInterface.h"

namespace halyard {

inline constexpr const char* kClinicalListNotAvailable = "Clinical request list not available";
inline constexpr const char* kRadiologyListNotAvailable = "Radiology request list not available";

class ILOINCRequestLists : public virtual IInterface {
 public:
  // The list text; the builder writes it to "<data folder>/FILES/CLINICAL" (or "RADIOLOGY") and
  // gives that path and the hash of the text.
  virtual std::string BuildLOINCClinicalList(std::string& fileName, std::string& hash) = 0;
  virtual std::string BuildLOINCRadiologyList(std::string& fileName, std::string& hash) = 0;
};

// Installs the builder (null: the null builder, which gives empty texts and logs one line).
void SetLOINCRequestLists(const TRef<ILOINCRequestLists>& lists);
// Never null.
TRef<ILOINCRequestLists> LOINCRequestLists();

}  // namespace halyard
