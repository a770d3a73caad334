#include "support/net/TestPKITrusted.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace halyard::testnet {

namespace {

namespace fs = std::filesystem;

struct TDate {
  int Year, Month, Day;
};

// The shape of one row: its stand-in name, its issuer's row (0: self-signed), its validity, and
// whether a self-signed certificate follows it in the file.
struct TStandInShape {
  const char* CommonName;
  std::size_t IssuerRow;
  TDate From;
  TDate To;
  bool SecondCertificate;
};

// IssuerRow counts from 1 and points upwards: the sixth row names 4, the G3 root. Rows 8, 9 and 15
// share one common name under root 7 and differ in their validity.
constexpr TStandInShape kShapes[TTrustedStandIns::kRows] = {
    {"Stand-in Network Root CA G2", 0, {2013, 7, 11}, {2043, 7, 11}, false},
    {"Stand-in Network Server CA G2", 1, {2013, 7, 11}, {2033, 7, 11}, false},
    {"Stand-in Network Administrator CA G2", 1, {2013, 7, 23}, {2015, 1, 22}, false},
    {"Stand-in Network Root CA G3", 0, {2015, 1, 12}, {2045, 2, 23}, false},
    {"Stand-in Network Administrator CA 2015", 4, {2015, 1, 12}, {2019, 1, 11}, false},
    {"Stand-in Network Server CA G3", 4, {2015, 1, 13}, {2035, 2, 14}, false},
    {"Stand-in Medical Root CA (Medicare)", 0, {2006, 7, 10}, {2026, 7, 10}, false},
    {"Stand-in Medical Organisation CA (Medicare)", 7, {2012, 3, 13}, {2022, 3, 13}, false},
    {"Stand-in Medical Organisation CA (Medicare)", 7, {2006, 7, 10}, {2016, 7, 10}, false},
    {"Stand-in Network Organisation CA", 4, {2015, 11, 23}, {2035, 11, 22}, false},
    {"Stand-in Network Client CA G3", 4, {2016, 2, 3}, {2037, 4, 7}, false},
    {"Stand-in Network Administrator CA 2018", 4, {2018, 9, 7}, {2022, 9, 6}, false},
    {"Stand-in Medical Root CA (Humanservices)", 0, {2016, 10, 19}, {2036, 10, 19}, false},
    {"Stand-in Medical Organisation CA (Humanservices)", 13, {2016, 10, 19}, {2026, 10, 19}, true},
    {"Stand-in Medical Organisation CA (Medicare)", 7, {2021, 5, 14}, {2026, 7, 3}, false},
};

// std::tm counts years from 1900 and months from 0, so 2013-07-11 becomes 113, 6, 11. timegm reads
// the fields as UTC, which keeps the result independent of the machine's time zone.
std::time_t Midnight(TDate date) {
  std::tm parts{};
  parts.tm_year = date.Year - 1900;
  parts.tm_mon = date.Month - 1;
  parts.tm_mday = date.Day;
  return timegm(&parts);
}

TTestCertRequest RequestFor(const TStandInShape& shape) {
  constexpr long kDay = 24 * 60 * 60;
  TTestCertRequest request;
  request.CommonName = shape.CommonName;
  request.IsCA = true;
  request.Base = Midnight(shape.From);
  request.NotBeforeDays = 0;
  // Both ends are UTC midnights, so the division leaves no remainder: 2013-07-23 to 2015-01-22
  // gives 548 days.
  request.NotAfterDays = static_cast<long>((Midnight(shape.To) - request.Base) / kDay);
  return request;
}

}  // namespace

std::string TTrustedStandIn::FileBytes() const {
  std::string bytes = Cert->Der();
  if (Extra) bytes += Extra->Der();
  return bytes;
}

TTrustedStandIns::TTrustedStandIns(const std::vector<std::string>& fileNames)
    : FFolder("halyard-trusted") {
  // Checked first because the loop indexes fileNames without a bounds check of its own.
  if (fileNames.size() != kRows) throw std::invalid_argument("trusted stand-ins: 15 file names");
  fs::permissions(FFolder.Path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  for (std::size_t index = 0; index < kRows; ++index) {
    const TStandInShape& shape = kShapes[index];
    TTrustedStandIn row;
    row.FileName = fileNames[index];
    // The issuer's row is already in FRows, one place below its number. Row 0 means no issuer,
    // which makes the certificate self-signed.
    const TTestCert* issuer =
        shape.IssuerRow == 0 ? nullptr : FRows[shape.IssuerRow - 1].Cert.get();
    row.Cert = TTestPKI::IssueVariant(RequestFor(shape), issuer);
    // The second certificate reuses the row's name and dates but has no issuer, so it signs
    // itself.
    if (shape.SecondCertificate) row.Extra = TTestPKI::IssueVariant(RequestFor(shape), nullptr);
    // The row must be stored before the write, because WriteFile finds the file name through Path
    // and Row.
    FRows.push_back(std::move(row));
    WriteFile(index + 1, FRows.back().FileBytes());
  }
}

// Number 0 wraps round to the largest index, so at() throws std::out_of_range for it just as it
// does for 16.
const TTrustedStandIn& TTrustedStandIns::Row(std::size_t number) const {
  return FRows.at(number - 1);
}

std::string TTrustedStandIns::Path(std::size_t number) const {
  return FFolder.File(Row(number).FileName);
}

void TTrustedStandIns::RemoveFile(std::size_t number) const {
  // Removing a file that is already gone is not an error.
  fs::remove(Path(number));
}

void TTrustedStandIns::WriteFile(std::size_t number, std::string_view bytes) const {
  const std::string path = Path(number);
  {
    // Truncating matters when a replacement is shorter than the old file: none of the old tail
    // remains. The inner block closes the stream before the permissions are set.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("trusted stand-ins: cannot write " + path);
  }
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
}

}  // namespace halyard::testnet
