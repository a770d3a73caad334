/*
 * Fills merge fields in a text document with HL7 values and can turn them back into captions. A
 * field is a run of text whose character format carries a MERGEFIELD instruction; MergeFields
 * collects these runs, has MergeFieldValue turn each reference into text, RTF or a table, and
 * writes the result in place. The values come through the callbacks in FSource, and FStyle picks
 * the layout of the past-history table. Inserted text keeps its instruction where it can be merged
 * again, and carries a protected mark.
 */
#include "history_ui/merge/WPToolsHelper.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <cmath>
#include <vector>

#include "config/ConfigObjects.h"
#include "config/MessageOptionsConfig.h"
#include "config/FrameworkConfigIntf.h"
#include "core/FormatSettings.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "editing/HL7EditingModel.h"
#include "history/FInsertHL7Field.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7UtilCompare.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilValues.h"
#include "hl7client/templates/RTFTemplateWriter.h"
#include "hl7client/templates/ebCreateTemplates.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "rtf_ui/TextDocumentToRTF.h"
#include "ui/PlainText.h"
#include "util/ebTable.h"

namespace halyard {

namespace {

// Stands for "no value" while a field is being converted. It differs from an empty string, which
// is a real result and clears the field's text.
constexpr const char* kMergeNullText = "$NULL$";
constexpr int kPastHistoryColumnTwips = 1701;
constexpr int kPastHistoryTableMarginTwips = 680;

// Twips to the document's measures (pixels at 96 dpi, as the RTF layer reads them).
double MergeTwipsToPixels(int twips) {
  // An inch has 1440 twips and 96 pixels, hence 15 twips to a pixel: 1701 twips become 113.4
  // pixels.
  return twips / 15.0;
}

// Yes for the SNOMED CT true concept, no for false, nullopt for any other coded value.
std::optional<bool> MergeSnomedYesNo(const TRef<IHL7CE>& ce) {
  if (!ce) return std::nullopt;
  auto isSnomed = [](const std::string& system) {
    const std::string s = UpperCase(system);
    return s == "SCT" || s == "SNOMED-CT" || s == "SNOMED_CT";
  };
  const bool primary = isSnomed(ce->GetNameOfCodingSystem());
  const bool alternate = isSnomed(ce->GetNameOfAlternateCodingSystem());
  // At least one of the two coding systems must be SNOMED CT under one of its accepted spellings.
  // Otherwise equal digits from another system could be taken for a yes or a no.
  if (!primary && !alternate) return std::nullopt;
  for (const std::string& code : {ce->GetIdentifier(), ce->GetAlternateIdentifier()}) {
    if (code == "31874001") return true;
    if (code == "64100000") return false;
  }
  return std::nullopt;
}

// Joins the display texts with ", " and skips empty ones, so "a", "" and "b" give "a, b" with no
// stray separator. A value that is not a list of type L gives an empty string.
template <class L, class F>
std::string MergeJoinList(const TRef<IInterface>& value, F&& display) {
  TRef<L> list = Supports<L>(value);
  if (!list) return {};
  std::string text;
  for (std::int32_t i = 0; i < list->GetCount(); ++i) {
    const std::string item = display(list->GetItem(i));
    if (item.empty()) continue;
    if (!text.empty()) text += ", ";
    text += item;
  }
  return text;
}

// Prefers the simple-type interface and falls back to the general text of an HL7 type. A value
// with neither interface gives an empty string.
std::string MergeSimpleText(const TRef<IInterface>& value) {
  if (TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(value))
    return simple->GetSimpleTypeValue(false);
  if (TRef<IHL7DTBase> base = Supports<IHL7DTBase>(value)) return base->GetasText();
  return {};
}

std::string MergeDateFormat(char separator) {
  return std::string("d") + separator + "m" + separator + "yyyy";
}

}  // namespace

TMergeFieldResult MergeFieldValue(const TMergeValueSource& source, const std::string& reference) {
  TMergeFieldResult result;
  THL7FieldEvaluator field(reference);
  // Archetype references are answered before any segment or data type is looked up, because their
  // text comes from a separate callback. The kind is set to text even without that callback, so
  // the field is then emptied instead of kept.
  if (CompareText(field.GetsSegment(), kZFDArchetypeSegment) == 0) {
    result.Kind = TMergeFieldResult::mfText;
    if (source.ArchetypeText)
      result.Text = source.ArchetypeText(field.GetArchetypeID(), field.GetArchetypePath());
    return result;
  }
  const std::optional<THL7DataType> dataType = field.GetDataType();
  const std::optional<THL7SegmentType> segment = field.GetSegmentType();
  THL7DataTypes types;
  // The set holds the reference's one data type, or stays empty when the type is not recognised.
  if (dataType) types.Include(*dataType);
  TRef<IInterface> value;
  if (segment && source.FieldValue)
    value = source.FieldValue(*segment, types, field.GetFieldName());
  // Without a known segment, a callback or a value, the result goes back as it was constructed,
  // with neither kind nor text set here.
  if (!value) return result;

  const THL7DataType type = dataType.value_or(THL7DataType::dtHL7Null);
  // Simple types return their text exactly as stored, without the trimming and the null-text test
  // at the end. A value lacking the simple interface leaves this switch and ends in the default
  // case of the next one, which names the data type in the document.
  switch (type) {
    case THL7DataType::dtHL7ST:
    case THL7DataType::dtHL7NM:
    case THL7DataType::dtHL7IS:
    case THL7DataType::dtHL7ID:
    case THL7DataType::dtHL7SI:
    case THL7DataType::dtDisplay:
      if (TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(value)) {
        result.Kind = TMergeFieldResult::mfText;
        result.Text = simple->GetSimpleTypeValue(false);
        return result;
      }
      break;
    default:
      break;
  }

  // Cases that convert only after a successful interface check leave this text in place when the
  // check fails, and the test after the switch then returns the result unset.
  std::string text = kMergeNullText;
  if (!dataType) {
    text = std::string("DataType not supported or listed [") + field.GetsDataType() + "]";
  } else {
    switch (type) {
      case THL7DataType::dtHL7DT:
        // The date separator comes from the source, so '/' gives the format "d/m/yyyy". Timestamps
        // below use a fixed format with dots instead.
        text = FormatHL7Date(MergeSimpleText(value), MergeDateFormat(source.DateSeparator));
        break;
      case THL7DataType::dtHL7TS:
        text = FormatHL7TSSafe(MergeSimpleText(value), "d.m.yyyy hh:nn");
        break;
      case THL7DataType::dtHL7TM:
        text = FormatHL7TM(MergeSimpleText(value), "hh:nn");
        break;
      case THL7DataType::dtHL7FT:
        // Free text leaves early as RTF, because trimming or plain insertion would treat its
        // markup as ordinary characters.
        result.Kind = TMergeFieldResult::mfRTF;
        result.Text = MergeSimpleText(value);
        return result;
      case THL7DataType::dtHL7XAD:
        if (TRef<IHL7XAD> xad = Supports<IHL7XAD>(value)) text = XADToAddressBlock(xad);
        break;
      case THL7DataType::dtHL7XPN:
        if (TRef<IHL7XPN> xpn = Supports<IHL7XPN>(value)) text = XPNToDisplayText(xpn);
        break;
      case THL7DataType::dtHL7XCN: {
        // The field name decides whether the person's identifier is shown: any name containing
        // "with_id", in upper or lower case, asks for it.
        const bool withID = LowerCase(field.GetFieldName()).find("with_id") != std::string::npos;
        text = XCNToDisplayText(Supports<IHL7XCN>(value), false, withID, false, false, false);
        break;
      }
      case THL7DataType::dtHL7XTN:
        text = XTNToDisplayText(Supports<IHL7XTN>(value));
        break;
      case THL7DataType::dtHL7CE: {
        TRef<IHL7CE> ce = Supports<IHL7CE>(value);
        const std::optional<bool> yesNo = MergeSnomedYesNo(ce);
        // A SNOMED CT true prints "X" and a false prints nothing, which suits tick boxes in a
        // template. Any other code prints its display text.
        text = yesNo ? (*yesNo ? "X" : "") : CEToDisplayText(ce, false, false);
        break;
      }
      case THL7DataType::dtHL7HD:
        text = HDToDisplayText(Supports<IHL7HD>(value));
        break;
      case THL7DataType::dtHL7EI:
        if (TRef<IHL7EI> ei = Supports<IHL7EI>(value)) text = EIToDisplayText(ei);
        break;
      case THL7DataType::dtHL7DR:
        text = DRToDisplayText(Supports<IHL7DR>(value));
        break;
      case THL7DataType::dtHL7CX:
        if (TRef<IHL7CX> cx = Supports<IHL7CX>(value)) {
          TCXType kind;
          text = CXToDisplayText(cx, kind, true);
        }
        break;
      case THL7DataType::dtHL7JCC:
      case THL7DataType::dtHL7SCD:
      case THL7DataType::dtHL7EMD:
      case THL7DataType::dtHL7XON:
      case THL7DataType::dtHL7DLN:
      case THL7DataType::dtHL7ED:
      case THL7DataType::dtHL7FC:
      case THL7DataType::dtHL7PL:
      case THL7DataType::dtHL7RP:
      case THL7DataType::dtHL7TQ:
      case THL7DataType::dtHL7VID:
      case THL7DataType::dtHL7CM_TQ2:
      case THL7DataType::dtHL7CQ:
      case THL7DataType::dtHL7OrderSequence:
      case THL7DataType::dtHL7MSG:
      case THL7DataType::dtHL7PT:
      case THL7DataType::dtHL7CM_PV137:
      case THL7DataType::dtHL7CM_RXO8:
      case THL7DataType::dtHL7RI:
      case THL7DataType::dtHL7FN:
      case THL7DataType::dtSCDList:
      case THL7DataType::dtHDList:
        text = MergeSimpleText(value);
        break;
      case THL7DataType::dtXCNList:
        text = MergeJoinList<IHL7XCNList>(value, [](const TRef<IHL7XCN>& x) {
          return XCNToDisplayText(x, false, false, false, false, false);
        });
        break;
      case THL7DataType::dtXADList:
        text = MergeJoinList<IHL7XADList>(
            value, [](const TRef<IHL7XAD>& x) { return x ? XADToDisplayText(x, false) : ""; });
        break;
      case THL7DataType::dtXPNList:
        text = MergeJoinList<IHL7XPNList>(
            value, [](const TRef<IHL7XPN>& x) { return x ? XPNToDisplayText(x) : ""; });
        break;
      case THL7DataType::dtCEList:
        text = MergeJoinList<IHL7CEList>(
            value, [](const TRef<IHL7CE>& x) { return CEToDisplayText(x, false, false); });
        break;
      case THL7DataType::dtXTNList:
        text = MergeJoinList<IHL7XTNList>(
            value, [](const TRef<IHL7XTN>& x) { return XTNToDisplayText(x); });
        break;
      case THL7DataType::dtStringList:
        text = MergeJoinList<IHL7StringList>(value, [](const std::string& x) { return x; });
        break;
      case THL7DataType::dtCXList:
        text = MergeJoinList<IHL7CXList>(value, [](const TRef<IHL7CX>& x) {
          TCXType kind;
          return x ? CXToDisplayText(x, kind, true) : std::string();
        });
        break;
      case THL7DataType::dtTextTable:
        // The table is handed over as an object, since its layout depends on the style and is made
        // only at insertion.
        result.Kind = TMergeFieldResult::mfTextTable;
        result.Table = Supports<ITextTable>(value);
        return result;
      default:
        text = std::string("DataType not supported or listed [") + field.GetsDataType() + "]";
        break;
    }
  }
  text = Trim(text);
  // Only the untouched null text stops here. An empty string passes on as a text result and clears
  // the field.
  if (text == kMergeNullText) return result;
  result.Kind = TMergeFieldResult::mfText;
  result.Text = text;
  return result;
}

std::string MergeFieldReference(const QString& instruction) {
  // Takes the reference out of a field instruction: MERGEFIELD "PID.5" \* MERGEFORMAT loses its
  // keyword, then everything from " \*" on, then the quotes, and leaves PID.5. Any other
  // instruction gives an empty string, which callers take as "not a merge field".
  const QString trimmed = instruction.trimmed();
  if (!trimmed.startsWith(QLatin1String("MERGEFIELD"))) return {};
  QString rest = trimmed.mid(10).trimmed();
  const qsizetype switches = rest.indexOf(QLatin1String(" \\*"));
  if (switches >= 0) rest = rest.left(switches).trimmed();
  if (rest.size() >= 2 && rest.startsWith('"') && rest.endsWith('"'))
    rest = rest.mid(1, rest.size() - 2);
  return rest.toStdString();
}

// ---------------------------------------------------------------------------------------------

void WriteTextTableToDocument(const TRef<ITextTable>& table, QTextCursor& cursor,
                              TPastHistoryStyle style) {
  // Row 0 holds the title and the entries start at row 1, so a table of one row has nothing to
  // list and writes nothing.
  if (!table || table->RowCount() <= 1) return;
  auto cellText = [&](int row, int cell) -> std::string {
    TRef<ITextRow> r = table->GetRow(row);
    if (!r || cell >= r->CellCount()) return {};
    return r->GetCell(cell)->GetValue();
  };
  // A cell holding only blanks counts as missing, which keeps the separator and the comment from
  // being written for it.
  auto hasCell = [&](int row, int cell) {
    TRef<ITextRow> r = table->GetRow(row);
    return r && cell < r->CellCount() && !Trim(r->GetCell(cell)->GetValue()).empty();
  };
  QTextCharFormat base = cursor.charFormat();
  // The table's text must not carry the field instruction. Otherwise each piece written here would
  // be found as a field of its own at the next merge.
  base.clearProperty(kRTFFieldInstructionProperty);
  base.setProperty(kMergeProtectedProperty, true);
  const QTextBlockFormat block = cursor.blockFormat();
  const int indentTwips = static_cast<int>(std::lround(block.leftMargin() * 15));
  const int firstTwips = static_cast<int>(std::lround(block.textIndent() * 15));
  // The first column shrinks by the paragraph's indents: with a left margin of 15 pixels (225
  // twips) and no first-line indent, 1701 - 225 leaves 1476 twips, or 98.4 pixels.
  const int columnTwips = kPastHistoryColumnTwips - indentTwips - firstTwips;
  auto write = [&](const std::string& text, bool bold, bool italic) {
    QTextCharFormat f = base;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    cursor.insertText(QString::fromStdString(text), f);
  };
  auto newParagraph = [&] { cursor.insertBlock(block, base); };
  // The title keeps the field's own bold and italic, while the entries below set their weight and
  // slant themselves. The two paragraph breaks after it leave one blank line.
  write(cellText(0, 0), base.fontWeight() >= QFont::Bold, base.fontItalic());
  newParagraph();
  newParagraph();
  const int rows = table->RowCount();
  switch (style) {
    case TPastHistoryStyle::phTable: {
      QTextTableFormat format;
      format.setLeftMargin(MergeTwipsToPixels(indentTwips + kPastHistoryTableMarginTwips));
      format.setBorder(0);
      format.setColumnWidthConstraints(
          {QTextLength(QTextLength::FixedLength, MergeTwipsToPixels(columnTwips)),
           QTextLength(QTextLength::VariableLength, 0)});
      // The row count fits without adjustment, because the column headings take the place of the
      // title in row 0 and entry i stays in row i.
      QTextTable* t = cursor.insertTable(rows, 2, format);
      auto put = [&](int row, int column, const std::string& text, bool italic) {
        QTextCursor c = t->cellAt(row, column).firstCursorPosition();
        QTextCharFormat f = base;
        f.setFontWeight(QFont::Normal);
        f.setFontItalic(italic);
        c.insertText(QString::fromStdString(text), f);
      };
      put(0, 0, "Diagnosis:", false);
      put(0, 1, "Comment:", false);
      for (int i = 1; i < rows; ++i) {
        put(i, 0, cellText(i, 0), false);
        if (hasCell(i, 1)) put(i, 1, Trim(cellText(i, 1)), true);
      }
      // The cursor has to leave the table before text goes on, or the following paragraphs would
      // land in its last cell. One block past the last cell is the paragraph after the table.
      cursor = t->lastCursorPosition();
      cursor.movePosition(QTextCursor::NextBlock);
      newParagraph();
      newParagraph();
      break;
    }
    case TPastHistoryStyle::phList: {
      // Once a row starts with "Family ", that row and all later ones go without a number. Two
      // illnesses followed by a family row give "1. ", "2. " and then plain text.
      bool family = false;
      for (int i = 1; i < rows; ++i) {
        const std::string first = cellText(i, 0);
        if (first.starts_with("Family ")) family = true;
        write((family ? std::string() : IntToStr(i) + ". ") + first, false, false);
        newParagraph();
      }
      break;
    }
    case TPastHistoryStyle::phInline:
    default:
      // Each entry is one paragraph: a tab, the first cell and, if there is a comment, " - " and
      // the comment in italics. An unknown style value is laid out this way too.
      for (int i = 1; i < rows; ++i) {
        write("\t" + cellText(i, 0), false, false);
        if (hasCell(i, 1)) {
          write(" - ", false, false);
          write(cellText(i, 1), false, true);
        }
        newParagraph();
      }
      break;
  }
}

TWPPagePropertyRange IntToWPPagePropertyRange(int itemIndex) {
  // The index is the position in the list that PagePropertyRangeToStrings fills, so the two must
  // change together. Positions 1 to 6 equal the enumerator values, 7 is mapped by name, and 0 or
  // anything out of range means all pages.
  if (itemIndex >= 1 && itemIndex <= 6) return static_cast<TWPPagePropertyRange>(itemIndex);
  if (itemIndex == 7) return TWPPagePropertyRange::NotOnFirstPage;
  return TWPPagePropertyRange::OnAllPages;
}

void PagePropertyRangeToStrings(QStringList& strings) {
  strings = QStringList{"on all pages",       "on odd pages",      "on even pages",
                        "only on first page", "only on last page", "not on first and last pages",
                        "not on last page",   "not on first page"};
}

QRect DocPreviewPageRect(const QRect& area) {
  const int l = area.left(), t = area.top(), r = area.left() + area.width(),
            b = area.top() + area.height();
  // For an area of 400 by 530 at the origin, the height is 530 - 0 - 30 = 500, the width rounds to
  // 354 and x is (400 - 354) / 2 = 23, so the page is centred across the area.
  const int h = b - 2 * t - 30;
  const int w = static_cast<int>(std::lround(0.7070707 * h));
  const int x = (r - l - w) / 2;
  return QRect(x, t + 10, w, h);
}

// ---------------------------------------------------------------------------------------------

TWPToolsHelper::TWPToolsHelper(THL7EditingModel* model) {
  // The lambdas hold the bare model pointer, so the model must outlive this helper. A null model
  // is allowed: field values are then null and archetype texts empty.
  FSource.FieldValue = [model](THL7SegmentType segment, THL7DataTypes types,
                               const std::string& name) {
    return model ? model->GetFieldvalue(segment, types, name) : TRef<IInterface>();
  };
  FSource.ArchetypeText = [model](const std::string& id, const std::string& path) {
    return model ? model->GetArchetypeText(id, path, 0) : std::string();
  };
  // Read once at construction; a later change of the format settings does not reach this helper.
  FSource.DateSeparator = FormatSettings().DateSeparator;
  // The layout of the past history is the user's setting (EDITING_DEFAULTS / PHX_STYLE).
  if (TRef<IFrameworkConfig> config = FrameworkConfig())
    if (TRef<IEditingDefaults> defaults = config->EditingDefaults())
      FStyle = defaults->GetPastHistoryStyle();
}

// Takes ready-made callbacks in place of a model and reads no configuration, so the past-history
// style keeps its initial value.
TWPToolsHelper::TWPToolsHelper(TMergeValueSource source) : FSource(std::move(source)) {}

void TWPToolsHelper::MergeFields(QTextDocument& document,
                                 const std::function<bool(const std::string&)>& which) {
  // Fields are found first: filling one changes the positions of those after it.
  struct TFoundField {
    int Start, End;
    std::string Reference;
    QString Instruction;
  };
  std::vector<TFoundField> fields;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QString instruction =
          fragment.charFormat().property(kRTFFieldInstructionProperty).toString();
      const std::string reference = MergeFieldReference(instruction);
      if (reference.empty() || !which(reference)) continue;
      const int start = fragment.position(), end = start + fragment.length();
      // A field whose formatting changes midway is split into several fragments. Touching pieces
      // with the same instruction are joined, so 10-14 and 14-20 become one field 10-20 and its
      // value is inserted once.
      if (!fields.empty() && fields.back().End == start && fields.back().Instruction == instruction)
        fields.back().End = end;
      else
        fields.push_back({start, end, reference, instruction});
    }
  }
  // Working from the last field to the first keeps the stored positions of the remaining ones
  // valid, whatever length each replacement has.
  for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
    const TMergeFieldResult value = MergeFieldValue(FSource, field->Reference);
    if (value.Kind == TMergeFieldResult::mfKeep) continue;
    QTextCursor cursor(&document);
    cursor.setPosition(field->Start);
    cursor.setPosition(field->End, QTextCursor::KeepAnchor);
    // Read before the text is removed, since afterwards the cursor would report the format of the
    // neighbouring text and the field instruction would be lost.
    QTextCharFormat format = cursor.charFormat();
    cursor.removeSelectedText();
    format.setProperty(kMergeProtectedProperty, true);
    // The foreground is cleared only when the marker shows that the colour belonged to the field
    // code. A colour set in the template itself stays.
    if (format.hasProperty(kMergeFieldCodeColourProperty)) {
      format.clearForeground();
      format.clearProperty(kMergeFieldCodeColourProperty);
    }
    switch (value.Kind) {
      case TMergeFieldResult::mfText:
        // The format still carries the instruction, so the inserted value can be found again and
        // refreshed or turned back into its caption.
        cursor.insertText(QString::fromStdString(value.Text), format);
        break;
      case TMergeFieldResult::mfRTF: {
        TEmbeddedOnlyTextDocument scratch;
        // The RTF is first read into a scratch document and inserted as a fragment, which keeps
        // its own formatting instead of the field's.
        RTFToTextDocument(value.Text, scratch);
        cursor.insertFragment(QTextDocumentFragment(&scratch));
        break;
      }
      case TMergeFieldResult::mfTextTable:
        // WriteTextTableToDocument takes its base format from the cursor, so the adjusted one has
        // to be set first.
        cursor.setCharFormat(format);
        WriteTextTableToDocument(value.Table, cursor, FStyle);
        break;
      case TMergeFieldResult::mfKeep:
        break;
    }
  }
}

