// The observation rows' series grapher: a trace drawn with QPainter as a JPEG line chart.
#pragma once

#include <QImage>

#include "html/obx/ebhtmlOBXCD.h"

namespace halyard {

class TSeriesGrapher : public TebInterfacedObject, public virtual ISeriesGrapher {
 public:
  // The chart titled "ECG", "uV" against "sec", black line on white, sized by ECGGraphLayout;
  // null when it cannot be made.
  static QImage DrawECGChart(const std::vector<std::string>& series);

  void ProduceECGGraph(const std::string& caption, const std::vector<std::string>& series,
                       TStream& stream, std::int32_t& height, std::int32_t& width) override;
};

}  // namespace halyard
