// The editor contexts (a text handed in, a GELLO file), the list of open contexts, the IDE
// package managers (open editor pages first; model packages on the search paths) and the
// process-wide registration of the running development environment.
#pragma once

#include <memory>
#include <string>

#include "cds/ide/GelloIDE_Intf.h"
#include "core/Encoding.h"

namespace halyard {

inline constexpr const char* kNoGelloIDERegistered = "No Gello IDE registered";
inline constexpr const char* kGelloModelExtension = ".gello_model";

// A context over a string list it does not own.
class TGelloEditorContext : public TebInterfacedObject, public virtual IGelloEditorContext {
 public:
  TGelloEditorContext(std::string contextID, TStringList* gelloSource, bool readOnly);

  TObject* asObject() override { return this; }
  void CloseGello() override {}
  std::string GetContextID() override { return FContextID; }
  TStringList* GetGelloSource() override { return FGelloSource; }
  TGelloContextEvent GetOnGelloClosed() override { return FOnGelloClosed; }
  TGelloContextEvent GetOnGelloModified() override { return FOnGelloModified; }
  bool GetReadOnly() override { return FReadOnly; }
  // The part of the id after its last "/" (all of it without one, empty when it ends with "/").
  std::string GetShortContext() override;
  // Replaces the whole text, whatever ReadOnly says (honouring it is the editor's task).
  void SaveGello(const std::string& gelloCode) override;
  void SetContextID(const std::string& value) override { FContextID = value; }
  void SetGelloSource(TStringList* value) override { FGelloSource = value; }
  void SetOnGelloClosed(TGelloContextEvent value) override { FOnGelloClosed = std::move(value); }
  void SetOnGelloModified(TGelloContextEvent value) override { FOnGelloModified = std::move(value); }

 protected:
  std::string FContextID;
  TStringList* FGelloSource;
  TGelloContextEvent FOnGelloModified;
  TGelloContextEvent FOnGelloClosed;
  bool FReadOnly;
};

// A context over a text handed in; owns its lines.
class TGelloStringEditorContext : public TGelloEditorContext {
 public:
  TGelloStringEditorContext(std::string contextID, const std::string& gelloCode, bool readOnly);

 private:
  std::unique_ptr<TStringList> FOwnSource;
};

// A context over a GELLO file, writable; the encoding is taken from a byte-order mark, else the
// system code page, and saving writes in the same encoding. A missing or unreadable file raises
// the file error; a failed save raises it and leaves the old file.
class TGelloFileEditorContext : public TGelloEditorContext {
 public:
  explicit TGelloFileEditorContext(const std::string& gelloFileName);

  // The file name without its folder.
  std::string GetShortContext() override;
  void SaveGello(const std::string& gelloCode) override;
  const std::string& GelloFileName() const { return FGelloFileName; }

 private:
  std::unique_ptr<TStringList> FOwnSource;
  std::string FGelloFileName;
  TTextEncoding FEncoding = teANSI;
  bool FHadBOM = false;
};

class TGelloEditorContextList : public TLockedInterfaceList, public virtual IGelloEditorContextList {
 public:
  TRef<IGelloEditorContext> GetItems(int index) override;
  void SetItems(int, const TRef<IGelloEditorContext>&) override {}
  int IndexOf(const std::string& contextID) override;
  int IndexOf(const TRef<IInterface>& item) override { return TLockedInterfaceList::IndexOf(item); }
  int Remove(const TRef<IInterface>& item) override { return TLockedInterfaceList::Remove(item); }
};

class TIDESearchPaths : public TebInterfacedObject, public virtual IGelloSearchPaths {
 public:
  TStringList& Getpaths() override { return Fpaths; }

 private:
  TStringList Fpaths;
};

// The IDE in front of the attached managers: a package open in an editor page is answered from
// the page's text.
class TIDEPackageManager : public TAggregatePackageManager, public virtual IGelloIDEPackageManager {
 public:
  explicit TIDEPackageManager(TRef<IGelloIDE> ide) : FIDE(std::move(ide)) {}

  // Under the IDE's busy cursor.
  void ListPackages(TStringList& names) override;
  // The first open page of that package (exact name) answers, else the attached managers.
  bool IsPackageModified(const std::string& name) override;
  // `fromStorage` false: the first open page of that package gives its text and URI.
  std::string GetPackageSource(const std::string& name, std::string& fileName, bool fromStorage) override;
  // The first leaf manager that makes one; else a writable string context with what
  // LoadSource gives (empty when no manager can read it).
  TRef<IGelloEditorContext> CreateEditorContext(const std::string& contextID) override;

 private:
  TRef<IGelloModule> OpenModule(const std::string& packageName);

  TRef<IGelloIDE> FIDE;
};

// Model packages (".gello_model" files) on the IDE's search paths.
class TIDEFilePackageManager : public TFilePackageManager, public virtual IGelloIDEPackageManager {
 public:
  explicit TIDEFilePackageManager(TRef<IGelloIDE> ide) : FIDE(std::move(ide)) {}

  // A name that is a file as it stands; else the first search path ("." first when the list
  // lacks it) plus name plus one of the blank-, comma- or semicolon-separated extensions that
  // exists. "_nonexistent_" and false when none does.
  bool FindFile(const std::string& name, const std::string& extensions, std::string& fileName) override;
  // Every ".gello_model" file of the search paths, each file once, named without folder and
  // extension.
  void ListPackages(TStringList& names) override;
  // A file context when a file of that name exists, else null.
  TRef<IGelloEditorContext> CreateEditorContext(const std::string& contextID) override;

 private:
  TStringList SearchPaths();

  TRef<IGelloIDE> FIDE;
};

// Stores the running IDE, replacing an earlier one.
void RegisterGelloIDE(const TRef<IGelloIDE>& ide);
void UnregisterGelloIDE();
// The registered IDE; raises Exception "No Gello IDE registered" when there is none.
TRef<IGelloIDE> GetGelloIDE();

}  // namespace halyard
