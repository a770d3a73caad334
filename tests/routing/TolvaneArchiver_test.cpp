// The message archiver: facility folders named once and kept (also when two threads ask for a
// new one), numbered names, messages written whole, the no-reply answer, acknowledgements beside
// their sent message or in the orphan folder, and finding sent messages by order or document
// number.
#include "routing/TolvaneArchiver.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "collections/HDValue.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "routing/RoutingTestFixture.h"
#include "support/ByteSweep.h"

namespace halyard {
namespace {
namespace fs = std::filesystem;

TRef<IHL7HD> HD(const std::string& nameSpace, const std::string& universal = "") {
  return MakeRef<TDefaultHD>(nameSpace, universal, universal.empty() ? "" : "ISO");
}

class ArchiverTest : public TRoutingServiceTest {
 protected:
  TRef<TTolvaneArchiver> Archiver() {
    if (!FArchiver) FArchiver = MakeRef<TTolvaneArchiver>(Base());
    return FArchiver;
  }
  TRef<TTolvaneArchiver> FArchiver;
};

TEST_F(ArchiverTest, AFacilityKeepsItsFolderAndAnotherOfTheSameNameGetsItsOwn) {
  std::string real;
  Archiver()->AddIncomingFile(HD("Lab A"), "MSH|1", "123.ORU", real);
  EXPECT_EQ(real, Archiver()->IncomingBase() + "Lab A/123.ORU");
  EXPECT_EQ(ReadFileToString(real), "MSH|1");
  EXPECT_EQ(FGlobal->ReadString(kArchivesInSection, "Lab A", ""), "Lab A");
  Archiver()->AddIncomingFile(HD("Lab A"), "MSH|2", "123.ORU", real);
  EXPECT_EQ(real, Archiver()->IncomingBase() + "Lab A/123.ORU_1");
  // Another facility shown as "Lab A" (the registrar gives the namespace as its display name
  // here, so the folder is made beforehand as a third party's).
  fs::create_directories(Archiver()->IncomingBase() + "LABB");
  Archiver()->AddIncomingFile(HD("LABB", "1.2.3"), "MSH|3", "9.ORU", real);
  EXPECT_EQ(real, Archiver()->IncomingBase() + "LABB_0/9.ORU");
  EXPECT_TRUE(Archiver()->IncomingFileExists(HD("LABB", "1.2.3"), "", "9.ORU"));
  EXPECT_FALSE(Archiver()->IncomingFileExists(HD("LABB", "1.2.3"), "", "10.ORU"));
}

// Settings in which two threads that may look a facility up together do, and in the order that
// shows a missing lock: a read of the incoming archive section waits (a short while at most)
// for a second reader, and the second reader's answer, read as it came, is returned only once
// the section was written.
class TMeetingStorage : public TFakeGlobalStorage {
 public:
  std::string ReadString(const std::string& section, const std::string& ident,
                         const std::string& defaultValue) override {
    std::string value = TFakeGlobalStorage::ReadString(section, ident, defaultValue);
    if (!SameText(section, kArchivesInSection)) return value;
    std::unique_lock<std::mutex> lock(FLock);
    const bool second = ++FReaders == 2;
    FChanged.notify_all();
    FChanged.wait_for(lock, std::chrono::milliseconds(200),
                      [&] { return second ? FWritten : FReaders >= 2; });
    return value;
  }
  void WriteString(const std::string& section, const std::string& ident,
                   const std::string& value) override {
    TFakeGlobalStorage::WriteString(section, ident, value);
    std::lock_guard<std::mutex> guard(FLock);
    FWritten = FWritten || SameText(section, kArchivesInSection);
    FChanged.notify_all();
  }

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  int FReaders = 0;
  bool FWritten = false;
};

class ArchiverMeetingTest : public ArchiverTest {
 protected:
  ArchiverMeetingTest() { FGlobal = MakeRef<TMeetingStorage>(); }
};

TEST_F(ArchiverMeetingTest, TwoThreadsAskingForANewFacilityGetOneFolder) {
  std::string real[2];
  TRef<TTolvaneArchiver> archiver = Archiver();
  std::thread first([&] { archiver->AddIncomingFile(HD("Lab A"), "MSH|1", "1.ORU", real[0]); });
  std::thread second([&] { archiver->AddIncomingFile(HD("Lab A"), "MSH|2", "2.ORU", real[1]); });
  first.join();
  second.join();
  EXPECT_EQ(real[0], archiver->IncomingBase() + "Lab A/1.ORU");
  EXPECT_EQ(real[1], archiver->IncomingBase() + "Lab A/2.ORU");
  EXPECT_EQ(FGlobal->ReadString(kArchivesInSection, "Lab A", ""), "Lab A");
  EXPECT_FALSE(fs::exists(archiver->IncomingBase() + "Lab A_0"));
}

TEST_F(ArchiverTest, AWriteKilledHalfWayLeavesNoTornMessage) {
  const std::string message =
      "MSH|^~\\&|App|LAB|||20240301||ORU^R01|K1|P|2.3.1\rOBX|1|ED|PDF||" +
      std::string(1 << 20, 'x') + "\r";
  std::string real;
  Archiver()->AddIncomingFile(HD("LAB"), message, "1.ORU", real);  // the facility is recorded
  const std::string folder = Archiver()->IncomingBase() + "LAB/";
  std::minstd_rand random(6);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        for (int file = 0; file < 500; ++file)
          Archiver()->AddIncomingFile(HD("LAB"), message, "1.ORU", real);
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<int>(500, 5000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
      const std::string name = item.path().filename().string();
      if (name[0] == '.') continue;  // a killed writer's temporary file
      // A name reserved by a writer killed before it wrote is empty; any other is whole.
      if (fs::file_size(item.path()) != 0) {
        EXPECT_EQ(ReadFileToString(item.path().string()), message) << name;
      }
    }
    if (HasFailure()) break;
    for (const fs::directory_entry& item : fs::directory_iterator(folder))
      fs::remove(item.path());
  }
}

TEST_F(ArchiverTest, TheNoReplyAnswerLeavesNothingBehind) {
  std::string real = "stale";
  Archiver()->AddIncomingFile(HD("LAB"), kNoReplyAnswer, "1.ORU", real);
  EXPECT_EQ(real, "");
  Archiver()->AddOutGoingFile(HD("LAB"), kNoReplyAnswer, "1.ORU");
  Archiver()->AddApplicationACK("1", kNoReplyAnswer, "1.ACK");
  EXPECT_FALSE(fs::exists(Archiver()->OutgoingBase() + "LAB/1.ORU"));
  EXPECT_TRUE(fs::is_empty(Archiver()->OrphanFolder()));
}

TEST_F(ArchiverTest, AcknowledgementsGoBesideTheirSentMessageEvenAfterARestart) {
  Archiver()->AddOutGoingFile(HD("XRAY"), "MSH|out", "C7.ORU");  // blanks leave the ID
  Archiver()->AddApplicationACK("C 7", "MSH|ack", "C 7.ACK");
  EXPECT_TRUE(fs::exists(Archiver()->OutgoingBase() + "XRAY/C 7.ACK"));
  Archiver()->AddApplicationACK("Z9", "MSH|ack", "Z9.ACK");
  EXPECT_TRUE(fs::exists(Archiver()->OrphanFolder() + "Z9.ACK"));
  FArchiver = nullptr;  // the map is rebuilt from the recorded folders
  Archiver()->AddOutGoingFile(HD("XRAY"), "MSH|out", "D8.REF");
  FArchiver = nullptr;
  Archiver()->AddApplicationACK("D8", "MSH|ack", "D8.ACK");
  EXPECT_TRUE(fs::exists(Archiver()->OutgoingBase() + "XRAY/D8.ACK"));
  EXPECT_THROW(Archiver()->AddApplicationACK("", "MSH|ack", "x.ACK"), Exception);
  std::string real;
  EXPECT_THROW(Archiver()->AddIncomingFile(nullptr, "MSH|", "x", real), Exception);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST_F(ArchiverTest, TextFormsWriteTheEncodingTheirMSH18Names) {
  const std::string head = "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|T1|P|2.3.1||||||";
  const std::string obx = "\rOBX|1|ST|N||Ren\xC3\xA9" "e\r";
  struct Case {
    const char* charset;
    const char* expectedName;
  };
  const Case cases[] = {{"8859/1", "Ren\xE9" "e"}, {"UNICODE UTF-8", "Ren\xC3\xA9" "e"}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    const std::string name = std::to_string(++number) + ".ORU";
    std::string real;
    Archiver()->AddIncomingFileText(HD("LAB"), head + c.charset + obx, name, real);
    EXPECT_NE(ReadBytes(real).find(std::string("|N||") + c.expectedName + "\r"), std::string::npos);
    Archiver()->AddOutGoingFileText(HD("LAB"), head + c.charset + obx, name);
    EXPECT_EQ(ReadBytes(Archiver()->OutgoingBase() + "LAB/" + name), ReadBytes(real));
  }
  Archiver()->AddApplicationACKText("1", head + "8859/1" + obx, "1.ACK");
  EXPECT_NE(ReadBytes(Archiver()->OutgoingBase() + "LAB/1.ACK").find("Ren\xE9" "e"),
            std::string::npos);
  std::string real = "stale";
  Archiver()->AddIncomingFileText(HD("LAB"), kNoReplyAnswer, "OK.ORU", real);
  EXPECT_EQ(real, "");
}

// A message naming no character set over letters beyond ASCII is archived in UTF-8 with MSH-18
// saying so, by every text form; an ASCII one keeps its bytes.
TEST_F(ArchiverTest, TextFormsKeepTheLettersOfAMessageNamingNoCharacterSet) {
  const std::string head = "MSH|^~\\&|APP|FAC|||20240101||ORU^R01|T1|P|2.3.1";
  const std::string name = "Zo\xC3\xAB Ana\xC3\xAFs Ng-Brennan-\xC3\x98stergaard";
  const struct {
    const char* Name;
    std::string Text;
    std::string Bytes;
  } cases[] = {
      {"letters", head + "\rOBX|1|ST|N||" + name + "\r",
       head + "||||||UNICODE UTF-8\rOBX|1|ST|N||" + name + "\r"},
      {"ascii", head + "\rOBX|1|ST|N||Ng-Brennan\r", head + "\rOBX|1|ST|N||Ng-Brennan\r"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = std::to_string(++number) + ".ORU";
    std::string real;
    Archiver()->AddIncomingFileText(HD("LAB"), c.Text, file, real);
    EXPECT_EQ(ReadBytes(real), c.Bytes);
    Archiver()->AddOutGoingFileText(HD("LAB"), c.Text, file);
    EXPECT_EQ(ReadBytes(Archiver()->OutgoingBase() + "LAB/" + file), c.Bytes);
    const std::string ack = std::to_string(number) + ".ACK";
    Archiver()->AddApplicationACKText(std::to_string(number), c.Text, ack);
    EXPECT_EQ(ReadBytes(Archiver()->OutgoingBase() + "LAB/" + ack), c.Bytes);
  }
}

TEST_F(ArchiverTest, SentMessagesAreFoundByOrderOrDocumentNumber) {
  const std::string oru =
      "MSH|^~\\&|App|XRAY|||20240301||ORU^R01|M1|P|2.3.1\rPID|1\rPV1|1||||||||DOC1^Who\r"
      "OBR|1||ORD-5\r";
  const std::string mdm =
      "MSH|^~\\&|App|XRAY|||20240301||MDM^T02|M2|P|2.3.1\rPV1|1||||||||OTHER^Who\r"
      "TXA|1|CN||||||||||DOCNUM-9\r";
  Archiver()->AddOutGoingFile(HD("XRAY"), oru, "9.ORU");
  Archiver()->AddOutGoingFile(HD("XRAY"), oru, "9.ORU");  // kept as "9.ORU_1"
  Archiver()->AddOutGoingFile(HD("XRAY"), mdm, "8.ORU");
  fs::rename(Archiver()->OutgoingBase() + "XRAY/9.ORU", Archiver()->OutgoingBase() + "XRAY/9.oru");
  TStringList doctors;
  doctors.Add("DOC1");
  std::string file;
  std::string mshID;
  TRef<IHL7HD> application;
  EXPECT_TRUE(Archiver()->FindSentMessage("ord-5", HD("XRAY"), doctors, file, mshID, application));
  EXPECT_EQ(file, Archiver()->OutgoingBase() + "XRAY/9.ORU_1");  // "9.oru" is not looked at
  EXPECT_EQ(mshID, "M1");
  EXPECT_EQ(application->GetNameSpaceID(), "App");
  EXPECT_TRUE(Archiver()->FindSentMessage("DOCNUM-9", HD("XRAY"), doctors, file, mshID, application));
  EXPECT_EQ(file, Archiver()->OutgoingBase() + "XRAY/8.ORU");
  EXPECT_EQ(mshID, "M2");
  TStringList nobody;
  EXPECT_FALSE(Archiver()->FindSentMessage("ORD-5", HD("XRAY"), nobody, file, mshID, application));
  EXPECT_EQ(file, "");
}

// The byte sweep of an archived message (cuts and bytes flipped): whatever the damage to one
// archived file, the search for another sent message ends without an exception and finds it,
// and the damaged file is left on the disk as it was.
TEST_F(ArchiverTest, EveryDamageOfAnArchivedMessageLeavesTheSearchForTheOthers) {
  const std::string damagedOne =
      "MSH|^~\\&|App|XRAY|||20240301||ORU^R01|M1|P|2.3.1\rPID|1\rPV1|1||||||||DOC1^Who\r"
      "OBR|1||ORD-1\r";
  const std::string wanted =
      "MSH|^~\\&|App|XRAY|||20240301||ORU^R01|M2|P|2.3.1\rPV1|1||||||||DOC1^Who\rOBR|1||ORD-2\r";
  TStringList doctors;
  doctors.Add("DOC1");
  for (const TByteVariant& variant : ByteSweepVariants(damagedOne, ER7Alphabet(), false)) {
    SCOPED_TRACE(variant.Name);
    fs::remove_all(Archiver()->OutgoingBase());
    Archiver()->AddOutGoingFile(HD("XRAY"), variant.Bytes, "1.ORU");
    Archiver()->AddOutGoingFile(HD("XRAY"), wanted, "2.ORU");
    std::string file;
    std::string mshID;
    TRef<IHL7HD> application;
    try {
      EXPECT_TRUE(
          Archiver()->FindSentMessage("ORD-2", HD("XRAY"), doctors, file, mshID, application));
      EXPECT_EQ(mshID, "M2");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
    }
    EXPECT_EQ(ReadBytes(Archiver()->OutgoingBase() + "XRAY/1.ORU"), variant.Bytes);
  }
}

TEST_F(ArchiverTest, ASentReferralIsFoundByItsIntendedRecipient) {
  const std::string ref =
      "MSH|^~\\&|App|XRAY|||20240301||REF^I12|R1|P|2.3.1\rPRD|RP|From^A|||||DOC1\r"
      "PRD|IR|To^B|||||DOC2\rPRD|CP|Other^C|||||DOC3\rOBR|1||REF-3\r";
  Archiver()->AddOutGoingFile(HD("XRAY"), ref, "7.REF");
  std::string file;
  std::string mshID;
  TRef<IHL7HD> application;
  struct Case {
    const char* doctor;
    bool found;
  };
  for (const Case& c : {Case{"DOC2", true}, Case{"DOC1", false}, Case{"DOC3", false}}) {
    SCOPED_TRACE(c.doctor);
    TStringList doctors;
    doctors.Add(c.doctor);
    EXPECT_EQ(Archiver()->FindSentMessage("ref-3", HD("XRAY"), doctors, file, mshID, application),
              c.found);
    EXPECT_EQ(file, c.found ? Archiver()->OutgoingBase() + "XRAY/7.REF" : "");
  }
}

}  // namespace
}  // namespace halyard
