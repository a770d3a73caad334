/*
 * Converts model instances to XML, JSON, binary JSON and GELLO literal text, and reads them back
 * where the format can. Most file reads open a stream and pass it to ReadFromStream; binary JSON
 * instead builds a cursor over the file, from which the returned instance goes on loading its
 * parts. XML and binary JSON files are written through TAtomicFileWriter, where Commit has to be
 * the last step. Formats that cannot read or write raise an exception from that operation.
 * CreateModelDataFormats makes one new object of each format.
 */
#include "cds/modeldata/GelloDataIOImpl.h"

#include <filesystem>
#include <memory>

#include "cds/modeldata/ebRTTILazyLoad.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "json/BJSONCursor.h"
#include "json/BJSONWriter.h"
#include "json/JSONParser.h"
#include "ocl/ebOCLJSON.h"
#include "ocl/ebRTTIXML_IO.h"
#include "platform/AtomicFile.h"
#include "rtti/model/RTTIElementIntf.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// The most bytes handed to a stream in one write.
constexpr std::int64_t kModelDataCopyBlock = 1048576;

void WriteTextToModelStream(const std::string& text, TStream& stream) {
  // A text of 2621440 bytes goes out as 1048576, 1048576 and 524288; an empty text writes nothing.
  std::size_t done = 0;
  while (done < text.size()) {
    const std::size_t block =
        std::min<std::size_t>(text.size() - done, static_cast<std::size_t>(kModelDataCopyBlock));
    stream.WriteBuffer(text.data() + done, static_cast<std::int64_t>(block));
    done += block;
  }
}

// The root element rule: one property whose value is a present non-collection is the root.
bool ModelDataPropertyIsRoot(const TRef<IRTTIClassInstance>& data) {
  if (data->GetPropertyCount() != 1) return false;
  TRef<IRTTIClassInstance> value = data->GetPropertyValue(0);
  // A property without a value would leave the document without a root element, so the caller
  // wraps the instance in ModelData instead.
  if (!value) return false;
  TRef<IRTTIClass> type = value->GetInstanceType();
  // A collection can hold no element or several, while an XML document needs exactly one root, so
  // it is wrapped too.
  return type && !type->IsCollection();
}

void WriteModelDataXML(const TRef<IRTTIClassInstance>& data, const TRef<IXMLTextWriter>& writer) {
  // An instance whose only property is patient is written with that property as the root;
  // otherwise the root is an element named ModelData. TXMLModelInputOutput::ReadFromStream tells
  // the two apart by the root's name, so both places have to change together.
  if (ModelDataPropertyIsRoot(data)) {
    data->WriteToXML(writer, true, "", false);
  } else {
    data->WriteToXML(writer, false, "ModelData", false);
  }
  // Ends the document; the file overload commits only after this.
  writer->Close();
}

