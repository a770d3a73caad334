#include "html_ui/HTMLUITestSupport.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include "core/Streams.h"
#include "rtf/RTFWriter.h"

namespace halyard {

std::string TestPDFDocument(int pages) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
      if (page > 0) writer.newPage();
      painter.drawText(200, 400, QStringLiteral("Report page %1").arg(page + 1));
    }
  }
  return buffer.data().toStdString();
}

TRef<IDisplaySegmentList> TestDisplaySegments(
    const std::vector<std::pair<TDisplaySegmentType, std::string>>& segments) {
  TRef<IDisplaySegmentList> list = MakeRef<TDisplaySegmentList>();
  for (const auto& [kind, html] : segments) {
    TRef<IDisplaySegment> segment = MakeRef<TDisplaySegment>();
    segment->SetDisplaySegmentType(kind);
    segment->SetHTML(html);
    list->Add(segment);
  }
  return list;
}

std::string TestRTFLetter(int paragraphs) {
  std::string ft;
  for (int paragraph = 0; paragraph < paragraphs; ++paragraph)
    ft += "Paragraph " + std::to_string(paragraph + 1) + " of the discharge letter\r\n";
  return ConvertFTToRTF(ft);
}

std::optional<QByteArray> PageImageBytes(IHTMLPage& page, const std::string& name) {
  TStream* stream = page.GetImageStream(name);
  if (!stream) return std::nullopt;
  QByteArray bytes(static_cast<qsizetype>(stream->Size()), '\0');
  stream->Seek(0, soBeginning);
  stream->Read(bytes.data(), stream->Size());
  return bytes;
}

}  // namespace halyard
