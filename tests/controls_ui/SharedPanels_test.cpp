// The spacer panels' defaults and the shared image lists.
#include "controls_ui/SpacerPanels.h"

#include <gtest/gtest.h>

#include "controls_ui/DImages.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

TEST(SharedPanels, SpacerPanelsHaveTheirDefaultsAndTakeAFormsValues) {
  EnsureApplication();
  TSpacer spacer;
  TLeftAlignedPanel column;
  TFillerPanel filler;
  TLabelPanel labels;
  TFieldPanel fields;
  const struct {
    const char* name;
    TSpacerPanelBase* panel;
    TPanelAlign align;
    // A width or height of -1 is not checked: the guards in the loop skip it, so the filler is
    // compared on alignment and frame alone.
    int width;
    int height;
  } cases[] = {
      {"spacer", &spacer, alLeft, 6, -1},    {"left column", &column, alLeft, 100, -1},
      {"filler", &filler, alClient, -1, -1}, {"label row", &labels, alTop, -1, 19},
      {"field row", &fields, alTop, -1, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.panel->Align(), c.align);
    EXPECT_EQ(c.panel->frameShape(), QFrame::NoFrame);
    if (c.width >= 0) {
      // Equal minimum and maximum make the dimension fixed, so a layout can neither stretch nor
      // shrink the panel.
      EXPECT_EQ(c.panel->minimumWidth(), c.width);
      EXPECT_EQ(c.panel->maximumWidth(), c.width);
    }
    if (c.height >= 0) {
      EXPECT_EQ(c.panel->minimumHeight(), c.height);
      EXPECT_EQ(c.panel->maximumHeight(), c.height);
    }
  }
  // The spacer starts at alLeft and 6, so both setters must really change something for the two
  // checks below to hold.
  spacer.SetAlign(alRight);
  spacer.SetPanelWidth(12);
  EXPECT_EQ(spacer.Align(), alRight);
  EXPECT_EQ(spacer.maximumWidth(), 12);
}

TEST(SharedPanels, OneImageModuleHoldsTheListsAndTheNamedPictures) {
  EnsureApplication();
  TImagesDM& images = ImagesDM();
  // Addresses are compared: two calls must give the same object, not merely an equal one.
  EXPECT_EQ(&images, &ImagesDM());
  const struct {
    const char* list;
    int size;
    std::size_t count;
  } lists[] = {{"Images", 24, 84},        {"SmallImages", 16, 95}, {"GLIFSmallN", 16, 32},
               {"ListboxImages", 16, 32}, {"Images32", 32, 220},   {"Images64", 64, 201}};
  for (const auto& l : lists) {
    SCOPED_TRACE(l.list);
    const TPngImageList& list = images.List(l.list);
    EXPECT_EQ(list.Width, l.size);
    EXPECT_EQ(list.Images.size(), l.count);
    // Only the first picture is measured against the list's size; the rest are just counted.
    EXPECT_EQ(list.Images.front().size(), QSize(l.size, l.size));
  }
  EXPECT_THROW(images.List("NoSuchList"), EListError);
  EXPECT_EQ(images.GlyphOf("ListboxImages", 26), "arrow");
  EXPECT_EQ(images.GlyphOf("GLIFSmallN", 1), "tick");
  // Index 2 lies inside the list of 32 but has no name, which gives an empty string, where an
  // unknown list name raises.
  EXPECT_EQ(images.GlyphOf("GLIFSmallN", 2), "");
  // A named picture is drawn, a free one is blank.
  const auto painted = [](const QImage& image) {
    // The scan ends at the first pixel that is not fully transparent; an image counts as blank
    // only after every pixel was read.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
  };
  EXPECT_TRUE(painted(images.ListboxImages().Images[26]));
  EXPECT_FALSE(painted(images.ListboxImages().Images[25]));
  // The accessors must agree with fixed list positions, so reordering Security or ThreadImages
  // breaks them; index 2 is the third picture.
  EXPECT_EQ(images.Locked(), images.List("Security").Images[0]);
  EXPECT_EQ(images.Thread3(), images.List("ThreadImages").Images[2]);
}

}  // namespace
}  // namespace halyard
