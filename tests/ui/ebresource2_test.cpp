// The resource service: texts by number and pictures by number.
#include "ui/ebresource2.h"

#include <gtest/gtest.h>

#include <QImage>

#include "UiTestSupport.h"
#include "core/Streams.h"

namespace halyard {
namespace {

TEST(ResourceTest, TextsByNumber) {
  struct Case {
    int id;
    const char* text;
  };
  // A number without a text comes back as its own decimal digits, minus sign included: -3 gives
  // "-3".
  const Case cases[] = {{22, "&Cancel"}, {137, "&OK"}, {5, "5"}, {-3, "-3"}, {0, "0"}};
  auto resource = MakeRef<TdmResource>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(resource->MacLoadStr(c.id), c.text);
  }
}

TEST(ResourceTest, PicturesByNumberFallBackToTheFirst) {
  EnsureApplication();
  auto resource = MakeRef<TdmResource>();
  TMemoryStream none;
  // The return is 0 with or without a picture, so only the stream's size tells that nothing was
  // written.
  EXPECT_EQ(resource->MacLoadBitmap(none, 0), 0);
  EXPECT_EQ(none.Size(), 0);

  QPixmap small(4, 4);
  small.fill(Qt::red);
  QPixmap large(9, 7);
  large.fill(Qt::blue);
  resource->ImageList1() = {small, large};
  struct Case {
    int id;
    int width;
  };
  // With two pictures, 2 and -1 are out of range and give picture 0, width 4.
  const Case cases[] = {{0, 4}, {1, 9}, {2, 4}, {-1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TMemoryStream image;
    EXPECT_EQ(resource->MacLoadBitmap(image, c.id), 0);
    // Data that fails to decode gives a null image of width 0, which matches no case.
    QImage decoded = QImage::fromData(reinterpret_cast<const uchar*>(image.Memory()),
                                      static_cast<int>(image.Size()), "PNG");
    EXPECT_EQ(decoded.width(), c.width);
  }
}

}  // namespace
}  // namespace halyard
