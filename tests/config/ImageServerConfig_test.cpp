// The image server's folders under the base directory, the key spelled two ways, and the image
// client's settings kept per user.
#include "config/ImageServerConfig.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/ImageClientConfigCasesGen.h"
#include "config/ImageImportCasesGen.h"
#include "config/ImageServerConfigCasesGen.h"
#include "config/ImageServerUsersConfigCasesGen.h"
#include "config/ImageSizesCasesGen.h"
#include "core/ebCommon.h"

namespace halyard {
namespace {

using ImageServerConfigTest = ConfigTest;

// Checks the image server's settings through the configuration object of the shared fixture.
// Generated cases run first over the plain properties, then separate tests cover default folders,
// delimiters, key spelling and the choice of store. Values are written through a setter and looked
// up in a named fake store, or put in the store and read through a getter, so both the stored form
// and the answer are fixed.
TEST_F(ImageServerConfigTest, TableProperties) {
  RunCases<IImageServerConfigGen>(*Config()->ImageServerConfig(), ImageServerConfigCases());
  RunCases<IImageServerUsersConfigGen>(*Config()->ImageServerUsersConfig(),
                                       ImageServerUsersConfigCases());
  RunCases<IImageClientConfigGen>(*Config()->ImageClientConfig(), ImageClientConfigCases());
  RunCases<IImageImportGen>(*Config()->ImageImportConfig(), ImageImportCases());
  RunCases<IImageSizesGen>(*Config()->ImageSizes(), ImageSizesCases());
}

TEST_F(ImageServerConfigTest, DefaultFoldersLieUnderTheBaseDirectory) {
  TRef<IImageServerConfig> server = Config()->ImageServerConfig();
  const std::string base = Framework()->Base_Directory();
  // The expected paths are joined by plain concatenation, so a base without its final slash would
  // break them all; the fatal assertion stops the test here with the real reason.
  ASSERT_EQ(base.back(), '/');
  EXPECT_EQ(server->GetDataBaseFile(), base + "ImageServer/db/ImageServer.db");
  EXPECT_EQ(server->GetFTPBaseDir(), base + "ImageServer/ftp/");
  EXPECT_EQ(server->GetImageQ(), base + "ImageQ/");
  // With no port stored the client answers -1, not 0.
  EXPECT_EQ(Config()->ImageClientConfig()->GetServerPort(), -1);
  // The blanks before the last two sizes belong to the default, which is compared as text.
  EXPECT_EQ(Config()->ImageSizes()->GetCVSString(),
            "50000,60000,70000,80000,90000,100000,110000, 200000, 500000");
}

TEST_F(ImageServerConfigTest, FTPBaseDirIsReadWithOneTrailingDelimiterAndWrittenAsGiven) {
  struct Case {
    std::string Written;
    std::string Stored;
    std::string Read;
  };
  // The delimiter is added on reading only. "/srv/ftp" is stored as given and read as "/srv/ftp/",
  // a slash already there is not doubled, and an empty folder stays empty instead of turning into
  // "/", the root.
  const Case cases[] = {
      {"/srv/ftp", "/srv/ftp", "/srv/ftp/"},
      {"/srv/ftp/", "/srv/ftp/", "/srv/ftp/"},
      {"", "", ""},
  };
  TRef<IImageServerConfig> server = Config()->ImageServerConfig();
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.Written + "'");
    server->SetFTPBaseDir(c.Written);
    EXPECT_EQ(StoreNamed("global").ReadString("IMAGESERVER", "FTPBaseDir", "absent"), c.Stored);
    EXPECT_EQ(server->GetFTPBaseDir(), c.Read);
  }
}

TEST_F(ImageServerConfigTest, ImageQueueIsOneKeySpelledTwoWays) {
  TRef<IImageServerConfig> server = Config()->ImageServerConfig();
  TFakeStorage& global = StoreNamed("global");
  server->SetImageQ("/var/spool/images");
  // Comparing the whole map also shows that the setter writes the one spelling and no second key.
  EXPECT_EQ(global.Values(),
            (std::map<std::string, std::string>{{"IMAGESERVER/ImageQdir", "/var/spool/images"}}));
  // Read back unchanged: no delimiter is added to a stored queue folder.
  EXPECT_EQ(server->GetImageQ(), "/var/spool/images");
  // The value just written has to go first, or it could answer the next read in place of the other
  // spelling.
  global.Clear();
  global.Set("IMAGESERVER", "ImageQDir", "/q/");
  EXPECT_EQ(server->GetImageQ(), "/q/");
}

TEST_F(ImageServerConfigTest, ImageClientSettingsAreThoseOfTheUser) {
  Config()->ImageClientConfig()->SetRoom("Room 4");
  Config()->ImageServerConfig()->SetServerName("imgsrv");
  EXPECT_EQ(StoreNamed("user").ReadString("IMAGECLIENT", "Room", ""), "Room 4");
  // The two absence checks matter as much as the reads: a setter that wrote to both stores would
  // pass without them.
  EXPECT_FALSE(StoreNamed("global").SectionExists("IMAGECLIENT"));
  EXPECT_EQ(StoreNamed("global").ReadString("IMAGESERVER", "SERVERNAME", ""), "imgsrv");
  EXPECT_FALSE(StoreNamed("user").SectionExists("IMAGESERVER"));
}

}  // namespace
}  // namespace halyard
