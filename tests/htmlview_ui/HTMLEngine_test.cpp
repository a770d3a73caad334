// Tests of the engine's layout on boxes (tables, floats, positioned boxes, pre, panels, links,
// controls), its images through the host, its limits, and the display list's band replay.
#include "htmlview_ui/HTMLEngine.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include "htmlview_ui/HTMLEngineGate.h"
#include "htmlview_ui/HTMLPageRenderer.h"
#include "htmlview_ui/HTMLViewTestSupport.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

// A document laid out at `width` and recorded.
std::unique_ptr<THTMLEngineDocument> EngineLaidOut(const std::string& html, int width = 600,
                                                   THTMLMedia media = THTMLMedia::Screen) {
  // The order is fixed: Load builds the tree, Layout gives the boxes their places at a width, and
  // Record fills the display list from them. Words can be read after Layout, the display list only
  // after Record.
  EnsureApplication();
  auto document = std::make_unique<THTMLEngineDocument>(media);
  document->Load(html);
  document->Layout(width);
  document->Record();
  return document;
}

// Finds the first word with exactly this text. The result refers into the document's own list, so
// the document must outlive it, and a repeated word can't be reached this way.
const THTMLWordBox& EngineWord(const THTMLEngineDocument& document, const std::string& text) {
  for (const THTMLWordBox& word : document.Words())
    if (word.Text == text) return word;
  // Static, so that the reference returned stays valid. The failure is noted without ending the
  // test, and the caller goes on with an empty box.
  static const THTMLWordBox none;
  ADD_FAILURE() << "no word " << text;
  return none;
}

TEST(HTMLEngineTest, CollapsedTableBordersShareOneBorderBetweenCells) {
  // The string carries the closing table tag, so each variant only has to put its own opening tag
  // in front.
  const std::string cells =
      "<tr><td style='border:2px solid black;width:100px;padding:0'>A</td>"
      "<td style='border:2px solid black;width:100px;padding:0'>B</td></tr></table>";
  auto separate = EngineLaidOut("<table style='border-spacing:2px'>" + cells);
  auto collapsed = EngineLaidOut("<table style='border-collapse:collapse'>" + cells);
  // From one cell's text to the next: 100 wide, two borders of 2 and the spacing of 2 make 106
  // when separate; 100 and one shared border make 102 when collapsed. The difference of 4 is what
  // is checked, so the table's own place on the page does not matter.
  const int separateStep =
      EngineWord(*separate, "B").Box.left() - EngineWord(*separate, "A").Box.left();
  const int collapsedStep =
      EngineWord(*collapsed, "B").Box.left() - EngineWord(*collapsed, "A").Box.left();
  // Separate cells stand apart by the spacing and both borders, collapsed ones share a border.
  EXPECT_EQ(separateStep - collapsedStep, 2 + 2);
  EXPECT_EQ(EngineWord(*collapsed, "A").Box.top(), EngineWord(*collapsed, "B").Box.top());
}

TEST(HTMLEngineTest, PlacesFloatsPositionedBoxesAndPreformattedText) {
  auto floated = EngineLaidOut("<div style='float:right;width:100px'>R</div><p>Text here</p>");
  // The page is 600 wide and the body has a margin of 8, so a box of 100 floated right starts at
  // 492.
  EXPECT_EQ(EngineWord(*floated, "R").Box.left(), 600 - 8 - 100);
  EXPECT_EQ(EngineWord(*floated, "R").Box.top(), EngineWord(*floated, "Text").Box.top());

  // 2 cm and 1 cm at 96 pixels to the inch, rounded to whole pixels once.
  auto positioned = EngineLaidOut("<div style='position:absolute;left:2cm;top:1cm'>X</div>");
  // The position counts from the page's corner: the body's margin of 8 is not added.
  EXPECT_EQ(EngineWord(*positioned, "X").Box.topLeft(), QPoint(76, 38));

  auto pre = EngineLaidOut("<pre>a  b\nc</pre><p>d  e</p>");
  const auto& words = pre->Words();
  // Inside pre both blanks and the line feed survive, while the paragraph's two blanks become one.
  // The last index is included in the range.
  EXPECT_EQ(HTMLWordsText(words, 0, words.size() - 1), "a  b\nc\nd e");
  // The face of pre has a fixed pitch, so b stands three characters after a: the a itself and two
  // blanks.
  EXPECT_EQ(EngineWord(*pre, "b").Box.left() - EngineWord(*pre, "a").Box.left(),
            3 * EngineWord(*pre, "a").Box.width());
}

