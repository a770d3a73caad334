// Image handling.
#include "config/ImageHandling.h"

namespace halyard {

std::string TImageHandling::DefaultSavePath() {
  return GetFramework()->Base_Directory() + "IMAGES";
}

}  // namespace halyard
