// The binary data component: loading and saving bytes, comparing blocks and when the bytes go
// with the owner's description.
#include "ui/Binarydata.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "UiTestSupport.h"
#include "core/Exception.h"
#include "core/Streams.h"

namespace halyard {

// A distinct class, so that equal bytes of different classes can be told apart.
class TebOtherBinaryFile : public TebBinaryFile {
  Q_OBJECT
 public:
  using TebBinaryFile::TebBinaryFile;
};

namespace {

namespace fs = std::filesystem;

// One of the bytes before the end is zero, so the size of 7 checked below also shows that the data
// is not cut off there as a C string would be.
constexpr std::uint8_t kCertificate[] = {0x30, 0x82, 0x01, 0x0A, 0xE9, 0x00, 0xFF};

TEST(BinaryDataTest, BytesFromLinkedInArraysTravelThroughStreamsAndText) {
  TebBinaryFile binary;
  EXPECT_TRUE(binary.Empty());
  binary.LoadFromBytes(kCertificate);
  EXPECT_EQ(binary.DataSize(), 7);

  TMemoryStream stream;
  binary.SaveToStream(stream);
  EXPECT_EQ(stream.Size(), 7);

  TebBinaryFile copy;
  // Saving left the stream at its end and loading starts from the current position, so it has to
  // go back to the start first.
  stream.SetPosition(0);
  copy.LoadFromStream(stream);
  EXPECT_EQ(copy.AsBytes(), binary.AsBytes());

  // From the middle of a stream the rest is read and the block keeps the stream's full size.
  stream.SetPosition(4);
  copy.LoadFromStream(stream);
  // Three of the seven bytes lie after position 4. They go to the front of the block, and the
  // other four bytes are zero.
  EXPECT_EQ(copy.AsBytes(), (std::vector<std::uint8_t>{0xE9, 0x00, 0xFF, 0, 0, 0, 0}));

  TebBinaryFile text;
  const std::uint8_t ansi[] = {'c', 'a', 'f', 0xE9};
  text.LoadFromBytes(ansi);
  // The bytes are read as ANSI text and returned as UTF-8, so the single byte 0xE9 becomes the two
  // bytes C3 A9.
  EXPECT_EQ(text.asString(), "caf\xC3\xA9");

  TMemoryStream untouched;
  // An empty block writes nothing at all, not even a length.
  TebBinaryFile().SaveToStream(untouched);
  EXPECT_EQ(untouched.Size(), 0);
}

TEST(BinaryDataTest, EqualAndWhetherTheDataIsWritten) {
  TebBinaryFile empty;
  TebOtherBinaryFile otherEmpty;
  TebBinaryFile data;
  data.LoadFromBytes(kCertificate);
  TebBinaryFile sameData;
  sameData.LoadFromBytes(kCertificate);
  TebOtherBinaryFile otherClassData;
  otherClassData.LoadFromBytes(kCertificate);
  TebBinaryFile differentData;
  // Only the first three bytes, so the two blocks agree as far as the shorter one goes and still
  // must not be equal.
  differentData.LoadFromBytes(std::span(kCertificate, 3));
  QObject notBinary;

  // The members are references, so the blocks declared above must outlive the table.
  struct Case {
    const char* name;
    const TebBinaryFile& left;
    const TebBinaryFile& right;
    bool equal;
  };
  const Case equalCases[] = {
      {"two empty blocks of different classes", empty, otherEmpty, true},
      {"empty and not empty", empty, data, false},
      {"not empty and empty", data, empty, false},
      {"same bytes, same class", data, sameData, true},
      {"same bytes, other class", data, otherClassData, false},
      {"different bytes", data, differentData, false},
  };
  for (const Case& c : equalCases) {
    SCOPED_TRACE(c.name);
    // The class counts only when there is data: two empty blocks are equal whatever their classes,
    // while the same seven bytes in another class are not.
    EXPECT_EQ(c.left.Equal(c.right), c.equal);
  }

  // The inherited object is the one the description is based on, null when there is none. Data is
  // written when it differs from it.
  struct WriteCase {
    const char* name;
    const TebBinaryFile& binary;
    const QObject* inherited;
    bool written;
  };
  const WriteCase writeCases[] = {
      {"empty, nothing inherited", empty, nullptr, false},
      {"data, nothing inherited", data, nullptr, true},
      {"same as inherited", data, &sameData, false},
      {"different from inherited", data, &differentData, true},
      {"empty over inherited data", empty, &data, true},
      {"inherited is no binary", data, &notBinary, true},
  };
  for (const WriteCase& c : writeCases) {
    SCOPED_TRACE(c.name);
    // An empty block over inherited data is written too, as leaving it out would bring the
    // inherited bytes back on reading.
    EXPECT_EQ(c.binary.ShouldWriteData(c.inherited), c.written);
  }
}

TEST(BinaryDataTest, BinaryNameLoadsTheFileAndKeepsOnlyItsName) {
  EnsureApplication();
  const fs::path folder = MakeTestFolder("binary");
  const std::string file = (folder / "codes.hl7").string();
  WriteStringToFile(file, "MSH|^~\\&|");

  TebBinaryFile binary;
  // Setting the name reads the file at that path at once, then keeps the name without its folder.
  binary.SetBinaryName(file);
  EXPECT_EQ(binary.BinaryName(), "codes.hl7");
  EXPECT_EQ(binary.asString(), "MSH|^~\\&|");

  TebBinaryFile reading;
  // While the component is being loaded, only the name is taken and the file is not opened, so the
  // block stays empty.
  reading.SetLoading(true);
  reading.SetBinaryName(file);
  EXPECT_EQ(reading.BinaryName(), "codes.hl7");
  EXPECT_TRUE(reading.Empty());

  // An empty name also drops the bytes, so name and data go together.
  binary.SetBinaryName("");
  EXPECT_EQ(binary.BinaryName(), "");
  EXPECT_TRUE(binary.Empty());

  const std::string copy = (folder / "copy.bin").string();
  TebBinaryFile certificate;
  certificate.LoadFromBytes(kCertificate);
  certificate.SaveToFile(copy);
  TebBinaryFile back;
  back.LoadFromFile(copy);
  EXPECT_TRUE(back.Equal(certificate));

  // A plain file path works here as well as a resource path, and a missing one raises the same
  // exception as a missing file.
  back.LoadFromResource(QString::fromStdString(copy));
  EXPECT_TRUE(back.Equal(certificate));
  EXPECT_THROW(back.LoadFromResource(":/no/such/resource"), EFOpenError);
  EXPECT_THROW(back.LoadFromFile((folder / "missing").string()), EFOpenError);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace halyard

#include "Binarydata_test.moc"
