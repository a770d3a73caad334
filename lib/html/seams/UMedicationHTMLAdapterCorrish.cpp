// The drug pages' image references.
#include "html/seams/UMedicationHTMLAdapterCorrish.h"

#include "core/StrCase.h"

namespace halyard {

// Builds each image reference from a prefix and the name as given, with no escaping or lookup.
std::string TMedicationHTMLAdapterCorrish::AddChemicalStructureImage(
    const std::string& chemicalStructure) {
  return kMimsChemicalImagePrefix + chemicalStructure;
}

std::string TMedicationHTMLAdapterCorrish::AddDrugImage(const std::string& drugImageName) {
  return kMimsImagePrefix + drugImageName;
}

std::string TMedicationHTMLAdapterCorrish::AddImage(const std::string& imageType,
                                                    const std::string& imageName) {
  // With the name "a1", type "chem" gives "mims_chem_a1" and any other type, even an empty one,
  // gives "mims_a1".
  return SameText(imageType, "CHEM") ? AddChemicalStructureImage(imageName)
                                     : AddDrugImage(imageName);
}

std::string TMedicationHTMLAdapterCorrish::AddMedicationLogo(
    const std::string& medicationSourceImageName) {
  return medicationSourceImageName;
}

std::string TMedicationHTMLAdapterCorrish::AddTableImage(const std::string& tableImageName) {
  // Shares the drug images' prefix, so a table and a drug image of the same name get the same
  // reference.
  return kMimsImagePrefix + tableImageName;
}

}  // namespace halyard
