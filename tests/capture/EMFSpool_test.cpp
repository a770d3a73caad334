// Spool streams read and written: the writer's exact bytes read back, the header's names, the
// records' views and their checks, and stated sizes that reach past the stream.
#include "capture/EMFSpool.h"

#include <gtest/gtest.h>

#include "capture/CaptureExceptions.h"
#include "capture/EMFMetafile.h"
#include "capture/EMFSpoolCreator.h"
#include "core/Streams.h"
#include "support/EMFPageWriter.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// A header of 16 bytes: the version, the header's own size and two offsets of names, where 0
// stands for no name.
std::string SpoolTestHeader(std::uint32_t version = 0x00010000) {
  return EMFTestU32(version) + EMFTestU32(16) + EMFTestU32(0) + EMFTestU32(0);
}

// The stated size is that of the data alone; the 8 bytes of type and size come on top.
std::string SpoolTestRecord(std::uint32_t type, const std::string& data) {
  return EMFTestU32(type) + EMFTestU32(static_cast<std::uint32_t>(data.size())) + data;
}

std::string SpoolTestPage() {
  TEMFPageWriter page;
  page.CreateFont(1, -40, u"Arial");
  page.SelectObject(1);
  page.ExtTextOutW({10, 10, 100, 50}, 10, 40, u"Page");
  return page.Finish();
}

TEST(EMFSpoolFormat, WriterOutputIsReadBackRecordByRecord) {
  const std::string pageBytes = SpoolTestPage();
  const TMetafile page(pageBytes);
  TMemoryStream stream;
  TEMFSpoolWriter writer(stream, false);
  writer.WriteHeader();
  const std::int64_t start = writer.AddMetaFile(page);
  // The page's record starts right behind the 16 byte header, and this start is what the next call
  // refers to.
  EXPECT_EQ(start, 16);
  // The sum is the header, the page's record header and bytes, and the second record's 8 byte
  // header and 8 byte data, which is the end of the stream.
  EXPECT_EQ(writer.AddEMRI_BW_METAFILE_EXT(start), 16 + 8 + 8 + 8 + std::int64_t(pageBytes.size()));
  const auto size = static_cast<std::uint32_t>(pageBytes.size());
  // The offset in record 14 counts back from that record's own start. It starts at 16 + 8 + size,
  // and going back 8 + size gives 16, where the page's record starts.
  EXPECT_EQ(StreamText(stream), SpoolTestHeader() + SpoolTestRecord(12, pageBytes) +
                                    SpoolTestRecord(14, EMFTestU32(8 + size) + EMFTestU32(0)));

  // The writer leaves the stream at its end, so it is rewound before the spool reads the header.
  stream.SetPosition(0);
  TEMFSpool spool(stream, false);
  std::vector<std::uint32_t> types;
  TMetafile readBack;
  for (spool.First(); !spool.Eof(); spool.Next()) {
    types.push_back(spool.DataRecord().GetID());
    // The page is fetched through the record that points back to it. The content position is 8
    // past the record's start, behind its type and size.
    if (spool.DataRecord().GetID() == EMRI_BW_METAFILE_EXT) {
      EXPECT_EQ(spool.DataRecord().GetPageOffset().GetPageContentPosition(), start + 8);
      spool.DataRecord().GetPageOffset().SaveToMetafile(readBack);
    }
  }
  EXPECT_EQ(types, (std::vector<std::uint32_t>{12, 14}));
  EXPECT_TRUE(readBack.Bytes() == pageBytes);
  EXPECT_TRUE(spool.Eof());
}

