// Look-ups of the printed prescription's generated pictures.
#include "prescribing/PrescriptionImages.h"

#include "html/style/UDisplayImages.h"

namespace halyard {

std::string_view PrescriptionImage(std::string_view key) {
  std::string_view bytes;
  return FindPrescriptionImage(key, bytes) ? bytes : std::string_view();
}

bool FindPrescriptionPageImage(std::string_view fileName, std::string_view& bytes) {
  return FindPrescriptionImage(DisplayImageKey(fileName), bytes);
}

}  // namespace halyard
