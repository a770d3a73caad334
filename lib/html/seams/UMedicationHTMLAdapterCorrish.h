// The image references the drug pages write for the drug database's images: "mims_" and the name
// for product and table images, "mims_chem_" and the name for chemical structures, the logo's
// placeholder unchanged. The viewer resolves them through the drug client's image loading.
#pragma once

#include <string>

#include "collections/HDValue.h"
#include "core/ebInterface.h"
#include "html/seams/MIMSRenderersIntf.h"

namespace halyard {

inline constexpr const char* kMimsImagePrefix = "mims_";
inline constexpr const char* kMimsChemicalImagePrefix = "mims_chem_";
inline constexpr const char* kMimsLogoPlaceholder = "MIMS_LOGO_PLACEHOLDER";

class TMedicationHTMLAdapterCorrish : public TebInterfacedObject,
                                      public virtual IMedicationHTMLAdapter {
 public:
  std::string AddChemicalStructureImage(const std::string& chemicalStructure) override;
  std::string AddDrugImage(const std::string& drugImageName) override;
  // A chemical structure when the type is "CHEM" (any case), else a drug image.
  std::string AddImage(const std::string& imageType, const std::string& imageName) override;
  std::string AddMedicationLogo(const std::string& medicationSourceImageName) override;
  std::string AddTableImage(const std::string& tableImageName) override;
};

}  // namespace halyard