TEST(EMFSpoolFormat, HeaderNamesAndVersion) {
  const std::u16string name = u"Form";
  // The name follows the fixed fields at offset 16. Its four characters take 8 bytes, the
  // terminator 2 and the filling 2, which makes the header size 28.
  std::string named = EMFTestU32(0x00010000) + EMFTestU32(28) + EMFTestU32(16) + EMFTestU32(0);
  for (char16_t c : name) named += EMFTestU16(c);
  named += EMFTestU16(0) + EMFTestU16(0);
  TMemStream namedStream(named.data(), static_cast<std::int64_t>(named.size()));
  TEMFSpool spool(namedStream, false);
  EXPECT_EQ(spool.Header().GetDocName(), "Form");
  EXPECT_EQ(spool.Header().GetOutput(), "");

  // A version that differs in its last bit is refused while the spool is being constructed.
  const std::string wrong = SpoolTestHeader(0x00010001);
  TMemStream wrongStream(wrong.data(), 16);
  ExpectRaises<Exception>([&] { TEMFSpool bad(wrongStream, false); }, "Invalid EMFSpool data");
  // A header size of 8 is less than the 16 bytes of the fixed fields, and this raises the overflow
  // error instead of wrapping round.
  const std::string small = EMFTestU32(0x00010000) + EMFTestU32(8) + EMFTestU32(0) + EMFTestU32(0);
  TMemStream smallStream(small.data(), 16);
  ExpectRaises<EIntOverflow>([&] { TEMFSpool bad(smallStream, false); }, "Arithmetic overflow");
}

TEST(EMFSpoolFormat, RecordRunningToTheEndEndsTheWalk) {
  // A size of 0x80000000 stands for all that is left: the record of type 14 behind it belongs to
  // its data and is not visited. The data is the stream without the 16 byte header and the 8 byte
  // record header.
  const std::string bytes = SpoolTestHeader() + EMFTestU32(12) + EMFTestU32(0x80000000) +
                            "rest of the stream" + SpoolTestRecord(14, std::string(8, '\0'));
  TMemStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  TEMFSpool spool(stream, false);
  spool.First();
  EXPECT_EQ(spool.DataRecord().DataSize(), std::int64_t(bytes.size()) - 24);
  spool.Next();
  EXPECT_TRUE(spool.Eof());
}

TEST(EMFSpoolFormat, EngineFontFilesStandOnTheirPadding) {
  // The id 0, three files of 5, 8 and 2 bytes, one filling word, then the files, each filled up to
  // a multiple of 4. The second file thus starts 8 behind the first, not 5.
  const std::string data = EMFTestU32(0) + EMFTestU32(3) + EMFTestU32(5) + EMFTestU32(8) +
                           EMFTestU32(2) + EMFTestU32(0) + "AAAAA" + std::string(3, '\0') +
                           "BBBBBBBB" + "CC" + std::string(2, '\0');
  const std::string bytes = SpoolTestHeader() + SpoolTestRecord(2, data);
  TMemStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  TEMFSpool spool(stream, false);
  spool.First();
  TEMFSpool_Data_Font_Engine& engine = spool.DataRecord().GetTrueType_Font();
  // Header 16, record header 8, id and count 8, three sizes 12 and 4 bytes of padding.
  EXPECT_EQ(engine.GetFilePosition(0), 48);
  EXPECT_EQ(engine.GetFilePosition(1), 56);
  EXPECT_EQ(engine.GetFilePosition(2), 64);
  EXPECT_EQ(engine.GetFileContent(1), "BBBBBBBB");
  TMemoryStream file;
  engine.SaveToStream(2, file);
  EXPECT_EQ(StreamText(file), "CC");
  // With three files the last index is 2, so 3 is the first one refused.
  ExpectRaises<Exception>([&] { engine.SaveToStream(3, file); }, "Invalid index");
}

