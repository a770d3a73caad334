// Settings of the rule and checking tools: clinical decision support and its comments, the SQL
// data sources of GELLO rules, and the HL7 checking tool.
#pragma once

#include <string>

#include "config/CDSConfigGen.h"
#include "config/HL7LintConfigGen.h"

namespace halyard {

class TStringList;

class ICDSConfig : public virtual ICDSConfigGen {
 public:
  // One key per comment kind, named by the caller, in section "CDS_Comments"; true until set.
  virtual bool GetCommentKindEnabled(const std::string& kind) = 0;
  virtual void SetCommentKindEnabled(const std::string& kind, bool value) = 0;
};

class TCDSConfig : public TCDSConfigGen, public virtual ICDSConfig {
 public:
  using TCDSConfigGen::TCDSConfigGen;

  bool GetCommentKindEnabled(const std::string& kind) override;
  void SetCommentKindEnabled(const std::string& kind, bool value) override;
};

// The data sources are the values of section "Gello_SQL_Datasources", whatever their key names;
// the setter replaces the section by keys "Gello_SQL_Datasources_" + index.
class IGelloSQLConfig : public virtual IInterface {
 public:
  // Replaces `values` by the stored data sources.
  virtual void GetDatasources(TStringList& values) = 0;
  virtual void SetDatasources(const TStringList& values) = 0;
};

class TGelloSQLConfig : public TConfigObjectBase, public virtual IGelloSQLConfig {
 public:
  using TConfigObjectBase::TConfigObjectBase;

  void GetDatasources(TStringList& values) override;
  void SetDatasources(const TStringList& values) override;
};

class IHL7LintConfig : public virtual IHL7LintConfigGen {};

class THL7LintConfig : public THL7LintConfigGen, public virtual IHL7LintConfig {
 public:
  using THL7LintConfigGen::THL7LintConfigGen;
};

}  // namespace halyard
