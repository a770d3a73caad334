// The patient-history placeholder and the private temporary files of merged letters: mode and
// folder of the file, its removal with the last handle and on a failed merge, and the removal of
// what an earlier run left.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/Exception.h"
#include "editing/EHRObjectIntf.h"
#include "util/UtilExceptions.h"
#include "hl7client/templates/ebCreateTemplates.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

class EHRTempFileTest : public ::testing::Test {
 protected:
  // The framework must be running before its base directory can be set. Pointing it at the
  // fixture's own folder puts EHRTempFolder beneath that folder.
  void SetUp() override {
    StartTestFramework();
    RunningTestFramework().SetBaseDirectory(FBase.Path());
  }
  void TearDown() override { StopTestFramework(); }

  // The mask drops the file type bits and leaves the permissions. A failed stat is recorded and
  // yields 0 from the zeroed struct.
  static unsigned ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  }
  static std::string ReadEHRFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // As a fixture member it is destroyed after TearDown, so it outlasts the running framework.
  ScopedFolder FBase;
};

TEST_F(EHRTempFileTest, PrivateFileLivesAsLongAsItsHandle) {
  int asked = 0;
  const TEHRMergeRenderer renderer = [&](int fieldsSet) {
    asked = fieldsSet;
    return std::string("{\\rtf1 Jane}");
  };
  TEHRDataNullObject ehr;
  TEHRTempFileHandle handle;
  // The path comes back as the result while ownership goes to `handle`, which has to stay alive
  // for the file to exist.
  const std::string path =
      SaveEHRDataToTempRTFFile(ehr, renderer, kTemplateFieldsPastHistory, handle);
  EXPECT_EQ(asked, kTemplateFieldsPastHistory);
  const std::filesystem::path file(path);
  // EHRTempFolder ends with a slash and parent_path does not, so one is added before comparing.
  EXPECT_EQ(file.parent_path().string() + "/", EHRTempFolder());
  EXPECT_EQ(file.extension(), ".rtf");
  EXPECT_EQ(file.parent_path().parent_path().string() + "/",
            std::filesystem::path(FBase.Path()) / "TEMP/");
  // The file holds patient text: its owner alone may read or write it, and the folder is closed to
  // others too.
  EXPECT_EQ(ModeOf(path), 0600u);
  EXPECT_EQ(ModeOf(EHRTempFolder()), 0700u);
  EXPECT_EQ(ReadEHRFile(path), "{\\rtf1 Jane}");

  // Two letters never share a file; a copy of the handle keeps the file.
  TEHRTempFileHandle second = ehr.SaveEHRDataToTempRTFFile(renderer, kTemplateFieldsDetails);
  EXPECT_NE(second->Path(), path);
  // The copy shares ownership, so resetting the first handle keeps the file and resetting the last
  // removes it at once, without touching the second letter's file.
  TEHRTempFileHandle copy = handle;
  handle.reset();
  EXPECT_TRUE(std::filesystem::exists(path));
  copy.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::exists(second->Path()));
}

TEST_F(EHRTempFileTest, AFailedMergeLeavesNoFile) {
  // The return type is spelled out because a body that just throws would deduce void.
  const TEHRMergeRenderer failing = [](int) -> std::string {
    throw std::runtime_error("merge failed");
  };
  // The renderer's own exception must reach the caller unchanged.
  EXPECT_THROW(WriteEHRTempRTFFile(failing, kTemplateFieldsDetails), std::runtime_error);
  std::error_code error;
  // With an error code, is_empty gives false for a missing folder, so the folder itself must
  // remain.
  EXPECT_TRUE(std::filesystem::is_empty(EHRTempFolder(), error));
}

TEST_F(EHRTempFileTest, LeftoversOfAnEarlierRunAreRemoved) {
  const std::string folder = EHRTempFolder();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // clearing. No handle owns it.
  std::ofstream(folder + "ehr-old123.rtf") << "{\\rtf1 Old patient}";
  ClearEHRTempFolder();
  std::error_code error;
  EXPECT_TRUE(std::filesystem::is_empty(folder, error));
}

TEST(EHRNullObject, HarmlessExceptForSaving) {
  TEHRDataNullObject ehr;
  EXPECT_TRUE(ehr.IsNullObject());
  EXPECT_FALSE(ehr.PastHistory());
  const TRef<ISinglePatient> emr = ehr.GetEMR();
  ASSERT_TRUE(emr);
  // Repeated calls must return the same patient object, not a new one each time.
  EXPECT_EQ(ehr.GetEMR().get(), emr.get());
  EXPECT_FALSE(emr->ArchetypeValue("HL7V2-VMR.v1", "1.1.1.1"));
  EXPECT_THROW(ehr.SaveEditedMessage("MSH|^~\\&|\r"), EHL7Exception);
}

}  // namespace
}  // namespace halyard
