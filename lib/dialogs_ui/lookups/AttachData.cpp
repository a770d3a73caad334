#include "dialogs_ui/lookups/AttachData.h"

#include <filesystem>

namespace halyard {

std::string TAttachData::DisplayName() const {
  const std::string fileName = std::filesystem::path(FPathName).filename().string();
  return fileName + " (" + std::to_string(FSize / 1024) + "K)";
}

}  // namespace halyard
