// Waveform rows and the series grapher seam.
#include "html/obx/ebhtmlOBXCD.h"

#include <mutex>

#include "XML/XMLLite.h"
#include "XML/XMLLiteWriter.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "html/xhtml/UHTMLText.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Turns a group of OBX segments that share a sub-identifier into three table rows: title, picture
// and save link. Rendering walks the sequence from the CD segment to the group's end, picks out
// the samples and the title, and has the installed grapher draw them into a stream the renderer
// keeps. The page only names that picture; GetImage hands over the stream itself, so it has
// nothing to give until RenderHTML has run. The grapher factory is process-wide state behind a
// mutex, and a separate helper computes chart points from sample texts.
constexpr double kECGMicrovoltsPerUnit = 2.441;
constexpr double kECGSecondsPerSample = 0.002;
constexpr std::int32_t kECGChartHeight = 250;
constexpr const char* kCDDefaultTitle = "Graph data";
constexpr const char* kCDSaveStreamAction = "action=SAVE_STREAM-";

std::mutex& SeriesGrapherFactoryLock() {
  // Built on first use, so a factory can be installed even while other files' static objects are
  // still being constructed.
  static std::mutex lock;
  return lock;
}

TSeriesGrapherFactory& SeriesGrapherFactorySlot() {
  static TSeriesGrapherFactory factory;
  return factory;
}

template <class I>
TRef<I> CDGroupValueAs(const TRef<IOBX>& obx) {
  TRef<I> value = Supports<I>(obx->GetObservation_Value(0));
  if (!value) throw EInvalidCast("Interface not supported");
  return value;
}

}  // namespace

TECGGraphLayout ECGGraphLayout(const std::vector<std::string>& series) {
  TECGGraphLayout layout;
  // Integer division: 1000 samples give 1000 / 5 + 60 = 260 pixels.
  layout.Width = static_cast<std::int32_t>(series.size() / 5 + 60);
  layout.Height = kECGChartHeight;
  layout.Points.reserve(series.size());
  double seconds = 0;
  for (const std::string& sample : series) {
    double value = 0;
    // For "10", "", "20" the points are (0, 24.41) and (0.002, 48.82): the gap closes up instead
    // of leaving a hole in the trace.
    if (sample.empty() || !TryStrToFloat(sample, value)) continue;
    layout.Points.push_back({seconds, value * kECGMicrovoltsPerUnit});
    seconds += kECGSecondsPerSample;
  }
  return layout;
}

void SetSeriesGrapherFactory(TSeriesGrapherFactory factory) {
  std::lock_guard<std::mutex> guard(SeriesGrapherFactoryLock());
  SeriesGrapherFactorySlot() = std::move(factory);
}

TRef<ISeriesGrapher> CreateSeriesGrapher() {
  TSeriesGrapherFactory factory;
  {
    std::lock_guard<std::mutex> guard(SeriesGrapherFactoryLock());
    // The factory is copied under the lock and called after it is released, so a factory that
    // itself calls SetSeriesGrapherFactory does not deadlock.
    factory = SeriesGrapherFactorySlot();
  }
  // Calling an empty std::function would throw, hence the test.
  return factory ? factory() : nullptr;
}

// ---- TebhtmlOBXCD -------------------------------------------------------------------------------

TebhtmlOBXCD::~TebhtmlOBXCD() = default;

bool TebhtmlOBXCD::CanRender(const std::string& key) { return SameText(key, "CD"); }

bool TebhtmlOBXCD::GetImage(std::int32_t index, std::string& name, void*& imageObject,
                            TStringList* images) {
  name.clear();
  imageObject = nullptr;
  // All refusals come before the release below, so a picture whose name is already listed stays
  // owned by this renderer.
  if (FSRCValue.empty() || !FCachedStream || index != 0 || !images ||
      images->IndexOf(FSRCValue) >= 0) {
    return false;
  }
  name = FSRCValue;
  // Ownership leaves the renderer here, and a second call finds no stream and returns false. The
  // pointer becomes a TStream* before it turns into void*, so it must be cast back to TStream* and
  // no other type.
  imageObject = static_cast<TStream*>(FCachedStream.release());
  return true;
}

TXMLNode* TebhtmlOBXCD::AddLabelRow(TXMLNode* parentNode,
                                    const TRef<IHTMLDisplayParams>& displayParams) {
  TXMLNode* row = AddRow(parentNode, displayParams);
  const std::string label =
      OBXValueDisplay().DisplayLabel(displayParams->GetOBXProperties()->GetFirstInGroup());
  if (label.empty()) return row;
  // The label sits in a `tr` of its own inside the row, as the viewers' style sheets expect.
  TXMLNode* labelElement = row->NodeNew("tr");
  const std::string labelClass = Trim(LabelClasses(displayParams));
  if (!labelClass.empty()) labelElement->AttributeAdd("class", labelClass);
  labelElement->AttributeAdd("valign", "top");
  if (displayParams->GetAPUTSDisplay() || !displayParams->GetShowObservationIdentifierAsLink()) {
    labelElement->SetValueDirect(HTMLNonBlank(label));
  } else {
    TXMLNode* link = labelElement->NodeNew("a");
    link->AttributeAdd("href", ObservationHintHref(OBX()));
    link->AttributeAdd("class", "hint");
    link->SetValueDirect(HTMLNonBlank(label));
  }
  // The outer row is returned, not the label element, so the caller's cell lands beside the label.
  return row;
}

