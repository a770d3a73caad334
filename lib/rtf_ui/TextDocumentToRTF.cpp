// The RTF writer of our Qt documents: blocks, fragments, tables and pictures in document order.
#include "rtf_ui/TextDocumentToRTF.h"

#include <QBuffer>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "rtf/RTFWriter.h"
#include "rtf_ui/RTFPagedDocument.h"
#include "rtf_ui/RTFToTextDocument.h"

namespace halyard {

namespace {

constexpr double kRTFExportTwipsPerPixel = 15.0;
// Columns without a fixed width are written this wide.
constexpr double kRTFDefaultCellPixels = 100.0;

// Measures past what RTF's 32-bit parameters hold are written at the limit.
std::int64_t PixelsToTwips(double pixels) {
  constexpr double kLimit = 2147483647.0;
  return static_cast<std::int64_t>(
      std::round(std::clamp(pixels * kRTFExportTwipsPerPixel, -kLimit, kLimit)));
}

std::string RTFUtf8(const QString& text) {
  return text.toStdString();
}

// The place of a format's entry in a cache indexed by the document's format numbers.
template <class T>
std::optional<T>& RTFExportSlot(std::vector<std::optional<T>>& cache, int formatIndex) {
  const auto index = static_cast<std::size_t>(std::max(formatIndex, 0));
  if (index >= cache.size()) cache.resize(index + 1);
  return cache[index];
}

class TRTFExporter {
 public:
  // The document's default font is font 0, the default of text without a font of its own.
  explicit TRTFExporter(const QTextDocument& document)
      : FDocument(&document), FWriter(RTFUtf8(document.defaultFont().family())) {}

  std::string Write() {
    // The text itself and, per paragraph, "\pard", "\par" and a group or two.
    FWriter.Reserve(static_cast<std::size_t>(FDocument->characterCount()) +
                    static_cast<std::size_t>(FDocument->blockCount()) * 24);
    WriteFrame(FDocument->rootFrame(), 0);
    return FWriter.Document();
  }

  // The headers and footers first, each in its group, then the body.
  std::string WritePaged(const TRTFPagedDocument& paged) {
    if (paged.TitlePage) FWriter.Word("titlepg");
    for (const TRTFPageBlock& block : paged.Blocks()) {
      const bool header = block.Kind == TRTFPageBlockKind::Header;
      // Under "\titlepg" a plain block of a kind without a first-page block skips the first
      // page; a range that would read back otherwise travels in the private group.
      const bool plainSkipsFirst =
          paged.TitlePage && !paged.FindBlock(block.Kind, TRTFPageRange::OnlyOnFirstPage);
      const char* word = nullptr;
      switch (block.Range) {
        case TRTFPageRange::OnAllPages:
          if (!plainSkipsFirst) word = header ? "header" : "footer";
          break;
        case TRTFPageRange::NotOnFirstPage:
          if (plainSkipsFirst) word = header ? "header" : "footer";
          break;
        case TRTFPageRange::OnOddPages:
          word = header ? "headerr" : "footerr";
          break;
        case TRTFPageRange::OnEvenPages:
          word = header ? "headerl" : "footerl";
          break;
        case TRTFPageRange::OnlyOnFirstPage:
          word = header ? "headerf" : "footerf";
          break;
        default:
          break;
      }
      if (word)
        FWriter.OpenDestination(word);
      else
        FWriter.OpenDestination(header ? "hlypageheader" : "hlypagefooter",
                                static_cast<std::int64_t>(block.Range), true);
      // The block's last paragraph ends with its group, as the document's ends with the body.
      WriteOtherDocument(*block.Document);
      FWriter.CloseGroup();
    }
    return Write();
  }

 private:
  // The blocks and tables of a frame or cell; the last block is not ended by "\par", the caller
  // ends it ("\cell", or nothing at the end of the document).
  template <class Iterator>
  void WriteFlow(Iterator it, int level) {
    bool pendingParagraph = false;
    for (; !it.atEnd(); ++it) {
      QTextFrame* frame = it.currentFrame();
      // A table opens from the block before it, so that block is not ended by "\par".
      if (pendingParagraph && !frame) FWriter.Paragraph();
      pendingParagraph = false;
      if (frame) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) WriteTable(*table, level + 1);
        continue;
      }
      const QTextBlock block = it.currentBlock();
      if (!block.isValid()) continue;
      WriteBlock(block, level);
      pendingParagraph = true;
    }
  }

  void WriteFrame(QTextFrame* frame, int level) { WriteFlow(frame->begin(), level); }

  // Another document through the same writer: its formats are numbered on their own.
  void WriteOtherDocument(const QTextDocument& document) {
    const QTextDocument* saved = FDocument;
    auto runs = std::move(FRunFormats);
    auto blocks = std::move(FBlockFormats);
    FRunFormats.clear();
    FBlockFormats.clear();
    FDocument = &document;
    WriteFrame(document.rootFrame(), 0);
    FDocument = saved;
    FRunFormats = std::move(runs);
    FBlockFormats = std::move(blocks);
  }