TEST(HTMLEngineTest, PanelsGetTheirBoxesAndAttributes) {
  auto document = EngineLaidOut(
      "<p>x<panel name='pdfview' src='doc 1.pdf' width='300' height='200'></panel></p>"
      "<div style='width:400px'><panel name='wptools' src='r.rtf' width='50%' height='40'>"
      "</panel></div>");
  ASSERT_EQ(document->Panels().size(), 2u);
  const THTMLPanelBox& pdf = document->Panels()[0];
  EXPECT_EQ(pdf.Name, "pdfview");
  EXPECT_EQ(pdf.Src, "doc 1.pdf");
  // Width and Height keep the attribute's text, and Box has the size worked out from it. For the
  // second panel 50% of the 400 pixel division is 200.
  EXPECT_EQ(pdf.Width, "300");
  EXPECT_EQ(pdf.Height, "200");
  EXPECT_EQ(pdf.Box.size(), QSize(300, 200));
  // QRect's right() is the last column inside the box, so the next free pixel is one further.
  EXPECT_EQ(pdf.Box.left(), EngineWord(*document, "x").Box.right() + 1);
  const THTMLPanelBox& rtf = document->Panels()[1];
  EXPECT_EQ(rtf.Name, "wptools");
  EXPECT_EQ(rtf.Box.size(), QSize(200, 40));
  EXPECT_GE(rtf.Box.top(), pdf.Box.bottom());
}

TEST(HTMLEngineTest, LinksAnswerTheirTextAtTheirWords) {
  auto document = EngineLaidOut(
      "<p>See <a href='action=CHANGE_DISPLAY_TYPE&amp;Type=PDF&amp;Index=1'>the PDF</a> or "
      "<a href='http://example.org/'><img src='data:image/png;base64," +
      TestPNGBytes(20, 10).toBase64().toStdString() + "'></a> <a href=''>empty</a></p>");
  const QPoint onLink = EngineWord(*document, "PDF").Box.center();
  // The reference is decoded on the way: &amp;Type in the source comes back as &Type.
  EXPECT_EQ(document->LinkAt(onLink), "action=CHANGE_DISPLAY_TYPE&Type=PDF&Index=1");
  EXPECT_EQ(document->LinkAt(EngineWord(*document, "See").Box.center()), "");
  // A link with an empty href answers like a place without a link, and adds no box to Links().
  EXPECT_EQ(document->LinkAt(EngineWord(*document, "empty").Box.center()), "");
  // A link has one box for each word or picture in it, not one for the whole element.
  EXPECT_EQ(document->Links().size(), 3u);  // "the", "PDF" and the picture
  // The picture inside the second link is its box.
  ASSERT_EQ(document->Links().back().Href, "http://example.org/");
  EXPECT_EQ(document->Links().back().Box.size(), QSize(20, 10));
  EXPECT_EQ(document->LinkAt(document->Links().back().Box.center()), "http://example.org/");
}

