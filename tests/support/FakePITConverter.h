// A base for the PIT converter stand-ins of caller tests: every form of the conversion answers
// through the one Convert a stand-in writes, and the options handed in are kept.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"
#include "pit/HL72PIT.h"
#include "pit/HL7SeriesFormatter.h"

namespace halyard {

class TFakePITConverter : public TebInterfacedObject, public virtual IHL72PITConverter {
 public:
  std::string ConvertHL72PIT(const std::string& message, std::string& fileName,
                             const TRef<IHL7ToPITConfig>& config) override {
    LastConfig = config;
    return Convert(message, fileName, config ? config->GetSurgeryID() : std::string());
  }
  std::string ConvertHL72PIT(const TRef<IMESSAGE_ORX>&, std::string&,
                             const TRef<IHL7ToPITConfig>& config) override {
    LastConfig = config;
    return {};
  }
  TRef<ISeriesFormatter> GetSeriesFormatter() override { return nullptr; }
  std::string HL7ToDisplayPIT(const std::string& message,
                              const TRef<ICumulativeSpecification>&) override {
    std::string fileName;
    return Convert(message, fileName, std::string());
  }
  std::string HL7ToDisplayPIT(const TRef<IMESSAGE_ORX>&,
                              const TRef<ICumulativeSpecification>&) override {
    return {};
  }
  void SetSeriesFormatter(const TRef<ISeriesFormatter>&) override {}

  TRef<IHL7ToPITConfig> LastConfig;
};

}  // namespace halyard
