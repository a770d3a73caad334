// The file formats of model data: XML (plain and indented), JSON (full and compact), binary JSON,
// a list of binary JSON files, and the GELLO literal. Each format hands over to the JSON, BJSON
// and XML machinery of the value types and the lazy loader; what is settled here is which
// machinery, with which arguments, and what each answers and raises. Every write to a file goes
// through an atomic file writer: a write that fails half-way raises and leaves the old file.
#pragma once

#include <string>
#include <vector>

#include "cds/modeldata/GelloDataIO.h"

namespace halyard {

inline constexpr const char* kGelloLitReadNotImplemented =
    "reading Gello Lit files not implemented.";
inline constexpr const char* kBJSONFileListWriteNotSupported =
    "writing binary json file lists not supported.";
inline constexpr const char* kBJSONModelDataIncompatible =
    "BJSON Model Data is not compatible with gello data model";

// The common base: no state, answers fixed per class.
class TModelDataInputOutputBase : public TebInterfacedObject, public virtual IModelDataInputOutput {
 public:
  TRef<IRTTIClassInstance> ReadModelData(const TRef<IRTTIClass>& aClass,
                                         const std::string& fileName, TStringList& errors) override;
  using IModelDataInputOutput::ReadModelData;
  using IModelDataInputOutput::WriteModelData;

 protected:
  // Reading a file goes through a stream opened for reading, others may read but not write.
  virtual TRef<IRTTIClassInstance> ReadFromStream(const TRef<IRTTIClass>& aClass, TStream& stream,
                                                  TStringList& errors) = 0;
};

// XML, written to a file always indented and to a stream indented only for the formatted
// format. An instance with exactly one property whose value is no collection is written with that
// property as the root element; any other (a single nil property included) under "ModelData".
class TXMLModelInputOutput : public TModelDataInputOutputBase {
 public:
  std::string GetFileDescription() override { return "XML files (*.xml)"; }
  std::string GetFileExtension() override { return ".xml"; }
  TRef<IRTTIClassInstance> ReadModelData(const TRef<IRTTIClass>& aClass, TStream& stream,
                                         TStringList& errors) override;
  using TModelDataInputOutputBase::ReadModelData;
  bool SupportsReadForModel(const TRef<IRTTIClass>&) override { return true; }
  bool SupportsWriteForModel(const TRef<IRTTIClassInstance>&) override { return true; }
  void WriteModelData(const TRef<IRTTIClassInstance>& data, const std::string& fileName,
                      TStringList& errors) override;
  void WriteModelData(const TRef<IRTTIClassInstance>& data, TStream& stream,
                      TStringList& errors) override;

  bool FormatIndented() const { return FFormatIndented; }

 protected:
  TRef<IRTTIClassInstance> ReadFromStream(const TRef<IRTTIClass>& aClass, TStream& stream,
                                          TStringList& errors) override;
  bool FFormatIndented = false;
};

class TXMLModelInputOutput_Formatted : public TXMLModelInputOutput {
 public:
  TXMLModelInputOutput_Formatted() { FFormatIndented = true; }
  std::string GetFileDescription() override { return "XML formatted files (*.xml)"; }
};

// JSON in the full form; it reads as the compact format does but is offered only for saving.
class TJSONModelInputOutput : public TModelDataInputOutputBase {
 public:
  std::string GetFileDescription() override { return "JSON files (*.json)"; }
  std::string GetFileExtension() override { return ".json"; }
  TRef<IRTTIClassInstance> ReadModelData(const TRef<IRTTIClass>& aClass, TStream& stream,
                                         TStringList& errors) override;
  using TModelDataInputOutputBase::ReadModelData;
  bool SupportsReadForModel(const TRef<IRTTIClass>&) override { return false; }
  bool SupportsWriteForModel(const TRef<IRTTIClassInstance>&) override { return true; }
  void WriteModelData(const TRef<IRTTIClassInstance>& data, const std::string& fileName,
                      TStringList& errors) override;
  void WriteModelData(const TRef<IRTTIClassInstance>& data, TStream& stream,
                      TStringList& errors) override;

 protected:
  TRef<IRTTIClassInstance> ReadFromStream(const TRef<IRTTIClass>& aClass, TStream& stream,
                                          TStringList& errors) override;
  // The instance's JSON in this format's form.
  virtual TRef<IJSONValue> JSONOf(const TRef<IRTTIClassInstance>& data);
};

class TJSONCompactModelInputOutput : public TJSONModelInputOutput {
 public:
  std::string GetFileDescription() override { return "JSON Compact file (*.cjson)"; }
  std::string GetFileExtension() override { return ".cjson"; }
  bool SupportsReadForModel(const TRef<IRTTIClass>&) override { return true; }

