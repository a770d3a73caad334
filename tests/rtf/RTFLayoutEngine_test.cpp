// Tests of the layout seam: no engine until one is installed, then that engine for every caller.
#include "rtf/RTFLayoutEngine.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/ebInterface.h"

namespace halyard {
namespace {

class TFixedHeightLayout : public TebInterfacedObject, public virtual IRTFLayoutEngine {
 public:
  int HeightForWidth(std::string_view rtf, int widthPixels) override {
    return static_cast<int>(rtf.size()) + widthPixels;
  }
  void RenderPDF(std::string_view, TStream&) override {}
  std::string RenderImage(std::string_view, int) override { return {}; }
};

TEST(RTFLayoutEngineTest, IsNullUntilInstalledAndServesEveryThreadAfterwards) {
  EXPECT_EQ(RTFLayoutEngine().get(), nullptr);
  SetRTFLayoutEngine(MakeRef<TFixedHeightLayout>());
  int workerHeight = 0;
  std::thread worker([&] { workerHeight = RTFLayoutEngine()->HeightForWidth("abc", 100); });
  worker.join();
  EXPECT_EQ(workerHeight, 103);
  SetRTFLayoutEngine(nullptr);
  EXPECT_EQ(RTFLayoutEngine().get(), nullptr);
}

}  // namespace
}  // namespace halyard
