// Decision support, GELLO data sources and HL7 lint.
#include "config/CDSConfig.h"

#include "core/StringList.h"

namespace halyard {

namespace {

constexpr const char* kCommentsSection = "CDS_Comments";
constexpr const char* kDatasourcesSection = "Gello_SQL_Datasources";

}  // namespace

bool TCDSConfig::GetCommentKindEnabled(const std::string& kind) {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)->ReadBool(kCommentsSection, kind, true);
}

void TCDSConfig::SetCommentKindEnabled(const std::string& kind, bool value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteBool(kCommentsSection, kind, value);
}

void TGelloSQLConfig::GetDatasources(TStringList& values) {
  values.Clear();
  ReadSectionValueList(kDatasourcesSection, values);
}

void TGelloSQLConfig::SetDatasources(const TStringList& values) {
  WriteIndexedList(kDatasourcesSection, values);
}

}  // namespace halyard
