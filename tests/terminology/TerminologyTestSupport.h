// The world the terminology's tests run in: a test framework whose base folder is a scratch
// folder, settings in memory, a log that keeps what it is sent and the HL7 classes registered;
// the site's extra report codes as a client virtual file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "config/ConfigObjects.h"
#include "hl7/RegisterHL7.h"
#include "hl7client/HL7VirtualFiles.h"
#include "support/FakeStorage.h"
#include "support/LinesLog.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "terminology/HL7LOINC.h"

namespace halyard {

class TTerminologyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TTestServices services;
    services.GlobalStorage = Storage;
    services.Log = Log;
    services.BaseDirectory = Folder.Path() + "/";
    RegisterHL7();
    StartTestFramework(services);
  }
  void TearDown() override {
    ReleaseClientHL7Files();
    ReleaseFrameworkConfig();
    StopTestFramework();
  }

  // Registers "ExtraReportCodes.txt" with the client's virtual files, holding `text`.
  void SetExtraReportCodes(const std::string& text) {
    GetClientHL7Files()->AddVirtualFile(kExtraReportCodesFile,
                                        Folder.Write("ExtraReportCodes.txt", text), "");
  }
  void SetReportAreas(const std::string& areas) {
    Storage->Set("COMSERVER", "AREAS_OF_INTEREST", areas);
  }

  ScopedFolder Folder{"terminology"};
  TRef<TFakeStorage> Storage = MakeRef<TFakeStorage>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>();
};

}  // namespace halyard