 protected:
  TRef<IJSONValue> JSONOf(const TRef<IRTTIClassInstance>& data) override;
};

// One binary JSON document, loaded lazily. A document without a type annotation loads without a
// class, whatever class is asked for; an annotated one must name the class asked for or a
// descendant (else kBJSONModelDataIncompatible). An instance still lazily loaded from a JSON
// cursor is written back from that cursor; any other inside the envelope {"#type:<class>": ...}.
class TBJSONModelInputOutput : public TModelDataInputOutputBase {
 public:
  std::string GetFileDescription() override { return "JSON Binary(*.bjson)"; }
  std::string GetFileExtension() override { return ".bjson"; }
  TRef<IRTTIClassInstance> ReadModelData(const TRef<IRTTIClass>& aClass,
                                         const std::string& fileName, TStringList& errors) override;
  TRef<IRTTIClassInstance> ReadModelData(const TRef<IRTTIClass>& aClass, TStream& stream,
                                         TStringList& errors) override;
  bool SupportsReadForModel(const TRef<IRTTIClass>&) override { return true; }
  bool SupportsWriteForModel(const TRef<IRTTIClassInstance>&) override { return true; }
  void WriteModelData(const TRef<IRTTIClassInstance>& data, const std::string& fileName,
                      TStringList& errors) override;
  void WriteModelData(const TRef<IRTTIClassInstance>& data, TStream& stream,
                      TStringList& errors) override;

  // The loader's choice over any cursor: untyped first, then as `aClass`.
  static TRef<IRTTIClassInstance> LoadFromCursor(const TRef<IJSONCursor>& cursor,
                                                 const TRef<IRTTIClass>& aClass);

 protected:
  TRef<IRTTIClassInstance> ReadFromStream(const TRef<IRTTIClass>& aClass, TStream& stream,
                                          TStringList& errors) override;
};

// A text file of binary JSON file names, one name or wildcard pattern a line, read as one array
// of the files' top values (in the order of the lines, and of the matches of a pattern). A
// relative name is taken in the list file's folder; a pattern matches the files of the folder it
// names, without going into subfolders. A stream holds one binary JSON document, not a list.
class TBJSONFilesModelInputOutput : public TBJSONModelInputOutput {
 public:
  std::string GetFileDescription() override { return "JSON Binary File List (*.bjl)"; }
  std::string GetFileExtension() override { return ".bjl"; }
  TRef<IRTTIClassInstance> ReadModelData(const TRef<IRTTIClass>& aClass,
                                         const std::string& fileName, TStringList& errors) override;
  using TBJSONModelInputOutput::ReadModelData;
  bool SupportsWriteForModel(const TRef<IRTTIClassInstance>&) override { return false; }
  void WriteModelData(const TRef<IRTTIClassInstance>& data, const std::string& fileName,
                      TStringList& errors) override;
  void WriteModelData(const TRef<IRTTIClassInstance>& data, TStream& stream,
                      TStringList& errors) override;

  // The list file's entries as paths: blank lines dropped, relative names under its folder.
  static std::vector<std::string> ListEntries(const std::string& listFileName);
};

// The GELLO literal of an instance; reading is refused.
class TGelloLitModelInputOutput : public TModelDataInputOutputBase {
 public:
  std::string GetFileDescription() override { return "GELLO literal files (*.glit)"; }
  std::string GetFileExtension() override { return ".glit"; }
  TRef<IRTTIClassInstance> ReadModelData(const TRef<IRTTIClass>& aClass,
                                         const std::string& fileName, TStringList& errors) override;
  TRef<IRTTIClassInstance> ReadModelData(const TRef<IRTTIClass>& aClass, TStream& stream,
                                         TStringList& errors) override;
  bool SupportsReadForModel(const TRef<IRTTIClass>&) override { return false; }
  bool SupportsWriteForModel(const TRef<IRTTIClassInstance>&) override { return true; }
  void WriteModelData(const TRef<IRTTIClassInstance>& data, const std::string& fileName,
                      TStringList& errors) override;
  void WriteModelData(const TRef<IRTTIClassInstance>& data, TStream& stream,
                      TStringList& errors) override;

 protected:
  TRef<IRTTIClassInstance> ReadFromStream(const TRef<IRTTIClass>& aClass, TStream& stream,
                                          TStringList& errors) override;
};

// One object of each format, in the order the program registers them: XML, XML formatted, JSON,
// compact JSON, BJSON, BJSON file list, GELLO literal.
std::vector<TRef<IModelDataInputOutput>> CreateModelDataFormats();

}  // namespace halyard