TEST(HTMLEngineTest, SelectionTextFollowsDocumentOrder) {
  auto document = EngineLaidOut(
      "<table><tr><td>one</td><td>two</td></tr><tr><td>three</td><td>four</td></tr></table>"
      "<p>five <b>six</b> seven</p>");
  const auto& words = document->Words();
  // Cells of one row are joined with nothing between them; a new row or block starts a line. The
  // bold element is inline and breaks nothing.
  EXPECT_EQ(HTMLWordsText(words, 0, words.size() - 1), "onetwo\nthreefour\nfive six seven");
  // The index is looked up by text, so the test does not depend on how many words the table gives.
  // The loop relies on the word being in the page.
  std::size_t six = 0;
  while (words[six].Text != "six") ++six;
  // Either end first gives the same text.
  EXPECT_EQ(HTMLWordsText(words, words.size() - 1, six), "six seven");
  EXPECT_EQ(HTMLWordsText(words, six, words.size() - 1), "six seven");
}

TEST(HTMLEngineTest, FormControlsCarryTheirFormAndState) {
  auto document = EngineLaidOut(
      "<form action='action=SAVE' method='post' target='_self' enctype='text/plain'>"
      "<input type=checkbox name=c checked><input name=t value=hi size=10>"
      "<input type=hidden name=h value=secret-ish><input type=submit name=go value='Send it'>"
      "<select name=s><option>First</option><option value=2 selected>Second</option></select>"
      "</form><input type=radio name=r value=a>");
  const auto& controls = document->Controls();
  // Controls come in document order, and the hidden one is counted though it draws nothing.
  ASSERT_EQ(controls.size(), 6u);
  using TType = THTMLFormControl::TType;
  const TType types[] = {TType::CheckBox, TType::Text,   TType::Hidden,
                         TType::Submit,   TType::Select, TType::Radio};
  for (std::size_t index = 0; index < controls.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(controls[index].Type, types[index]);
    // Form is an index into Forms(); -1 marks the radio button, which stands after the form's end.
    EXPECT_EQ(controls[index].Form, index < 5 ? 0 : -1);
  }
  EXPECT_TRUE(controls[0].Checked);
  // A checked box without a value of its own sends "on", as HTML lays down. Likewise an option
  // without a value takes its text, hence "First" beside "2".
  EXPECT_EQ(controls[0].Value, "on");
  EXPECT_EQ(controls[4].OptionValues, (std::vector<std::string>{"First", "2"}));
  // Counted from 0, so this is the second option.
  EXPECT_EQ(controls[4].Selected, 1);
  ASSERT_EQ(document->Forms().size(), 1u);
  EXPECT_EQ(document->Forms()[0].Action, "action=SAVE");
  EXPECT_EQ(document->Forms()[0].Method, "post");
  // The button is as wide as its caption, the text box as its size.
  EXPECT_EQ(controls[0].Box.size(), QSize(13, 13));
  // Bounds instead of exact widths, because the caption's width depends on the font.
  EXPECT_LT(controls[3].Box.width(), 100);
  EXPECT_GT(controls[3].Box.width(), 40);
  EXPECT_LT(controls[1].Box.width(), 150);
}

