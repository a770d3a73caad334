// Labels, message boxes and tool tips given a text that looks like markup show it as text.
#include "ui/PlainText.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>
#include <QToolTip>

#include "UiTestSupport.h"
#include "support/ScopedFolder.h"
#include "ui/ebDialogs.h"

namespace halyard {
namespace {

// Texts a server or a sender could put in a reply: tags that would change the look, and a picture
// that would read a device without end.
const QString kTags = QStringLiteral("<b>Licence expired</b> <font color=red>call 1900 555 000</font>");
const QString kEndlessPicture = QStringLiteral("refused <img src=\"/dev/zero\">");

// What a widget in automatic format shows for `text`: the text of the document Qt makes of it.
QString ShownByAutoText(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

QLabel* MessageBoxLabel(QMessageBox& box) {
  return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

TEST(PlainTextTest, ALabelShowsTagsAsTextAndReadsNoPicture) {
  EnsureApplication();
  for (const QString& text : {kTags, kEndlessPicture}) {
    SCOPED_TRACE(text.toStdString());
    std::unique_ptr<QLabel> made(NewPlainLabel(text));
    std::unique_ptr<QLabel> set(NewPlainLabel());
    set->setText(text);
    for (QLabel* label : {made.get(), set.get()}) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
      EXPECT_EQ(label->text(), text);
      label->show();
      // Painted as rich text, the picture would read /dev/zero until memory ends.
      EXPECT_FALSE(label->grab().isNull());
      // The tags take room as characters: wider than the words they would style.
      EXPECT_GT(label->sizeHint().width(),
                label->fontMetrics().horizontalAdvance(ShownByAutoText(text)));
    }
  }
}

TEST(PlainTextTest, AsPlainTextLeavesPlainTextAloneAndEscapesWhatQtWouldRender) {
  struct Case {
    QString text;
    bool changed;
  };
  const Case cases[] = {
      {QStringLiteral("Message not sent: server not reachable"), false},
      {QStringLiteral("fish & chips; 3 > 2"), false},
      // Qt takes "< b and c >" for a tag and would drop it.
      {QStringLiteral("a < b and c > d"), true},
      {QStringLiteral("two\nlines"), false},
      {QString(), false},
      {kTags, true},
      {kEndlessPicture, true},
      {QStringLiteral("<b>x</b>\n  indented & \"quoted\""), true},
      // The form AsPlainText gives, with markup inside: escaped like any other.
      {QStringLiteral("<p style='white-space:pre'><img src=\"/dev/zero\"></p>"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const QString shown = AsPlainText(c.text);
    EXPECT_EQ(shown != c.text, c.changed);
    // What Qt renders from it is the text itself, spaces and line breaks kept.
    EXPECT_EQ(ShownByAutoText(shown), c.text);
    // A tool tip passed on (a button's from its action's) is not escaped a second time.
    EXPECT_EQ(AsPlainText(shown), shown);
  }
}

TEST(PlainTextTest, AToolTipWithTagsShowsThemAsText) {
  EnsureApplication();
  QWidget owner;
  owner.show();
  for (const QString& text : {kTags, kEndlessPicture}) {
    SCOPED_TRACE(text.toStdString());
    owner.setToolTip(AsPlainText(text));
    QToolTip::showText(owner.mapToGlobal(QPoint(1, 1)), owner.toolTip(), &owner);
    QLabel* tip = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
          for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("qtooltip_label") && widget->isVisible())
              tip = qobject_cast<QLabel*>(widget);
          return tip != nullptr;
        },
        5000));
    EXPECT_EQ(ShownByAutoText(tip->text()), text);
    EXPECT_FALSE(tip->grab().isNull());
    QToolTip::hideText();
  }
}

TEST(PlainTextTest, MessageBoxesShowTagsAsText) {
  EnsureApplication();
  struct Shown {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    bool painted = false;
  };
  auto readAndClose = [](Shown& shown) {
    AnswerNextModal([&shown](QWidget& dialog) {
      auto& box = dynamic_cast<QMessageBox&>(dialog);
      shown.format = MessageBoxLabel(box)->textFormat();
      shown.text = MessageBoxLabel(box)->text();
      shown.painted = !box.grab().isNull();
      box.buttons().front()->click();
    });
  };
  for (const QString& text : {kTags, kEndlessPicture}) {
    SCOPED_TRACE(text.toStdString());
    {
      Shown shown;
      readAndClose(shown);
      EXPECT_EQ(ShowPlainMessageBox(QMessageBox::Warning, nullptr, QStringLiteral("Halyard"), text),
                QMessageBox::Ok);
      EXPECT_EQ(shown.format, Qt::PlainText);
      EXPECT_EQ(shown.text, text);
      EXPECT_TRUE(shown.painted);
    }
    {
      Shown shown;
      readAndClose(shown);
      ShowModalMessageBox(TMsgDlgType::mtError, text.toStdString());
      EXPECT_EQ(shown.format, Qt::PlainText);
      EXPECT_EQ(shown.text, text);
    }
    TPlainMessageBox box;
    box.setText(text);
    EXPECT_EQ(MessageBoxLabel(box)->textFormat(), Qt::PlainText);
    // The informative text too, set through the box or through QMessageBox itself.
    box.setInformativeText(text);
    auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(informative);
    EXPECT_EQ(informative->textFormat(), Qt::PlainText);
    EXPECT_EQ(informative->text(), text);
    TPlainMessageBox other;
    static_cast<QMessageBox&>(other).setInformativeText(text);
    QShowEvent showing;
    QCoreApplication::sendEvent(&other, &showing);
    auto* shownInformative = other.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_TRUE(shownInformative);
    EXPECT_EQ(shownInformative->textFormat(), Qt::PlainText);
  }
}

// Markup shown through the embedded-only document reads no picture from a file or the network,
// whatever the address looks like; a picture the markup carries itself ("data:") shows.
TEST(PlainTextTest, TheEmbeddedOnlyDocumentReadsNoPictureFromOutside) {
  EnsureApplication();
  ScopedFolder folder("embedded-only");
  QImage red(4, 4, QImage::Format_RGB32);
  red.fill(Qt::red);
  const QString file = QString::fromStdString(folder.File("red.png"));
  ASSERT_TRUE(red.save(file));
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
  }
  const struct Case {
    QString Source;
    bool Shows;
  } cases[] = {
      {file, false},
      {QStringLiteral("file://") + file, false},
      {QStringLiteral("/dev/zero"), false},
      {QStringLiteral("file:///dev/zero"), false},
      {QStringLiteral("http://127.0.0.1:1/red.png"), false},
      {QStringLiteral("red.png"), false},
      {QStringLiteral("qrc:/red.png"), false},
      {QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), true},
      {QStringLiteral("data:image/png;base64,bm90IGFuIGltYWdl"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Source.toStdString());
    TEmbeddedOnlyTextDocument document;
    document.setHtml(QStringLiteral("<p>x<img src=\"%1\"></p>").arg(c.Source.toHtmlEscaped()));
    // Laid out and painted as a view paints it: every picture is asked for.
    QImage canvas(64, 64, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    document.drawContents(&painter);
    painter.end();
    bool redShown = false;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x)
        redShown = redShown || canvas.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_EQ(redShown, c.Shows);
  }
}