  // What a block's format writes after "\pard", read once per format of the document.
  struct TRTFExportBlockFormat {
    std::vector<std::pair<const char*, std::int64_t>> Measures;  // words with parameters
    const char* Alignment = nullptr;
    bool PageBreak = false;
  };

  const TRTFExportBlockFormat& BlockFormat(const QTextBlock& block) {
    std::optional<TRTFExportBlockFormat>& slot =
        RTFExportSlot(FBlockFormats, block.blockFormatIndex());
    if (slot) return *slot;
    const QTextBlockFormat format = block.blockFormat();
    TRTFExportBlockFormat paragraph;
    paragraph.PageBreak = format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
      paragraph.Alignment = "qc";
    else if (alignment & Qt::AlignRight)
      paragraph.Alignment = "qr";
    else if (alignment & Qt::AlignJustify)
      paragraph.Alignment = "qj";
    const auto measure = [&paragraph](const char* word, double pixels) {
      if (pixels != 0) paragraph.Measures.emplace_back(word, PixelsToTwips(pixels));
    };
    measure("li", format.leftMargin());
    measure("ri", format.rightMargin());
    measure("fi", format.textIndent());
    measure("sb", format.topMargin());
    measure("sa", format.bottomMargin());
    for (const QTextOption::Tab& tab : format.tabPositions())
      paragraph.Measures.emplace_back("tx", PixelsToTwips(tab.position));
    slot = std::move(paragraph);
    return *slot;
  }