// The rest of the stream, byte for byte.
std::string ModelDataStreamBytes(TStream& stream) {
  std::string bytes;
  char buffer[65536];
  // A short read does not end the loop, only a result of zero or less does. Reading starts at the
  // stream's current position.
  for (std::int64_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// The local name of the document's root element; empty when the text has none or does not
// parse (the read proper then reports the fault).
std::string ModelDataRootElementName(const std::string& text) {
  try {
    TRef<IXMLTextReader> reader = TXMLTextReader::CreateForString(text);
    while (reader->Read()) {
      // Comments and declarations ahead of the root are passed over, and nothing after the root's
      // start is looked at.
      if (reader->GetNodeType() == XML_READER_TYPE_ELEMENT) return reader->GetLocalname();
    }
  } catch (const std::exception& error) {
    PassOnOutOfMemory(error);
  }
  return {};
}

// The instance's own source when it is still lazily loaded from a JSON cursor.
TRef<IJSONCursor> ModelDataLazySource(const TRef<IRTTIClassInstance>& data) {
  // Null when the instance has no lazy loader or its loader works on something other than a JSON
  // cursor.
  TRef<IRTTILazyLoader> loader = data->GetLazyLoader();
  if (!loader) return nullptr;
  return Supports<IJSONCursor>(loader->GetContext());
}

void WriteModelDataBJSON(const TRef<IRTTIClassInstance>& data, TStream& stream) {
  // A lazily loaded instance is copied from the cursor it came from; any other is wrapped in a
  // cursor that presents it as JSON, so the writer sees the same interface in both cases.
  TRef<IJSONCursor> source = ModelDataLazySource(data);
  if (!source) source = TRef<IJSONCursor>(MakeRef<TJSONLazyCursor>(data, true).get());
  TJSONBinaryDictionary writer(stream, false, 0);
  writer.LoadFromJSONCursor(source);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TRef<IRTTIClassInstance> TModelDataInputOutputBase::ReadModelData(const TRef<IRTTIClass>& aClass,
                                                                  const std::string& fileName,
                                                                  TStringList& errors) {
  // The stream is closed when this method returns, so a ReadFromStream reached from here has to be
  // finished with it by then. Binary JSON, which goes on reading later, therefore has a file
  // overload of its own. While the file is open, other programs may read it but not write to it.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  return ReadFromStream(aClass, stream, errors);
}

// ---------------------------------------------------------------------------------------------
// XML

TRef<IRTTIClassInstance> TXMLModelInputOutput::ReadFromStream(const TRef<IRTTIClass>& aClass,
                                                              TStream& stream, TStringList& errors) {
  // A class of one property may have been written with that property as the root element; such
  // a document is read the same way, so that what was saved opens again.
  TRef<IRTTIProperty> single = aClass && aClass->GetPropertyCount() == 1 ? aClass->GetProperties(0) : nullptr;
  // With no class, or with any number of properties but one, the root cannot stand for a property,
  // so the stream is parsed directly without being held in memory.
  if (!single) {
    TRef<IXMLTextReader> reader = TXMLTextReader::CreateForStream(stream);
    return OCLCreateFromXML(*reader, aClass, false, &errors);
  }
  // The root's name has to be known before the real read begins, so the whole text is kept and
  // parsed from the start twice.
  const std::string text = ModelDataStreamBytes(stream);
  // For a class whose only property is patient, a root named patient gives true and ModelData
  // gives false. Text that does not parse gives an empty name and so normally false, and the read
  // below meets the fault again.
  const bool rootAsProperty = ModelDataRootElementName(text) == single->GetName();
  TRef<IXMLTextReader> reader = TXMLTextReader::CreateForString(text);
  return OCLCreateFromXML(*reader, aClass, rootAsProperty, &errors);
}

TRef<IRTTIClassInstance> TXMLModelInputOutput::ReadModelData(const TRef<IRTTIClass>& aClass,
                                                             TStream& stream, TStringList& errors) {
  return ReadFromStream(aClass, stream, errors);
}

void TXMLModelInputOutput::WriteModelData(const TRef<IRTTIClassInstance>& data,
                                          const std::string& fileName, TStringList&) {
  // A file is always written indented, whichever of the two formats writes it.
  TAtomicFileWriter file(fileName);
  // An exception while writing leaves this method before Commit is reached.
  WriteModelDataXML(data, TXMLTextWriter::CreateForStream(file, true));
  file.Commit();
}

void TXMLModelInputOutput::WriteModelData(const TRef<IRTTIClassInstance>& data, TStream& stream,
                                          TStringList&) {
  // Here, unlike in a file, the format's own setting decides about indentation.
  WriteModelDataXML(data, TXMLTextWriter::CreateForStream(stream, FFormatIndented));
}

// ---------------------------------------------------------------------------------------------
// JSON

TRef<IRTTIClassInstance> TJSONModelInputOutput::ReadFromStream(const TRef<IRTTIClass>& aClass,
                                                               TStream& stream, TStringList&) {
  // The errors list is not passed on, so this format adds nothing to it; a failure reaches the
  // caller as an exception.
  return OCLCreateFromJSON(ParseJSONStream(stream), aClass, nullptr, nullptr);
}

TRef<IRTTIClassInstance> TJSONModelInputOutput::ReadModelData(const TRef<IRTTIClass>& aClass,
                                                              TStream& stream,
                                                              TStringList& errors) {
  return ReadFromStream(aClass, stream, errors);
}

// The one step in which plain and compact JSON differ; both WriteModelData overloads get their
// value here.
TRef<IJSONValue> TJSONModelInputOutput::JSONOf(const TRef<IRTTIClassInstance>& data) {
  return TRef<IJSONValue>(data->GetasJSON().get());
}

TRef<IJSONValue> TJSONCompactModelInputOutput::JSONOf(const TRef<IRTTIClassInstance>& data) {
  return data->GetasCompactJSON();
}

void TJSONModelInputOutput::WriteModelData(const TRef<IRTTIClassInstance>& data,
                                           const std::string& fileName, TStringList&) {
  TRef<IJSONValue> json = JSONOf(data);
  // An instance that yields no JSON value is written as the literal null, so the file still holds
  // a valid JSON document.
  SaveStringToFile(fileName, json ? json->GetasText() : std::string("null"));
}

void TJSONModelInputOutput::WriteModelData(const TRef<IRTTIClassInstance>& data, TStream& stream,
                                           TStringList&) {
  TRef<IJSONValue> json = JSONOf(data);
  WriteTextToModelStream(json ? json->GetasText() : std::string("null"), stream);
}

// ---------------------------------------------------------------------------------------------
// Binary JSON

TRef<IRTTIClassInstance> TBJSONModelInputOutput::LoadFromCursor(const TRef<IJSONCursor>& cursor,
                                                                const TRef<IRTTIClass>& aClass) {
  // The cursor is first tried without the caller's class, and `aClass` counts only when that is
  // refused. The instance returned from this first branch is therefore made without looking at
  // `aClass`, and a caller that needs that very class has to check it. Each loader is created with
  // the same arguments that were just tested.
  if (TJSONLazyLoader::SupportsClass(cursor, nullptr, nullptr)) {
    return TJSONLazyLoader::CreateLoader(cursor, nullptr, nullptr);
  }
  if (TJSONLazyLoader::SupportsClass(cursor, aClass, nullptr)) {
    return TJSONLazyLoader::CreateLoader(cursor, aClass, nullptr);
  }
  // Reached when the content can be loaded neither by itself nor as `aClass`.
  throw Exception(kBJSONModelDataIncompatible);
}

TRef<IRTTIClassInstance> TBJSONModelInputOutput::ReadModelData(const TRef<IRTTIClass>& aClass,
                                                               const std::string& fileName,
                                                               TStringList&) {
  // A mapping rather than the base class's file stream: the instance keeps the cursor and loads
  // from it after this call, when a local stream would be gone.
  return LoadFromCursor(TRef<IJSONCursor>(TBJSONCursor::CreateFileMapping(fileName, 0).get()),
                        aClass);
}

TRef<IRTTIClassInstance> TBJSONModelInputOutput::ReadFromStream(const TRef<IRTTIClass>& aClass,
                                                                TStream& stream, TStringList&) {
  // The instance reads its parts from the stream when asked: the stream must outlive it.
  return LoadFromCursor(TRef<IJSONCursor>(MakeRef<TBJSONCursor>(stream, 0).get()), aClass);
}

TRef<IRTTIClassInstance> TBJSONModelInputOutput::ReadModelData(const TRef<IRTTIClass>& aClass,
                                                               TStream& stream,
                                                               TStringList& errors) {
  return ReadFromStream(aClass, stream, errors);
}

void TBJSONModelInputOutput::WriteModelData(const TRef<IRTTIClassInstance>& data,
                                            const std::string& fileName, TStringList&) {
  // The lazily loaded source may be the very file being replaced: the new content goes to a
  // temporary file, and the mapping of the old one stays valid until it is dropped.
  TAtomicFileWriter file(fileName);
  WriteModelDataBJSON(data, file);
  // Comes after the copy because a lazily loaded instance is still being read from its old source
  // while the new content is written.
  file.Commit();
}

void TBJSONModelInputOutput::WriteModelData(const TRef<IRTTIClassInstance>& data, TStream& stream,
                                            TStringList&) {
  // There is no temporary file here, so `stream` must not be the one a lazily loaded instance is
  // still reading from.
  WriteModelDataBJSON(data, stream);
}

// ---------------------------------------------------------------------------------------------
// Binary JSON file list

std::vector<std::string> TBJSONFilesModelInputOutput::ListEntries(const std::string& listFileName) {
  // Gives one full path per non-blank line, in the order of the lines. In a list file
  // /data/lists/all.txt, the line "../a.bin" becomes /data/a.bin, and a line that is already
  // absolute keeps its own folder.
  TStringList lines;
  lines.SetText(LoadFileToString(listFileName));
  // Made absolute first because a bare file name has no parent path. Relative entries thus count
  // from the list file's folder and not from the current directory.
  const std::filesystem::path folder = std::filesystem::absolute(listFileName).parent_path();
  std::vector<std::string> entries;
  for (int index = 0; index < lines.Count(); ++index) {
    const std::string line = Trim(lines[index]);
    // An empty entry joined to the folder would name the folder itself, so blank lines are
    // dropped.
    if (line.empty()) continue;
    std::filesystem::path entry(line);
    if (entry.is_relative()) entry = folder / entry;
    // Works on the text of the path only: the entry need not exist, and symbolic links are not
    // followed.
    entries.push_back(entry.lexically_normal().string());
  }
  return entries;
}

TRef<IRTTIClassInstance> TBJSONFilesModelInputOutput::ReadModelData(const TRef<IRTTIClass>& aClass,
                                                                    const std::string& fileName,
                                                                    TStringList&) {
  TStringList list;
  for (const std::string& entry : ListEntries(fileName)) list.Add(entry);
  // The listed files are presented as one cursor, so the choice of class follows the same rule as
  // for a single binary JSON file.
  return LoadFromCursor(TRef<IJSONCursor>(MakeRef<TBJSONCursorFileList>(list, false).get()),
                        aClass);
}

void TBJSONFilesModelInputOutput::WriteModelData(const TRef<IRTTIClassInstance>&,
                                                 const std::string&, TStringList&) {
  // Raised before anything is opened, so a list file of that name keeps its content.
  throw Exception(kBJSONFileListWriteNotSupported);
}

void TBJSONFilesModelInputOutput::WriteModelData(const TRef<IRTTIClassInstance>&, TStream&,
                                                 TStringList&) {
  throw Exception(kBJSONFileListWriteNotSupported);
}

// ---------------------------------------------------------------------------------------------
// GELLO literal

TRef<IRTTIClassInstance> TGelloLitModelInputOutput::ReadModelData(const TRef<IRTTIClass>&,
                                                                  const std::string&,
                                                                  TStringList&) {
  throw Exception(kGelloLitReadNotImplemented);
}

TRef<IRTTIClassInstance> TGelloLitModelInputOutput::ReadModelData(const TRef<IRTTIClass>&, TStream&,
                                                                  TStringList&) {
  throw Exception(kGelloLitReadNotImplemented);
}

TRef<IRTTIClassInstance> TGelloLitModelInputOutput::ReadFromStream(const TRef<IRTTIClass>&,
                                                                   TStream&, TStringList&) {
  // Both ReadModelData overloads of this class raise by themselves; this covers a direct call with
  // a stream.
  throw Exception(kGelloLitReadNotImplemented);
}

void TGelloLitModelInputOutput::WriteModelData(const TRef<IRTTIClassInstance>& data,
                                               const std::string& fileName, TStringList&) {
  SaveStringToFile(fileName, data->GetasLiteral());
}

void TGelloLitModelInputOutput::WriteModelData(const TRef<IRTTIClassInstance>& data,
                                               TStream& stream, TStringList&) {
  // Goes out in the same blocks as JSON text, whereas the file overload saves the literal in one
  // call.
  WriteTextToModelStream(data->GetasLiteral(), stream);
}

// ---------------------------------------------------------------------------------------------

std::vector<TRef<IModelDataInputOutput>> CreateModelDataFormats() {
  // When the formats are registered in this order, plain XML comes first and so also serves files
  // whose extension matches none, and of two formats with the same extension the earlier is
  // chosen. Each call makes new objects, and UnregisterModelDataIO looks for the very object, so
  // whoever registers these has to keep the references in order to remove them. The outer TRef
  // takes its own reference before the temporary from MakeRef gives up its one.
  return {
      TRef<IModelDataInputOutput>(MakeRef<TXMLModelInputOutput>().get()),
      TRef<IModelDataInputOutput>(MakeRef<TXMLModelInputOutput_Formatted>().get()),
      TRef<IModelDataInputOutput>(MakeRef<TJSONModelInputOutput>().get()),
      TRef<IModelDataInputOutput>(MakeRef<TJSONCompactModelInputOutput>().get()),
      TRef<IModelDataInputOutput>(MakeRef<TBJSONModelInputOutput>().get()),
      TRef<IModelDataInputOutput>(MakeRef<TBJSONFilesModelInputOutput>().get()),
      TRef<IModelDataInputOutput>(MakeRef<TGelloLitModelInputOutput>().get()),
  };
}

}  // namespace halyard