TEST(HTMLEngineTest, ImagesComeOnlyFromTheHostByTheirNamedForms) {
  EnsureApplication();
  THTMLEngineDocument document;
  std::vector<std::string> asked;
  // The host's pictures are 30 by 20 and the inline one is 7 by 5, so a box's size tells where its
  // picture came from. No value means that the picture is not there yet, and the document goes on
  // waiting for that name.
  document.SetImageProvider([&asked](const std::string& name) -> std::optional<QByteArray> {
    asked.push_back(name);
    if (name == "late.png") return std::nullopt;
    return TestPNGBytes(30, 20);
  });
  const std::string inlinePNG = TestPNGBytes(7, 5).toBase64().toStdString();
  document.Load(
      "<a href=a><img src='hl7://OBX%2D3.jpeg'></a><a href=b><img src='wash:logo.png'>"
      "</a><a href=c><img src='Plain Name.GIF'></a><a href=d><img src='late.png'></a>"
      "<a href=e><img src='data:image/png;base64," +
      inlinePNG +
      "'></a>"
      "<a href=f><img src='wash:hl7://x%20y.png'></a><a href=g><img src='logo.png'></a>");
  document.Layout(600);
  document.Record();
  // Each name once, in order; the inline picture never reaches the host.
  EXPECT_EQ(asked, (std::vector<std::string>{"OBX-3.jpeg", "logo.png", "Plain Name.GIF", "late.png",
                                             "x y.png"}));
  // Each picture sits in a link of its own, so the link's box gives the picture's size. The -1
  // result for an unknown link differs from the 0 by 0 of a picture that has not arrived.
  auto boxOf = [&document](const char* href) {
    for (const THTMLLinkBox& link : document.Links())
      if (link.Href == href) return link.Box.size();
    return QSize(-1, -1);
  };
  EXPECT_EQ(boxOf("a"), QSize(30, 20));
  EXPECT_EQ(boxOf("e"), QSize(7, 5));
  EXPECT_EQ(boxOf("d"), QSize(0, 0));
  const int heightBefore = document.Height();

  // A late picture lays the document out again; a name nobody waits for changes nothing.
  EXPECT_FALSE(document.ImageArrived("unknown.png", TestPNGBytes(10, 10)));
  // True says that the layout changed. Once delivered the name is no longer waited for, so the
  // same call further down returns false.
  EXPECT_TRUE(document.ImageArrived("late.png", TestPNGBytes(50, 120)));
  EXPECT_EQ(boxOf("d"), QSize(50, 120));
  EXPECT_GT(document.Height(), heightBefore);
  EXPECT_FALSE(document.ImageArrived("late.png", TestPNGBytes(50, 120)));
}

