// The queue file of a queued e-mail: the exact bytes of the tagged layout, the tag each string
// gets, round trips, files of older versions and damaged files.
#include "email/QueuedMessage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/Exception.h"
#include "core/IoFaultInjection.h"
#include "core/Streams.h"
#include "support/ByteSweep.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char ch : bytes) {
    out += digits[ch >> 4];
    out += digits[ch & 15];
  }
  return out;
}

void Fill(TBaseMessage& message) {
  message.Mailserver = "mail.example";
  message.MailFrom = "client@example";
  message.Subject = "Zoë – Übersicht";
  message.MessageBody = std::string(300, 'b');
  message.FailCount = 40000;
  message.CreationDate = 46000.5;
  message.SetMailTo({"z@example", "a@example", "z@example", ""});
  message.SetMailCC({"cc@example"});
  message.SetAttachment(2, "third");
  message.SetAttachmentFileNames(0, "report.txt");
  message.MessageHeaders = {"X-Priority: 1"};
  message.FileExtension = "";
  message.ConnectFailures = -200;
}

TEST(QueuedMessage, ExactBytes) {
  TBaseMessage message;
  message.Mailserver = "m";
  message.MailFrom = "";
  message.Subject = "éa";
  message.MessageBody = "b";
  message.FailCount = 300;
  message.CreationDate = 2.5;
  message.SetMailTo({"t"});
  message.SetAttachment(1, "x");
  message.ConnectFailures = -1;
  EXPECT_EQ(Hex(message.AsString()),
            "06016d"                // Mailserver: short ASCII
            "1200000000"            // MailFrom: empty, UTF-16 form
            "1403000000c3a961"      // Subject: UTF-8
            "060162"                // MessageBody
            "032c01"                // FailCount 300: two bytes
            "110000000000000440"    // CreationDate 2.5
            "01060174" "00"         // MailTo
            "01" "00"               // MailCC
            "01120000000006017800"  // Attachment: empty hole, then "x"
            "01" "00"               // MessageHeaders
            "01" "00"               // AttachmentFileNames
            "0604" "2e484c37"       // FileExtension ".HL7"
            "02ff");                // ConnectFailures -1
}

