// RFC 822 messages: addresses read and written, recipient lists, and the message written byte for
// byte onto a text connection, with and without attachments, with no way for a value to start a
// header or SMTP line of its own.
#include "wlt/wltMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <vector>

#include "core/Exception.h"
#include "ebobj/EbobjExceptions.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "wlt/MemoryTransport.h"
#include "wlt/wltSockAddr.h"
#include "wlt/wltTextConnection.h"
#include "wlt/wltUtil.h"

namespace halyard {
namespace {

// Each row is parsed, its three parts compared, and the text written back compared with Written.
// That output is then parsed again and must write the same text, so the written form is stable.
// The row "bob" loses its user name on the way: with no domain the output is empty, and the second
// pass compares empty with empty.
TEST(WltMessage, AddressTextReadsDisplayNameAndAddress) {
  struct Case {
    const char* Text;
    const char* DisplayName;
    const char* UserName;
    const char* Domain;
    // What Text() gives, which need not equal the input. A display name without an address keeps
    // the separating blank, so "Display Only" is written with a space after the closing quote.
    const char* Written;
  } cases[] = {
      {"\"Ann Lee\" <ann@example.org>", "Ann Lee", "ann", "example.org",
       "\"Ann Lee\" <ann@example.org>"},
      {"ann@example.org", "", "ann", "example.org", "<ann@example.org>"},
      {"<ann@example.org>", "", "ann", "example.org", "<ann@example.org>"},
      // Only the first word counts when it is not a quoted name.
      {"ann@example.org and more", "", "ann", "example.org", "<ann@example.org>"},
      // Blanks around the parts go; a run of "@" counts as one.
      {"\"Ann\"\t bob @@ host ", "Ann", "bob", "host", "\"Ann\" <bob@host>"},
      // Without a domain there is no address to write.
      {"bob", "", "bob", "", ""},
      {"\"Display Only\"", "Display Only", "", "", "\"Display Only\" "},
      // An "@" inside double quotes belongs to the user name.
      {"\"a@b\"@host", "", "\"a@b\"", "host", "<\"a@b\"@host>"},
      {"\"", "", "\"", "", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    TwltRFC822Address address(c.Text);
    EXPECT_EQ(address.DisplayName(), c.DisplayName);
    EXPECT_EQ(address.UserName(), c.UserName);
    EXPECT_EQ(address.Domain(), c.Domain);
    EXPECT_EQ(address.Text(), c.Written);
    // What Text writes reads back the same.
    TwltRFC822Address again(address.Text());
    EXPECT_EQ(again.Text(), c.Written);
  }
}

// A text without a quoted name replaces only the user name and domain, so "Old Name" survives
// SetText("new@other"). SetAddress trims its value and replaces both parts: "  solo  " has no "@",
// so the domain "other" is gone afterwards. Address() then still gives "solo", while Text() writes
// no address for such an entry.
TEST(WltMessage, BareAddressLeavesTheDisplayName) {
  TwltRFC822Address address("\"Old Name\" <old@host>");
  address.SetText("new@other");
  EXPECT_EQ(address.Text(), "\"Old Name\" <new@other>");
  EXPECT_EQ(address.Address(), "new@other");
  address.SetAddress("  solo  ");
  EXPECT_EQ(address.Address(), "solo");
  EXPECT_EQ(address.Domain(), "");
}

// SetEMailAddresses replaces the list, so "stale@host" is gone. The text splits into "a@x", an
// empty piece, the quoted name with its address, " b@z" and another empty piece. Empty pieces are
// dropped, which leaves three entries.
TEST(WltMessage, RecipientListSplitsAtCommasOutsideQuotes) {
  TwltRecipients recipients;
  recipients.Add("stale@host");
  recipients.SetEMailAddresses("a@x,,\"Lee, Ann\" <ann@y>, b@z,");
  ASSERT_EQ(recipients.Count(), 3);
  EXPECT_EQ(recipients.Items(1).DisplayName(), "Lee, Ann");
  // Pieces are not trimmed: a leading space leaves the user name empty.
  EXPECT_EQ(recipients.Items(2).UserName(), "");
  // The third entry has no user name and writes nothing, but its separating comma stays, so the
  // joined text ends in ",".
  EXPECT_EQ(recipients.EMailAddresses(), "<a@x>,\"Lee, Ann\" <ann@y>,");
  // With three entries the last valid index is 2, so 3 is the first one that must raise.
  ExpectRaises<EListError>([&] { recipients.Items(3); }, "List index out of bounds (3)");
}

// A message written onto a text connection over memory, with a fixed tick count.
class MessageOutput : public ::testing::Test {
 protected:
  // The fixed tick count makes the Message-ID predictable: MessageId() expects 0xBEEF as the eight
  // digits 0000BEEF. Connection is only given a pointer to Memory, so Memory has to outlive it.
  void SetUp() override {
    Connection.SetTransport(&Memory);
    SetTickSource([] { return 0xBEEFu; });
  }
  // The tick source lives outside the fixture, so it has to be reset here; otherwise later tests
  // in the same process would go on seeing 0xBEEF.
  void TearDown() override { SetTickSource({}); }

  // The flush comes before TakeOutput because the connection may still hold bytes that have not
  // reached Memory. Taking the output also empties it, so a test that sends several times gets
  // each message on its own.
  std::string Send() {
    Message.send(Connection);
    Connection.flush();
    return Memory.TakeOutput();
  }

  // The output with the date and the boundary, checked for their form, put as "<date>" and
  // "BOUNDARY".
  std::string Normalised(std::string output) {
    // A match refers into the string it searched, so its position and length are read before
    // output is changed, and nothing is read from it afterwards.
    std::smatch date;
    // EXPECT is used because ASSERT only works in functions that return void. A missing or
    // malformed date is reported with the whole output, and the function goes on to the boundary.
    EXPECT_TRUE(std::regex_search(
        output, date,
        std::regex("\r\nDate: ([A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} \\d{2}:\\d{2}:\\d{2} "
                   "-0000)\r\n")))
        << output;
    // Group 1 is the value alone, so the header name and both line breaks stay in place for the
    // comparison.
    if (!date.empty()) output.replace(date.position(1), date.length(1), "<date>");
    std::smatch boundary;
    // Finding no boundary is no failure here: a message without attachments has none, and only its
    // date is replaced.
    if (std::regex_search(output, boundary, std::regex("boundary=\"([^\"]*)\""))) {
      // This must be a copy, since the loop below changes the string that the match points into.
      std::string found = boundary[1];
      EXPECT_TRUE(std::regex_match(
          found, std::regex("----=_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
          << found;
      // The boundary occurs in the header, before each part and at the end, and all of these must
      // be the same text to become "BOUNDARY". The search resumes at the replacement; a boundary
      // of the checked form starts with "-", which "BOUNDARY" does not contain, so the replacement
      // is not matched again.
      for (std::size_t at = output.find(found); at != std::string::npos;
           at = output.find(found, at))
        output.replace(at, found.size(), "BOUNDARY");
    }
    return output;
  }

  // The host part is asked for at run time, so the expected text fits whatever machine runs the
  // test.
  std::string MessageId() const { return "Message-ID: <0000BEEF@" + LocalHostIP() + ">\r\n"; }

  // Declared before Connection, so it is destroyed after it and the connection's pointer stays
  // valid to the end.
  TMemoryTransport Memory;
  TwltTextConnection Connection;
  TwltRFC822Message Message;
};

// "bob" has no domain and writes nothing, which leaves two commas in a row in the To line. In the
// body a leading dot is doubled, "." to ".." and ".hidden" to "..hidden", since a lone dot would
// end the mail in SMTP. The closing dot line is not part of what send writes: the output stops
// after "end".
TEST_F(MessageOutput, WithoutAttachmentsThereAreNoMimeLines) {
  Message.Recipients().SetEMailAddresses("ann@example.org,bob,\"Cy\" <cy@example.org>");
  Message.From().SetText("\"Halyard Sender\" <send@example.org>");
  Message.SetSubject("Results");
  for (const char* line : {"Hello", ".", ".hidden", "", "end"}) Message.Body().Add(line);
  EXPECT_EQ(Normalised(Send()),
            "To: <ann@example.org>,,\"Cy\" <cy@example.org>\r\n"
            "From: \"Halyard Sender\" <send@example.org>\r\n"
            "Subject: Results\r\n"
            "Date: <date>\r\n" +
                MessageId() +
                "X-Mailer: WLT SMTP Sender\r\n"
                "\r\n"
                "Hello\r\n"
                "..\r\n"
                "..hidden\r\n"
                "\r\n"
                "end\r\n");
}

// Cc and Sender appear between From and Subject only when they are filled, as the test above shows
// by their absence. Subject is written even when empty. Custom headers follow X-Mailer in the
// order they were added.
TEST_F(MessageOutput, CopiesSenderAndCustomHeadersBelongToTheHeader) {
  Message.Recipients().Add("ann@example.org");
  Message.From().SetText("send@example.org");
  Message.CCList().SetEMailAddresses("cc@example.org,\"Dee\" <dee@example.org>");
  Message.Sender().SetText("\"Desk\" <desk@example.org>");
  Message.AddHeader("X-Priority: 1");
  Message.AddHeader("Reply-To: desk@example.org");
  // Headers() is a separate list from the one AddHeader fills, and send ignores it.
  Message.Headers().Add("X-Kept: not written");
  Message.Body().Add("body");
  EXPECT_EQ(Normalised(Send()),
            "To: <ann@example.org>\r\n"
            "From: <send@example.org>\r\n"
            "Cc: <cc@example.org>,\"Dee\" <dee@example.org>\r\n"
            "Sender: \"Desk\" <desk@example.org>\r\n"
            "Subject: \r\n"
            "Date: <date>\r\n" +
                MessageId() +
                "X-Mailer: WLT SMTP Sender\r\n"
                "X-Priority: 1\r\n"
                "Reply-To: desk@example.org\r\n"
                "\r\n"
                "body\r\n");
}

// The body becomes the first part and the attachments follow in the order they were created.
// Base64 turns the six bytes of the PDF into "JVBERgAB". Quoted-printable content without a final
// line break ends in "=", a soft break, so that the line break before the next boundary is not
// taken for content.
TEST_F(MessageOutput, AttachmentsMakeAMultipartMixedMessage) {
  ScopedFolder folder("wlt-message");
  // The length is given because the content holds a zero byte: four characters of "%PDF", then 0
  // and 1, make 6. Without it the string would end after "%PDF".
  TwltAttachment::Create(Message.MessageParts(),
                         folder.Write("scan.PDF", std::string("%PDF\0\1", 6)));
  TwltAttachment::Create(Message.MessageParts(), folder.Write("photo.jpg", "\xFF\xD8\xFF"));
  TwltAttachment::Create(Message.MessageParts(), folder.Write("notes", "two words"));
  TwltMemAttachment& xml = TwltMemAttachment::Create(Message.MessageParts());
  xml.SetFileName("data.xml");
  xml.SetContentFromBuffer("<a/>", 4);
  // Neither base64 nor quoted-printable: plain 7-bit lines.
  TwltMemAttachment& log = TwltMemAttachment::Create(Message.MessageParts());
  log.SetFileName("run.log");
  // Set after the file name, because the name chooses a content type and encoding of its own.
  log.SetContentEncoding("7bit");
  // Two lines of 8 characters and the line break between them make 18 bytes.
  log.SetContentFromBuffer("line one\r\nline two", 18);

  Message.Recipients().Add("ann@example.org");
  Message.From().SetText("send@example.org");
  Message.SetSubject("Files");
  Message.Body().Add("See attached.");
  EXPECT_EQ(Normalised(Send()),
            "To: <ann@example.org>\r\n"
            "From: <send@example.org>\r\n"
            "Subject: Files\r\n"
            "Date: <date>\r\n" +
                MessageId() +
                "X-Mailer: WLT SMTP Sender\r\n"
                "MIME-version: 1.0\r\n"
                "Content-type: multipart/mixed; boundary=\"BOUNDARY\"\r\n"
                "\r\n"
                "This is a message with multiple parts in MIME format.\r\n"
                "--BOUNDARY\r\n"
                "Content-Type: text/plain\r\n"
                "\r\n"
                "See attached.\r\n"
                "--BOUNDARY\r\n"
                "Content-Type: application/pdf\r\n"
                "Content-Transfer-Encoding: base64\r\n"
                "Content-Disposition: attachment; filename=\"scan.PDF\"\r\n"
                "\r\n"
                "JVBERgAB\r\n"
                "--BOUNDARY\r\n"
                "Content-Type: image/jpg\r\n"
                "Content-Transfer-Encoding: base64\r\n"
                "Content-Disposition: attachment; filename=\"photo.jpg\"\r\n"
                "\r\n"
                "/9j/\r\n"
                "--BOUNDARY\r\n"
                "Content-Type: text/plain\r\n"
                "Content-Transfer-Encoding: quoted-printable\r\n"
                "Content-Disposition: attachment; filename=\"notes\"\r\n"
                "\r\n"
                "two words=\r\n"
                "--BOUNDARY\r\n"
                "Content-Type: text/xml\r\n"
                "Content-Transfer-Encoding: quoted-printable\r\n"
                "Content-Disposition: attachment; filename=\"data.xml\"\r\n"
                "\r\n"
                "<a/>=\r\n"
                "--BOUNDARY\r\n"
                "Content-Type: text/plain\r\n"
                "Content-Transfer-Encoding: 7bit\r\n"
                "Content-Disposition: attachment; filename=\"run.log\"\r\n"
                "\r\n"
                "line one\r\n"
                "line two\r\n"
                "--BOUNDARY--\r\n");
}

TEST_F(MessageOutput, LongAddressLinesFoldAtBlanks) {
  std::string list;
  // Two-digit numbers keep every entry at 27 characters. Sixty entries and 59 commas make 1,679
  // characters, well over one line of 998, so at least one fold is needed.
  for (int i = 10; i < 70; ++i)
    list += (list.empty() ? "" : ",") + ("\"Name " + std::to_string(i) + "\" <n" +
                                         std::to_string(i) + "@example.org>");
  Message.Recipients().SetEMailAddresses(list);
  std::string output = Send();
  // The From line is written even though no author is set, and it marks the end of the folded To
  // value.
  std::string toLines = output.substr(0, output.find("\r\nFrom: "));
  std::size_t firstBreak = toLines.find("\r\n");
  // The checks below index from firstBreak, so the test has to stop here if there was no fold.
  ASSERT_NE(firstBreak, std::string::npos);
  // The offset of the first CRLF equals the length of the first line without it, which is how the
  // limit of 998 is counted.
  EXPECT_LE(firstBreak, 998u);
  // The continuation starts with the blank the line was folded at, so it unfolds to the value.
  EXPECT_EQ(toLines[firstBreak + 2], ' ');
  std::string unfolded = toLines;
  // Only the line breaks are removed. The blank after each one belongs to the value, so the
  // original list comes back exactly.
  for (std::size_t at = unfolded.find("\r\n"); at != std::string::npos; at = unfolded.find("\r\n"))
    unfolded.erase(at, 2);
  EXPECT_EQ(unfolded, "To: " + list);
}

// Entries are split into lines before dots are doubled, so a "." line inside an entry is caught
// too. A break at the end of an entry leaves one more empty line. Cutting at 998 also happens
// before doubling is settled: 998 "x" and a dot give a second line "..". The added dot counts
// towards the limit: ".." and 996 "y" fill the first line, and the other 4 "y" go to the next.
TEST_F(MessageOutput, BodyEntriesNeverEndTheMailEarly) {
  struct Case {
    const char* Name;
    std::string Entry;
    std::string Written;
  } cases[] = {
      {"line breaks inside an entry", "first\r\n.\r\nQUIT", "first\r\n..\r\nQUIT\r\n"},
      {"lone CR and LF", "a\rb\nc\r\n", "a\r\nb\r\nc\r\n\r\n"},
      {"a cut that leaves a dot first", std::string(998, 'x') + ".\r\n",
       std::string(998, 'x') + "\r\n..\r\n\r\n"},
      {"a long dotted line stays within 998", "." + std::string(1000, 'y'),
       ".." + std::string(996, 'y') + "\r\nyyyy\r\n"},
      {"text in the system code page", "caf\xC3\xA9", "caf\xE9\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Message.Body().Clear();
    Message.Body().Add(c.Entry);
    std::string output = Send();
    // The first empty line ends the header; the 4 steps over its two line breaks to the first byte
    // of the body.
    std::size_t bodyStart = output.find("\r\n\r\n") + 4;
    EXPECT_EQ(output.substr(bodyStart), c.Written);
  }
}

// send has to check every header value, those of the parts included, before its first write. A
// refusal halfway would leave part of a mail on the connection.
TEST_F(MessageOutput, LineBreaksInHeaderValuesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* Name;
    // Puts one bad value into a message that is otherwise complete, so the exception can be put
    // down to that value.
    std::function<void(TwltRFC822Message&)> Spoil;
  } cases[] = {
      {"recipient display name",
       [](TwltRFC822Message& m) { m.Recipients().Add("\"Ann\r\nBcc: x@evil\" <ann@example.org>"); }},
      {"author domain", [](TwltRFC822Message& m) { m.From().SetDomain("example.org\nBcc: x"); }},
      {"copy recipient", [](TwltRFC822Message& m) { m.CCList().Add("cc@example.org\r"); }},
      {"sender",
       [](TwltRFC822Message& m) {
         // The full address comes first so that the domain is set; without a domain the address
         // would not be written at all.
         m.Sender().SetText("desk@example.org");
         m.Sender().SetUserName("desk\r\nRCPT TO:<x>");
       }},
      {"subject", [](TwltRFC822Message& m) { m.SetSubject("Hi\r\n.\r\nQUIT"); }},
      {"custom header", [](TwltRFC822Message& m) { m.AddHeader("X-A: 1\r\n\r\nforged body"); }},
      {"attachment file name",
       [](TwltRFC822Message& m) {
         TwltMemAttachment::Create(m.MessageParts()).SetFileName("a\r\n.png");
       }},
      {"part content type",
       [](TwltRFC822Message& m) {
         TwltMemAttachment::Create(m.MessageParts()).SetContentType("text/plain\nX: y");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The message is shared by all rows, so recipients, headers and parts spoiled by the row
    // before must go. SetText below then replaces the author's spoiled domain.
    Message.Clear();
    Message.Recipients().Add("ann@example.org");
    Message.From().SetText("send@example.org");
    Message.Body().Add("body");
    c.Spoil(Message);
    ExpectRaises<EwltException>([&] { Message.send(Connection); }, "Invalid header value");
    // Without this flush, header bytes still waiting in the connection would not show up in the
    // check for empty output.
    Connection.flush();
    EXPECT_EQ(Memory.TakeOutput(), "");
  }
}

// Create accepts a path that does not exist, as the file is opened only when the message is sent.
// Only the start of the error text is compared.
TEST_F(MessageOutput, AMissingAttachmentFileFailsTheSend) {
  ScopedFolder folder("wlt-message");
  TwltAttachment::Create(Message.MessageParts(), folder.File("gone.pdf"));
  ExpectRaisesPrefix<EFOpenError>([&] { Message.send(Connection); }, "Cannot open file");
}

// Because display names outlast Clear, and a bare address leaves the display name alone, a message
// that is reused with just "new@host" as its author would still carry the old name.
TEST(WltMessage, ClearEmptiesTheMessageButKeepsDisplayNames) {
  TwltRFC822Message message;
  message.From().SetText("\"Author\" <a@host>");
  message.Sender().SetText("\"Desk\" <d@host>");
  message.Recipients().Add("r@host");
  message.CCList().Add("c@host");
  message.AddHeader("X-A: 1");
  message.Headers().Add("X-B: 2");
  message.Body().Add("text");
  TwltMemAttachment::Create(message.MessageParts());
  message.Clear();
  EXPECT_TRUE(message.Recipients().Empty());
  EXPECT_TRUE(message.CCList().Empty());
  EXPECT_EQ(message.CustomHeaders().Count(), 0);
  EXPECT_EQ(message.Headers().Count(), 0);
  EXPECT_EQ(message.Body().Count(), 0);
  EXPECT_TRUE(message.MessageParts().Empty());
  EXPECT_EQ(message.From().Text(), "\"Author\" ");
  EXPECT_EQ(message.Sender().DisplayName(), "Desk");
  EXPECT_EQ(message.Sender().Address(), "");
}

}  // namespace
}  // namespace halyard
