// The RTF reader of our Qt documents: our tokenizer and group state underneath, a format stack
// beside the group stack, tables built as QTextTable cell by cell, pictures and fields.
#include "rtf_ui/RTFToTextDocument.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSize>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

#include "core/CharClass.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "rtf/RTFGroupState.h"
#include "rtf_ui/RTFPagedDocument.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

// RTF measures in twips (1/1440 inch); the document lays out at 96 pixels an inch.
constexpr double kRTFTwipsPerPixel = 15.0;
// An empty box stands in for a picture that cannot be shown; it is never drawn larger than this.
constexpr int kRTFMaxBoxPixels = 2000;
constexpr double kRTFMaxColumnPixels = 100000;
constexpr int kRTFDefaultPointSize = 12;

struct TRTFImportFormat {
  QTextCharFormat Char;
  QTextBlockFormat Block;
  int TableLevel = 0;  // \intbl, \itapN
  QString FieldInstruction;
};

enum class TRTFPictureKind { None, PNG, JPEG, Other };

struct TRTFImportFrame {
  TRTFImportFormat Format;
  // The destination this group itself opened ("pict", "fldinst", ...), else empty.
  std::string Destination;
};

struct TRTFImportTable {
  QTextTable* Table = nullptr;
  int Row = 0;
  int Column = 0;
  bool CellPending = false;  // "\cell" seen: the next content goes to the next cell
  bool RowPending = false;   // "\row" seen: the next content starts a row
};

class TRTFImporter {
 public:
  explicit TRTFImporter(QTextDocument& document, TRTFPagedDocument* paged = nullptr)
      : FDocument(document), FCursor(&document), FFreshDocument(document.isEmpty()), FPaged(paged) {
    FCursor.movePosition(QTextCursor::End);
    FFrames.emplace_back();
  }

  void Read(std::string_view rtf);
  // The blocks read from "\header" or "\footer" themselves, by index.
  const std::vector<std::size_t>& PlainPageBlocks() const { return FPlainPageBlocks; }

 private:
  TRTFImportFormat& Format() { return FFrames.back().Format; }
  void TakeText();
  void InsertText(const QString& source);
  void OnControl(const TRTFToken& token);
  void OnDestination(std::string_view word, int parameter);
  bool TextDestination(std::string_view destination) const;
  void OpenPageBlock(std::string_view word, int parameter);
  void ClosePageBlock();
  void OnGroupClosed(const TRTFImportFrame& frame);
  void OnCharacterWord(std::string_view word, bool hasParameter, int parameter);
  bool OnParagraphWord(std::string_view word, bool hasParameter, int parameter);
  void OnTableWord(std::string_view word, int parameter);
  void EnterContent();
  void EndParagraph(bool pageBreak);
  void EndCell();
  void EndRow();
  void OpenTables(int level);
  void CloseTables(int level);
  void InsertPicture();
  // `source`: a picture that could not be shown, kept on the box for the export.
  void InsertBox(int widthPixels, int heightPixels, const QByteArray* source = nullptr);
  void FinishFont();
  void NoteDamage(const char* what);

