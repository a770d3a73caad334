// A document adapter for the page tests that records the display kinds, the named parts and
// the report values it is handed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

// A display-kind, part and action receiver that keeps what it was handed.
class TRecordingAdapter : public TebInterfacedObject, public virtual IHTMLDocumentAdapter {
 public:
  struct TSegment {
    std::string Name;
    std::int32_t Flag;
    std::string HTML;
  };
  void AddDisplaySegment(const TRef<IDisplaySegmentType>& segment, std::int32_t flag,
                         const std::string& html) override {
    Segments.push_back({segment->GetName(), flag, html});
  }
  void AddPart(const std::string& name, const std::string&) override { Parts.push_back(name); }
  void AddAction(const std::string& action) override { Actions.push_back(action); }
  void AddHeaderValue(const std::string&, const std::string&) override {}
  void AddReportValue(const std::string& name, const std::string& value) override {
    ReportValues.push_back(name + "=" + value);
  }
  void AddResultValue(const std::string&, const std::string&) override {}
  void AddCustomValue(const std::string&, const std::string&) override {}
  void AddPartWithAttribute(const std::string&, const std::string&, const std::string&,
                            const std::string&) override {}
  void AddDisplaySegmentData(const TRef<IDisplaySegmentType>&, THL7ED_SubType,
                             const std::vector<std::uint8_t>&) override {}
  std::vector<TSegment> Segments;
  std::vector<std::string> Parts;
  std::vector<std::string> ReportValues;  // "name=value"
  std::vector<std::string> Actions;
};

}  // namespace halyard
