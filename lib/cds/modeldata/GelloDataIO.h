// Model data in files: the interface of one file format of model instances and the process-wide
// list of the formats the program offers (the ModelDataIO list), with the rules by which the
// open and save dialogs choose a format for a file.
#pragma once

#include <string>
#include <vector>

#include "collections/LockedInterfaceList.h"
#include "core/ebInterfaceBase.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/values/RTTIInstanceIntf.h"

namespace halyard {

class TStream;
class TStringList;

// One file format of model data. A format that cannot do an operation raises an exception with
// a message of its own.
class IModelDataInputOutput : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("0184F7CC-A6E3-4A62-8A63-426D15633DFB");
  static constexpr std::string_view kInterfaceName = "IModelDataInputOutput";

  // The format in a file dialog, as "JSON files (*.json)".
  virtual std::string GetFileDescription() = 0;
  // With its leading dot, as ".json".
  virtual std::string GetFileExtension() = 0;
  // The file or stream read as an instance of `aClass`; problems are added to `errors`.
  virtual TRef<IRTTIClassInstance> ReadModelData(const TRef<IRTTIClass>& aClass,
                                                 const std::string& fileName,
                                                 TStringList& errors) = 0;
  virtual TRef<IRTTIClassInstance> ReadModelData(const TRef<IRTTIClass>& aClass, TStream& stream,
                                                 TStringList& errors) = 0;
  virtual bool SupportsReadForModel(const TRef<IRTTIClass>& aClass) = 0;
  virtual bool SupportsWriteForModel(const TRef<IRTTIClassInstance>& aClassInstance) = 0;
  virtual void WriteModelData(const TRef<IRTTIClassInstance>& data, const std::string& fileName,
                              TStringList& errors) = 0;
  virtual void WriteModelData(const TRef<IRTTIClassInstance>& data, TStream& stream,
                              TStringList& errors) = 0;
};

// Appends the format to the list; a format registered twice stands in it twice.
void RegisterModelDataIO(const TRef<IModelDataInputOutput>& format);
// Deletes the first entry that is this very object; one that is not registered raises EListError
// "List index out of bounds (-1)" and leaves the list as it was.
void UnregisterModelDataIO(const TRef<IModelDataInputOutput>& format);
// The shared list itself, in registration order.
TRef<IInterfaceList> GetModelDataIOList();
// The end of the registry's life: an entry still registered raises the assertion "All
// ModelDataIO objects should be unregistered already"; the list is released in any case (a later
// registration starts a new one).
void ShutDownModelDataIO();

inline constexpr const char* kModelDataIOLeftRegistered =
    "All ModelDataIO objects should be unregistered already";

// The registered formats, in list order.
std::vector<TRef<IModelDataInputOutput>> ModelDataIOFormats();

// The dialog filter: "description|*extension" of each format that reads `aClass` (or writes
// `instance`), in list order, joined by "|".
std::string ModelDataReadFilter(const TRef<IRTTIClass>& aClass);
std::string ModelDataWriteFilter(const TRef<IRTTIClassInstance>& instance);
// The format for a chosen file: the first in the whole list whose extension equals the file's,
// regardless of case for reading and exactly for writing; the first format of the list when none
// matches, null for an empty list.
TRef<IModelDataInputOutput> ModelDataIOForRead(const std::string& fileName);
TRef<IModelDataInputOutput> ModelDataIOForWrite(const std::string& fileName);
// The file read, or the instance written, through the format chosen as above; the format's
// messages are added to `errors`. Reading or writing with no format registered raises
// EebRTTIException "no model data formats are registered".
TRef<IRTTIClassInstance> ReadModelDataFile(const TRef<IRTTIClass>& aClass,
                                           const std::string& fileName, TStringList& errors);
void WriteModelDataFile(const TRef<IRTTIClassInstance>& data, const std::string& fileName,
                        TStringList& errors);

inline constexpr const char* kNoModelDataFormats = "no model data formats are registered";

}  // namespace halyard
