// The practice's messaging server for a person trying the program on one machine: the loopback
// double of the walk tests as a program of its own. It listens on 127.0.0.1 (a port the system
// picks), prints that address, optionally names itself as the user's messaging server in the key
// store of the HOME it runs under (a throwaway profile), and ends after its run time or on
// SIGINT/SIGTERM. Every call it answers is printed as one line ("MESSAGE ORU^R01" for a message
// kept, followed by the message's segments, one an indented line; "ADMIN ALIVE", "RIGHTS
// <user>", "STAFF <provider numbers>", "TABLE <HL7 table>", "TERMINOLOGY ...", "ARCHETYPE <id>",
// "REPOSITORY DATA_UPDATE Order Codes", "DRUGS <query>", "UPGRADE <client>", "HISTORY
// <family> <given>" after a patient history query's message, "SCRIPTS <patient identifier>
// <orders answered>" after a script history query's, "STATUS" for the server's processes). With a records file it starts with the messages an earlier run kept there and adds
// each new one, so that a practice's histories outlive a run.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "config/StaticServers.h"
#include "support/net/PracticeCaptureForm.h"
#include "support/net/PracticeServer.h"

namespace {

std::atomic<bool> gStop{false};

void OnSignal(int) { gStop = true; }

// The longest run a person may ask for: the double is a demo, not a server to leave running.
constexpr long kMaxRunSeconds = 24L * 60 * 60;

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s [--run-for SECONDS] [--ack accept|silent|error:TEXT]\n"
               "          [--upgrade none|failure[:TEXT]] [--write-profile] [--port-file FILE]\n"
               "          [--write-request FILE] [--records FILE]\n"
               "  --run-for        ends after SECONDS (default 1800, at most %ld)\n"
               "  --ack            how messages are acknowledged (default accept)\n"
               "  --upgrade        what the upgrade check hears (default none)\n"
               "  --write-profile  names this server as the user's messaging server\n"
               "                   (\"Demo practice server\", in the key store under $HOME)\n"
               "  --port-file      writes the port to FILE once listening\n"
               "  --write-request  writes a pathology request of the practice's capture form\n"
               "                   as a PDF to FILE, to print to the capture printer\n"
               "  --records        keeps the messages received in FILE and starts with those\n"
               "                   kept there before\n",
               program, kMaxRunSeconds);
  return 2;
}

// A message kept: its content, a segment an indented line, so a person can read what was sent,
// ended by an empty line so that a reader of the growing log knows the message is whole. The entry
// goes out in one piece after the call's line.
std::string MessageEntry(const std::string& message) {
  std::string entry;
  std::size_t start = 0;
  while (start < message.size()) {
    std::size_t end = message.find_first_of("\r\n", start);
    if (end == std::string::npos) end = message.size();
    if (end > start) entry += "    " + message.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return entry + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace halyard;
  using namespace halyard::testnet;
  long runFor = 1800;
  TAcknowledgement ack = TAcknowledgement::Accept;
  std::string ackText;
  TUpgradeAnswer upgrade = TUpgradeAnswer::None;
  std::string upgradeText;
  bool writeProfile = false;
  std::string portFile;
  std::string requestFile;
  std::string recordsFile;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    const bool hasValue = index + 1 < argc;
    if (argument == "--run-for" && hasValue) {
      char* end = nullptr;
      runFor = std::strtol(argv[++index], &end, 10);
      if (*end != '\0' || runFor <= 0 || runFor > kMaxRunSeconds) return Usage(argv[0]);
    } else if (argument == "--ack" && hasValue) {
      const std::string value = argv[++index];
      if (value == "accept") {
        ack = TAcknowledgement::Accept;
      } else if (value == "silent") {
        ack = TAcknowledgement::Silent;
      } else if (value.rfind("error:", 0) == 0 && value.size() > 6) {
        ack = TAcknowledgement::Error;
        ackText = value.substr(6);
      } else {
        return Usage(argv[0]);
      }
    } else if (argument == "--upgrade" && hasValue) {
      const std::string value = argv[++index];
      if (value == "none") {
        upgrade = TUpgradeAnswer::None;
      } else if (value == "failure" || value.rfind("failure:", 0) == 0) {
        upgrade = TUpgradeAnswer::Failure;
        if (value.size() > 8) upgradeText = value.substr(8);
      } else {
        return Usage(argv[0]);
      }
    } else if (argument == "--write-profile") {
      writeProfile = true;
    } else if (argument == "--port-file" && hasValue) {
      portFile = argv[++index];
    } else if (argument == "--write-request" && hasValue) {
      requestFile = argv[++index];
    } else if (argument == "--records" && hasValue) {
      recordsFile = argv[++index];
    } else {
      return Usage(argv[0]);
    }
  }

  if (!requestFile.empty()) {
    std::ofstream out(requestFile, std::ios::binary);
    out << DemoRequestPDF();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", requestFile.c_str());
      return 1;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  TPracticeServer server;
  server.Acknowledge(ack, ackText);
  server.SetUpgradeAnswer(upgrade, upgradeText);
  std::size_t earlier = 0;
  std::ofstream records;
  if (!recordsFile.empty()) {
    // Written again whole: a record cut short by an earlier end is not appended to, and a file
    // that does not read whole is kept beside first.
    std::string keptAs;
    std::vector<TReceivedMessage> messages;
    try {
      messages = TPracticeServer::TakeRecordsFile(recordsFile, keptAs);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cannot take %s: %s\n", recordsFile.c_str(), e.what());
      return 1;
    }
    if (!keptAs.empty())
      std::cout << recordsFile << " did not read whole; it is kept as " << keptAs << std::endl;
    server.KeepEarlierMessages(messages);
    earlier = messages.size();
    records.open(recordsFile, std::ios::binary | std::ios::app);
    if (!records) {
      std::fprintf(stderr, "cannot write %s\n", recordsFile.c_str());
      return 1;
    }
    std::cout << earlier << " messages kept from an earlier run" << std::endl;
  }
  if (writeProfile)
    WriteStaticServers(krCurrentUser, {{"Demo practice server", "127.0.0.1", server.Port()}});
  if (!portFile.empty()) {
    std::ofstream out(portFile + ".part");
    out << server.Port() << "\n";
    out.close();
    if (!out || std::rename((portFile + ".part").c_str(), portFile.c_str()) != 0) {
      std::fprintf(stderr, "cannot write %s\n", portFile.c_str());
      return 1;
    }
  }
  std::cout << "Practice server \"" << server.Setup().PracticeName << "\" on 127.0.0.1:"
            << server.Port() << " for " << runFor << " s" << std::endl;

  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(runFor);
  std::size_t printed = 0;
  std::size_t messagesPrinted = earlier;
  while (!gStop && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::vector<std::string> calls = server.Calls();
    const std::vector<TReceivedMessage> messages = server.Messages();
    for (; printed < calls.size(); ++printed) {
      // A message kept: its content, a segment a line, so a person can read what was sent; the
      // entry written whole, so a reader of the growing log never sees half of it.
      std::string entry = calls[printed] + "\n";
      if (calls[printed].rfind("MESSAGE ", 0) == 0 && messagesPrinted < messages.size()) {
        if (records.is_open())
          records << TPracticeServer::RecordsText({messages[messagesPrinted]}) << std::flush;
        entry += MessageEntry(messages[messagesPrinted++].Text);
      }
      std::cout << entry << std::flush;
    }
  }
  server.Stop();
  std::cout << (gStop ? "stopped" : "run time over") << std::endl;
  return 0;
}