void TebhtmlOBXCD::RenderHTML(TXMLNode* parentNode,
                              const TRef<IHTMLDisplayParams>& displayParams,
                              std::int32_t& obxIndex, const TRef<IDisplaySegmentType>&) {
  // Called only for its check: a first value that is not a CD raises before any row is added.
  CDGroupValueAs<IHL7CD>(OBX());
  const std::string subID = OBX()->GetObservation_SubID();
  const TRef<IOBXSequence>& sequence = OBXSequence();
  TRef<IOBX> dataOBX;
  TRef<IOBX> titleOBX;
  // Looks one segment ahead and advances obxIndex only for members of the group. With the CD at 4
  // and members at 5 and 6, obxIndex ends at 6 while the sequence stands on 7, the segment that
  // ended the loop. A later NA or CE replaces an earlier one; other value types are passed over.
  while (obxIndex + 1 < sequence->GetOBXCount()) {
    sequence->SetOBXIndex(obxIndex + 1);
    TRef<IOBX> next = sequence->GetOBX();
    if (next->GetObservation_SubID() != subID) break;
    ++obxIndex;
    const std::string valueType = next->GetValue_Type();
    if (valueType == "NA") {
      dataOBX = next;
    } else if (valueType == "CE") {
      titleOBX = next;
    }
  }
  // Raised before the first row is added, so the table gets no partial group, though obxIndex has
  // already moved.
  if (!dataOBX) throw EAssertionFailed("No graph data");
  const std::string title =
      titleOBX ? CDGroupValueAs<IHL7CE>(titleOBX)->GetText() : std::string(kCDDefaultTitle);

  const TStringList sampleList = CDGroupValueAs<IHL7MA>(dataOBX)->GetSampleValue(0);
  const std::size_t sampleCount = static_cast<std::size_t>(sampleList.Count());
  std::vector<std::string> samples;
  samples.reserve(std::min(sampleCount, kMaxECGSamples));
  // Copying stops at the cap, while sampleCount keeps the full number for the note below the
  // picture.
  for (std::size_t index = 0; index < sampleCount && index < kMaxECGSamples; ++index) {
    samples.push_back(sampleList[static_cast<int>(index)]);
  }

  // Uses the index after the loop, so a group from 4 to 6 is named "OBX-6.jpeg".
  FSRCValue = "OBX-" + std::to_string(obxIndex) + ".jpeg";
  std::int32_t height = 0;
  std::int32_t width = 0;
  FCachedStream.reset();
  if (TRef<ISeriesGrapher> grapher = CreateSeriesGrapher()) {
    auto stream = std::make_unique<TMemoryStream>();
    grapher->ProduceECGGraph(title, samples, *stream, height, width);
    if (stream->Size() > 0) {
      // Rewound because the grapher leaves the position after what it wrote, and a reader should
      // start at the first byte.
      stream->SetPosition(0);
      FCachedStream = std::move(stream);
    }
  }

  AddLabelRow(parentNode, displayParams)
      ->NodeNew("td")
      ->SetValueDirect(OBXRowText(title));

  TXMLNode* pictureCell = AddLabelRow(parentNode, displayParams)->NodeNew("td");
  pictureCell->AttributeAdd("align", "left");
  // Without a grapher or a picture the cell holds the title text alone.
  if (FCachedStream) {
    TXMLNode* image = pictureCell->NodeNew("img");
    image->AttributeAdd("src", FSRCValue);
    image->AttributeAdd("width", width);
    image->AttributeAdd("height", height);
  }
  pictureCell->AddTextNode(XMLEscape(title));
  if (sampleCount > kMaxECGSamples) {
    parentNode->NodeNew("tr")->NodeNew("td")->SetValueAsString(
        "Only the first " + std::to_string(kMaxECGSamples) + " of " +
        std::to_string(sampleCount) + " samples are drawn");
  }

  // The labelled row is added even when save links are switched off; only its cell depends on the
  // setting.
  TXMLNode* saveRow = AddLabelRow(parentNode, displayParams);
  if (!displayParams->GetShowSaveAsLink()) return;
  std::string fileName = OBX()->GetObservation_Identifier()->GetText();
  if (fileName.empty()) fileName = title;
  TXMLNode* saveCell = saveRow->NodeNew("td");
  saveCell->AttributeAdd("align", "left");
  TXMLNode* link = saveCell->NodeNew("a");
  // The suggested file name comes from the message: only a plain file name goes into the link.
  link->AttributeAdd("href", kCDSaveStreamAction + FSRCValue + "|" + MakeSafeFileName(fileName) +
                                ".JPEG");
  link->AttributeAdd("class", "Action");
  link->SetValueDirect(TextToHTML("Save As", false, true, nullptr));
  TXMLNode* icon = link->NodeNew("img");
  icon->AttributeAdd("width", 32);
  icon->AttributeAdd("height", 32);
  icon->AttributeAdd("border", 0);
  icon->AttributeAdd("src", "Save_As.gif");
}

// Until this has run, the key "CD" does not reach this renderer. Running it again replaces the
// entry of the same name instead of adding a second.
void RegisterOBXCDRenderer() {
  RegisterOBXLineRenderer(OBXLineRendererClassOf<TebhtmlOBXCD>("TebhtmlOBXCD", TOBXLinePlace::CD));
}

}  // namespace halyard