TEST(QueuedMessage, StringTagTable) {
  struct Case {
    const char* Name;
    std::string Text;
    int Tag;
  };
  const Case cases[] = {
      {"short ASCII", "abc", 6},
      {"255 ASCII bytes", std::string(255, 'a'), 6},
      {"256 ASCII bytes", std::string(256, 'a'), 12},
      {"non-ASCII Latin", "Müller", 20},
      {"long non-ASCII", std::string(300, 'a') + "é", 20},
      {"CJK: three bytes a unit", "日本", 18},
      {"two-byte letters only", "éé", 18},
      {"empty", "", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(QueueStringTag(c.Text), c.Tag);
    TBaseMessage message;
    message.Subject = c.Text;
    TBaseMessage read;
    read.LoadFromString(message.AsString());
    EXPECT_EQ(read.Subject, c.Text);
  }
}

// Whatever a file holds is read as UTF-8 text that is written back the same way: single-byte
// strings in the system code page, ill-formed UTF-8 and unpaired surrogates as U+FFFD.
TEST(QueuedMessage, StringsOfAnyBytesReadAsTextThatRoundTrips) {
  struct Case {
    const char* Name;
    std::string Stored;  // the string's bytes, tag first
    std::string Text;
  };
  const Case cases[] = {
      {"short string with a code-page byte", std::string("\x06\x03Z\xE9" "e", 5), "Zée"},
      {"long string with a code-page byte", std::string("\x0C\x02\0\0\0\x80!", 7), "€!"},
      {"ill-formed UTF-8", std::string("\x14\x02\0\0\0\xC3(", 7), "\xEF\xBF\xBD("},
      {"unpaired surrogate", std::string("\x12\x02\0\0\0\x00\xD8\x41\x00", 9),
       "\xEF\xBF\xBD" "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBaseMessage empty;
    // The mail server is the first string of the file; an empty one takes 5 bytes (tag 18).
    const std::string bytes = c.Stored + empty.AsString().substr(5);
    TBaseMessage read;
    read.LoadFromString(bytes);
    EXPECT_EQ(read.Mailserver, c.Text);
    TBaseMessage again;
    again.LoadFromString(read.AsString());
    EXPECT_EQ(again.AsString(), read.AsString());
  }
}

TEST(QueuedMessage, RoundTripThroughAFile) {
  ScopedFolder folder;
  const std::string path = folder.Path() + "/00000001-1.HL7";
  TBaseMessage message;
  Fill(message);
  message.SaveToFile(path);
  TBaseMessage read;
  read.LoadFromFile(path);
  EXPECT_EQ(read.Mailserver, message.Mailserver);
  EXPECT_EQ(read.MailFrom, message.MailFrom);
  EXPECT_EQ(read.Subject, message.Subject);
  EXPECT_EQ(read.MessageBody, message.MessageBody);
  EXPECT_EQ(read.FailCount, 40000);
  EXPECT_EQ(read.CreationDate, 46000.5);
  EXPECT_EQ(read.MailTo(), (std::vector<std::string>{"", "a@example", "z@example"}));
  EXPECT_EQ(read.MailCC(), message.MailCC());
  EXPECT_EQ(read.AttachmentCount(), 3u);
  EXPECT_EQ(read.GetAttachment(0), "");
  EXPECT_EQ(read.GetAttachment(2), "third");
  EXPECT_EQ(read.GetAttachmentFileNames(0), "report.txt");
  EXPECT_EQ(read.MessageHeaders, message.MessageHeaders);
  EXPECT_EQ(read.FileExtension, "") << "an empty extension is kept";
  EXPECT_EQ(read.ConnectFailures, -200);
  EXPECT_EQ(read.AsString(), message.AsString());
  // Only the queue file is left in the folder: no temporary file of the writer.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "00000001-1.HL7");
  }
  EXPECT_EQ(files, 1);
}

// A rewrite that fails at any I/O call leaves the earlier file whole, and no other queue file.
TEST(QueuedMessage, FailedRewriteLeavesTheEarlierFile) {
  ScopedFolder folder;
  const std::string path = folder.Path() + "/00000001-1.HL7";
  TBaseMessage earlier;
  earlier.Subject = "earlier";
  earlier.SaveToFile(path);
  TBaseMessage later;
  Fill(later);
  for (int call = 1;; ++call) {
    SCOPED_TRACE(call);
    ArmIoFault(call);
    bool raised = false;
    try {
      later.SaveToFile(path);
    } catch (const Exception&) {
      raised = true;
    }
    const bool fired = DisarmIoFault();
    TBaseMessage read;
    read.LoadFromFile(path);
    int queueFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      queueFiles += entry.path().extension() == ".HL7";
    }
    EXPECT_EQ(queueFiles, 1);
    if (!fired) {
      EXPECT_FALSE(raised);
      EXPECT_EQ(read.AsString(), later.AsString());
      break;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(read.Subject, "earlier");
    earlier.SaveToFile(path);
  }
}

// A file written before the extension and the connect failures were stored.
TEST(QueuedMessage, OlderFileWithoutTheLastTwoItems) {
  TBaseMessage message;
  Fill(message);
  std::string bytes = message.AsString();
  const std::string tail("\x12\x00\x00\x00\x00\x03\x38\xff", 8);  // "" and -200
  ASSERT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  bytes.resize(bytes.size() - 8);
  TBaseMessage read;
  read.FileExtension = "stale";
  read.ConnectFailures = 7;
  read.LoadFromString(bytes);
  EXPECT_EQ(read.FileExtension, ".HL7");
  EXPECT_EQ(read.ConnectFailures, 0);
  EXPECT_EQ(read.Subject, message.Subject);
}

TEST(QueuedMessage, DamagedFilesRaiseAndLeaveTheMessage) {
  TBaseMessage message;
  Fill(message);
  const std::string bytes = message.AsString();
  const std::size_t olderEnd = bytes.size() - 8;
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  std::vector<Case> cases = {
      {"empty file", ""},
      {"unknown string tag", "\x07" + bytes.substr(1)},
      {"length beyond the end", std::string("\x0c\xff\xff\xff\x7f", 5) + bytes.substr(1)},
      {"UTF-16 count beyond the end", std::string("\x12\xff\xff\xff\xff", 5) + bytes.substr(1)},
      {"list never closed", bytes.substr(0, bytes.find("z@example") + 9)},
  };
  for (std::size_t cut = 1; cut < olderEnd; cut += 7) {
    cases.push_back({"cut short", bytes.substr(0, cut)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name + std::string(" ") + std::to_string(c.Bytes.size()));
    TBaseMessage read;
    read.Subject = "kept";
    ExpectRaises<EReadError>([&] { read.LoadFromString(c.Bytes); }, kQueueFileDamaged);
    EXPECT_EQ(read.Subject, "kept");
  }
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// The byte sweep of a queue file: whatever a cut, a byte turned into a tag or a file of another
// kind made of it, the load raises (the loader then keeps the file beside) or takes it, and a
// save over it, as a failed attempt makes, writes every item read; what the load left out
// (a part of the last two items, bytes after them, text that is no UTF-8) is in a copy kept
// beside, byte for byte.
TEST(QueuedMessage, EveryDamageOfAQueueFileIsReadOrKeptAndASaveLosesNothing) {
  TBaseMessage message;
  Fill(message);
  message.FileExtension = ".HL7";
  message.ConnectFailures = 0;
  const std::string valid = message.AsString();
  const std::size_t olderEnd = valid.size() - 8;  // without ".HL7" (6 bytes) and 0 (2 bytes)
  std::vector<TByteVariant> variants = ByteSweepVariants(
      valid, {std::string("\0\x01\x02\x03\x04\x06\x0c\x11\x12\x14\xff", 11), 0}, false);
  for (const TByteVariant& other : OtherKindFiles()) variants.push_back(other);
  variants.push_back({"a byte after the end", valid + "x"});
  variants.push_back({"a list after the end", valid + std::string("\x01\0", 2)});
  const std::size_t subject = valid.find("Zo");
  ASSERT_NE(subject, std::string::npos);
  std::string badText = valid;
  badText[subject + 2] = '\xff';
  variants.push_back({"text that is no UTF-8", badText});
  ScopedFolder folder("queue-sweep");
  const std::string path = folder.File("00000001-1.HL7");
  int kept = 0;
  for (const TByteVariant& variant : variants) {
    SCOPED_TRACE(variant.Name);
    std::filesystem::remove_all(folder.Path());
    std::filesystem::create_directories(folder.Path());
    folder.Write("00000001-1.HL7", variant.Bytes);
    TBaseMessage read;
    try {
      read.LoadFromFile(path);
    } catch (const EReadError&) {
      continue;
    }
    const std::string taken = read.AsString();
    try {
      read.SaveToFile(path);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
      continue;
    }
    TBaseMessage again;
    again.LoadFromFile(path);
    EXPECT_EQ(again.AsString(), taken) << "the save wrote what was read";
    const std::vector<std::string> copies = KeptCopiesBeside(folder.Path(), "00000001-1.HL7");
    if (!copies.empty()) {
      EXPECT_EQ(copies, std::vector<std::string>{variant.Bytes});
      ++kept;
    }
    // Where the rule says from the bytes alone that something was left out.
    const bool partTail = variant.Name.rfind("cut at ", 0) == 0 &&
                          variant.Bytes.size() > olderEnd &&
                          variant.Bytes.size() != valid.size() - 2;
    const bool after =
        variant.Bytes.size() > valid.size() || variant.Name == "text that is no UTF-8";
    if (partTail || after) {
      EXPECT_EQ(copies.size(), 1u) << "the left-out bytes kept";
    }
    if (variant.Bytes == valid || variant.Bytes.size() == olderEnd ||
        variant.Bytes.size() == valid.size() - 2) {
      EXPECT_TRUE(copies.empty()) << "a file read whole is not set aside";
    }
  }
  EXPECT_GT(kept, 0);
}

}  // namespace
}  // namespace halyard