  QTextDocument& FDocument;
  QTextCursor FCursor;
  TRTFGroupState FState;
  std::vector<TRTFImportFrame> FFrames;
  std::vector<TRTFImportTable> FTables;
  std::vector<int> FRowCellx;
  // The table level the row definition is for: top-level rows define theirs before their cells,
  // nested rows after theirs (in \nesttableprops), so a nested table starts from its cells.
  int FRowCellxLevel = 1;
  std::vector<QString> FFonts;
  std::vector<QColor> FColors;
  QColor FNextColor;
  int FTableFont = -1;
  int FTableFontDepth = 0;
  int FDefaultFont = 0;
  // A document read into an empty QTextDocument gives it its default font.
  bool FFreshDocument = false;
  QString FFontName;
  QString FFieldInstruction;
  bool FBlockFormatted = false;
  bool FPageBreakNext = false;
  // The picture being read.
  TRTFPictureKind FPictureKind = TRTFPictureKind::None;
  QByteArray FPictureHex;
  QByteArray FPictureData;
  QStringList FPictureWords;  // the picture's kind as read (kRTFPictureWordsProperty)
  int FPictureWidth = 0, FPictureHeight = 0, FPictureGoalWidth = 0, FPictureGoalHeight = 0;
  bool FPictureShown = false;  // the \shppict before a \nonshppict showed its picture
  bool FShapeResult = false;
  bool FDamageLogged = false;
  // Headers and footers are read into the paged document's blocks, else skipped.
  TRTFPagedDocument* FPaged = nullptr;
  struct TPageBlockReturn {
    QTextCursor Cursor;
    std::vector<TRTFImportTable> Tables;
    std::vector<int> RowCellx;
    int RowCellxLevel = 1;
    bool BlockFormatted = false;
    bool PageBreakNext = false;
    std::size_t Depth = 0;  // the frames while the block's group is open
  };
  std::optional<TPageBlockReturn> FPageBlockReturn;
  std::vector<std::size_t> FPlainPageBlocks;
};

// A header or footer destination, with the kind and range it reads into.
struct TRTFPageDestination {
  std::string_view Word;
  TRTFPageBlockKind Kind;
  TRTFPageRange Range;
};
constexpr TRTFPageDestination kRTFPageDestinations[] = {
    {"header", TRTFPageBlockKind::Header, TRTFPageRange::OnAllPages},
    {"headerr", TRTFPageBlockKind::Header, TRTFPageRange::OnOddPages},
    {"headerl", TRTFPageBlockKind::Header, TRTFPageRange::OnEvenPages},
    {"headerf", TRTFPageBlockKind::Header, TRTFPageRange::OnlyOnFirstPage},
    {"hlypageheader", TRTFPageBlockKind::Header, TRTFPageRange::OnAllPages},
    {"footer", TRTFPageBlockKind::Footer, TRTFPageRange::OnAllPages},
    {"footerr", TRTFPageBlockKind::Footer, TRTFPageRange::OnOddPages},
    {"footerl", TRTFPageBlockKind::Footer, TRTFPageRange::OnEvenPages},
    {"footerf", TRTFPageBlockKind::Footer, TRTFPageRange::OnlyOnFirstPage},
    {"hlypagefooter", TRTFPageBlockKind::Footer, TRTFPageRange::OnAllPages},
};

const TRTFPageDestination* RTFPageDestination(std::string_view word) {
  for (const TRTFPageDestination& d : kRTFPageDestinations)
    if (d.Word == word) return &d;
  return nullptr;
}

bool RTFTextDestination(std::string_view destination) {
  return destination.empty() || destination == "fldrslt" || destination == "listtext" ||
         destination == "pntext" || destination == "shprslt" || destination == "field";
}

// Picture resources are numbered across the process, so that a document pasted into another
// brings its pictures without replacing the other's.
// The words of a \pict that say what its data is (the blip and the metafile or bitmap details).
bool RTFPictureKindWord(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "pngblip",  "jpegblip", "emfblip",      "macpict",    "pmmetafile",    "wmetafile",
      "dibitmap", "wbitmap",  "wbmbitspixel", "wbmplanes",  "wbmwidthbytes", "picbmp",
      "picbpp"};
  for (std::string_view known : kWords)
    if (word == known) return true;
  return false;
}

int NextRTFPictureNumber() {
  static std::atomic<int> number{0};
  return ++number;
}

int RTFTwipsToPixels(int twips) {
  return static_cast<int>(std::lround(twips / kRTFTwipsPerPixel));
}

// Column widths from the right edges of a row's cells ("\cellxN", twips).
// A column is at least 1 and at most kRTFMaxColumnPixels wide, whatever the edges say.
QList<QTextLength> RTFColumnWidths(const std::vector<int>& cellx) {
  QList<QTextLength> widths;
  std::int64_t left = 0;
  for (const int right : cellx) {
    const double pixels = std::round((right - left) / kRTFTwipsPerPixel);
    widths.append(
        QTextLength(QTextLength::FixedLength, std::clamp(pixels, 1.0, kRTFMaxColumnPixels)));
    left = right;
  }
  return widths;
}