void TWPToolsHelper::AutoMergeAll(QTextDocument& document) {
  MergeFields(document, [](const std::string&) { return true; });
}

void TWPToolsHelper::DoMerge(QTextDocument& document) {
  // Fills only fields whose reference equals the past-history one exactly, including case, and
  // leaves the others as they are.
  MergeFields(document, [](const std::string& r) { return r == kPastHistoryFieldReference; });
}

void TWPToolsHelper::DeMergeAll(QTextDocument& document) {
  std::vector<std::pair<int, int>> spans;
  std::vector<std::string> names;
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const std::string reference = MergeFieldReference(
          fragment.charFormat().property(kRTFFieldInstructionProperty).toString());
      if (reference.empty()) continue;
      spans.emplace_back(fragment.position(), fragment.position() + fragment.length());
      names.push_back(reference);
    }
  }
  // Runs backwards for the same reason as MergeFields: captions differ in length from the values
  // they replace. Testing before the decrement ends the unsigned loop at zero and skips an empty
  // list.
  for (std::size_t i = spans.size(); i-- > 0;) {
    QTextCursor cursor(&document);
    cursor.setPosition(spans[i].first);
    cursor.setPosition(spans[i].second, QTextCursor::KeepAnchor);
    QTextCharFormat format = cursor.charFormat();
    // Only the protection is lifted. The instruction stays in the format, so the caption is still
    // a field and a later merge can fill it.
    format.clearProperty(kMergeProtectedProperty);
    cursor.insertText(QString::fromStdString(MergeFieldCaption(names[i])), format);
  }
}

