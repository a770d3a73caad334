// Printed output: the printer of each kind of printout, numbered label layouts, print and fax
// choices per provider, the provider mail merge, the printed work list and the work-list
// definitions, and printing and faxing on the server.
#pragma once

#include <string>

#include "config/PrintSetupConfigGen.h"
#include "config/PrinterLabelsGen.h"
#include "config/ProviderMailMergeGen.h"
#include "config/ProviderPrintGen.h"
#include "config/ServerPrintingGen.h"
#include "config/VirtualPrintersGen.h"
#include "config/WorkListGen.h"
#include "config/WorkListsGen.h"

namespace halyard {

class TStringList;

// The orientation of a printed page.
enum class TPrinterOrientation { poPortrait, poLandscape };

// The print set-up of HTML pages, section "PRINT SETUP".
class IPrintSetupConfig : public virtual IPrintSetupConfigGen {};
class TPrintSetupConfig : public TPrintSetupConfigGen, public virtual IPrintSetupConfig {
 public:
  using TPrintSetupConfigGen::TPrintSetupConfigGen;
};

class IVirtualPrinters : public virtual IVirtualPrintersGen {};
class TVirtualPrinters : public TVirtualPrintersGen, public virtual IVirtualPrinters {
 public:
  using TVirtualPrintersGen::TVirtualPrintersGen;
};

// ---------------------------------------------------------------------------------------------
// Labels

// The label layout numbered ID, in section "LABELS" + ID. ID belongs to the object, which all
// callers of the framework configuration share: a caller sets it just before using the other
// properties, and callers on several threads working on different numbers must not interleave.
class IPrinterLabels : public virtual IPrinterLabelsGen {
 public:
  virtual int GetID() = 0;
  virtual void SetID(int value) = 0;
  // Stored as 1 (portrait) or 2 (landscape); any stored value other than 1 reads as landscape.
  virtual TPrinterOrientation GetPrinterOrientation() = 0;
  virtual void SetPrinterOrientation(TPrinterOrientation value) = 0;
};

class TPrinterLabels : public TPrinterLabelsGen, public virtual IPrinterLabels {
 public:
  explicit TPrinterLabels(const TRef<IFramework>& framework);
  int GetID() override;
  void SetID(int value) override;
  TPrinterOrientation GetPrinterOrientation() override;
  void SetPrinterOrientation(TPrinterOrientation value) override;

 private:
  int FIDNumber = 0;
};

// ---------------------------------------------------------------------------------------------
// Providers

// Print and fax choices per provider number, in section "PROVIDER" + the number; numbers are not
// checked (-1 names "PROVIDER-1").
class IProviderPrint : public virtual IProviderPrintGen {
 public:
  virtual bool GetFax(int id) = 0;
  virtual std::string GetIDStr(int id) = 0;
  virtual bool GetLabelPrint(int id) = 0;
  virtual std::string GetLabelPrintSetup(int id) = 0;
  virtual bool GetPrint(int id) = 0;
  virtual std::string GetPrinterSetup(int id) = 0;
  virtual std::string GetStyleSheet(int id) = 0;
  virtual void SetFax(int id, bool value) = 0;
  virtual void SetIDStr(int id, const std::string& value) = 0;
  virtual void SetLabelPrint(int id, bool value) = 0;
  virtual void SetLabelPrintSetup(int id, const std::string& value) = 0;
  virtual void SetPrint(int id, bool value) = 0;
  virtual void SetPrinterSetup(int id, const std::string& value) = 0;
  virtual void SetStyleSheet(int id, const std::string& value) = 0;
  // The number of the provider whose "ID" is `idText` (compared with case); else the first
  // number without an "ID", which `idText` then claims (an empty text claims nothing).
  virtual int StrToID(const std::string& idText) = 0;
};

class TProviderPrint : public TProviderPrintGen, public virtual IProviderPrint {
 public:
  using TProviderPrintGen::TProviderPrintGen;
  bool GetFax(int id) override;
  std::string GetIDStr(int id) override;
  bool GetLabelPrint(int id) override;
  std::string GetLabelPrintSetup(int id) override;
  bool GetPrint(int id) override;
  std::string GetPrinterSetup(int id) override;
  std::string GetStyleSheet(int id) override;
  void SetFax(int id, bool value) override;
  void SetIDStr(int id, const std::string& value) override;
  void SetLabelPrint(int id, bool value) override;
  void SetLabelPrintSetup(int id, const std::string& value) override;
  void SetPrint(int id, bool value) override;
  void SetPrinterSetup(int id, const std::string& value) override;
  void SetStyleSheet(int id, const std::string& value) override;
  // Runs under the settings file's exclusive lock, so that two writers, in this process or
  // another, never claim one number.
  int StrToID(const std::string& idText) override;

 private:
  std::string ReadText(int id, const char* key);
  void WriteText(int id, const char* key, const std::string& value);
  bool ReadFlag(int id, const char* key);
  void WriteFlag(int id, const char* key, bool value);
};

class IProviderMailMerge : public virtual IProviderMailMergeGen {};
class TProviderMailMerge : public TProviderMailMergeGen, public virtual IProviderMailMerge {
 public:
  using TProviderMailMergeGen::TProviderMailMergeGen;
};

// ---------------------------------------------------------------------------------------------
// Work lists

class IWorkList : public virtual IWorkListGen {};
class TWorkList : public TWorkListGen, public virtual IWorkList {
 public:
  using TWorkListGen::TWorkListGen;
};

// The work-list definitions, in sections "WORKLISTS" + number. Count is a key of its own: setting
// it makes or removes no definition.
class IWorkLists : public virtual IWorkListsGen {
 public:
  virtual std::string GetCaptions(int index) = 0;
  // Default: "\"Lab No.\",\"Patient Name\"".
  virtual std::string GetColumns(int index) = 0;
  virtual void SetCaptions(int index, const std::string& value) = 0;
  virtual void SetColumns(int index, const std::string& value) = 0;
};

class TWorkLists : public TWorkListsGen, public virtual IWorkLists {
 public:
  using TWorkListsGen::TWorkListsGen;
  std::string GetCaptions(int index) override;
  std::string GetColumns(int index) override;
  void SetCaptions(int index, const std::string& value) override;
  void SetColumns(int index, const std::string& value) override;
};

// ---------------------------------------------------------------------------------------------
// Server printing

class IServerPrinting : public virtual IServerPrintingGen {
 public:
  // Fills `map` with the name=value lines of "SERVER_PRINTING".
  virtual void ServerPrintingMap(TStringList& map) = 0;
  // Replaces "SERVER_PRINTING" by the name=value lines of `map`. Null fails an assertion; a
  // name or value the store would refuse raises before anything is erased.
  virtual void UpdateServerPrintingMap(const TStringList* map) = 0;
};

class TServerPrinting : public TServerPrintingGen, public virtual IServerPrinting {
 public:
  using TServerPrintingGen::TServerPrintingGen;
  void ServerPrintingMap(TStringList& map) override;
  void UpdateServerPrintingMap(const TStringList* map) override;
};

}  // namespace halyard