// The address of a HYPERLINK instruction: its first quoted text, else its first word after the
// name.
QString RTFHyperlinkTarget(const QString& instruction) {
  const qsizetype open = instruction.indexOf(QLatin1Char('"'));
  if (open >= 0) {
    const qsizetype close = instruction.indexOf(QLatin1Char('"'), open + 1);
    return instruction.mid(open + 1, close < 0 ? -1 : close - open - 1);
  }
  return instruction.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty);
}

}  // namespace

void TRTFImporter::NoteDamage(const char* what) {
  if (FDamageLogged) return;
  FDamageLogged = true;
  if (TRef<IebLog> log = FrameworkLog()) log->SendString(3, "RTF document damaged", what);
}

void TRTFImporter::Read(std::string_view rtf) {
  TRTFTokenizer tokenizer(rtf);
  TRTFToken token;
  FCursor.beginEditBlock();
  try {
    while (tokenizer.Next(token)) {
      const bool textToken =
          token.Kind == TRTFTokenKind::Text || token.Kind == TRTFTokenKind::HexByte;
      if (!textToken) TakeText();
      if (token.Overflow) NoteDamage("a parameter past 32 bits");
      if (token.Truncated) NoteDamage("binary data past the end");
      const int depth = FState.Depth();
      const TRTFTokenUse use = FState.Feed(token);
      if (token.Kind == TRTFTokenKind::GroupOpen) {
        FFrames.push_back(TRTFImportFrame{FFrames.back().Format, {}});
      } else if (token.Kind == TRTFTokenKind::GroupClose && FState.Depth() < depth) {
        const TRTFImportFrame frame = std::move(FFrames.back());
        FFrames.pop_back();
        OnGroupClosed(frame);
      } else if (use == TRTFTokenUse::Control) {
        OnControl(token);
      }
    }
    TakeText();
  } catch (...) {
    FCursor.endEditBlock();
    throw;
  }
  if (FState.Depth() > 0) NoteDamage("groups left open");
  if (FState.SurplusCloses() > 0) NoteDamage("unbalanced braces");
  // What was left open closes as its groups would have.
  while (FFrames.size() > 1) {
    const TRTFImportFrame frame = std::move(FFrames.back());
    FFrames.pop_back();
    OnGroupClosed(frame);
  }
  FCursor.endEditBlock();
}

void TRTFImporter::TakeText() {
  if (!FState.HasText()) return;
  const std::string text = FState.TakeText();
  const std::string_view destination = FState.Destination();
  if (FState.Skipping()) return;
  if (TextDestination(destination)) {
    InsertText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  } else if (destination == "fonttbl") {
    FFontName += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  } else if (destination == "colortbl") {
    for (const char c : text) {
      if (c != ';') continue;
      FColors.push_back(FNextColor);
      FNextColor = QColor();
    }
  } else if (destination == "fldinst") {
    FFieldInstruction += QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  } else if (destination == "pict") {
    FPictureHex.append(text.data(), static_cast<qsizetype>(text.size()));
  }
}

void TRTFImporter::InsertText(const QString& source) {
  // Control characters other than the tab are no text in RTF, and U+FFFC is the document's own
  // mark of a picture: none of them would survive an export.
  QString text = source;
  text.removeIf([](QChar c) {
    return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F ||
           c == QChar::ObjectReplacementCharacter;
  });
  if (text.isEmpty()) return;
  EnterContent();
  QTextCharFormat format = Format().Char;
  if (!Format().FieldInstruction.isEmpty()) {
    format.setProperty(kRTFFieldInstructionProperty, Format().FieldInstruction);
  }
  FCursor.insertText(text, format);
}

