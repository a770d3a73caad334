// The page "SNOMED CT": where the terminology look-ups find SNOMED CT, the messaging server's
// SNOMED Lite ("SERVER_SNOMEDLITE") and the embedded subset ("USE_EMBEDDED"), both of section
// "SNOMED".
#pragma once

#include <string>

#include "config_ui/ClientConfigFrames.h"

class QCheckBox;

namespace halyard {

inline constexpr const char* kSnomedFrameClass = "TfraSnomedConfig";
inline constexpr const char* kSnomedCaption = "SNOMED CT";

class TfraSnomedConfig : public TClientConfigFrame {
  Q_OBJECT

 public:
  explicit TfraSnomedConfig(QWidget* parent = nullptr);

  void Load() override;
  void Save() override;
  std::string ConfigurationName() override { return kSnomedCaption; }

  QCheckBox* cbxServerHasSnomedLite = nullptr;
  QCheckBox* cbxUseEmbeddedCodes = nullptr;
};

}  // namespace halyard