std::string TWPToolsHelper::WPRichTextDeMerge(const std::string& reference) {
  return MergeFieldCaption(reference);
}

bool TWPToolsHelper::ReplaceStringsWithFields(QTextDocument& document) {
  // Handles the first occurrence only and returns false when there is none, so a caller can repeat
  // the call until it fails.
  QTextCursor found = document.find(QString::fromLatin1(kPastHistoryPlaceholder));
  if (found.isNull()) return false;
  QTextCharFormat format = found.charFormat();
  format.setProperty(kRTFFieldInstructionProperty,
                     QString("MERGEFIELD ") + kPastHistoryFieldReference + " \\* MERGEFORMAT");
  format.setForeground(QColor(0, 0, 255));
  // Marks the blue as the field code's own colour, which tells MergeFields to remove it when the
  // value goes in.
  format.setProperty(kMergeFieldCodeColourProperty, true);
  found.insertText(
      QString("<") + QString::fromStdString(MergeFieldCaption(kPastHistoryFieldReference)) + "/>",
      format);
  return true;
}

TEHRMergeRenderer EHRMergeRenderer(const TRef<IWPToolsHelper>& helper) {
  // The lambda keeps its own reference to the helper, so the renderer can outlive the caller's.
  // Each call starts from new documents: it writes the field markers for the requested set, reads
  // them as RTF, merges every field and returns the result as RTF.
  return [helper](int fieldsSet) {
    TRTFTemplateWriter markers;
    InsertTemplateFieldMarkers(markers, fieldsSet);
    TEmbeddedOnlyTextDocument document;
    RTFToTextDocument(markers.Document(), document);
    helper->AutoMergeAll(document);
    return TextDocumentToRTF(document);
  };
}

}  // namespace halyard
