// Waveform rows: a channel-definition OBX and the samples that follow it drawn as a line chart
// by the installed series grapher, kept as a JPEG picture of the page, with a save link.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/obx/ebhtmlOBX.h"

namespace halyard {

class TMemoryStream;
class TStream;

// One point of an ECG chart: seconds and microvolts.
struct TECGGraphPoint {
  double Seconds = 0;
  double Microvolts = 0;
};

// The chart an ECG trace is drawn as: its size in pixels and its points.
struct TECGGraphLayout {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<TECGGraphPoint> Points;
};

// Every sample counts for the width (count / 5 + 60; the height is 250); a sample that is empty
// or no number is skipped and does not move the time axis; the others are 0.002 s apart, their
// values times 2.441.
TECGGraphLayout ECGGraphLayout(const std::vector<std::string>& series);

// Draws a trace as a JPEG line chart titled "ECG", "uV" against "sec".
class ISeriesGrapher : public virtual IInterface {
 public:
  // Writes the JPEG to `stream` at its position and gives the picture's size; writes nothing
  // when no picture could be made.
  virtual void ProduceECGGraph(const std::string& caption, const std::vector<std::string>& series,
                               TStream& stream, std::int32_t& height, std::int32_t& width) = 0;
};

using TSeriesGrapherFactory = std::function<TRef<ISeriesGrapher>()>;
// The user-interface layer installs the real grapher; null removes it.
void SetSeriesGrapherFactory(TSeriesGrapherFactory factory);
// The installed grapher, or null.
TRef<ISeriesGrapher> CreateSeriesGrapher();

// The most samples of one channel that are drawn; the rest are cut with a note.
inline constexpr std::size_t kMaxECGSamples = 100000;

// A CD observation and its group: the title row, the picture row and the "Save As" row.
class TebhtmlOBXCD : public TebOBXHtmlLine {
 public:
  using TebOBXHtmlLine::TebOBXHtmlLine;
  ~TebhtmlOBXCD() override;

  // "CD", case ignored.
  static bool CanRender(const std::string& key);

  // Hands the picture to `images` once, when the list does not hold its name yet.
  bool GetImage(std::int32_t index, std::string& name, void*& imageObject,
                TStringList* images) override;
  // Moves `obxIndex` onto the last OBX of the group. Raises "No graph data" for a group
  // without samples.
  void RenderHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                  std::int32_t& obxIndex,
                  const TRef<IDisplaySegmentType>& displaySegmentType) override;

  // A row with the observation's label element, to which the caller adds its cell.
  TXMLNode* AddLabelRow(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams);

  // The picture's name ("OBX-" + position + ".jpeg"), empty before rendering.
  const std::string& SRCValue() const { return FSRCValue; }

 private:
  std::unique_ptr<TMemoryStream> FCachedStream;
  std::string FSRCValue;
};

// Puts the CD renderer into the renderer table.
void RegisterOBXCDRenderer();

}  // namespace halyard