// Before any content: the tables of the paragraph's level are open and the block has its format.
void TRTFImporter::EnterContent() {
  const int level = Format().TableLevel;
  if (static_cast<int>(FTables.size()) > level) CloseTables(level);
  if (!FTables.empty() && FTables.back().RowPending) {
    TRTFImportTable& table = FTables.back();
    table.RowPending = false;
    table.CellPending = false;
    table.Table->appendRows(1);
    table.Row = table.Table->rows() - 1;
    table.Column = 0;
    const int wanted =
        FRowCellxLevel == static_cast<int>(FTables.size()) ? static_cast<int>(FRowCellx.size()) : 0;
    if (wanted > table.Table->columns())
      table.Table->appendColumns(wanted - table.Table->columns());
    FCursor = table.Table->cellAt(table.Row, 0).firstCursorPosition();
    FBlockFormatted = false;
  } else if (!FTables.empty() && FTables.back().CellPending) {
    TRTFImportTable& table = FTables.back();
    table.CellPending = false;
    // More cells than the row defined: the table grows a column, the other rows an empty cell.
    if (++table.Column >= table.Table->columns()) table.Table->appendColumns(1);
    FCursor = table.Table->cellAt(table.Row, table.Column).firstCursorPosition();
    FBlockFormatted = false;
  }
  if (static_cast<int>(FTables.size()) < level) OpenTables(level);
  if (!FBlockFormatted) {
    QTextBlockFormat block = Format().Block;
    if (FPageBreakNext) block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    FPageBreakNext = false;
    FCursor.setBlockFormat(block);
    FBlockFormatted = true;
  }
}

void TRTFImporter::OpenTables(int level) {
  while (static_cast<int>(FTables.size()) < level) {
    const bool defined = FRowCellxLevel == static_cast<int>(FTables.size()) + 1;
    const int columns = defined ? std::max<int>(1, static_cast<int>(FRowCellx.size())) : 1;
    QTextTableFormat format;
    format.setBorder(1);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorderCollapse(true);
    if (defined && !FRowCellx.empty()) format.setColumnWidthConstraints(RTFColumnWidths(FRowCellx));
    QTextTable* table = FCursor.insertTable(1, columns, format);
    FTables.push_back(TRTFImportTable{table, 0, 0, false});
    FCursor = table->cellAt(0, 0).firstCursorPosition();
    FBlockFormatted = false;
  }
}

void TRTFImporter::CloseTables(int level) {
  while (static_cast<int>(FTables.size()) > level) {
    QTextTable* table = FTables.back().Table;
    FTables.pop_back();
    FCursor = table->lastCursorPosition();
    FCursor.movePosition(QTextCursor::NextBlock);
    FBlockFormatted = false;
  }
}

void TRTFImporter::EndParagraph(bool pageBreak) {
  EnterContent();
  FCursor.setBlockFormat(Format().Block);
  FCursor.insertBlock(Format().Block, Format().Char);
  FBlockFormatted = false;
  FPageBreakNext = pageBreak;
}

void TRTFImporter::EndCell() {
  EnterContent();
  if (!FTables.empty()) FTables.back().CellPending = true;
}

void TRTFImporter::EndRow() {
  // The row's cells were ended by "\cell"; the next content starts a row below.
  if (!FTables.empty()) FTables.back().RowPending = true;
}

void TRTFImporter::OnGroupClosed(const TRTFImportFrame& frame) {
  const std::string& destination = frame.Destination;
  // A font ends with the group it was defined in (alternative names in inner groups are skipped).
  if (FTableFont >= 0 && FState.Depth() < FTableFontDepth) FinishFont();
  if (destination.empty()) return;
  if (FPageBlockReturn && FFrames.size() + 1 == FPageBlockReturn->Depth &&
      RTFPageDestination(destination)) {
    ClosePageBlock();
    return;
  }
  if (destination == "fonttbl") {
    // Text without a font of its own is in the default font ("\\deff"), 12 points unless the
    // document says otherwise.
    if (FFreshDocument && FDefaultFont >= 0 && FDefaultFont < static_cast<int>(FFonts.size()) &&
        !FFonts[FDefaultFont].isEmpty()) {
      FDocument.setDefaultFont(QFont(FFonts[FDefaultFont], kRTFDefaultPointSize));
    }
  } else if (destination == "fldinst") {
    // The instruction is kept, never run: the result shows; a hyperlink's result is its anchor.
    Format().FieldInstruction = FFieldInstruction.simplified();
    if (Format()
            .FieldInstruction.section(QLatin1Char(' '), 0, 0)
            .compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) == 0) {
      Format().Char.setAnchor(true);
      Format().Char.setAnchorHref(RTFHyperlinkTarget(Format().FieldInstruction));
    }
  } else if (destination == "pict") {
    InsertPicture();
  } else if (destination == "field") {
    FFieldInstruction.clear();
  } else if (destination == "shp") {
    if (!FShapeResult) InsertBox(100, 100);
    FShapeResult = false;
  }
}

