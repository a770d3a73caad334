// RTF panels measured through Qt text documents.
#include "html_ui/RTFMeasurement.h"

#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <string>

#include "core/Streams.h"
#include "rtf/RTFExceptions.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

constexpr const char* kNotAnRTFDocument = "Not an RTF document";

bool OpensAsRTF(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  return start != std::string::npos && text.compare(start, 5, "{\\rtf") == 0;
}

}  // namespace

std::int32_t TRTFMeasurement::GetRTFHeightMeasurement(TStream& rtfStream) {
  rtfStream.SetPosition(0);
  std::string rtf(static_cast<std::size_t>(std::max<std::int64_t>(0, rtfStream.Size())), '\0');
  if (!rtf.empty()) rtfStream.ReadBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
  if (!OpensAsRTF(rtf)) throw ERTFError(kNotAnRTFDocument);
  TEmbeddedOnlyTextDocument document;
  RTFToTextDocument(rtf, document);
  document.setTextWidth(std::max(1, FActualDisplayWidth - 2 * kRTFPanelPageMargin));
  return static_cast<std::int32_t>(std::ceil(document.size().height()));
}

}  // namespace halyard