TEST(EMFSpoolFormat, SubsetFontDataAndChecksums) {
  struct Case {
    std::string Data;
    std::string FontData;
    const char* Failure;
  };
  // The data begins with 8 bytes that are not font data: exactly 8 give an empty font, 12 give the
  // 4 bytes behind them, and 6 are too few, which must fail and not wrap to a huge length.
  const std::vector<Case> cases = {
      {EMFTestU32(1) + EMFTestU32(0), "", nullptr},
      {EMFTestU32(2) + EMFTestU32(0) + "font", "font", nullptr},
      {std::string(6, '\0'), "", "Arithmetic overflow"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Data.size());
    // The second record, type 7 with the bit 0x8000, points back at the first. It starts at 24 +
    // size, so an offset of 8 + size leads to 16.
    const std::string bytes = SpoolTestHeader() + SpoolTestRecord(7, test.Data) +
                              SpoolTestRecord(0x8000 | 7, EMFTestU32(8 + test.Data.size()) +
                                                              EMFTestU32(0));
    TMemStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TEMFSpool spool(stream, false);
    spool.First();
    spool.Next();
    auto read = [&] {
      TEMFSpool_Data_FontOffset& offset = spool.DataRecord().GetFontOffSet();
      // Checked in the failing case too: finding the font's record works there, and only reading
      // its data raises.
      EXPECT_EQ(offset.GetFontDefinitionPosition(), 16);
      return offset.GetFontDefinition().GetSubsetFont().FontData();
    };
    if (test.Failure)
      ExpectRaises<EIntOverflow>([&] { read(); }, test.Failure);
    else
      EXPECT_EQ(read(), test.FontData);
  }
  const std::uint8_t zeros[4] = {};
  // Data that sums to 0 is expected to give 2, not 0.
  EXPECT_EQ(EMFSpoolFontChecksum(zeros, 4), 2u);
  const std::uint8_t words[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  // The words are little-endian, here 1 and 2. The first counts 257 times once the second is
  // added, so the order of the words matters: 1 * 257 + 2 = 259.
  EXPECT_EQ(EMFSpoolFontChecksum(words, 8), 257u + 2u);
  // An id with 1 in first place accepts data without comparing a checksum, while 300 below is
  // compared and fails. An id created from data must accept that same data.
  EXPECT_TRUE((TUniversalFontId{1, 0}.Validate("anything")));
  EXPECT_FALSE((TUniversalFontId{300, 0}.Validate(std::string(8, '\1'))));
  EXPECT_TRUE((TUniversalFontId::Create(0, words, 8).Validate(std::string(
      reinterpret_cast<const char*>(words), 8))));
}

TEST(EMFSpoolFormat, ViewsCheckTheirRecordTypes) {
  struct Case {
    std::uint32_t Type;
    std::function<void(TEMFSpool_Data&)> View;
    const char* Failure;
  };
  // Each view is tried on a record of a neighbouring type. The 16 zero bytes of data give it
  // something to read, so the failure must come from the type check.
  const std::vector<Case> cases = {
      {13, [](TEMFSpool_Data& r) { r.GetPageContent(); }, "Record is not a page content record"},
      {12, [](TEMFSpool_Data& r) { r.GetDeviceMode(); }, "Record is not a devmode record"},
      {3, [](TEMFSpool_Data& r) { r.GetTrueType_Font(); },
       "Record is not a EMRI_ENGINE_FONT record"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Type);
    const std::string bytes = SpoolTestHeader() + SpoolTestRecord(test.Type, std::string(16, '\0'));
    TMemStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TEMFSpool spool(stream, false);
    spool.First();
    ExpectRaises<Exception>([&] { test.View(spool.DataRecord()); }, test.Failure);
  }
  // Here the type is right, but the data's first word is 1, and the TrueType view takes only 0.
  const std::string engine = SpoolTestHeader() + SpoolTestRecord(2, EMFTestU32(1) + EMFTestU32(0));
  TMemStream stream(engine.data(), static_cast<std::int64_t>(engine.size()));
  TEMFSpool spool(stream, false);
  spool.First();
  ExpectRaises<Exception>([&] { spool.DataRecord().GetTrueType_Font(); },
                          "Type1ID incorrect for True type");
}

// Sizes and offsets the stream states are its own claims: each is checked against the bytes there
// are before it is used.
TEST(EMFSpoolFormat, StatedSizesBeyondTheStreamFailWithoutReadingPast) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::function<void(TEMFSpool&)> Use;
    const char* Failure;
  };
  const std::string page = SpoolTestPage();
  std::string longPage = page;
  // Byte 48 of an EMF header holds the size of the whole metafile. Only this claim is changed; the
  // bytes themselves stay as they were.
  longPage.replace(48, 4, EMFTestU32(static_cast<std::uint32_t>(page.size()) + 1000));
  // The sizes fail at different moments, some when the record is opened, others when a view is
  // made or its content is fetched, so each case brings the call that must raise. The offset of
  // 5000 would lead from position 16 to before the stream.
  const std::vector<Case> cases = {
      {"record larger than the stream", SpoolTestHeader() + EMFTestU32(3) + EMFTestU32(1000) + "dm",
       [](TEMFSpool& s) { s.DataRecord(); }, "Stream read error"},
      {"engine font with a billion files",
       SpoolTestHeader() + SpoolTestRecord(2, EMFTestU32(0) + EMFTestU32(1000000000)),
       [](TEMFSpool& s) { s.DataRecord().GetTrueType_Font(); }, "Stream read error"},
      {"engine font file past the record",
       SpoolTestHeader() + SpoolTestRecord(2, EMFTestU32(0) + EMFTestU32(2) + EMFTestU32(4) +
                                                  EMFTestU32(4000) + "abcd"),
       [](TEMFSpool& s) { s.DataRecord().GetTrueType_Font(); }, "Stream read error"},
      {"page offset before the stream",
       SpoolTestHeader() + SpoolTestRecord(14, EMFTestU32(5000) + EMFTestU32(0)),
       [](TEMFSpool& s) { s.DataRecord().GetPageOffset().GetPageContentPosition(); },
       "Arithmetic overflow"},
      {"page offset of a short record", SpoolTestHeader() + SpoolTestRecord(14, EMFTestU32(1)),
       [](TEMFSpool& s) { s.DataRecord().GetPageOffset(); }, "Stream read error"},
      {"metafile longer than the stream", EMFSpoolOfPages({longPage}),
       [](TEMFSpool& s) {
         // The first record is the page itself; its offset record comes next.
         s.Next();
         TMetafile m;
         s.DataRecord().GetPageOffset().SaveToMetafile(m);
       },
       "Stream read error"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.Name);
    TMemStream stream(test.Bytes.data(), static_cast<std::int64_t>(test.Bytes.size()));
    TEMFSpool spool(stream, false);
    spool.First();
    // Caught by the common base class, since the cases raise different classes and only the
    // message is compared.
    try {
      test.Use(spool);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), test.Failure);
    }
  }
}

TEST(EMFSpoolFormat, DeviceModeIsWrittenAsLongAsItSaysAndReadBack) {
  // The two sizes stand at bytes 68 and 70: 76 for the fixed part and 4 for the driver's extra
  // bytes. The 68 bytes before them, the sizes and FFFF make 76, XTRA makes 80, and what follows
  // must not be written.
  std::string devMode(68, 'N');
  devMode += EMFTestU16(76) + EMFTestU16(4);
  devMode += std::string(4, 'F') + "XTRA";
  devMode += "ignored";
  TMemoryStream stream;
  TEMFSpoolWriter writer(stream, false);
  writer.WriteHeader();
  EXPECT_EQ(writer.AddEMRI_DEVMODE(devMode), 16 + 8 + 80);
  stream.SetPosition(0);
  TEMFSpool spool(stream, false);
  spool.First();
  EXPECT_EQ(spool.DataRecord().GetDeviceMode().GetDevMode(), devMode.substr(0, 80));
  // Cut at 70 bytes the second size is gone, so the length cannot be worked out and nothing can be
  // written.
  ExpectRaises<Exception>([&] { writer.AddEMRI_DEVMODE(devMode.substr(0, 70)); },
                          "Invalid device mode");
}

}  // namespace
}  // namespace halyard