void TRTFImporter::FinishFont() {
  if (FTableFont < 0) return;
  // Font numbers are small; one past any sensible table is not kept.
  constexpr int kRTFMaxFontNumber = 32767;
  if (FTableFont <= kRTFMaxFontNumber) {
    if (static_cast<int>(FFonts.size()) <= FTableFont) FFonts.resize(FTableFont + 1);
    FFonts[FTableFont] = FFontName.section(';', 0, 0).trimmed();
  }
  FTableFont = -1;
  FFontName.clear();
}

bool TRTFImporter::TextDestination(std::string_view destination) const {
  return RTFTextDestination(destination) ||
         (FPageBlockReturn && RTFPageDestination(destination) != nullptr);
}

void TRTFImporter::OpenPageBlock(std::string_view word, int parameter) {
  const TRTFPageDestination* destination = RTFPageDestination(word);
  TRTFPageRange range = destination->Range;
  if (word == "hlypageheader" || word == "hlypagefooter") {
    if (parameter < 0 || parameter >= kRTFPageRangeCount) {
      FState.SkipGroup();
      return;
    }
    range = static_cast<TRTFPageRange>(parameter);
  }
  TRTFPageBlock block;
  block.Kind = destination->Kind;
  block.Range = range;
  block.Document = std::make_unique<TEmbeddedOnlyTextDocument>();
  block.Document->setDefaultFont(FDocument.defaultFont());
  block.Document->setDocumentMargin(0);
  QTextDocument* target = block.Document.get();
  if (word == "header" || word == "footer") FPlainPageBlocks.push_back(FPaged->Blocks().size());
  FPaged->Blocks().push_back(std::move(block));
  TakeText();
  FPageBlockReturn =
      TPageBlockReturn{FCursor,         std::move(FTables), std::move(FRowCellx), FRowCellxLevel,
                       FBlockFormatted, FPageBreakNext,     FFrames.size()};
  FTables.clear();
  FRowCellx.clear();
  FRowCellxLevel = 1;
  FCursor = QTextCursor(target);
  FBlockFormatted = false;
  FPageBreakNext = false;
}

void TRTFImporter::ClosePageBlock() {
  TPageBlockReturn back = std::move(*FPageBlockReturn);
  FPageBlockReturn.reset();
  FCursor = back.Cursor;
  FTables = std::move(back.Tables);
  FRowCellx = std::move(back.RowCellx);
  FRowCellxLevel = back.RowCellxLevel;
  FBlockFormatted = back.BlockFormatted;
  FPageBreakNext = back.PageBreakNext;
}

void TRTFImporter::OnDestination(std::string_view word, int parameter) {
  FFrames.back().Destination = std::string(word);
  if (RTFPageDestination(word)) {
    // Blocks are not nested: one inside another is skipped, as is every block without a paged
    // document to take it.
    if (FPaged && !FPageBlockReturn)
      OpenPageBlock(word, parameter);
    else
      FState.SkipGroup();
    return;
  }
  if (word == "fonttbl" || word == "colortbl" || word == "fldrslt" || word == "listtext" ||
      word == "pntext" || word == "shprslt" || word == "shppict" || word == "nesttableprops") {
    if (word == "shprslt") FShapeResult = true;
    if (word == "shppict") FPictureShown = false;
    return;
  }
  if (word == "field") {
    FFieldInstruction.clear();
  } else if (word == "fldinst") {
    FFieldInstruction.clear();
  } else if (word == "pict") {
    FPictureKind = TRTFPictureKind::Other;
    FPictureHex.clear();
    FPictureData.clear();
    FPictureWords.clear();
    FPictureWidth = FPictureHeight = FPictureGoalWidth = FPictureGoalHeight = 0;
  } else if (word == "nonshppict") {
    // The alternative of a picture already shown.
    if (FPictureShown) FState.SkipGroup();
  } else if (word == "shp") {
    FShapeResult = false;
  } else {
    FState.SkipGroup();
  }
}

