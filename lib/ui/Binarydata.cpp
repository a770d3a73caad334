// The binary data component.
#include "ui/Binarydata.h"

#include <QFile>
#include <algorithm>
#include <typeinfo>

#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

namespace halyard {

TebBinaryFile::TebBinaryFile(QObject* parent) : QObject(parent) {}

TebBinaryFile::~TebBinaryFile() = default;

void TebBinaryFile::SetBinaryName(const std::string& value) {
  if (value.empty()) {
    FBinaryName.clear();
    FData.clear();
    return;
  }
  const std::size_t slash = value.find_last_of(PathDelim);
  FBinaryName = slash == std::string::npos ? value : value.substr(slash + 1);
  if (!FLoading && FileExists(value)) LoadFromFile(value);
}

bool TebBinaryFile::Equal(const TebBinaryFile& binary) const {
  if (Empty() || binary.Empty()) return Empty() && binary.Empty();
  if (typeid(*this) != typeid(binary)) return false;
  return FData == binary.FData;
}

void TebBinaryFile::LoadFromStream(TStream& stream) {
  FData.clear();
  const std::int64_t size = stream.Size();
  std::vector<std::uint8_t> data(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), 0);
  if (!data.empty()) stream.Read(data.data(), static_cast<std::int64_t>(data.size()));
  FData = std::move(data);
}

void TebBinaryFile::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TebBinaryFile::LoadFromResource(const QString& resourcePath) {
  QFile resource(resourcePath);
  if (!resource.open(QIODevice::ReadOnly))
    throw EFOpenError("Cannot open file \"" + resourcePath.toStdString() + "\". " +
                      resource.errorString().toStdString());
  const QByteArray bytes = resource.readAll();
  FData.assign(bytes.begin(), bytes.end());
}

void TebBinaryFile::LoadFromBytes(std::span<const std::uint8_t> bytes) {
  FData.assign(bytes.begin(), bytes.end());
}

void TebBinaryFile::SaveToStream(TStream& stream) const {
  if (!Empty()) stream.WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
}

void TebBinaryFile::SaveToFile(const std::string& fileName) const {
  TAtomicFileWriter stream(fileName);
  SaveToStream(stream);
  stream.Commit();
}

std::string TebBinaryFile::asString() const {
  return DecodeText(std::string_view(reinterpret_cast<const char*>(FData.data()), FData.size()),
                    teANSI);
}

bool TebBinaryFile::ShouldWriteData(const QObject* inherited) const {
  if (!inherited) return !Empty();
  const auto* inheritedBinary = dynamic_cast<const TebBinaryFile*>(inherited);
  return !inheritedBinary || !Equal(*inheritedBinary);
}

}  // namespace halyard
