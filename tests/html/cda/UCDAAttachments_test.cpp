/*
 * Checks how an attachment of a clinical document holds its bytes and what is derived from them:
 * the media type from the name, the SHA-1 integrity check and the ordered file list. Content goes
 * in through LoadFromXML or LoadFromStream and comes back through GetFileContent. That getter also
 * moves the stream to its start, so the order of loads and reads decides where bytes land.
 */
#include "html/cda/UCDAAttachments.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Exception.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

std::string ContentOf(IClinicalDocumentFile& file) {
  TMemoryStream& content = file.GetFileContent();
  return std::string(content.Memory(), static_cast<std::size_t>(content.Size()));
}

TEST(CDAAttachments, MediaTypesByExtension) {
  struct Case {
    const char* name;
    const char* mediaType;
  };
  const Case cases[] = {
      {"scan.TIFF", "image/tiff"},          {"scan.tif", "image/tiff"},
      {"logo.Png", "image/png"},            {"a.jpg", "image/jpeg"},
      {"a.b.JPEG", "image/jpeg"},           {"x.gif", "image/gif"},
      {"report.Pdf", "application/pdf"},    {"notes.txt", "application/octet-stream"},
      {"png", ""},                          {"archive.png.zip", "application/octet-stream"},
  };
  // The text after the last dot decides, whatever its case: "a.b.JPEG" gives image/jpeg and
  // "archive.png.zip" the general type. A name without a dot gives an empty type.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TClinicalDocumentFile(c.name).GetMediaType(), c.mediaType);
  }
}

TEST(CDAAttachments, IntegrityCheckIsTheSHA1OfTheContentKeptOnceAsked) {
  TRef<TClinicalDocumentFile> file = MakeRef<TClinicalDocumentFile>("empty.txt");
  // SHA-1 of no bytes: da39a3ee5e6b4b0d3255bfef95601890afd80709.
  EXPECT_EQ(file->GetIntegrityCheck(), "2jmj7l5rSw0yVb/vlWAYkK/YBwk=");
  // The first request fixed the digest, so bytes loaded later leave it at that of no content; a
  // new object is needed to get the digest of "abc".
  file->LoadFromXML("abc");
  EXPECT_EQ(file->GetIntegrityCheck(), "2jmj7l5rSw0yVb/vlWAYkK/YBwk=");
  TRef<TClinicalDocumentFile> abc = MakeRef<TClinicalDocumentFile>("abc.txt");
  abc->LoadFromXML("abc");
  EXPECT_EQ(abc->GetIntegrityCheck(), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
  EXPECT_EQ(abc->GetFileContent().Position(), 0);
}

TEST(CDAAttachments, ContentHandedOutAtTheStartAndLoadsWriteAtThePosition) {
  TRef<TClinicalDocumentFile> file = MakeRef<TClinicalDocumentFile>("doc.xml");
  file->LoadFromXML("<a>Größe</a>");
  file->LoadFromXML("<b/>");
  TMemoryStream& content = file->GetFileContent();
  EXPECT_EQ(content.Position(), 0);
  // The literal is split after \x9F because a hex escape takes in further hex digits, and the e
  // that follows is one.
  EXPECT_EQ(ContentOf(*file), "<a>Gr\xC3\xB6\xC3\x9F" "e</a><b/>");  // UTF-8, no byte-order mark
  char sink[64];
  content.Read(sink, sizeof sink);
  EXPECT_EQ(file->GetFileContent().Position(), 0);
  // After GetFileContent the next load writes from the start again.
  file->LoadFromXML("<c/>");
  // The four bytes of the new load land on the old "<a>G"; what follows them is not compared.
  EXPECT_EQ(ContentOf(*file).substr(0, 4), "<c/>");
}

TEST(CDAAttachments, LoadFromStreamNeedsTheSourceAtItsStart) {
  TMemoryStream source;
  source.WriteBuffer("bytes", 5);
  TRef<TClinicalDocumentFile> file = MakeRef<TClinicalDocumentFile>("b.bin");
  // Writing left the source at position 5 with nothing more to read, and the load does not rewind
  // it.
  ExpectRaises<EReadError>([&] { file->LoadFromStream(source); }, "Stream read error");
  source.SetPosition(0);
  file->LoadFromStream(source);
  EXPECT_EQ(ContentOf(*file), "bytes");
}

TEST(CDAAttachments, ListKeepsOrderAndRefusesIndexesOutside) {
  TRef<TClinicalDocumentFileList> list = MakeRef<TClinicalDocumentFileList>();
  list->Add(MakeRef<TClinicalDocumentLogo>("logo.png"));
  list->Add(MakeRef<TClinicalDocumentFile>("report.pdf"));
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_TRUE(Supports<IClinicalDocumentLogo>(list->GetItems(0)));
  EXPECT_FALSE(Supports<IClinicalDocumentLogo>(list->GetItems(1)));
  EXPECT_EQ(list->GetItems(1)->GetFileName(), "report.pdf");
  ExpectRaises<EListError>([&] { list->GetItems(2); }, "List index out of bounds (2)");
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
}

TEST(CDAAttachments, MissingFileRaisesTheOpenError) {
  ExpectRaisesPrefix<EFOpenError>(
      [] { TClinicalDocumentFile::CreateFromFile("x.pdf", "/nonexistent/x.pdf"); },
      "Cannot open file \"/nonexistent/x.pdf\"");
}

}  // namespace
}  // namespace halyard
