/*
 * Walks a reply's segments in order, and that order carries the state: a QAK picks and empties the
 * active view, an RDF sets the columns and is kept, and each RDT is laid out by the kept RDF. When
 * no QAK has picked a view, the first RDF asks for one with an empty tag. The form takes part
 * through two callbacks, one choosing the view and one translating a numeric status. The HD list
 * shares the active view but has fixed columns.
 */
#include "controls_ui/TBRViewer.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

#include "collections/HDValue.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "ebobj/ebFrameUtil.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IERRGen.h"
#include "hl7/IQAKGen.h"
#include "hl7/IRDFGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7DateTime.h"

namespace halyard {
namespace {

constexpr int kDefaultColumnCharacters = 15;
// 1 January 1900 as a day number (day 0 is 30 December 1899).
constexpr double kFirstShownDay = 2.0;

// A TS cell: the program's date and time format for a value after 1899, else empty.
std::string TSCell(const std::string& value) {
  // A value for which the conversion falls back to 0 is also below the limit, so it shows as
  // empty.
  if (HL7TSToDateTimeDef(value, 0) < kFirstShownDay) return "";
  return FormatHL7TSSafe(value, HTMLDateFormatWithTime());
}

}  // namespace

TTBRViewer::TTBRViewer(QObject* parent) : QObject(parent) {}
TTBRViewer::~TTBRViewer() = default;

void TTBRViewer::DoNeedViewer(const std::string& queryTag) {
  // Cleared first, so that a handler which leaves the reference alone gets the default view. The
  // result is still null when there is neither.
  FActiveListView = nullptr;
  if (FOnNeedViewer) FOnNeedViewer(this, queryTag, FActiveListView);
  if (!FActiveListView) FActiveListView = FListView;
}

void TTBRViewer::DoTranslateStatus(int& index, std::string& caption) {
  if (FOnTranslateStatus) FOnTranslateStatus(this, FQAKName, index, caption);
}

// Measures in the font of the view being filled, so the view must be chosen before its columns are
// sized.
int TTBRViewer::TextWidth(int characters) const {
  const QTreeWidget* view = FActiveListView ? FActiveListView : FListView;
  const QFontMetrics metrics = view ? view->fontMetrics() : QFontMetrics(QFont());
  return metrics.horizontalAdvance(QString(characters, QLatin1Char('A')));
}

int TTBRViewer::TBRtoListView(const std::string& tbrMessage) {
  // Dropped before the empty check, so that no reply is laid out by the view or columns of the one
  // before.
  FRDF = nullptr;
  FActiveListView = nullptr;
  if (tbrMessage.empty()) return 0;
  THL7ComboBase combo;
  combo.LoadFromString(tbrMessage);
  THL7MsgTranslator& translator = combo.HL7Decoder();
  translator.SetIndividualMessages(true);
  int result = 0;
  const std::int32_t messages = translator.MessageCount();
  for (std::int32_t message = 0; message < messages; ++message) {
    translator.SetMessageIndex(message);
    // Column descriptions do not carry over to the next message, though the active view does: a
    // message whose RDT precedes its RDF fails the assertion in AddRow.
    FRDF = nullptr;
    const std::int32_t count = translator.GetCount();
    for (std::int32_t index = 0; index < count; ++index) {
      const std::string name = translator.GetSegmentName(index);
      if (SameText(name, "RDT")) {
        AddRow(Supports<IRDT>(translator.GetSegment(index)));
      } else if (SameText(name, "QAK")) {
        TRef<IQAK> qak = Supports<IQAK>(translator.GetSegment(index));
        FQAKName = qak ? qak->GetQuery_Tag() : "";
        DoNeedViewer(FQAKName);
        // Leaves only the inner loop: the rest of this message is skipped and the next one is
        // still read.
        if (!FActiveListView) break;
        // clear() drops the rows but keeps the header, so SetUpColumns can still recognise
        // unchanged columns.
        FActiveListView->clear();
        // Rows after this point land in this view: it takes the columns described so far.
        if (FRDF) result += SetUpColumns(FRDF);
      } else if (SameText(name, "RDF")) {
        FRDF = Supports<IRDF>(translator.GetSegment(index));
        if (FRDF) result += SetUpColumns(FRDF);
      } else if (SameText(name, "ERR")) {
        TRef<IERR> err = Supports<IERR>(translator.GetSegment(index));
        std::string text;
        if (err && err->GetError_Code_Count() > 0)
          text = err->GetError_Code(0)->GetCodeIdentifyingError()->GetText();
        // The text stays empty when the segment carries no error code; segments after this one are
        // not read.
        throw EQDException(kTBRError, {text});
      }
    }
  }
  return result;
}

int TTBRViewer::SetUpColumns(const TRef<IRDF>& rdf) {
  if (!FActiveListView) DoNeedViewer("");
  HALYARD_ASSERT(FActiveListView, "No list view for the reply");
  QTreeWidget& view = *FActiveListView;
  const int columns = rdf->GetColumn_Desc_Count();
  // Columns with the same count and captions are left alone, which keeps their rows and any widths
  // the user has dragged. A change in width or data type alone does not rebuild them.
  if (columns == view.columnCount()) {
    bool same = true;
    for (int column = 0; column < columns && same; ++column)
      same = view.headerItem()->text(column).toStdString() ==
             rdf->GetColumn_Desc(column)->GetHL7ItemNumber();
    if (same) return 0;
  }
  view.clear();
  // At least one column stays, because AddRow writes column 0 even when none is described.
  view.setColumnCount(std::max(columns, 1));
  int total = 0;
  QStringList captions;
  for (int column = 0; column < columns; ++column) {
    TRef<IHL7RCD> rcd = rdf->GetColumn_Desc(column);
    captions << QString::fromStdString(rcd->GetHL7ItemNumber());
    int characters = StrToIntDef(rcd->GetMaximumColumnWidth(), kDefaultColumnCharacters);
    // A width the reply gets wrong must not make a column of millions of pixels.
    characters = std::clamp(characters, 0, 255);
    // Short columns get two characters more: a width of 5 becomes 7 and 9 becomes 11, while 10
    // stays 10. An unreadable width becomes 15, and 9999 is cut to 255.
    if (characters <= 9) characters += 2;
    const int width = TextWidth(characters);
    view.setColumnWidth(column, width);
    total += width;
  }
  if (columns == 0) captions << QString();
  view.setHeaderLabels(captions);
  // A rebuild returns more than 0 even without columns (0 + 5), which tells it apart from columns
  // left unchanged.
  return total + 5;
}

void TTBRViewer::AddRow(const TRef<IRDT>& rdt) {
  if (!FActiveListView) DoNeedViewer("");
  HALYARD_ASSERT(FActiveListView && FRDF, "A row came before its column descriptions");
  HALYARD_ASSERT(rdt, "RDT is nil");
  // Passing the view as parent appends the row and gives the view ownership. The assertions come
  // first, so a failed one leaves no blank row behind.
  auto* item = new QTreeWidgetItem(FActiveListView);
  item->setText(0, QString::fromStdString(rdt->GetField_Value(0)));
  const int columns = FRDF->GetColumn_Desc_Count();
  auto type = [&](int column) {
    return column < columns ? FRDF->GetColumn_Desc(column)->GetHL7DataType() : std::string();
  };
  // A value beyond the described columns has no column to show in.
  if (rdt->GetField_Count() > 1 && columns > 1) {
    const std::string value = rdt->GetField_Value(1);
    const std::string kind = type(1);
    // A number in the second column is a status: the handler may change the index and supply the
    // caption. Without a handler the cell is empty, and the number is kept only as data on column
    // 0.
    if (kind == "NM") {
      int index = StrToIntDef(value, 0);
      std::string caption;
      DoTranslateStatus(index, caption);
      item->setData(0, Qt::UserRole, index);  // the image index
      item->setText(1, QString::fromStdString(caption));
    } else if (kind == "TS") {
      item->setText(1, QString::fromStdString(TSCell(value)));
    } else {
      item->setText(1, QString::fromStdString(value));
    }
  }
  // From the third column on, numbers are shown as they came and only TS is reformatted.
  for (int column = 2; column < columns; ++column) {
    const std::string value = rdt->GetField_Value(column);
    item->setText(column, QString::fromStdString(type(column) == "TS" ? TSCell(value) : value));
  }
}

void TTBRViewer::AddHDList(const TRef<IHL7HDList>& hdList) {
  FQAKName = kTBRHDListTag;
  // A view still active from an earlier call is reused and emptied; the form is asked only when
  // there is none.
  if (!FActiveListView) DoNeedViewer(FQAKName);
  HALYARD_ASSERT(FActiveListView, "No list view for the HD list");
  QTreeWidget& view = *FActiveListView;
  view.clear();
  view.setColumnCount(3);
  view.setHeaderLabels({QStringLiteral("Namespace ID"), QStringLiteral("Universal ID"),
                        QStringLiteral("Universal ID Type")});
  const int widths[] = {30, 24, 10};
  for (int column = 0; column < 3; ++column) view.setColumnWidth(column, TextWidth(widths[column]));
  // A null list leaves the view empty but with its headings.
  if (!hdList) return;
  for (int index = 0; index < hdList->GetCount(); ++index) {
    TRef<IHL7HD> hd = hdList->GetItem(index);
    auto* item = new QTreeWidgetItem(&view);
    item->setText(0, QString::fromStdString(hd->GetNameSpaceID()));
    item->setText(1, QString::fromStdString(hd->GetUniversalID()));
    item->setText(2, QString::fromStdString(hd->GetUniversalIDType()));
  }
}

}  // namespace halyard
