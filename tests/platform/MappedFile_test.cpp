// Read-only whole-file mappings: content, empty files, failures with their step and errno.
#include "platform/MappedFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/ScopedFolder.h"

namespace halyard {
namespace {

// The explicit length of 7 keeps the zero byte inside the data, where a plain C string would end
// after 3. Moving hands the mapping over, so the source has no data left and the new owner closes
// it.
TEST(MappedFile, MapsTheWholeFileUntilClosed) {
  ScopedFolder folder;
  const std::string file = folder.Write("data.bin", std::string("abc\0def", 7));
  TMappedFile mapped;
  ASSERT_TRUE(mapped.Open(file));
  EXPECT_TRUE(mapped.IsOpen());
  ASSERT_EQ(mapped.Size(), 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.Data()), 7), std::string("abc\0def", 7));
  TMappedFile moved(std::move(mapped));
  EXPECT_EQ(moved.Size(), 7);
  EXPECT_EQ(mapped.Data(), nullptr);
  EXPECT_TRUE(moved.Close());
  EXPECT_FALSE(moved.IsOpen());
  EXPECT_EQ(moved.Data(), nullptr);
}

// mmap refuses a length of zero, so opening an empty file has to succeed without a mapping: size 0
// and a null pointer.
TEST(MappedFile, EmptyFileHasNoMapping) {
  ScopedFolder folder;
  TMappedFile mapped;
  ASSERT_TRUE(mapped.Open(folder.Write("empty", "")));
  EXPECT_EQ(mapped.Size(), 0);
  EXPECT_EQ(mapped.Data(), nullptr);
}

TEST(MappedFile, FailuresNameTheStepAndTheError) {
  ScopedFolder folder;
  TMappedFile mapped;
  EXPECT_FALSE(mapped.Open(folder.File("missing")));
  EXPECT_EQ(mapped.FailedStep(), TMappedFile::TStep::Open);
  EXPECT_EQ(mapped.Error(), ENOENT);
  EXPECT_FALSE(mapped.IsOpen());
  // A folder opens but cannot be mapped.
  EXPECT_FALSE(mapped.Open(folder.Path()));
  // Only a failed step is required here, not which one or its errno.
  EXPECT_NE(mapped.FailedStep(), TMappedFile::TStep::None);
}

}  // namespace
}  // namespace halyard