void TRTFImporter::OnControl(const TRTFToken& token) {
  if (token.Kind == TRTFTokenKind::Binary) {
    if (FState.Destination() == "pict")
      FPictureData.append(token.Text.data(), static_cast<qsizetype>(token.Text.size()));
    return;
  }
  if (token.Kind == TRTFTokenKind::ControlSymbol) {
    if (token.IsSymbol('\r') || token.IsSymbol('\n')) EndParagraph(false);
    return;
  }
  const std::string_view word = token.Text;
  const int parameter = token.HasParameter ? token.Parameter : 0;
  if (FState.Destination() == word && TRTFGroupState::IsKnownDestination(word)) {
    OnDestination(word, parameter);
    return;
  }
  if (word == "titlepg" && FPaged) FPaged->TitlePage = true;
  if (word == "deff") FDefaultFont = parameter;
  const std::string_view destination = FState.Destination();
  if (destination == "fonttbl") {
    if (word == "f") {
      FinishFont();
      FTableFont = parameter;
      FTableFontDepth = FState.Depth();
      FFontName.clear();
    }
    return;
  }
  if (destination == "colortbl") {
    if (!FNextColor.isValid()) FNextColor = QColor(0, 0, 0);
    const int value = std::clamp(parameter, 0, 255);
    if (word == "red") FNextColor.setRed(value);
    if (word == "green") FNextColor.setGreen(value);
    if (word == "blue") FNextColor.setBlue(value);
    return;
  }
  if (destination == "pict") {
    if (word == "pngblip") FPictureKind = TRTFPictureKind::PNG;
    if (word == "jpegblip") FPictureKind = TRTFPictureKind::JPEG;
    if (word == "picw") FPictureWidth = parameter;
    if (word == "pich") FPictureHeight = parameter;
    if (word == "picwgoal") FPictureGoalWidth = parameter;
    if (word == "pichgoal") FPictureGoalHeight = parameter;
    if (RTFPictureKindWord(word))
      FPictureWords.append(token.HasParameter
                               ? QStringLiteral("%1=%2").arg(QLatin1String(word)).arg(parameter)
                               : QString(QLatin1String(word)));
    return;
  }
  if (destination == "nesttableprops") {
    OnTableWord(word, parameter);
    return;
  }
  if (!TextDestination(destination)) return;
  if (OnParagraphWord(word, token.HasParameter, parameter)) return;
  OnTableWord(word, parameter);
  OnCharacterWord(word, token.HasParameter, parameter);
}

