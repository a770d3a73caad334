// The image server's folders.
#include "config/ImageServerConfig.h"

namespace halyard {

namespace {

constexpr const char* kSection = "IMAGESERVER";
constexpr const char* kFTPBaseDirKey = "FTPBaseDir";
constexpr const char* kImageQReadKey = "ImageQDir";
constexpr const char* kImageQWriteKey = "ImageQdir";

}  // namespace

std::string TImageServerConfig::GetFTPBaseDir() {
  const std::string fallback = GetFramework()->Base_Directory() + "ImageServer/ftp";
  TConfigBracket bracket(false);
  return IncludeTrailingPathDelim(
      ConfigStorage(TConfigStore::csGlobal)->ReadString(kSection, kFTPBaseDirKey, fallback));
}

void TImageServerConfig::SetFTPBaseDir(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kSection, kFTPBaseDirKey, value);
}

std::string TImageServerConfig::GetImageQ() {
  const std::string fallback = GetFramework()->Base_Directory() + "ImageQ" + GetPathDelim();
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadString(kSection, kImageQReadKey, fallback);
}

void TImageServerConfig::SetImageQ(const std::string& value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteString(kSection, kImageQWriteKey, value);
}

std::string TImageServerConfig::DefaultDataBaseFile() {
  return GetFramework()->Base_Directory() + "ImageServer/db/ImageServer.db";
}

}  // namespace halyard