  void WriteBlock(const QTextBlock& block, int level) {
    const TRTFExportBlockFormat& format = BlockFormat(block);
    FWriter.Word("pard");
    if (level > 0) {
      FWriter.Word("intbl");
      FWriter.Word("itap", level);
    }
    if (format.PageBreak) FWriter.Word("pagebb");
    if (format.Alignment) FWriter.Word(format.Alignment);
    for (const auto& [word, parameter] : format.Measures) FWriter.Word(word, parameter);
    QString fieldInstruction;
    bool fieldOpen = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) continue;
      const TRTFExportRunFormat& run = RunFormat(fragment);
      const QString& instruction = run.Instruction;
      if (fieldOpen && instruction != fieldInstruction) {
        FWriter.CloseGroup();
        FWriter.CloseGroup();
        fieldOpen = false;
      }
      if (!fieldOpen && !instruction.isEmpty()) {
        FWriter.OpenDestination("field");
        FWriter.OpenDestination("fldinst", true);
        FWriter.Text(RTFUtf8(instruction));
        FWriter.CloseGroup();
        FWriter.OpenDestination("fldrslt");
        fieldOpen = true;
        fieldInstruction = instruction;
      }
      WriteFragment(fragment, run);
    }
    if (fieldOpen) {
      FWriter.CloseGroup();
      FWriter.CloseGroup();
    }
  }

  // What a fragment's character format writes, read once per format of the document. The font
  // and colours are numbered when the format is first met, as they would be fragment by fragment.
  struct TRTFExportRunFormat {
    QString Instruction;
    int Font = -1;
    int Size = -1;
    int Foreground = -1;
    int Background = -1;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool SuperScript = false;
    bool SubScript = false;
    bool Image = false;
  };

  const TRTFExportRunFormat& RunFormat(const QTextFragment& fragment) {
    std::optional<TRTFExportRunFormat>& slot =
        RTFExportSlot(FRunFormats, fragment.charFormatIndex());
    if (slot) return *slot;
    const QTextCharFormat format = fragment.charFormat();
    TRTFExportRunFormat run;
    run.Instruction = format.property(kRTFFieldInstructionProperty).toString();
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) {
      run.Font = FWriter.Font(RTFUtf8(families.first()));
    }
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0) {
      run.Size = static_cast<int>(format.fontPointSize() * 2 + 0.5);
    }
    run.Bold = format.fontWeight() >= QFont::Bold;
    run.Italic = format.fontItalic();
    run.Underline = format.fontUnderline();
    run.StrikeOut = format.fontStrikeOut();
    run.SuperScript = format.verticalAlignment() == QTextCharFormat::AlignSuperScript;
    run.SubScript = format.verticalAlignment() == QTextCharFormat::AlignSubScript;
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
      const QColor color = format.foreground().color();
      run.Foreground = FWriter.Color(color.red(), color.green(), color.blue());
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush)) {
      const QColor color = format.background().color();
      run.Background = FWriter.Color(color.red(), color.green(), color.blue());
    }
    run.Image = format.isImageFormat();
    slot = std::move(run);
    return *slot;
  }

  void WriteFragment(const QTextFragment& fragment, const TRTFExportRunFormat& run) {
    FWriter.OpenGroup();
    if (run.Font >= 0) FWriter.Word("f", run.Font);
    if (run.Size >= 0) FWriter.Word("fs", run.Size);
    if (run.Bold) FWriter.Word("b");
    if (run.Italic) FWriter.Word("i");
    if (run.Underline) FWriter.Word("ul");
    if (run.StrikeOut) FWriter.Word("strike");
    if (run.SuperScript) FWriter.Word("super");
    if (run.SubScript) FWriter.Word("sub");
    if (run.Foreground >= 0) FWriter.Word("cf", run.Foreground);
    if (run.Background >= 0) FWriter.Word("highlight", run.Background);
    if (run.Image) {
      WriteImage(fragment.charFormat().toImageFormat());
    } else {
      QString text = fragment.text();
      text.replace(QChar::LineSeparator, QLatin1Char('\n'));
      text.replace(QChar::ObjectReplacementCharacter, QString());
      FWriter.Text(RTFUtf8(text));
    }
    FWriter.CloseGroup();
  }

  // A picture as PNG; the empty box that stood in for one the import could not show is that
  // picture again as it was read (its kind, size and data), or an empty picture of its size.
  void WriteImage(const QTextImageFormat& format) {
    const QVariant resource =
        FDocument->resource(QTextDocument::ImageResource, QUrl(format.name()));
    QImage image = resource.value<QImage>();
    if (image.isNull()) return;
    const double width = format.width() > 0 ? format.width() : image.width();
    const double height = format.height() > 0 ? format.height() : image.height();
    FWriter.OpenDestination("pict");
    if (format.name().startsWith(QLatin1String(kRTFBoxScheme))) {
      WriteUnshownPicture(format, width, height);
      return;
    }
    FWriter.Word("pngblip");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    FWriter.Word("picw", image.width());
    FWriter.Word("pich", image.height());
    FWriter.Word("picwgoal", PixelsToTwips(width));
    FWriter.Word("pichgoal", PixelsToTwips(height));
    FWriter.Hex(std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    FWriter.CloseGroup();
  }

  // The rest of the box's "\pict" group: the words of the picture's kind as read ("\pngblip"
  // for a box without them), its own size, the box's size and the data as read.
  void WriteUnshownPicture(const QTextImageFormat& format, double width, double height) {
    const QStringList words = format.property(kRTFPictureWordsProperty).toStringList();
    if (words.isEmpty()) FWriter.Word("pngblip");
    for (const QString& word : words) {
      const qsizetype equals = word.indexOf(QLatin1Char('='));
      const std::string name = word.left(equals < 0 ? word.size() : equals).toStdString();
      if (equals < 0)
        FWriter.Word(name);
      else
        FWriter.Word(name, word.mid(equals + 1).toLongLong());
    }
    const QSize size = format.property(kRTFPictureSizeProperty).toSize();
    if (size.width() > 0) FWriter.Word("picw", size.width());
    if (size.height() > 0) FWriter.Word("pich", size.height());
    FWriter.Word("picwgoal", PixelsToTwips(width));
    FWriter.Word("pichgoal", PixelsToTwips(height));
    const QByteArray data = format.property(kRTFPictureDataProperty).toByteArray();
    if (!data.isEmpty())
      FWriter.Hex(std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    FWriter.CloseGroup();
  }

  // "\trowd" and the right edges of the cells, in twips.
  void WriteRowDefinition(const QTextTable& table) {
    FWriter.Word("trowd");
    const QList<QTextLength> widths = table.format().columnWidthConstraints();
    std::int64_t right = 0;
    for (int column = 0; column < table.columns(); ++column) {
      const bool fixed =
          column < widths.size() && widths[column].type() == QTextLength::FixedLength;
      right += PixelsToTwips(fixed ? widths[column].rawValue() : kRTFDefaultCellPixels);
      FWriter.Word("cellx", std::min<std::int64_t>(right, 2147483647));
    }
  }

  // Top-level rows define their cells first; nested rows (level 2 and deeper) after their
  // cells, in "\nesttableprops", and end with "\nestrow".
  void WriteTable(const QTextTable& table, int level) {
    for (int row = 0; row < table.rows(); ++row) {
      if (level == 1) WriteRowDefinition(table);
      for (int column = 0; column < table.columns(); ++column) {
        const QTextTableCell cell = table.cellAt(row, column);
        if (cell.row() == row && cell.column() == column) WriteFlow(cell.begin(), level);
        FWriter.Word(level > 1 ? "nestcell" : "cell");
      }
      if (level == 1) {
        FWriter.Word("row");
        continue;
      }
      FWriter.OpenDestination("nesttableprops", true);
      WriteRowDefinition(table);
      FWriter.Word("nestrow");
      FWriter.CloseGroup();
    }
    FWriter.Word("pard");
    if (level > 1) {
      FWriter.Word("intbl");
      FWriter.Word("itap", level - 1);
    }
  }

  const QTextDocument* FDocument;
  TRTFWriter FWriter;
  std::vector<std::optional<TRTFExportRunFormat>> FRunFormats;
  std::vector<std::optional<TRTFExportBlockFormat>> FBlockFormats;
};

}  // namespace

std::string TextDocumentToRTF(const QTextDocument& document) {
  TRTFExporter exporter(document);
  return exporter.Write();
}

std::string PagedDocumentToRTF(const TRTFPagedDocument& paged) {
  TRTFExporter exporter(paged.Body());
  return exporter.WritePaged(paged);
}

}  // namespace halyard
