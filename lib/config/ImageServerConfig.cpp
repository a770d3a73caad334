// The image server's folders.
#include "config/ImageServerConfig.h"

namespace halyard {

namespace {

constexpr const char* kImgSection = "IMAGESERVER";
constexpr const char* kFTPBaseDirKey = "FTPBaseDir";
constexpr const char* kImageQReadKey = "ImageQDir";
constexpr const char* kImageQWriteKey = "ImageQdir";

}  // namespace

std::string TImageServerConfig::GetFTPBaseDir() {
  const std::string fallback = GetFramework()->Base_Directory() + "ImageServer/ftp";
  TConfigBracket bracket(false);
  return IncludeTrailingPathDelim(
      ConfigStorage(TConfigStore::csGlobal)->ReadString(kImgSection, kFTPBaseDirKey, fallback));
}

void TImageServerConfig::SetFTPBaseDir(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kImgSection, kFTPBaseDirKey, value);
}

std::string TImageServerConfig::GetImageQ() {
  const std::string fallback = GetFramework()->Base_Directory() + "ImageQ" + GetPathDelim();
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadString(kImgSection, kImageQReadKey, fallback);
}

void TImageServerConfig::SetImageQ(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kImgSection, kImageQWriteKey, value);
}

std::string TImageServerConfig::DefaultDataBaseFile() {
  return GetFramework()->Base_Directory() + "ImageServer/db/ImageServer.db";
}

}  // namespace halyard
