// Constants shared across the program: the names of the SNOMED CT coding system and the kinds of
// result style sheet.
#pragma once

#include <string_view>

namespace halyard {

// The coding-system names under which SNOMED CT codes arrive.
inline constexpr std::string_view kCodingSystemSCT = "SCT";
inline constexpr std::string_view kCodingSystemSNOMEDCT = "SNOMED-CT";
inline constexpr std::string_view kCodingSystemSNOMED_CT = "SNOMED_CT";

// True when `name` is one of the SNOMED CT names, ignoring the case of ASCII letters; no
// trimming, so " SCT" and "SNOMED CT" are not.
bool IsSnomedCodingSystem(std::string_view name);

// The style sheets a result can be printed or shown with.
enum TPathStylesheetType {
  QDPrint = 0,
  QDPrintFullPage = 1,
  PrePrinted = 2,
  QDStretchScreen = 3,
  QDPrintFullPageToPDF = 4,
};

}  // namespace halyard