// A PNG whose header claims `width` × `height` (what the reader's size check reads).
QByteArray EngineHugePNGHeader(quint32 width, quint32 height) {
  // Starts from a real 1 by 1 picture and changes only its header; the pixel data stays that of a
  // single pixel.
  QByteArray bytes = TestPNGBytes(1, 1);
  // PNG numbers stand high byte first: 8000 is 0x1F40 and is written as 00 00 1F 40.
  auto put = [&bytes](int at, quint32 value) {
    for (int shift = 0; shift < 4; ++shift)
      bytes[at + shift] = static_cast<char>((value >> (24 - 8 * shift)) & 0xff);
  };
  // Eight bytes of signature, four of length and four of type come first, so the width is at 16
  // and the height at 20.
  put(16, width);
  put(20, height);
  // The header's CRC over its type and data, so the reader believes the size.
  quint32 crc = 0xffffffffu;
  // Bytes 12 to 28 are the four of the type and the thirteen of the header's data; the checksum
  // follows at 29. It has to be computed after both sizes are in.
  for (int at = 12; at < 29; ++at) {
    crc ^= static_cast<quint8>(bytes[at]);
    // The bracket is all ones when the lowest bit is set and zero otherwise, which applies the
    // polynomial without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  put(29, crc ^ 0xffffffffu);
  return bytes;
}

TEST(HTMLEngineTest, PicturesAboveTheLimitAreNotDecoded) {
  EnsureApplication();
  THTMLEngineDocument document;
  document.SetImageProvider([](const std::string& name) -> std::optional<QByteArray> {
    // 8000 by 6000 claims 48 million pixels, which the size check has to turn down from the header
    // alone.
    if (name == "huge.png") return EngineHugePNGHeader(8000, 6000);
    if (name == "broken.png") return QByteArray("not a picture");
    return TestPNGBytes(40, 30);
  });
  document.Load(
      "<a href=h><img src=huge.png></a><a href=b><img src=broken.png></a>"
      "<a href=ok><img src=ok.png></a>");
  document.Layout(600);
  document.Record();
  ASSERT_EQ(document.Links().size(), 3u);
  // A picture over the limit and one that can't be read both take no room, and the one after them
  // is still drawn.
  EXPECT_EQ(document.Links()[0].Box.size(), QSize(0, 0));
  EXPECT_EQ(document.Links()[1].Box.size(), QSize(0, 0));
  EXPECT_EQ(document.Links()[2].Box.size(), QSize(40, 30));
}

TEST(HTMLEngineTest, ClampsTheLayoutWidthAndShowsRefusalsAsThePage) {
  struct Case {
    int width;
    int laidOut;
  };
  // Widths are held between 16 and 20000; both ends are tried themselves, and a negative width
  // gives the lower one.
  const Case cases[] = {{-5, 16}, {5, 16}, {16, 16}, {600, 600}, {20000, 20000}, {90000, 20000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(EngineLaidOut("<p>x</p>", c.width)->LayoutWidth(), c.laidOut);
  }
  std::string deep;
  for (int index = 0; index < 600; ++index) deep += "<div>";
  auto refused = EngineLaidOut(deep + "hidden");
  EXPECT_EQ(refused->Refusal(), kHTMLEngineTooDeep);
  const auto& words = refused->Words();
  // The message is the only text of the page, so the word behind the 600 divisions must not show.
  EXPECT_EQ(HTMLWordsText(words, 0, words.size() - 1), "HTML nested too deeply");
}

TEST(HTMLEngineTest, MapsTheCommonFacesToTheLiberationFaces) {
  struct Case {
    const char* family;
    const char* sameAs;
  };
  // Names match in any case, with or without quotes. An unknown face is passed over for the next
  // in the list, and a list with no known face ends at the serif one.
  const Case cases[] = {
      {"Arial", "'Liberation Sans'"},       {"'Times New Roman', serif", "'Liberation Serif'"},
      {"courier new", "'Liberation Mono'"}, {"NoSuchFace, Helvetica", "'Liberation Sans'"},
      {"monospace", "'Liberation Mono'"},   {"NoSuchFace", "'Liberation Serif'"},
  };
  // The non-breaking spaces keep the text one word, so the first box measures all of it. Narrow i
  // and wide W make faces differ in width.
  auto widthIn = [](const std::string& family) {
    auto document = EngineLaidOut("<p style=\"font-family:" + family +
                                  "; font-size:20px\">Wide&nbsp;Measure&nbsp;iiiWWW</p>");
    return document->Words().at(0).Box.width();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    EXPECT_EQ(widthIn(c.family), widthIn(c.sameAs));
  }
  // Without these two lines the comparisons above would also hold if every family gave the same
  // face.
  EXPECT_NE(widthIn("Arial"), widthIn("'Courier New'"));
  EXPECT_NE(widthIn("Arial"), widthIn("'Times New Roman'"));
}

TEST(HTMLEngineTest, TextWithoutAFontOfItsOwnTakesTheDefaultFamily) {
  EnsureApplication();
  const std::string page = "<p style='font-size:20px'>Wide&nbsp;Measure&nbsp;iiiWWW</p>";
  auto widthWith = [](const std::string& family, const std::string& html) {
    // The family is set before Load, so that it is in place when the text is first styled.
    THTMLEngineDocument document;
    document.SetDefaultFontFamily(family);
    document.Load(html);
    document.Layout(600);
    return document.Words().at(0).Box.width();
  };
  // An empty family stands for the serif default, and an unknown one falls back to the same.
  const int serif = widthWith("", page);
  EXPECT_EQ(widthWith("Times New Roman", page), serif);
  EXPECT_EQ(widthWith("NoSuchFace", page), serif);
  EXPECT_NE(widthWith("Arial", page), serif);
  // A font the document names still wins.
  const std::string named = "<p style='font-size:20px; font-family:Arial'>Wide&nbsp;Measure</p>";
  EXPECT_EQ(widthWith("Courier New", named), widthWith("", named));
}

TEST(HTMLEngineTest, AppliesTheMediaOfTheDocument) {
  const std::string page =
      "<style>@media print { .links { display: none } } @media screen { .note { display: none } }"
      "</style><p class=links>Links</p><p class=note>Printed</p>";
  auto screen = EngineLaidOut(page, 600, THTMLMedia::Screen);
  auto print = EngineLaidOut(page, 600, THTMLMedia::Print);
  // An element not displayed gives no word at all, so exactly one is left in each medium.
  ASSERT_EQ(screen->Words().size(), 1u);
  EXPECT_EQ(screen->Words()[0].Text, "Links");
  ASSERT_EQ(print->Words().size(), 1u);
  EXPECT_EQ(print->Words()[0].Text, "Printed");
}

TEST(HTMLEngineTest, TransformsTextAsItIsDrawn) {
  EnsureApplication();
  struct Case {
    const char* transformed;
    const char* plain;
  };
  const Case cases[] = {
      {"<p style='text-transform:uppercase'>abc d&eacute;f</p>", "<p>ABC D&Eacute;F</p>"},
      {"<p style='text-transform:lowercase'>ABC</p>", "<p>abc</p>"},
      {"<p style='text-transform:capitalize'>one two</p>", "<p>One Two</p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transformed);
    // Pictures are compared, which checks the glyphs painted and not just the text kept. The first
    // row also needs é to become É, beyond plain ASCII.
    EXPECT_EQ(RenderHTMLToImage(c.transformed, 200, 0), RenderHTMLToImage(c.plain, 200, 0));
  }
}

TEST(HTMLEngineTest, DisplayListFilesOperationsInBandsAndReplaysAViewLikeTheWhole) {
  // Each row is 37 high with two borders of 3, so 43 pixels, and the 60 rows make 2580.
  std::string page = "<body style='margin:0'>";
  for (int index = 0; index < 60; ++index)
    page += "<div style='height:37px;border:3px dashed #" + std::string(index % 2 ? "c00" : "00c") +
            ";border-radius:6px;background:#" + (index % 3 ? "eee" : "ccf") + "'>Row " +
            std::to_string(index) + "</div>";
  auto document = EngineLaidOut(page, 300);
  const THTMLDisplayList& list = document->DisplayList();
  // The division rounds up, so a last band that is only partly filled counts.
  ASSERT_EQ(list.BandCount(),
            static_cast<std::size_t>((document->Height() + kHTMLDisplayBandHeight - 1) /
                                     kHTMLDisplayBandHeight));
  std::size_t filed = 0;
  for (std::size_t band = 0; band < list.BandCount(); ++band) {
    // BandIndex gives a band's place down the page. It equals the position in the list here
    // because the rows leave no band empty.
    EXPECT_EQ(list.BandIndex(band), static_cast<int>(band));
    const QRectF bandBox(0, static_cast<double>(list.BandIndex(band)) * kHTMLDisplayBandHeight, 1e6,
                         kHTMLDisplayBandHeight);
    // An operation must touch the band it is filed under. Since intersects() is false for boxes
    // that only share an edge, a box ending exactly on the band's top is let in separately.
    for (std::uint32_t index : list.Band(band)) {
      EXPECT_TRUE(list.OperationBox(index).intersects(bandBox) ||
                  list.OperationBox(index).bottom() == bandBox.top());
      ++filed;
    }
  }
  EXPECT_GT(filed, list.OperationCount());  // some straddle two bands

  // The whole page drawn in one go is the measure for the partial views below.
  QImage whole(300, document->Height(), QImage::Format_ARGB32);
  whole.fill(Qt::white);
  {
    QPainter painter(&whole);
    list.Replay(painter, whole.rect(), {});
  }
  for (int top : {0, 400, 500, 1100}) {
    SCOPED_TRACE(top);
    const QRect view(0, top, 300, 300);
    QImage part(view.size(), QImage::Format_ARGB32);
    part.fill(Qt::white);
    {
      QPainter painter(&part);
      // The list draws in page coordinates, so the painter is moved first and the clip is then
      // given in those same coordinates.
      painter.translate(-view.topLeft());
      painter.setClipRect(view);
      list.Replay(painter, view, {});
    }
    // Equal to the pixel: the dashes and rounded corners must not depend on where the view starts.
    EXPECT_EQ(part, whole.copy(view));
  }
}

// A picture the clip cuts keeps its size: what the clip leaves of it shows, not the whole
// squeezed into what is left (a page's background taller than its body drew its boxes too high).
TEST(HTMLEngineTest, AClippedPictureIsCutNotSqueezed) {
  // Red above row 20 and blue below, so the height at which the colour changes shows the scale.
  QImage picture(20, 40, QImage::Format_RGB32);
  picture.fill(Qt::red);
  for (int y = 20; y < 40; ++y)
    for (int x = 0; x < 20; ++x) picture.setPixel(x, y, qRgb(0, 0, 255));
  THTMLDisplayList list;
  const int image = list.AddImage(picture);
  // The clip holds for what is added until PopClip, and Finish comes before the replay.
  list.PushClip(QRectF(0, 0, 20, 30), {});
  list.Image(QRectF(0, 0, 20, 40), image);
  list.PopClip();
  list.Finish(40);
  QImage drawn(20, 40, QImage::Format_RGB32);
  drawn.fill(Qt::white);
  {
    QPainter painter(&drawn);
    list.Replay(painter, drawn.rect(), {});
  }
  // Cut, the colour changes at row 20. Squeezed into the 30 rows of the clip it would change at
  // 15, and row 19 would be blue. Row 31 lies below the clip and keeps the white ground.
  for (const auto& [y, expected] : {std::pair{5, qRgb(255, 0, 0)}, {19, qRgb(255, 0, 0)},
                                    {21, qRgb(0, 0, 255)}, {29, qRgb(0, 0, 255)},
                                    {31, qRgb(255, 255, 255)}}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(drawn.pixel(10, y), expected);
  }
}

TEST(HTMLEngineTest, BoxesBillionsOfPixelsTallKeepTheDisplayListSmall) {
  struct Case {
    const char* html;
    int wordTop;  // where "y" stands
  };
  // Two thousand million still fits an int, whose largest value is 2,147,483,647. In the second
  // page the line of x adds its 17 pixels to the margin.
  const Case cases[] = {
      {"<body style='margin:0'><div style='height:2000000000px;background:red'>x</div>"
       "<p style='margin:0'>y</p>",
       2000000000},
      {"<body style='margin:0'><p style='margin:0'>x</p>"
       "<p style='margin:2000000000px 0 0'>y</p>",
       2000000017},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    auto document = EngineLaidOut(c.html);
    const THTMLDisplayList& list = document->DisplayList();
    // The number of bands follows what is drawn and not the height, and a box crossing a great
    // many bands is held once in TallOperations instead of in each of them.
    EXPECT_LE(list.BandCount(), 3u);
    EXPECT_LE(list.TallOperations().size(), 1u);
    // The far word is still painted where it stands.
    const QRect word = EngineWord(*document, "y").Box;
    EXPECT_EQ(word.top(), c.wordTop);
    QImage view(100, 40, QImage::Format_ARGB32);
    view.fill(Qt::white);
    {
      QPainter painter(&view);
      // The word is moved to the top of a small picture, so no image of the page's height is
      // needed.
      painter.translate(0, -word.top());
      list.Replay(painter, QRect(0, word.top(), 100, 40), {});
    }
    // Counts dark pixels as a sign of painted text. Pure red has a grey value of 87 and would
    // count too, so the view must start at the word, below the red box.
    int dark = 0;
    for (int y = 0; y < view.height(); ++y)
      for (int x = 0; x < view.width(); ++x)
        if (qGray(view.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 5);
  }
}

}  // namespace
}  // namespace halyard
