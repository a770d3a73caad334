// The pictures the printed prescription carries as program resources, all generated at build
// time by tools/gen/prescriptionimagesgen.py: the stationery is a placeholder that outlines the
// boxes of the PBS form in grey (the real stationery is not shipped), the hatch, the tick and the
// ePrescribing logo are simple drawings.
#pragma once

#include <string_view>

namespace halyard {

// Resource keys: the file name without extension in capitals.
inline constexpr const char* kPrescriptionPaperImage = "PRESCRIPTION_PAPER";  // JPEG, A4 96 dpi
inline constexpr const char* kPrescriptionHatchImage = "PRESCRIPTION_HATCH";  // GIF, 10 x 10
inline constexpr const char* kPrescriptionTickImage = "PRESCRIPTION_TICK";    // GIF, 14 x 11
inline constexpr const char* kPrescriptionTickPNGImage = "TICK_PNG";          // PNG, 14 x 11
inline constexpr const char* kERXLogoImage = "ERX_LOGO";                      // PNG, 239 x 85

// The bytes of the resource of that key; false when there is none.
bool FindPrescriptionImage(std::string_view key, std::string_view& bytes);
// The bytes of the resource, or empty.
std::string_view PrescriptionImage(std::string_view key);
// The resource a page names by file (path and extension ignored, as "prescription_paper.jpg"
// names PRESCRIPTION_PAPER); false for any other name.
bool FindPrescriptionPageImage(std::string_view fileName, std::string_view& bytes);

}  // namespace halyard
