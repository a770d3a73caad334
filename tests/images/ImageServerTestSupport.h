// A loopback image server for the image client's tests: the REST answers under "/rest/images/"
// of a fake HTTP server, three small generated JPEGs, and a framework with in-memory settings,
// the HTTP client pool and the global thread pool.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "XML/RegisterXML.h"
#include "collections/ebPxaPool.h"
#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "connection/ebHTTPSPoolSingleton.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/RegisterHL7.h"
#include "images/ResultImageOutput.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"
#include "support/net/FakeHttpServer.h"

namespace halyard {

namespace net = testnet;

// A JPEG `width` × `height` of one colour (0xRRGGBB).
inline std::string ImageServerTestJPEG(std::int32_t width, std::int32_t height,
                                       std::uint32_t colour) {
  // The top byte is set to opaque, so 0xFF0000 is stored as 0xFFFF0000. The width is widened
  // before the multiplication, which is then done in size_t.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFF000000u | colour);
  return EncodeJPEG({width, height, pixels.data()}, 90, std::string());
}

// The first item fills every field, with mixed case to exercise the name casing. The second leaves
// out Clinic, ExamStart and PatientDOB to exercise missing elements.
inline constexpr const char* kImageServerTestProcedures =
    "<?xml version=\"1.0\"?><Response><Items>"
    "<Item><ID>7</ID><roomID>R1</roomID><Clinic>North</Clinic><Doctor>dr ANNA o'neil</Doctor>"
    "<ExamDate>2024/03/03</ExamDate><ExamStart>09:30</ExamStart><Procedure>CHEST x-ray</Procedure>"
    "<PatientName>smith, JOHN</PatientName><PatientDOB>01/02/1960</PatientDOB></Item>"
    "<Item><ID>12</ID><roomID>R2</roomID><Doctor>BROWN</Doctor><ExamDate>2024/03/03</ExamDate>"
    "<Procedure>knee</Procedure><PatientName>jones</PatientName></Item>"
    "</Items></Response>";

// Fixture shared by the client and sizer tests, which use it under their own names. SetUp starts
// the framework on fake storages and a line log, creates the client pool and then scripts the
// server's replies; TearDown frees the pool before it stops the framework. A test may replace a
// reply or change a stored setting after SetUp.
class ImageServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterConfig();
    RegisterXML();
    RegisterHL7();
    RegisterGlobalThreadPool();
    // The storages and the log are kept as members as well as handed to the framework, so a test
    // can change a setting or search the log while the framework uses the same object.
    Global = MakeRef<TFakeStorage>();
    User = MakeRef<TFakeStorage>();
    Log = MakeRef<TLinesLog>();
    TTestServices services;
    services.Log = Log;
    services.GlobalStorage = Global;
    services.UserStorage = User;
    services.HL7Registrar = MakeRef<TFakeHL7Registrar>();
    StartTestFramework(services);
    ReleaseFrameworkConfig();
    CreateHTTPSClientPool();
    // The order matters: the image handler picks by position, and tests compare against Images[1]
    // and Images[2].
    Images = {ImageServerTestJPEG(8, 8, 0xFF0000), ImageServerTestJPEG(8, 8, 0x00FF00),
              ImageServerTestJPEG(8, 8, 0x0000FF)};
    const std::string base = "/rest/images/";
    Server.On("GET", base + "rooms", {net::THttpReply::Text(200, "OK", "ALL,R1,\"Room 2\"")});
    Server.On("GET", base + "doctors", {net::THttpReply::Text(200, "OK", "ALL,BROWN")});
    Server.On("GET", base + "examdates",
              {net::THttpReply::Text(200, "OK", "ALL,2024/03/03,2024/03/04")});
    Server.On("GET", base + "medicalprocedures", {net::THttpReply::Text(200, "OK", "ALL,KNEE")});
    Server.On("GET", base + "procedurelist/xml",
              {net::THttpReply::Text(200, "OK", kImageServerTestProcedures, "text/xml")});
    // One identifier is quoted and the list is unsorted, so parsing and order are both put to the
    // test.
    Server.On("GET", base + "imagelist", {net::THttpReply::Text(200, "OK", "\"100\",9,10")});
    Server.On("GET", base + "reportrecord", {net::THttpReply::Text(200, "OK", "")});
    Server.On("GET", base + "serverid", {net::THttpReply::Text(200, "OK", "Imaging One")});
    Server.OnRequest("GET", base + "imagefile", [this](const net::THttpRequest& request) {
      // Skips the three characters of "ID=" and wraps the number round the three pictures: ID=4
      // gives 4 % 3 = 1, the green one. The identifier must start with digits, as std::stoi throws
      // otherwise.
      const std::string id = request.Target.substr(request.Target.find("ID=") + 3);
      const std::size_t index = static_cast<std::size_t>(std::stoi(id)) % Images.size();
      return net::THttpReply::Text(200, "OK", Images[index], "image/jpeg");
    });
  }
  void TearDown() override {
    FreeHTTPSClientPool();
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    // Keeps the order in which the server lists its requests, which tests rely on when they index
    // the result.
    for (const net::THttpRequest& request : Server.Requests()) targets.push_back(request.Target);
    return targets;
  }

  TRef<TFakeStorage> Global;
  TRef<TFakeStorage> User;
  TRef<TLinesLog> Log;
  std::vector<std::string> Images;
  // Declared last and so destroyed first: its image handler captures this and reads Images, which
  // must still exist while the server can answer.
  net::TFakeHttpServer Server;
};

}  // namespace halyard
