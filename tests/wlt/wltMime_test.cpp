// MIME parts: content type and encoding by file name, the part list's look-ups, and the splitter
// of multipart bodies with its boundary rules and failures.
#include "wlt/wltMime.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"
#include "ebobj/EbobjExceptions.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// The file name is what follows the last "/" or "\", and the type comes from the last extension
// regardless of case, so "archive.tar.gz" counts as gz. An extension without a rule of its own
// becomes "application/" plus the extension with base64, while a name without one is plain text.
// The stored path stays exactly as given.
TEST(WltMime, FileNameSetsContentTypeAndEncoding) {
  struct Case {
    const char* Path;
    const char* FileName;
    const char* ContentType;
    const char* Encoding;
  } cases[] = {
      {"/data/out/scan.PDF", "scan.PDF", "application/pdf", "base64"},
      {"photo.jpg", "photo.jpg", "image/jpg", "base64"},
      {"icon.PNG", "icon.PNG", "image/png", "base64"},
      {"notes", "notes", "text/plain", "quoted-printable"},
      {"run.log", "run.log", "text/plain", "quoted-printable"},
      {"list.LST", "list.LST", "text/plain", "quoted-printable"},
      {"page.HTM", "page.HTM", "text/html", "quoted-printable"},
      {"page.html", "page.html", "text/html", "quoted-printable"},
      {"data.xml", "data.xml", "text/xml", "quoted-printable"},
      {"archive.tar.gz", "archive.tar.gz", "application/gz", "base64"},
      // A name from a form upload may carry the sender's Windows path.
      {"C:\\Users\\ann\\pic.bmp", "pic.bmp", "image/bmp", "base64"},
      {"", "", "text/plain", "quoted-printable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    TwltMessageParts parts;
    TwltAttachment& attachment = TwltAttachment::Create(parts, c.Path);
    EXPECT_EQ(attachment.StoredPathName(), c.Path);
    EXPECT_EQ(attachment.FileName(), c.FileName);
    EXPECT_EQ(attachment.ContentType(), c.ContentType);
    EXPECT_EQ(attachment.ContentEncoding(), c.Encoding);
  }
}

// A part that is not an attachment.
class TInlineNote : public TwltMessagePart {
 public:
  // The look-up test neither sends nor reads its parts, so these bodies can stay empty.
  void SendBase64Body(TwltTextConnection&) override {}
  void SendTextBody(TwltTextConnection&) override {}
  void SendQuotedPrintableBody(TwltTextConnection&) override {}
  std::unique_ptr<TStream> OpenStreamForReading() override { return nullptr; }
  void send(TwltTextConnection&) override {}
};

// The list takes ownership of the part passed to Add and gives back a reference to it. Content ids
// are compared with case, so "logo" and "Logo" name two parts and "LOGO" gives null. Items also
// demands an attachment: index 1 exists but holds a TInlineNote and raises a cast error, while
// index 2 is out of range and raises a list error.
TEST(WltMime, PartListLookups) {
  TwltMessageParts parts;
  TwltMemAttachment& first = TwltMemAttachment::Create(parts);
  first.SetContentId("logo");
  TwltMessagePart& note = parts.Add(std::make_unique<TInlineNote>());
  note.SetContentId("Logo");
  EXPECT_EQ(parts.Count(), 2);
  EXPECT_EQ(&parts.Items(0), &first);
  EXPECT_EQ(parts.GetByContentId("logo"), &first);
  EXPECT_EQ(parts.GetByContentId("Logo"), &note);
  EXPECT_EQ(parts.GetByContentId("LOGO"), nullptr);
  ExpectRaises<EInvalidCast>([&] { parts.Items(1); }, "Invalid class typecast");
  ExpectRaises<EListError>([&] { parts.Items(2); }, "List index out of bounds (2)");
  // The references first and note must not be used after this.
  parts.Clear();
  EXPECT_TRUE(parts.Empty());
}

TEST(WltMime, MemoryContentAndItsStream) {
  TwltMessageParts parts;
  TwltMemAttachment& part = TwltMemAttachment::Create(parts);
  // The length counts the zero byte in the middle; content is bytes, not a zero-terminated text.
  part.SetContentFromBuffer("abc\0d", 5);
  EXPECT_EQ(part.Content(), (std::vector<std::uint8_t>{'a', 'b', 'c', 0, 'd'}));
  std::unique_ptr<TStream> stream = part.OpenStreamForReading();
  EXPECT_EQ(stream->Size(), 5);
  // A null buffer is allowed with length 0 and empties the content.
  part.SetContentFromBuffer(nullptr, 0);
  EXPECT_TRUE(part.Content().empty());
}

// The rows below fill these members by position, and all of them are strings, so reordering the
// members would still compile and compare the wrong values.
struct ExpectedPart {
  std::string Name;
  std::string FileName;
  std::string ContentType;
  std::string Encoding;
  std::string ContentId;
  std::string Content;
};

void ExpectParts(const TwltMessageParts& parts, const std::vector<ExpectedPart>& expected) {
  // A wrong count ends this helper before Items could be asked for a part that is not there. The
  // calling test still goes on after it.
  ASSERT_EQ(parts.Count(), static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    // The splitter has to create memory attachments; for another kind of part this cast throws.
    auto& part = dynamic_cast<TwltMemAttachment&>(parts.Items(static_cast<int>(i)));
    EXPECT_EQ(part.Name(), expected[i].Name);
    EXPECT_EQ(part.FileName(), expected[i].FileName);
    EXPECT_EQ(part.ContentType(), expected[i].ContentType);
    EXPECT_EQ(part.ContentEncoding(), expected[i].Encoding);
    EXPECT_EQ(part.ContentId(), expected[i].ContentId);
    EXPECT_EQ(std::string(part.Content().begin(), part.Content().end()), expected[i].Content);
  }
}

TEST(WltMime, SplitsMultipartBodies) {
  using namespace std::string_literals;
  // The text before the first boundary and after the closing one belongs to no part. The line
  // break before a boundary goes with the boundary, so the first part is "Joe Blow" without CRLF.
  // The second part has a line break and a zero byte of its own, which must survive; the s suffix
  // keeps the zero byte from ending the string here.
  const std::string upload =
      "preamble to skip\r\n"
      "--AaB03x\r\n"
      "Content-Disposition: form-data; name=\"field1\"\r\n"
      "\r\n"
      "Joe Blow\r\n"
      "--AaB03x\r\n"
      "Content-Type: text/plain\r\n"
      "Content-Disposition: form-data; name=\"pics\"; filename=\"file1.png\"\r\n"
      "Content-ID: <part2@here>\r\n"
      "\r\n"
      "\x89PNG\r\n\x1a\n\0bytes\r\n"
      "--AaB03x--\r\n"
      "epilogue"s;
  // In the upload, file1.png turns the earlier text/plain into image/png with base64. Without a
  // file name the stated type stands and the encoding stays quoted-printable, as for
  // application/hl7. Blanks around header values go, angle brackets of a content id stay, and a
  // part may have neither headers nor content.
  struct Case {
    const char* Name;
    std::string ContentType;
    std::string Data;
    std::vector<ExpectedPart> Parts;
  } cases[] = {
      {"quoted boundary, preamble, binary content; a file name outranks an earlier type",
       "multipart/form-data; boundary=\"AaB03x\"", upload,
       {{"field1", "", "text/plain", "quoted-printable", "", "Joe Blow"},
        {"pics", "file1.png", "image/png", "base64", "<part2@here>",
         "\x89PNG\r\n\x1a\n\0bytes"s}}},
      {"bare boundary among other parameters; a later boundary wins",
       "multipart/mixed;; charset=x ;boundary=zz; boundary=AaB03x", upload,
       {{"field1", "", "text/plain", "quoted-printable", "", "Joe Blow"},
        {"pics", "file1.png", "image/png", "base64", "<part2@here>",
         "\x89PNG\r\n\x1a\n\0bytes"s}}},
      {"no boundary in the data adds nothing", "multipart/mixed; boundary=other", upload, {}},
      {"empty data", "multipart/mixed; boundary=b", "", {}},
      {"Content-Id spelling, a type line, an empty part",
       "multipart/related; boundary=b",
       "--b\r\nContent-Id:  cid1 \r\nContent-Type:  application/hl7 \r\nX-Other: 1\r\n\r\n"
       "MSH|\r\n--b\r\n\r\n\r\n--b--",
       {{"", "", "application/hl7", "quoted-printable", "cid1", "MSH|"},
        {"", "", "text/plain", "quoted-printable", "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TwltMessageParts parts;
    parts.ExtractMultiPartDocument(c.ContentType, c.Data);
    ExpectParts(parts, c.Parts);
  }
}

// A part joins the list before the search for the next boundary can fail. So the data without a
// closing boundary keeps both "one" and "two", and even a part cut off within its header counts. A
// caller that catches the exception finds these parts in its list.
TEST(WltMime, SplitterFailuresKeepThePartsTakenSoFar) {
  struct Case {
    const char* Name;
    std::string ContentType;
    std::string Data;
    // The exception class is given by name, since the rows of one table expect different classes.
    const char* ClassName;
    const char* Message;
    int PartsKept;
  } cases[] = {
      {"no boundary parameter", "multipart/mixed; charset=x", "--b\r\n", "Exception",
       "no boundary specified for multipart document.", 0},
      {"empty boundary value", "multipart/mixed; boundary=\"\"", "--\r\n", "Exception",
       "no boundary specified for multipart document.", 0},
      {"boundary line followed by a space", "multipart/mixed; boundary=b",
       "--b\r\n\r\none\r\n--b \r\n\r\ntwo\r\n--b--", "EQDException", "bad content boundary - --b ",
       1},
      {"no closing boundary", "multipart/mixed; boundary=b", "--b\r\n\r\none\r\n--b\r\n\r\ntwo",
       "Exception", "missing content boundary", 2},
      {"part cut off in its header", "multipart/mixed; boundary=b", "--b\r\nContent-Type: x",
       "Exception", "missing content boundary", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TwltMessageParts parts;
    ExpectRaisesClass([&] { parts.ExtractMultiPartDocument(c.ContentType, c.Data); },
                      c.ClassName, c.Message);
    EXPECT_EQ(parts.Count(), c.PartsKept);
  }
}

// "ignored" is 7 bytes long, so reading starts right at the first boundary. Afterwards the stream
// stands at its end.
TEST(WltMime, StreamFormReadsFromThePosition) {
  TStringStream stream("ignored--b\r\n\r\nbody\r\n--b--");
  stream.SetPosition(7);
  TwltMessageParts parts;
  parts.ExtractMultiPartDocument("multipart/mixed; boundary=b", stream);
  ExpectParts(parts, {{"", "", "text/plain", "quoted-printable", "", "body"}});
  EXPECT_EQ(stream.Position(), stream.Size());

  // An empty stream adds nothing and raises nothing, even for a content type without a boundary,
  // which raises when there is data. The count stays 1 because extracting appends to the list and
  // does not clear it.
  TStringStream empty("");
  parts.ExtractMultiPartDocument("multipart/mixed; boundary=b", empty);
  parts.ExtractMultiPartDocument("multipart/mixed", empty);
  EXPECT_EQ(parts.Count(), 1);
}

}  // namespace
}  // namespace halyard
