// Display segments: an empty new segment, the images it frees (only those present, last first)
// and the list's positions.
#include "html/pages/UDisplaySegment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// An image stream that notes its name in a shared list when it is freed.
class TNotingSegmentImage : public TStringStream {
 public:
  // The reference is kept, not a copy, so the vector has to outlive each stream that will write to
  // it.
  TNotingSegmentImage(std::string name, std::vector<std::string>& freed)
      : FName(std::move(name)), FFreed(freed) {}
  ~TNotingSegmentImage() override { FFreed.push_back(FName); }

 private:
  std::string FName;
  std::vector<std::string>& FFreed;
};

TEST(DisplaySegmentObjectTest, ANewSegmentIsEmptyAndOfTheOtherKind) {
  TRef<IDisplaySegment> segment = MakeRef<TDisplaySegment>();
  EXPECT_EQ(segment->GetDisplaySegmentType(), TDisplaySegmentType::dstOther);
  EXPECT_EQ(segment->GetName(), "");
  EXPECT_EQ(segment->GetDisplayName(), "");
  EXPECT_EQ(segment->GetHTML(), "");
  EXPECT_EQ(segment->GetImages().Count(), 0);
  EXPECT_FALSE(segment->GetIsAPUTSDisplay());
  EXPECT_FALSE(segment->GetIsIdealisedDisplay());
}

TEST(DisplaySegmentObjectTest, DestroyingASegmentFreesOnlyTheImagesPresentLastFirst) {
  // Declared outside the block below, because the image streams still write to it while the
  // segment is destroyed at the block's end.
  std::vector<std::string> freed;
  {
    TRef<IDisplaySegment> segment = MakeRef<TDisplaySegment>();
    TStringList& images = segment->GetImages();
    images.AddObject("first.png", new TNotingSegmentImage("first", freed));
    // Neither this entry with its null object nor the plain name added further down leaves a mark
    // in the list; freeing has to step over both.
    images.AddObject("none.png", nullptr);
    images.AddObject("second.png", new TNotingSegmentImage("second", freed));
    images.Add("plain.png");
    images.AddObject("third.png", new TNotingSegmentImage("third", freed));
  }
  EXPECT_EQ(freed, (std::vector<std::string>{"third", "second", "first"}));
}

TEST(DisplaySegmentObjectTest, TheListKeepsItsSegmentsInOrderUntilCleared) {
  std::vector<std::string> freed;
  TRef<IDisplaySegmentList> list = MakeRef<TDisplaySegmentList>();
  std::int32_t expectedPosition = 0;
  for (const char* name : {"ATOMIC", "PDF", "RTF"}) {
    // This reference ends with each pass, so from then on only the list keeps the segment alive.
    TRef<IDisplaySegment> segment = MakeRef<TDisplaySegment>();
    segment->SetName(name);
    segment->GetImages().AddObject("image", new TNotingSegmentImage(name, freed));
    EXPECT_EQ(list->Add(segment), expectedPosition++);
  }
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->GetDisplaySegment(1)->GetName(), "PDF");
  // With three segments the valid indexes are 0 to 2, so -1 and 3 are the nearest ones outside on
  // either side.
  for (std::int32_t index : {-1, 3}) {
    SCOPED_TRACE(index);
    ExpectRaises<EListError>([&] { list->GetDisplaySegment(index); },
                             "List index out of bounds (" + std::to_string(index) + ")");
  }
  // This second reference keeps "RTF" alive through Clear, so only the other two images are freed
  // there, the lowest index first.
  TRef<IDisplaySegment> held = list->GetDisplaySegment(2);
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(freed, (std::vector<std::string>{"ATOMIC", "PDF"}));
  // Giving up the last reference frees the third segment and its image, which brings the count to
  // 3.
  held = nullptr;
  EXPECT_EQ(freed.size(), 3u);
}

}  // namespace
}  // namespace halyard