bool TRTFImporter::OnParagraphWord(std::string_view word, bool hasParameter, int parameter) {
  QTextBlockFormat& block = Format().Block;
  if (word == "par") {
    EndParagraph(false);
  } else if (word == "page") {
    EndParagraph(true);
  } else if (word == "line") {
    InsertText(QString(QChar::LineSeparator));
  } else if (word == "pard") {
    block = QTextBlockFormat();
    Format().TableLevel = 0;
  } else if (word == "ql") {
    block.setAlignment(Qt::AlignLeft);
  } else if (word == "qr") {
    block.setAlignment(Qt::AlignRight);
  } else if (word == "qc") {
    block.setAlignment(Qt::AlignHCenter);
  } else if (word == "qj") {
    block.setAlignment(Qt::AlignJustify);
  } else if (word == "li") {
    block.setLeftMargin(RTFTwipsToPixels(parameter));
  } else if (word == "ri") {
    block.setRightMargin(RTFTwipsToPixels(parameter));
  } else if (word == "fi") {
    block.setTextIndent(RTFTwipsToPixels(parameter));
  } else if (word == "sb") {
    block.setTopMargin(RTFTwipsToPixels(parameter));
  } else if (word == "sa") {
    block.setBottomMargin(RTFTwipsToPixels(parameter));
  } else if (word == "tx") {
    QList<QTextOption::Tab> tabs = block.tabPositions();
    tabs.append(QTextOption::Tab(RTFTwipsToPixels(parameter), QTextOption::LeftTab));
    block.setTabPositions(tabs);
  } else if (word == "pagebb") {
    block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
  } else if (word == "intbl") {
    Format().TableLevel = std::max(1, Format().TableLevel);
  } else if (word == "itap") {
    Format().TableLevel = hasParameter ? std::clamp(parameter, 0, kRTFMaxGroupDepth) : 1;
  } else {
    return false;
  }
  return true;
}

void TRTFImporter::OnTableWord(std::string_view word, int parameter) {
  if (word == "trowd") {
    FRowCellx.clear();
    FRowCellxLevel =
        FState.Destination() == "nesttableprops" ? std::max(2, Format().TableLevel) : 1;
  } else if (word == "cellx") {
    if (FRowCellx.size() < 64) FRowCellx.push_back(parameter);
  } else if (word == "cell" || word == "nestcell") {
    EndCell();
  } else if (word == "row" || word == "nestrow") {
    EndRow();
    // A nested row is defined after its cells: the widths reach its table only now.
    if (FState.Destination() == "nesttableprops" && !FTables.empty() && !FRowCellx.empty()) {
      QTextTable& table = *FTables.back().Table;
      // Qt wants one constraint per column (it copies them when columns are added): a row
      // defining fewer cells leaves the others free.
      QList<QTextLength> widths = RTFColumnWidths(FRowCellx);
      widths.resize(table.columns());
      QTextTableFormat format = table.format();
      format.setColumnWidthConstraints(widths);
      table.setFormat(format);
    }
  }
}

void TRTFImporter::OnCharacterWord(std::string_view word, bool hasParameter, int parameter) {
  QTextCharFormat& format = Format().Char;
  const bool on = !hasParameter || parameter != 0;
  if (word == "plain") {
    format = QTextCharFormat();
  } else if (word == "b") {
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
  } else if (word == "i") {
    format.setFontItalic(on);
  } else if (word == "ul") {
    format.setFontUnderline(on);
  } else if (word == "ulnone") {
    format.setFontUnderline(false);
  } else if (word == "strike") {
    format.setFontStrikeOut(on);
  } else if (word == "super") {
    format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  } else if (word == "sub") {
    format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  } else if (word == "nosupersub") {
    format.setVerticalAlignment(QTextCharFormat::AlignNormal);
  } else if (word == "fs") {
    if (parameter > 0 && parameter <= 3276) format.setFontPointSize(parameter / 2.0);
  } else if (word == "f") {
    if (parameter >= 0 && parameter < static_cast<int>(FFonts.size()) &&
        !FFonts[parameter].isEmpty()) {
      format.setFontFamilies({FFonts[parameter]});
    }
  } else if (word == "cf") {
    if (parameter > 0 && parameter < static_cast<int>(FColors.size()) &&
        FColors[parameter].isValid()) {
      format.setForeground(FColors[parameter]);
    } else {
      format.clearForeground();
    }
  } else if (word == "highlight" || word == "cb" || word == "chcbpat") {
    if (parameter > 0 && parameter < static_cast<int>(FColors.size()) &&
        FColors[parameter].isValid()) {
      format.setBackground(FColors[parameter]);
    } else {
      format.clearBackground();
    }
  }
}

