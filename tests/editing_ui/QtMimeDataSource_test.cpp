// Dropped data and the clipboard as the editing model's data source, offscreen.
#include "editing_ui/QtMimeDataSource.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "editing/EditingTestSupport.h"
#include "hl7/HL7DataTypesGen.h"
#include "ui/UiTestSupport.h"

namespace halyard {

namespace {

class QtMimeDataSourceTest : public TEditingTest {
 protected:
  void SetUp() override {
    TEditingTest::SetUp();
    EnsureApplication();
    // Zero lines for detection keeps demographic look-ups out of the tests, as the letters here
    // are only about the data source.
    Storage->Set("COMSERVER", "LINE_DETECTION_COUNT", "0");
  }
};

}  // namespace

TEST_F(QtMimeDataSourceTest, DroppedDataIsReadByItsMimeTypes) {
  struct Case {
    const char* type;
    TClipboardFormat format;
  };
  // Three type names lead to the one rich text format. Plain text splits by its charset: with
  // utf-8 named it is Unicode text, without it 8-bit text.
  const Case cases[] = {
      {"text/rtf", TClipboardFormat::cfRichText},
      {"text/richtext", TClipboardFormat::cfRichText},
      {"application/rtf", TClipboardFormat::cfRichText},
      {"text/plain;charset=utf-8", TClipboardFormat::cfUnicodeText},
      {"text/plain", TClipboardFormat::cfText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    QMimeData dropped;
    // Only one type is set in each pass, so a format that is found can come from that type alone.
    dropped.setData(QString::fromLatin1(c.type), QByteArray("payload"));
    TRef<TQtMimeDataSource> source = MakeRef<TQtMimeDataSource>(&dropped);
    EXPECT_TRUE(source->HasFormat(c.format));
    std::string bytes;
    EXPECT_TRUE(source->GetData(c.format, bytes));
    EXPECT_EQ(bytes, "payload");
    source->Clear();  // a drop is not emptied
    EXPECT_TRUE(dropped.hasFormat(QString::fromLatin1(c.type)));
  }
  QMimeData html;
  html.setHtml(QStringLiteral("<b>x</b>"));
  TRef<TQtMimeDataSource> source = MakeRef<TQtMimeDataSource>(&html);
  // HTML is not offered under any of the three formats, not even as text.
  for (TClipboardFormat format : {TClipboardFormat::cfRichText, TClipboardFormat::cfUnicodeText,
                                  TClipboardFormat::cfText})
    EXPECT_FALSE(source->HasFormat(format));
}

TEST_F(QtMimeDataSourceTest, ADropBecomesTheLetter) {
  // The data is held by a unique_ptr so that the test can destroy it while the source lives on;
  // the source gets a plain pointer and does not own it.
  auto dropped = std::make_unique<QMimeData>();
  dropped->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1 Dropped letter\\par}"));
  TRef<TQtMimeDataSource> source = MakeRef<TQtMimeDataSource>(dropped.get());
  THL7EditingModel model;
  model.ImportFromDataSource(*source, false, false, false);
  EXPECT_EQ(model.SimpleOBXString().rfind("Dropped letter", 0), 0u);
  // The source forgets data that went away rather than reading freed memory.
  dropped.reset();
  // The format was there for the import above, so the answer is false only because the data is
  // gone.
  EXPECT_FALSE(source->HasFormat(TClipboardFormat::cfRichText));
}

}  // namespace halyard
