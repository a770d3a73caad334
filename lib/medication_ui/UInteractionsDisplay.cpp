// The interactions status bar and its roll-up pop-ups.
#include "medication_ui/UInteractionsDisplay.h"

#include <QBuffer>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <regex>

#include "core/StrCase.h"
#include "htmlview_ui/HTMLEngine.h"
#include "htmlview_ui/HTMLView.h"
#include "ui/PlainText.h"
#include "ui/placement/ScreenRule.h"

namespace halyard {

namespace {

constexpr const char* kTomatoRed = "#FF6347";
constexpr const char* kWhite = "#FFFFFF";
// Serves twice: as the text of a count box whose check failed, and as the stored warning when a
// failed check arrives with an empty one.
constexpr const char* kNotCheckedText = "?";
// A box before any check has run: no count, which would read as a result.
constexpr const char* kNotCheckedYetHint = "not checked yet";
// Name of the dynamic property that ties AddGroup to UpdateCountBox: the first stores a box's real
// hint under it, the second makes it the tooltip once the box has a result.
constexpr const char* kHintProperty = "interactionsHint";
constexpr int kPopUpLayoutWidth = 420;
constexpr int kPopUpMaxHeight = 600;

// Used for allergy entries, which are listed without their double quotes; all quotes in the text
// go, not just an outer pair.
std::string WithoutDoubleQuotes(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  return text;
}

// A count box or the summary button: reports a click by its tag.
class TInteractionsCountBox : public QLabel {
 public:
  // An empty onClick is allowed; such a box ignores clicks.
  TInteractionsCountBox(QWidget* parent, std::function<void()> onClick)
      : QLabel(parent), FOnClick(std::move(onClick)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && FOnClick) FOnClick();
  }

 private:
  std::function<void()> FOnClick;
};

// The background colour shows only on a label with autoFillBackground switched on, so whoever
// creates a box must set that before relying on this.
void PaintBox(QLabel* box, const QColor& background, const QColor& font) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::WindowText, font);
  box->setPalette(palette);
}

}  // namespace

// ---- image list

void TPopUpImageList::Add(const QPixmap& image) {
  // Only the very first image sets the common size. If that one is null, the size stays at 16 x 16
  // whatever is added later.
  FImages.push_back(image);
  if (FImages.size() == 1 && !image.isNull()) FSize = image.size();
  emit Changed();
}

// An index outside 0 to Count() - 1 gives a null pixmap instead of failing; the pop-up's image
// provider relies on this for "idx:" names with a bad number.
QPixmap TPopUpImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return {};
  return FImages[static_cast<std::size_t>(index)];
}

// ---- dialect