void TRTFImporter::InsertBox(int widthPixels, int heightPixels, const QByteArray* source) {
  const int width = std::clamp(widthPixels, 1, kRTFMaxBoxPixels);
  const int height = std::clamp(heightPixels, 1, kRTFMaxBoxPixels);
  QImage box(width, height, QImage::Format_ARGB32);
  box.fill(Qt::white);
  QPainter painter(&box);
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, width - 1, height - 1);
  painter.end();
  const QString name =
      QString::fromLatin1(kRTFBoxScheme) + QStringLiteral("//%1").arg(NextRTFPictureNumber());
  // The document being written: a header or footer has its own.
  FCursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), box);
  EnterContent();
  QTextImageFormat format;
  format.setName(name);
  format.setWidth(width);
  format.setHeight(height);
  if (source && (!source->isEmpty() || !FPictureWords.isEmpty())) {
    format.setProperty(kRTFPictureWordsProperty, FPictureWords);
    format.setProperty(kRTFPictureDataProperty, *source);
    format.setProperty(kRTFPictureSizeProperty, QSize(FPictureWidth, FPictureHeight));
  }
  FCursor.insertImage(format);
}

void TRTFImporter::InsertPicture() {
  QByteArray data = FPictureData;
  data += QByteArray::fromHex(FPictureHex);
  FPictureHex.clear();
  FPictureData.clear();
  // Without a goal size, the picture's own (\picw in pixels, 15 twips each; any 32-bit value).
  const auto goalPixels = [](int goalTwips, int pictureSize) {
    const long long twips = goalTwips > 0 ? goalTwips : 15LL * pictureSize;
    return static_cast<int>(std::lround(static_cast<double>(twips) / kRTFTwipsPerPixel));
  };
  const int goalWidth = goalPixels(FPictureGoalWidth, FPictureWidth);
  const int goalHeight = goalPixels(FPictureGoalHeight, FPictureHeight);
  const bool inShapePicture = FState.Destination() == "shppict";
  QImage image;
  if (!data.isEmpty() &&
      (FPictureKind == TRTFPictureKind::PNG || FPictureKind == TRTFPictureKind::JPEG)) {
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, FPictureKind == TRTFPictureKind::PNG ? "png" : "jpeg");
    const QSize size = reader.size();
    if (size.isValid() &&
        static_cast<long long>(size.width()) * size.height() <= kRTFMaxPicturePixels) {
      image = reader.read();
    }
  }
  FPictureKind = TRTFPictureKind::None;
  if (image.isNull()) {
    // A \shppict that cannot be shown leaves the picture to its \nonshppict alternative.
    if (inShapePicture) return;
    InsertBox(goalWidth > 0 ? goalWidth : 100, goalHeight > 0 ? goalHeight : 100, &data);
    return;
  }
  if (inShapePicture) FPictureShown = true;
  const QString name = QStringLiteral("rtfimage://%1").arg(NextRTFPictureNumber());
  FCursor.document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
  EnterContent();
  QTextImageFormat format;
  format.setName(name);
  format.setWidth(goalWidth > 0 ? goalWidth : image.width());
  format.setHeight(goalHeight > 0 ? goalHeight : image.height());
  FCursor.insertImage(format);
}

void RTFToTextDocument(std::string_view rtf, QTextDocument& document) {
  TRTFImporter importer(document);
  importer.Read(rtf);
}

void RTFToPagedDocument(std::string_view rtf, TRTFPagedDocument& paged) {
  paged.TitlePage = false;
  TRTFImporter importer(paged.Body(), &paged);
  try {
    importer.Read(rtf);
  } catch (...) {
    paged.TitlePage = false;
    throw;
  }
  if (!paged.TitlePage) return;
  // Under "\titlepg" the first page has a block of its own: an all-pages block of a kind
  // without one leaves the first page empty.
  for (const std::size_t i : importer.PlainPageBlocks()) {
    TRTFPageBlock& block = paged.Blocks()[i];
    if (block.Range == TRTFPageRange::OnAllPages &&
        !paged.FindBlock(block.Kind, TRTFPageRange::OnlyOnFirstPage))
      block.Range = TRTFPageRange::NotOnFirstPage;
  }
}

}  // namespace halyard