// Text from outside placed inside the program's own markup shows as that text, tags and
// entities included.
TEST(PlainTextTest, EscapedForMarkupShowsEveryTextAsItIs) {
  EnsureApplication();
  for (const char* text : {"<b>bold</b>", "<img src=\"/dev/zero\">", "<font color=red>x</font>",
                           "a & b", "&lt;", "\"quoted\" 'single'", "</p><p>", "plain"}) {
    SCOPED_TRACE(text);
    QTextDocument document;
    document.setHtml(QString::fromStdString("<p><b>" + EscapedForMarkup(text) + "</b></p>"));
    EXPECT_EQ(document.toPlainText().toStdString(), text);
  }
}

// The buttons, the default one and the answer are those of QMessageBox's static boxes.
TEST(PlainTextTest, APlainBoxAnswersWithTheButtonPressed) {
  EnsureApplication();
  AnswerNextModal([](QWidget& dialog) {
    dynamic_cast<QMessageBox&>(dialog).button(QMessageBox::No)->click();
  });
  EXPECT_EQ(ShowPlainMessageBox(QMessageBox::Question, nullptr, QString(), QStringLiteral("Save?"),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
            QMessageBox::No);

  QMessageBox::StandardButton defaultShown = QMessageBox::NoButton;
  AnswerNextModal([&](QWidget& dialog) {
    auto& box = dynamic_cast<QMessageBox&>(dialog);
    defaultShown = box.standardButton(box.defaultButton());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &escape);
  });
  EXPECT_EQ(ShowPlainMessageBox(QMessageBox::Warning, nullptr, QString(), QStringLiteral("Go on?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
            QMessageBox::No);
  EXPECT_EQ(defaultShown, QMessageBox::No);
}

}  // namespace
}  // namespace halyard