std::string PopUpDialectToHTML(const std::string& text) {
  // The patterns are static, so they are compiled once, on the first call, and reused by each
  // later pop-up.
  static const std::regex indent(R"re(<ind="(\d+)">)re", std::regex::icase);
  static const std::regex bgcolor(R"re(bgcolor="([^"]*)")re", std::regex::icase);
  static const std::regex fontSize(R"re(size="(\d+)")re", std::regex::icase);
  static const std::regex colourName(R"re(color="cl([A-Za-z]+)")re");
  static const std::regex brokenFont(R"re(<font></p>)re", std::regex::icase);
  // The replacements run one after another on the same string, so each must leave text the later
  // ones do not match. For example <ind="5"> becomes a span with padding-left:5px, and size="12"
  // becomes style="font-size:12pt".
  std::string html = std::regex_replace(text, indent, R"re(<span style="padding-left:$1px"></span>)re");
  // Must run before the colour-name step: that pattern would also match inside bgcolor="clRed",
  // whereas here the whole attribute has already turned into a style.
  html = std::regex_replace(html, bgcolor, R"re(style="background-color:$1")re");
  html = std::regex_replace(html, fontSize, R"re(style="font-size:$1pt")re");
  // Strips the "cl" prefix, so color="clRed" becomes color="Red". Values such as color="#FFFFFF"
  // do not match and pass through unchanged.
  html = std::regex_replace(html, colourName, R"re(color="$1")re");
  // The summary's "more..." lines close their font with an opening tag.
  html = std::regex_replace(html, brokenFont, "</font></p>");
  return "<html><body style=\"margin:0;font-family:Tahoma;font-weight:bold\">" + html +
         "</body></html>";
}

// The length is tested after an entry is appended, so a line may run past 80 by part of its last
// entry and no entry is ever split. With entries of 30 characters the line grows 30, 62, 94 and
// breaks after the third. An empty list gives an empty string.
std::string PackedPopUpList(const TStringList& entries) {
  std::string out, line;
  for (int i = 0; i < entries.Count(); ++i) {
    line = line.empty() ? entries[i] : line + ", " + entries[i];
    if (line.size() > 80) {
      out += "<ind=\"5\">" + line + "<br>";
      line.clear();
    }
  }
  // The last line has usually not reached the limit, so it is written here; when the loop has just
  // ended a line there is nothing left to add.
  if (!line.empty()) out += "<ind=\"5\">" + line + "<br>";
  return out;
}

// ---- pop-up

TQDHtmlPopUp::TQDHtmlPopUp(QWidget* owner)
    // A tool window of its owner's window: above that window only, never over another one (the
    // writer's questions and validation list come above it).
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint) {
  setObjectName("InteractionPopUp");
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  setStyleSheet("TQDHtmlPopUp{background: qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                "stop:0 #FAF0E6, stop:1 white);}");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  FView = new THTMLView(this);
  FView->SetDefaultBackground(QColor("#FAF0E6"));
  FView->SetDefaultFontFamily("Tahoma");
  FView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FView->setFrameShape(QFrame::NoFrame);
  // The callback is looked up when a link is clicked, not now, so the owner can set OnAnchorClick
  // after construction.
  FView->SetLinkHandler([this](const std::string& link) {
    if (OnAnchorClick) OnAnchorClick(link);
  });
  // Turns a name like "idx:3" into the PNG bytes of picture 3. Each failure (no list, another
  // prefix, a number that does not parse, a null picture) answers with an empty byte array, never
  // with an empty optional.
  FView->SetImageProvider([this](const std::string& name) -> std::optional<QByteArray> {
    if (!FImages || name.size() < 4 || !SameText(name.substr(0, 4), "idx:")) return QByteArray();
    bool ok = false;
    const int index = QString::fromStdString(name.substr(4)).toInt(&ok);
    if (!ok) return QByteArray();
    QByteArray bytes;
    const QPixmap image = FImages->Image(index);
    if (image.isNull()) return QByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  });
  layout->addWidget(FView);
  // The button is a child of the frame but not part of the layout, so it can lie over the view;
  // PopUpSize puts it in its corner once the width is known.
  FCloseButton = new QToolButton(this);
  FCloseButton->setObjectName("InteractionPopUpClose");
  FCloseButton->setAutoRaise(true);
  FCloseButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  FCloseButton->setToolTip(QStringLiteral("Close"));
  FCloseButton->setFixedSize(18, 18);
  connect(FCloseButton, &QToolButton::clicked, this, [this] {
    if (OnCloseRequest) OnCloseRequest();
  });
  resize(20, 20);
  // Only prepares the timer; AlertRollUp starts it, so a pop-up that was merely constructed does
  // not move.
  FStep.setInterval(20);
  connect(&FStep, &QTimer::timeout, this, [this] { Step(); });
}

// Needs the complete text, so all AddLine calls come first. The page goes to the view and is also
// laid out in a separate document, whose measured size decides the window's. The result is
// returned through both references and applied to the window, which AlertRollUp then reads through
// width() and height().
void TQDHtmlPopUp::PopUpSize(int& width, int& height) {
  const std::string html = PopUpDialectToHTML(FText);
  FView->SetHTML(html);
  THTMLEngineDocument measure;
  measure.SetDefaultFontFamily("Tahoma");
  measure.Load(html);
  measure.Layout(kPopUpLayoutWidth);
  // A little room over the measured page keeps the view from scrolling.
  const int chrome = 2 * frameWidth() + 2 + 2 * FView->frameWidth() + 16;
  width = std::max(20, measure.Width() + chrome);
  height = std::max(20, std::min(kPopUpMaxHeight, measure.Height() + chrome));
  resize(width, height);
  FCloseButton->move(width - FCloseButton->width() - 2, 2);
  // The view fills the frame, so the button has to be raised or it could be hidden behind it.
  FCloseButton->raise();
}

// PopUpSize must have run before, since the start and the target both depend on the window's size.
// For a 200 x 100 pop-up at point (500, 300) the start is (288, 300) and the wanted place (288,
// 200): the window appears with its top on the point and climbs its own height in five steps.
void TQDHtmlPopUp::AlertRollUp(QPoint point, std::function<bool()> keepGoing,
                               std::function<void()> onAbandon, int below) {
  FKeepGoing = std::move(keepGoing);
  FOnAbandon = std::move(onAbandon);
  // The right edge ends about 12 pixels left of the point, and the left edge never starts nearer
  // than 5 to the coordinate origin.
  const QPoint start(std::max(5, point.x() - width() - 12), point.y());
  const QPoint place =
      ClearPlace(QPoint(start.x(), point.y() - height()), point, below < 0 ? point.y() : below);
  FTargetTop = place.y();
  // It rises into place only where no step of the way covers a control kept clear.
  const QRect swept = QRect(QPoint(place.x(), place.y()), QSize(width(), start.y() - place.y() + height()));
  // A place moved sideways, or one that is not above the start, cannot be reached by a straight
  // rise, so the pop-up is put there directly.
  bool sweepClear = place.x() == start.x() && place.y() < start.y();
  for (const QPointer<QWidget>& widget : FKeepClear)
    if (sweepClear && widget && widget->isVisible())
      sweepClear = !swept.intersects(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
  move(sweepClear ? start : place);
  show();
  // Started even when the window is already in place: the first step then asks keepGoing once,
  // finds the target reached and stops the timer.
  FStep.start();
}

// Tries the wanted place first, pushed inside the work area, then places around each visible
// obstacle. If none of these is clear it returns the first one, so the pop-up still opens on the
// screen but may then cover a control.
QPoint TQDHtmlPopUp::ClearPlace(QPoint wanted, QPoint anchor, int below) const {
  // The anchor's screen: the place wanted may lie above every screen.
  const QRect work = AvailableAreaFor(*this, QRect(anchor, QSize(1, 1)));
  // Positions are read afresh on each call, since the owner's window may have moved. Widgets
  // already destroyed read as null through QPointer and are skipped, as are hidden ones.
  std::vector<QRect> obstacles;
  for (const QPointer<QWidget>& widget : FKeepClear)
    if (widget && widget->isVisible())
      obstacles.emplace_back(widget->mapToGlobal(QPoint(0, 0)), widget->size());
  const auto inside = [&](QPoint at) {
    return RectWithinArea(work, QRect(at, size()), WindowFrameRoom(*this)).topLeft();
  };
  const auto clear = [&](QPoint at) {
    const QRect placed(at, size());
    return std::none_of(obstacles.begin(), obstacles.end(),
                        [&](const QRect& obstacle) { return placed.intersects(obstacle); });
  };
  // Without room above the anchor the pop-up opens below the box it belongs to, where the whole
  // of it, its heading first, can be read.
  if (wanted.y() < work.top() && below + height() - 1 <= work.bottom()) wanted.setY(below);
  // This position, not the raw wanted one, supplies the unchanged coordinate of the candidates
  // below.
  const QPoint first = inside(wanted);
  if (clear(first)) return first;
  // Beside, above or below each control in the way, the nearest such place that is clear.
  constexpr int kGap = 4;
  std::vector<QPoint> candidates;
  for (const QRect& obstacle : obstacles) {
    // Each candidate is pushed back inside the work area, which can move it onto an obstacle
    // again; that is why all of them are tested with clear() afterwards.
    candidates.push_back(inside(QPoint(first.x(), obstacle.top() - height() - kGap)));
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. For an obstacle
    // covering rows 100 to 149 the pop-up starts at 154, leaving the four rows 150 to 153 free.
    candidates.push_back(inside(QPoint(first.x(), obstacle.bottom() + 1 + kGap)));
    candidates.push_back(inside(QPoint(obstacle.left() - width() - kGap, first.y())));
    candidates.push_back(inside(QPoint(obstacle.right() + 1 + kGap, first.y())));
  }
  QPoint best = first;
  // A negative value means no clear candidate has been found yet, so the first one is accepted
  // whatever its distance.
  long bestDistance = -1;
  for (const QPoint& candidate : candidates) {
    if (!clear(candidate)) continue;
    // Distance is horizontal plus vertical offset from the wanted place. On a tie the earlier
    // candidate stays, so for one obstacle the order is above, below, left, right.
    const long distance = static_cast<long>((candidate - wanted).manhattanLength());
    if (bestDistance < 0 || distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

// Handles Escape while the pop-up itself has the focus; the display's eventFilter covers Escape in
// the owner's window. Without a close handler the key goes to the base class.
void TQDHtmlPopUp::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && OnCloseRequest) {
    OnCloseRequest();
    return;
  }
  QFrame::keyPressEvent(event);
}

void TQDHtmlPopUp::Step() {
  // Asked before the window moves. The timer is stopped before onAbandon runs, so no further step
  // can follow however long the callback takes to close the pop-up.
  if (FKeepGoing && !FKeepGoing()) {
    FStep.stop();
    if (FOnAbandon) FOnAbandon();
    return;
  }
  // The last step is shortened to land exactly on the target: with 7 pixels left the window moves
  // 7, not 20.
  const int top = std::max(FTargetTop, y() - 20);
  move(x(), top);
  if (top <= FTargetTop) FStep.stop();
}

// ---- display

TInteractionsDisplay::TInteractionsDisplay(QWidget* parent) : IInteractionsDisplay(parent) {
  setObjectName("InteractionsDisplay");
  setFixedHeight(38);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(0);
  // The stretch comes first, so the groups added after it are pushed to the right end of the bar,
  // in the order of the calls below.
  layout->addStretch(1);
  AddGroup("RzPanel5", "<b>Interactions </b>", 87, 0, nullptr);
  pnlWarnings = AddGroup("RzPanel6", "<b>Warnings</b>", 100, ptWarnings,
                         "Click to view current \nwarnings");
  pnlDrugInteractions = AddGroup("RzPanel3", "<b>Drug-drug</b> ", 108, ptDrugDrug,
                                 "Click to view current \ndrug-drug interactions");
  // AddGroup returns the count box, not the group, so the group is reached as the box's parent.
  RzPanel3 = pnlDrugInteractions->parentWidget();
  AddGroup("RzPanel1", "<b>Severity </b> ", 240, 0, nullptr);
  pnlAllergyInteractions = AddGroup("RzPanel4", "<b>Allergies</b>", 100, ptAllergies,
                                    "Click to view current \nallergy interactions");
  pnlExcludedDrugs = AddGroup("RzPanel2", "<b>Excluded</b>", 101, ptExcluded,
                              "Click to view drugs \nnot included in \ninteraction checking");
  // A group without a count box makes AddGroup return null, so this one is found by its object
  // name; the name here must match the one given to AddGroup.
  RzPanel1 = findChild<QWidget*>("RzPanel1");
  FRzComboBox = new QComboBox(RzPanel1);
  FRzComboBox->setObjectName("SeverityCombo");
  FRzComboBox->setEditable(false);
  FRzComboBox->setFixedSize(168, 21);
  RzPanel1->layout()->addWidget(FRzComboBox);
  // AddGroup worked out the minimum width before the combo box existed, so it is computed again
  // with the combo included.
  RzPanel1->setMinimumWidth(
      std::max(RzPanel1->minimumWidth(), RzPanel1->layout()->minimumSize().width()));
  connect(FRzComboBox, &QComboBox::currentIndexChanged, this, [this](int) {
    if (OnSeverityChange) OnSeverityChange();
  });

  // Not built with AddGroup, because it has no caption and no count; its click goes through
  // ClickBox like the others.
  pnlSummary = new TInteractionsCountBox(this, [this] { ClickBox(ptSummary); });
  pnlSummary->setObjectName("pnlSummary");
  pnlSummary->setText("i");
  QFont summaryFont("Times New Roman");
  summaryFont.setPixelSize(21);
  summaryFont.setBold(true);
  summaryFont.setItalic(true);
  pnlSummary->setFont(summaryFont);
  pnlSummary->setAlignment(Qt::AlignCenter);
  pnlSummary->setAutoFillBackground(true);
  pnlSummary->setCursor(Qt::PointingHandCursor);
  pnlSummary->setToolTip("Click to view interaction \nchecking summary");
  pnlSummary->setFixedSize(35, 34);
  PaintBox(pnlSummary, palette().color(QPalette::Base), QColor(kWhite));
  layout->addWidget(pnlSummary);

  // Set up but not started; ShowSummary starts it. When it fires it takes the same path as a click
  // on the summary button, including the check that the bar is enabled and visible.
  Timer1.setSingleShot(true);
  Timer1.setInterval(800);
  connect(&Timer1, &QTimer::timeout, this, [this] {
    Timer1.stop();
    ClickBox(ptSummary);
  });
}

TInteractionsDisplay::~TInteractionsDisplay() {
  Timer1.stop();
  // The filter was installed on another widget, which may outlive the bar; the QPointer is null if
  // that window has already gone.
  if (FWatchedWindow) FWatchedWindow->removeEventFilter(this);
  // Used instead of HidePopup so that OnPopupClosed is not called while the bar is being
  // destroyed.
  CloseAndFreePopUp();
}

// Builds one framed group and appends it to the bar. With tag 0 it holds only a caption and null
// is returned; with another tag it also gets a count box that calls ClickBox with that tag. The
// box starts blank, with the "not checked yet" hint, until UpdateCountBox sees a first result.
QLabel* TInteractionsDisplay::AddGroup(const char* name, const char* caption, int width, int tag,
                                       const char* hint) {
  auto* group = new QFrame(this);
  group->setObjectName(name);
  // The design widths are a floor: captions in the system font need more room.
  group->setMinimumWidth(width);
  group->setFixedHeight(34);
  group->setAutoFillBackground(true);
  QPalette palette = group->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Base));
  group->setPalette(palette);
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(8, 4, 4, 4);
  row->setSpacing(4);
  auto* label = new QLabel(QString::fromUtf8(caption), group);
  label->setObjectName(QString::fromUtf8(name) + "Caption");
  label->setTextFormat(Qt::RichText);
  row->addWidget(label);
  static_cast<QHBoxLayout*>(layout())->addWidget(group);
  if (tag == 0) {
    group->setMinimumWidth(std::max(width, row->minimumSize().width()));
    return nullptr;
  }
  auto* box = new TInteractionsCountBox(group, [this, tag] { ClickBox(tag); });
  // Indexed by tag, so the order must follow TPopUpTag. Positions 0 and 4 are blank because
  // caption-only groups and the summary button have no count box made here.
  static const char* const kBoxNames[] = {"", "pnlDrugInteractions", "pnlAllergyInteractions",
                                          "pnlExcludedDrugs", "", "pnlWarnings"};
  box->setObjectName(kBoxNames[tag]);
  box->setFixedSize(28, 23);
  box->setAlignment(Qt::AlignCenter);
  box->setAutoFillBackground(true);
  box->setCursor(Qt::PointingHandCursor);
  // The real hint is only stored for now: it invites a click on a list that has had no result yet.
  box->setProperty(kHintProperty, QString::fromUtf8(hint));
  box->setToolTip(AsPlainText(QString::fromUtf8(kNotCheckedYetHint)));
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  box->setFont(font);
  box->setText(QString());
  PaintBox(box, tag == ptDrugDrug ? palette.color(QPalette::Base) : QColor(kWhite), Qt::black);
  row->addWidget(box);
  row->addStretch(1);
  // Repeated after the count box is in the row, so that the group is wide enough for caption and
  // box together.
  group->setMinimumWidth(std::max(width, row->minimumSize().width()));
  return box;
}

QLabel* TInteractionsDisplay::CountBox(int tag) const {
  switch (tag) {
    case ptDrugDrug: return pnlDrugInteractions;
    case ptAllergies: return pnlAllergyInteractions;
    case ptExcluded: return pnlExcludedDrugs;
    case ptSummary: return pnlSummary;
    case ptWarnings: return pnlWarnings;
    default: return nullptr;
  }
}

// Compares without regard to order: the counts must match and each old entry must be found in the
// new list, so "A, B" and "B, A" do not differ. The update methods pass one of their own lists as
// the old one, which is why a null new list differs even from an empty one.
bool TInteractionsDisplay::ListsDiffer(const TStringList* oldList, const TStringList* newList) {
  if (!oldList && !newList) return false;
  if (!oldList || !newList) return true;
  if (oldList->Count() != newList->Count()) return true;
  for (int i = 0; i < oldList->Count(); ++i) {
    bool found = false;
    for (int j = 0; j < newList->Count() && !found; ++j)
      found = SameText((*oldList)[i], (*newList)[j]);
    if (!found) return true;
  }
  return false;
}

// Must run before UpdateCountBox for the same tag, which otherwise leaves the box blank. It does
// not redraw that box itself; the caller does so once the list holds its new contents. A mark,
// once set, is never taken back.
void TInteractionsDisplay::MarkChecked(int tag) {
  FChecked[tag] = true;
  // A check's result also settles what it left out and what it warned of.
  if (tag == ptDrugDrug || tag == ptAllergies) {
    for (const int other : {ptExcluded, ptWarnings}) {
      // Only the first drug-drug or allergy result gets past this line. If no warning exists by
      // then, the warnings box changes from blank to "0".
      if (FChecked[other]) continue;
      FChecked[other] = true;
      UpdateCountBox(other);
    }
  }
}

// Takes a list tag only, not ptSummary. The warnings list is the fallback of the choice below.
void TInteractionsDisplay::UpdateCountBox(int tag) {
  QLabel* box = CountBox(tag);
  // The box stays blank, but the summary button is still recoloured, because it looks at the lists
  // themselves and not at the marks.
  if (!FChecked[tag]) {
    UpdateSummaryColour();
    return;
  }
  box->setToolTip(AsPlainText(box->property(kHintProperty).toString()));
  const TStringList* list = tag == ptDrugDrug      ? &FDrugInteractions
                            : tag == ptAllergies   ? &FAllergyInteractions
                            : tag == ptExcluded    ? &FExcludedDrugs
                                                   : &FWarnings;
  // Tested ahead of the count: a failed check empties its list, so the count alone would show "0"
  // and read as a result.
  const bool notChecked = (tag == ptDrugDrug && DrugNotChecked()) ||
                          (tag == ptAllergies && AllergyNotChecked());
  if (notChecked) {
    box->setText(kNotCheckedText);
    PaintBox(box, QColor(kTomatoRed), QColor(kWhite));
  } else if (list->Count() < 1) {
    box->setText("0");
    PaintBox(box, QColor(kWhite), Qt::black);
  } else {
    box->setText(QString::number(list->Count()));
    PaintBox(box, QColor(kTomatoRed), QColor(kWhite));
  }
  UpdateSummaryColour();
}

// A failed check turns the button red as an entry in a list does. The letter stays white in both
// cases, so it stands out on tomato red only.
void TInteractionsDisplay::UpdateSummaryColour() {
  const bool any = FExcludedDrugs.Count() > 0 || FDrugInteractions.Count() > 0 ||
                   FAllergyInteractions.Count() > 0 || FWarnings.Count() > 0 || DrugNotChecked() ||
                   AllergyNotChecked();
  PaintBox(pnlSummary, QColor(any ? kTomatoRed : kWhite), QColor(kWhite));
}

// Shared by the Update and Set methods. It copies the entries, so the caller keeps its list; value
// must not be the same object as list, because list is cleared before the copy. Null leaves it
// empty.
void TInteractionsDisplay::ReplaceList(TStringList& list, const TStringList* value, int tag) {
  MarkChecked(tag);
  list.Clear();
  if (value)
    for (int i = 0; i < value->Count(); ++i) list.Add((*value)[i]);
  UpdateCountBox(tag);
}

// Takes back the text a failed check put into the warnings and resets the flag, as the empty
// string is what marks a list as checked. Nothing happens if no failure was recorded.
void TInteractionsDisplay::ClearNotChecked(std::string& warning) {
  if (warning.empty()) return;
  // The host can edit the warnings freely, so the text may already have been removed; the flag is
  // reset all the same.
  const int at = FWarnings.IndexOf(warning);
  if (at >= 0) FWarnings.Delete(at);
  warning.clear();
  UpdateCountBox(ptWarnings);
}

void TInteractionsDisplay::UpdateExcludedDrugList(const TStringList* excludedDrugs) {
  // The comparison has to come before ReplaceList, which overwrites the old contents.
  const bool changed = ListsDiffer(&FExcludedDrugs, excludedDrugs);
  ReplaceList(FExcludedDrugs, excludedDrugs, ptExcluded);
  if (changed) ShowSummary();
}

void TInteractionsDisplay::UpdateAllergyInteractionList(const TStringList& interactions) {
  UpdateAllergyInteractionList(&interactions);
}

void TInteractionsDisplay::UpdateAllergyInteractionList(const TStringList* interactions) {
  // Remembered before ClearNotChecked resets it. Going from "?" to a real result counts as a
  // change even when the list is empty both before and after. The clearing in turn must precede
  // ReplaceList, or the box would be painted as "?" again.
  const bool wasNotChecked = AllergyNotChecked();
  ClearNotChecked(FAllergyNotCheckedWarning);
  const bool changed = wasNotChecked || ListsDiffer(&FAllergyInteractions, interactions);
  ReplaceList(FAllergyInteractions, interactions, ptAllergies);
  if (changed) ShowSummary();
}

void TInteractionsDisplay::UpdateDrugInteractionList(const TStringList* interactions,
                                                     std::int32_t maxInteractionCount) {
  const bool wasNotChecked = DrugNotChecked();
  ClearNotChecked(FDrugNotCheckedWarning);
  // A new total matters even with the same entries, because it changes the note about interactions
  // of lesser severity: with 3 listed, a total going from 3 to 5 makes that note appear.
  const bool changed = wasNotChecked || ListsDiffer(&FDrugInteractions, interactions) ||
                       maxInteractionCount != FMaxInteractionCount;
  FMaxInteractionCount = maxInteractionCount;
  ReplaceList(FDrugInteractions, interactions, ptDrugDrug);
  if (changed) ShowSummary();
}

void TInteractionsDisplay::UpdateWarningList() {
  // Lets the box show its count even if no check has delivered a result yet.
  MarkChecked(ptWarnings);
  UpdateCountBox(ptWarnings);
}

void TInteractionsDisplay::DrugInteractionsNotChecked(const std::string& warning) {
  // Computed before the state is overwritten. Repeating the same warning text over an empty list
  // is no change, so a check that keeps failing alike does not keep opening the summary.
  const bool changed = FDrugNotCheckedWarning != warning || FDrugInteractions.Count() > 0;
  // Removes the previous failure's text first, so that repeated failures do not pile up in the
  // warnings.
  ClearNotChecked(FDrugNotCheckedWarning);
  // The stored text doubles as the failure flag, so it must not be empty: an empty one would make
  // DrugNotChecked() answer false and the box show "0".
  FDrugNotCheckedWarning = warning.empty() ? std::string(kNotCheckedText) : warning;
  FWarnings.Add(FDrugNotCheckedWarning);
  FDrugInteractions.Clear();
  // An older total would otherwise produce a note about lesser interactions that the failed check
  // cannot support.
  FMaxInteractionCount = 0;
  MarkChecked(ptDrugDrug);
  UpdateCountBox(ptDrugDrug);
  UpdateCountBox(ptWarnings);
  if (changed) ShowSummary();
}

// Follows the same steps as the drug-drug version, except that allergies have no total to reset.
void TInteractionsDisplay::AllergyInteractionsNotChecked(const std::string& warning) {
  const bool changed = FAllergyNotCheckedWarning != warning || FAllergyInteractions.Count() > 0;
  ClearNotChecked(FAllergyNotCheckedWarning);
  FAllergyNotCheckedWarning = warning.empty() ? std::string(kNotCheckedText) : warning;
  FWarnings.Add(FAllergyNotCheckedWarning);
  FAllergyInteractions.Clear();
  MarkChecked(ptAllergies);
  UpdateCountBox(ptAllergies);
  UpdateCountBox(ptWarnings);
  if (changed) ShowSummary();
}

// Restarting the timer gathers updates that arrive close together into one summary: with changes
// at 0 and 300 ms it opens at about 1100 ms. On a disabled bar a pending summary is cancelled and
// none is started.
void TInteractionsDisplay::ShowSummary() {
  Timer1.stop();
  if (isEnabled()) Timer1.start();
}

// isVisible() is also false when a parent is hidden, so a bar on a page that is not showing opens
// no pop-up.
bool TInteractionsDisplay::Active() const { return isEnabled() && isVisible(); }

// Gives the coloured strip above the heading; the heading itself is a separate line added by
// PopUpLines. With a picture list and an index, the strip holds that picture as a "close" link.
std::string TInteractionsDisplay::TitleLine(const std::string& title) const {
  std::string line;
  if (FImages && FCloseImageIndex >= 0)
    line = std::string("<p align=\"right\" bgcolor=\"") + kTomatoRed +
           "\"><font face=\"Verdana\" size=\"12\" color=\"" + kWhite +
           "\"><a href=\"close\"><IMG src=\"idx:" + std::to_string(FCloseImageIndex) +
           "\"></a></font>&nbsp;</p>";
  else
    line = std::string("<p align=\"right\" bgcolor=\"") + kTomatoRed +
           "\"><font face=\"Verdana\" size=\"10\" color=\"" + kWhite + "\"></font></p>";
  return line;
}

// The difference between the total and the listed interactions is what the selected severity
// hides. A total of 5 with 3 listed gives "There are 2"; zero or a negative difference adds
// nothing.
void TInteractionsDisplay::AddLesserSeverityNote(TStringList& lines) const {
  const int lesser = FMaxInteractionCount - FDrugInteractions.Count();
  if (lesser == 1)
    lines.Add("<p align=\"left\"><br><ind=\"5\"><font color=\"clRed\">There is 1 drug-drug "
              "interaction of a lesser severity level than currently selected.</font></p>");
  else if (lesser > 1)
    lines.Add("<p align=\"left\"><br><ind=\"5\"><font color=\"clRed\">There are " +
              std::to_string(lesser) +
              " drug-drug interactions of a lesser severity level than currently "
              "selected.</font></p>");
}

// Builds the text from the current lists on each call, in the dialect that PopUpDialectToHTML
// translates. The link names used here (close, drug_more, allergy_more) must match those
// HandleLink knows.
TStringList TInteractionsDisplay::PopUpLines(int tag) const {
  TStringList lines;
  auto title = [&](const std::string& text) {
    lines.Add(TitleLine(text));
    lines.Add(std::string("<p align=\"center\" bgcolor=\"") + kTomatoRed +
              "\"><font face=\"Verdana\" size=\"9\" color=\"" + kWhite + "\"><b>  " + text +
              "  </b><br></font></p>");
  };
  // The quotes are dropped for allergy entries only, in their own pop-up and in the summary alike.
  auto bullets = [&](const TStringList& list, bool dropQuotes) {
    lines.Add("<ul>");
    for (int i = 0; i < list.Count(); ++i)
      lines.Add("<ind=\"5\"><li>" + (dropQuotes ? WithoutDoubleQuotes(list[i]) : list[i]) + "<br>");
    lines.Add("</ul>");
  };
  switch (tag) {
    case ptDrugDrug:
      if (FDrugInteractions.Count() == 0) break;
      title("DRUG-DRUG Interactions");
      bullets(FDrugInteractions, false);
      AddLesserSeverityNote(lines);
      lines.Add("<p align=\"right\"><font size=\"8\"><a href=\"drug_more\">more...</a></font></p>");
      break;
    case ptAllergies:
      if (FAllergyInteractions.Count() == 0) break;
      title("Allergy Interactions");
      bullets(FAllergyInteractions, true);
      lines.Add(
          "<p align=\"right\"><font size=\"8\"><a href=\"allergy_more\">more...</a></font></p>");
      break;
    case ptExcluded:
      if (FExcludedDrugs.Count() == 0) break;
      title("Excluded from interaction checking");
      lines.Add("<br>");
      for (int i = 0; i < FExcludedDrugs.Count(); ++i)
        lines.Add("<ind=\"5\">" + FExcludedDrugs[i] + "<br>");
      break;
    case ptWarnings:
      if (FWarnings.Count() == 0) break;
      title("Warnings from medication and interaction checking");
      bullets(FWarnings, false);
      break;
    case ptSummary:
      // A failed check needs no test of its own here, since it puts a text into the warnings. The
      // total is not considered: hidden lesser interactions alone do not bring up the summary.
      if (FExcludedDrugs.Count() == 0 && FDrugInteractions.Count() == 0 &&
          FAllergyInteractions.Count() == 0 && FWarnings.Count() == 0)
        break;
      title("Interaction Checking Results");
      lines.Add("<br>");
      // Depends on the total, not on the list, so the note about lesser interactions has a heading
      // even when nothing is listed, as with a total of 3 and an empty list.
      if (FMaxInteractionCount > 0)
        lines.Add("<p align=\"left\" ><b><font color=\"gray\"><ind=\"5\">Drug-drug "
                  "interactions:</font></b></p>");
      if (FDrugInteractions.Count() > 0) bullets(FDrugInteractions, false);
      AddLesserSeverityNote(lines);
      if (FDrugInteractions.Count() == 0)
        lines.Add("<p></p>");
      else
        lines.Add("<p align=\"right\"><font color=\"lightgray\"><a "
                  "href=\"drug_more\">more...</a><font></p>");
      if (FAllergyInteractions.Count() > 0) {
        lines.Add("<p align=\"left\" ><b><font color=\"gray\"><ind=\"5\">Allergy "
                  "interactions:</font></b></p>");
        bullets(FAllergyInteractions, true);
        lines.Add("<p align=\"right\"><font color=\"lightgray\"><a "
                  "href=\"allergy_more\">more...</a><font></p>");
      }
      if (FExcludedDrugs.Count() > 0) {
        lines.Add("<p align=\"left\"><b><font color=\"gray\"><ind=\"5\">Not included in "
                  "interaction checking:</font></b></p>");
        // Excluded drugs and warnings are packed several to a line here, while their own pop-ups
        // give each entry its own line.
        lines.Add(PackedPopUpList(FExcludedDrugs));
      }
      lines.Add("<br>");
      if (FWarnings.Count() > 0) {
        lines.Add("<p align=\"left\"><b><font color=\"gray\"><ind=\"5\">Pack Warnings in "
                  "interaction checking:</font></b></p>");
        lines.Add(PackedPopUpList(FWarnings));
      }
      break;
    default:
      break;
  }
  return lines;
}

// Common path for mouse clicks and the summary timer. The pop-up is anchored at the box's top
// right corner, and the box's foot is kept for the case where there is no room above it.
void TInteractionsDisplay::ClickBox(int tag) {
  if (!Active()) return;
  QLabel* box = CountBox(tag);
  if (!box) return;
  const QPoint anchor = box->mapToGlobal(QPoint(box->width(), 0));
  FAnchorBottom = box->mapToGlobal(QPoint(0, box->height())).y();
  const TStringList lines = PopUpLines(tag);
  if (tag == ptSummary) {
    // With nothing to report there is nothing to show, so the summary counts as acknowledged at
    // once and no pop-up opens.
    if (lines.Count() == 0) {
      if (OnSummaryAcknowledge) OnSummaryAcknowledge();
      return;
    }
    if (OnSummaryDisplayed) OnSummaryDisplayed();
  }
  // For the other tags the lines may be empty; PopUpMessage then only closes a pop-up that is
  // still open.
  PopUpMessage(lines, anchor.x(), anchor.y());
  FAnchorBottom = -1;
}

// Frees the pop-up without telling the host; HidePopup adds that.
void TInteractionsDisplay::CloseAndFreePopUp() {
  if (!FInteractionPopUp) return;
  TQDHtmlPopUp* popUp = FInteractionPopUp;
  FInteractionPopUp = nullptr;
  popUp->hide();
  // Deletion is deferred because the call often comes from the pop-up's own close button, link or
  // key handler, which must return before its object is destroyed.
  popUp->deleteLater();
}

void TInteractionsDisplay::PopUpMessage(const TStringList& message, int xPos, int yPos) {
  if (!Active()) return;
  // Done before the empty check, so at most one pop-up is open and an empty message just closes
  // the current one.
  CloseAndFreePopUp();
  if (message.Count() == 0) return;
  auto* popUp = new TQDHtmlPopUp(this);
  popUp->SetImages(FImages);
  popUp->SetKeepClear(FPopUpKeepClear);
  popUp->OnCloseRequest = [this] { HidePopup(); };
  // The window is looked up when a pop-up opens, since the bar may have been moved to another
  // window since the last time. The filter stays installed after the pop-up closes; eventFilter
  // ignores keys while none is open.
  if (window() != FWatchedWindow) {
    if (FWatchedWindow) FWatchedWindow->removeEventFilter(this);
    FWatchedWindow = window();
    FWatchedWindow->installEventFilter(this);
  }
  popUp->OnAnchorClick = [this](const std::string& target) { HandleLink(target); };
  for (int i = 0; i < message.Count(); ++i) popUp->AddLine(message[i]);
  // The closing line offers either the acknowledge link or the close link. It is added after the
  // message and before PopUpSize, so it is included in the measured height.
  if (FAcknowledgeRequired)
    popUp->AddLine("<br><p align=\"left\"><ind=\"5\"><a href=\"acknowledge\">Press here to "
                   "acknowledge interactions were reviewed.</a></p>");
  else
    popUp->AddLine("<br><p align=\"left\"><ind=\"5\">Press <a href=\"close\">here</a> to "
                   "close.</p>");
  FInteractionPopUp = popUp;
  int width = 0, height = 0;
  popUp->PopUpSize(width, height);
  // The roll-up callbacks and the queued call can run after the bar is gone; the guarded pointer
  // turns them into no-ops then.
  QPointer<TInteractionsDisplay> self(this);
  // The 12 pixels leave a gap between the pop-up's foot and the box. Disabling or hiding the bar
  // during the rise makes keepGoing answer false, and the pop-up is then closed.
  popUp->AlertRollUp(
      QPoint(xPos, yPos - 12), [self] { return self && self->Active(); },
      [self] {
        // Hidden through a queued call, as the bar's own message would.
        if (self) QMetaObject::invokeMethod(self.data(), [self] {
            if (self) self->HidePopup();
          }, Qt::QueuedConnection);
      },
      // Below the box clicked, else below the point.
      FAnchorBottom >= 0 ? FAnchorBottom + 4 : yPos);
}

bool TInteractionsDisplay::eventFilter(QObject* watched, QEvent* event) {
  // Escape in the window closes the open pop-up, not the window (whose own Escape is Cancel).
  const bool escape = (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
                      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
  if (watched == FWatchedWindow && escape && FInteractionPopUp && FInteractionPopUp->isVisible()) {
    // Accepting ShortcutOverride makes Qt deliver the key as an ordinary KeyPress instead of
    // triggering a shortcut on Escape.
    event->accept();
    // Closing waits for the KeyPress. Closing already on the ShortcutOverride would leave no open
    // pop-up when the KeyPress follows, and the window would then take it as its Cancel.
    if (event->type() == QEvent::KeyPress) HidePopup();
    return true;
  }
  return IInteractionsDisplay::eventFilter(watched, event);
}

// OnPopupClosed is called only if a pop-up was open, and after InteractionPopUp() has become null,
// so the handler can open another one.
void TInteractionsDisplay::HidePopup() {
  if (!FInteractionPopUp) return;
  CloseAndFreePopUp();
  if (OnPopupClosed) OnPopupClosed();
}

// Each known link closes the pop-up before its own callback runs, so OnPopupClosed comes first and
// a details screen does not open beneath the pop-up. Unknown targets are ignored and leave it
// open.
void TInteractionsDisplay::HandleLink(const std::string& target) {
  if (SameText(target, "acknowledge")) {
    HidePopup();
    if (OnSummaryAcknowledge) OnSummaryAcknowledge();
  } else if (SameText(target, "close")) {
    HidePopup();
  } else if (SameText(target, "drug_more")) {
    HidePopup();
    if (OnShowFullDrugInteractionDetails) OnShowFullDrugInteractionDetails();
  } else if (SameText(target, "allergy_more")) {
    HidePopup();
    if (OnShowFullAllergyInteractionDetails) OnShowFullAllergyInteractionDetails();
  }
}

// Hides the drug-drug and severity groups only. The lists are untouched, so the summary still
// reports drug-drug interactions.
void TInteractionsDisplay::ShowAllergiesOnly(bool value) {
  FShowAllergiesOnly = value;
  RzPanel3->setVisible(!value);
  RzPanel1->setVisible(!value);
}

const TStringList& TInteractionsDisplay::ExcludedDrugs() { return FExcludedDrugs; }
const TStringList& TInteractionsDisplay::DrugInteractions() { return FDrugInteractions; }
const TStringList& TInteractionsDisplay::AllergyInteractions() { return FAllergyInteractions; }
TStringList& TInteractionsDisplay::Warnings() { return FWarnings; }

// Unlike the Update method for the same list, the setters refresh the box without comparing and
// without starting the summary timer.
void TInteractionsDisplay::SetExcludedDrugs(const TStringList& value) {
  ReplaceList(FExcludedDrugs, &value, ptExcluded);
}
void TInteractionsDisplay::SetDrugInteractions(const TStringList& value) {
  ReplaceList(FDrugInteractions, &value, ptDrugDrug);
}
void TInteractionsDisplay::SetAllergyInteractions(const TStringList& value) {
  ReplaceList(FAllergyInteractions, &value, ptAllergies);
}

// Takes effect with the next pop-up, whose title strip is built when it opens; one already open
// keeps its picture.
void TInteractionsDisplay::SetCloseImageIndex(int value) {
  if (value == FCloseImageIndex) return;
  FCloseImageIndex = value;
  update();
}

void TInteractionsDisplay::SetImages(TPopUpImageList* images) {
  // Cuts the old list's signals, so that its later destruction cannot reset the new list and
  // index.
  if (FImages) disconnect(FImages, nullptr, this, nullptr);
  FImages = images;
  if (FImages) {
    connect(FImages, &TPopUpImageList::Changed, this, [this] { update(); });
    // The list belongs to someone else and may go first. Resetting the index with it keeps later
    // title strips from linking to a picture that no longer exists.
    connect(FImages, &QObject::destroyed, this, [this] {
      FImages = nullptr;
      FCloseImageIndex = -1;
    });
  } else {
    FCloseImageIndex = -1;
  }
  update();
}

// This is the list's common size, taken from its first picture, not the size of the close picture
// itself.
QSize TInteractionsDisplay::GetCloseImageSize() const {
  if (FImages && FCloseImageIndex != -1) return FImages->ImageSize();
  return QSize(0, 0);
}

}  // namespace halyard
