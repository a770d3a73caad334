// The checks and rules of the main window's document composition.
#include "shell_ui/DocumentComposition.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "convert/RTF2QD.h"
#include "core/Exception.h"
#include "core/SysUtils.h"

namespace halyard {

TPDFSizeVerdict CheckPDFSize(std::uint64_t bytes, int maximumSizeMB) {
  const std::uint64_t kib = bytes / 1024;
  if (kib > kPDFLimitKiB) return TPDFSizeVerdict::Refuse;
  if (maximumSizeMB >= 0 && kib > static_cast<std::uint64_t>(maximumSizeMB) * 1024)
    return TPDFSizeVerdict::Warn;
  return TPDFSizeVerdict::Accept;
}

TPDFFile ReadPDFForSending(const std::string& path, int maximumSizeMB) {
  TPDFFile file;
  std::error_code failure;
  const std::uintmax_t size = std::filesystem::file_size(path, failure);
  if (failure) {
    file.Error = "Cannot open file \"" + path + "\". " + failure.message();
    return file;
  }
  const TPDFSizeVerdict verdict = CheckPDFSize(size, maximumSizeMB);
  if (verdict == TPDFSizeVerdict::Refuse) {
    file.Error = kPDFTooLarge;
    return file;
  }
  file.Warn = verdict == TPDFSizeVerdict::Warn;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    file.Error = "Cannot read file \"" + path + "\"";
    return file;
  }
  // Anything else would go out labelled as a PDF that no receiver can open.
  if (bytes.rfind(kPDFMagic, 0) != 0) {
    file.Error = kNotAPDFDocument;
    file.Warn = false;
    return file;
  }
  file.PDF.FileName = std::filesystem::path(Trim(path)).filename().string();
  file.PDF.Bytes = std::move(bytes);
  return file;
}

std::optional<std::string> PDFPathFromCopyData(const std::string& data) {
  if (data.empty()) return std::nullopt;
  // A C string from the sender may carry its terminating zero.
  const std::size_t end = data.find('\0');
  std::string path = data.substr(0, end);
  if (path.empty()) return std::nullopt;
  return path;
}

void ApplyCopiesToRule(IComposedDocument& document, bool allowAutoDetectCopyToDoctors) {
  if (!allowAutoDetectCopyToDoctors && !document.CopiesTo().empty()) document.SetCopiesTo({});
}

std::string BodyFTFromRTF(const std::string& rtf, const std::string& plainText) {
  if (rtf.empty()) return plainText;
  try {
    rtf2hl7::TRTF2QD converter;
    return converter.Convert(rtf);
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    // The letter still goes, as the text the editor shows.
    return plainText;
  }
}

bool TAutoSendGate::ProviderChanged(const TAutoSendState& state) {
  if (!state.ProviderValid || state.Sending || state.Extracting) return false;
  if (!state.NamesAndDOBPresent) return false;
  if (!state.SendEnabled || (state.DocumentEmpty && !state.PDFSending)) return false;
  if (FOfferedAlready) return false;
  FOfferedAlready = true;
  return true;
}

}  // namespace halyard
