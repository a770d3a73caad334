// A component that carries a block of bytes (a certificate, an HL7 file, a code list) with the
// form or data module that owns it: from a file, a Qt resource or an array linked into the program.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace halyard {

class TStream;

// Holds bytes and the file name they came from.
class TebBinaryFile : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString BinaryName READ BinaryNameQ WRITE SetBinaryNameQ)

 public:
  explicit TebBinaryFile(QObject* parent = nullptr);
  ~TebBinaryFile() override;

  // Keeps only the file-name part of a non-empty value and, unless the component is being read
  // from its owner's description, loads the bytes from the full name when that file exists. An
  // empty value clears the name and the bytes.
  void SetBinaryName(const std::string& value);
  const std::string& BinaryName() const { return FBinaryName; }

  bool Empty() const { return FData.empty(); }
  std::int32_t DataSize() const { return static_cast<std::int32_t>(FData.size()); }
  // True when both are empty; otherwise true only for the same class, size and bytes.
  bool Equal(const TebBinaryFile& binary) const;

  // Replaces the bytes with the rest of the stream from its position (its total size is
  // allocated, zero-filled, and as much as is there is read).
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::string& fileName);
  // Replaces the bytes with those of a Qt resource (":/path"); raises EFOpenError when it is
  // missing.
  void LoadFromResource(const QString& resourcePath);
  // Replaces the bytes with an array linked into the program.
  void LoadFromBytes(std::span<const std::uint8_t> bytes);
  // Writes the bytes when there are any.
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& fileName) const;

  // The bytes read as ANSI (Windows-1252) text, returned as UTF-8.
  std::string asString() const;
  std::vector<std::uint8_t> AsBytes() const { return FData; }

  // Whether the bytes go with the owner's description as "Data": always when not empty and
  // there is no inherited counterpart; with one, unless it is an equal TebBinaryFile.
  bool ShouldWriteData(const QObject* inherited) const;
  // Marks the component as being read from its owner's description.
  void SetLoading(bool loading) { FLoading = loading; }
  bool Loading() const { return FLoading; }

 private:
  QString BinaryNameQ() const { return QString::fromStdString(FBinaryName); }
  void SetBinaryNameQ(const QString& value) { SetBinaryName(value.toStdString()); }

  std::vector<std::uint8_t> FData;
  std::string FBinaryName;
  bool FLoading = false;
};

}  // namespace halyard
