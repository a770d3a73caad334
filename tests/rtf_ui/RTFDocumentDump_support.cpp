// The normalised document dump of the RTF tests.
#include "RTFDocumentDump.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "rtf_ui/RTFToTextDocument.h"

namespace halyard {

namespace {

// Turns a text document into plain lines that tests compare as one exact string. DumpRTFDocument
// hands the root frame to RTFDumpFlow, which appends a line for each block through RTFDumpBlock
// and RTFDumpRun, and calls itself for each cell of a table with two more spaces of indent. The
// string is passed along by reference, so the output follows document order, with cells row by
// row. The order of the attributes and the cutting of sizes to whole numbers are part of the
// format: changing either breaks the expected dumps.
std::string RTFDumpRun(const QTextFragment& fragment) {
  const QTextCharFormat format = fragment.charFormat();
  std::string run;
  if (format.isImageFormat()) {
    const QTextImageFormat image = format.toImageFormat();
    run = "[img " + std::to_string(static_cast<int>(image.width())) + "x" +
          std::to_string(static_cast<int>(image.height())) +
          (image.name().startsWith("rtfbox:") ? " box]" : "]");
  } else {
    QString text = fragment.text();
    text.replace(QChar::LineSeparator, QStringLiteral("<br>"));
    text.replace(QLatin1Char('\t'), QStringLiteral("<tab>"));
    run = '"' + text.toStdString() + '"';
  }
  std::string attributes;
  const auto add = [&](const std::string& attribute) {
    attributes += (attributes.empty() ? "" : ",") + attribute;
  };
  if (format.fontWeight() >= QFont::Bold) add("b");
  if (format.fontItalic()) add("i");
  if (format.fontUnderline()) add("u");
  if (format.fontStrikeOut()) add("s");
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) add("sup");
  if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) add("sub");
  // Size, like the colours below, is written only when the run itself sets it; text that relies on
  // the document's default font shows no pt.
  if (format.hasProperty(QTextFormat::FontPointSize)) {
    add("pt" + std::to_string(static_cast<int>(format.fontPointSize())));
  }
  const QStringList families = format.fontFamilies().toStringList();
  if (!families.isEmpty()) add(families.first().toStdString());
  if (format.hasProperty(QTextFormat::ForegroundBrush)) {
    add("fg" + format.foreground().color().name().toStdString());
  }
  if (format.hasProperty(QTextFormat::BackgroundBrush)) {
    add("bg" + format.background().color().name().toStdString());
  }
  if (format.isAnchor()) add("href=" + format.anchorHref().toStdString());
  const QString field = format.property(kRTFFieldInstructionProperty).toString();
  // Only the first word of the instruction is kept: "MERGEFIELD PatientName" gives
  // field=MERGEFIELD.
  if (!field.isEmpty()) add("field=" + field.section(' ', 0, 0).toStdString());
  return attributes.empty() ? run : run + "{" + attributes + "}";
}

std::string RTFDumpBlock(const QTextBlock& block) {
  const QTextBlockFormat format = block.blockFormat();
  std::string line = "P";
  // The mask drops the vertical alignment bits. Left alignment adds no letter, so such a block
  // starts with a bare P.
  const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
  if (alignment & Qt::AlignHCenter) line += "c";
  if (alignment & Qt::AlignRight) line += "r";
  if (alignment & Qt::AlignJustify) line += "j";
  const auto measure = [&](const char* name, double value) {
    // The test for zero comes before the cast, so a margin of 0.4 is written as 0 and not left
    // out.
    if (value != 0) line += std::string(" ") + name + std::to_string(static_cast<int>(value));
  };
  measure("li", format.leftMargin());
  measure("ri", format.rightMargin());
  measure("fi", format.textIndent());
  measure("sb", format.topMargin());
  measure("sa", format.bottomMargin());
  for (const QTextOption::Tab& tab : format.tabPositions()) measure("tx", tab.position);
  if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) line += " page";
  line += ":";
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    if (it.fragment().isValid()) line += " " + RTFDumpRun(it.fragment());
  }
  return line;
}

template <class Iterator>
void RTFDumpFlow(Iterator it, const std::string& indent, std::string& dump) {
  for (; !it.atEnd(); ++it) {
    if (QTextFrame* frame = it.currentFrame()) {
      auto* table = qobject_cast<QTextTable*>(frame);
      // A frame that is not a table is passed over together with all it holds.
      if (!table) continue;
      dump += indent + "T" + std::to_string(table->rows()) + "x" + std::to_string(table->columns());
      const QList<QTextLength> widths = table->format().columnWidthConstraints();
      for (const QTextLength& width : widths) {
        dump += " w" + std::to_string(static_cast<int>(width.rawValue()));
      }
      dump += "\n";
      for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
          dump += indent + " (" + std::to_string(row) + "," + std::to_string(column) + ")\n";
          // cellAt() returns the covering cell for each position of a merged cell, so its content
          // is repeated at every position it spans.
          RTFDumpFlow(table->cellAt(row, column).begin(), indent + "  ", dump);
        }
      }
    } else if (it.currentBlock().isValid()) {
      dump += indent + RTFDumpBlock(it.currentBlock()) + "\n";
    }
  }
}

}  // namespace

std::string DumpRTFDocument(const QTextDocument& document) {
  std::string dump;
  RTFDumpFlow(document.rootFrame()->begin(), "", dump);
  return dump;
}

QByteArray RTFTestPNG(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // A new QImage has uninitialised pixels; without the fill the bytes could differ from call to
  // call.
  image.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

}  // namespace halyard
