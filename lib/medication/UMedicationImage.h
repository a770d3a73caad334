// The drug database's product and pack pictures, fetched from the messaging server and kept as
// streams with their descriptions until cleared. Nothing is cached: every Load asks again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "core/ebInterface.h"

namespace halyard {

class IMedicationImages : public virtual IInterface {
 public:
  virtual std::int32_t GetCount() = 0;
  // The picture at `index`, at position 0 when it was loaded; owned by the object.
  virtual TStream* GetImageStreamList(std::int32_t index) = 0;
  virtual std::string GetDescription(std::int32_t index) = 0;
  // Both append what the server holds and give the total number of pictures now held.
  virtual std::int32_t Load(const std::string& prodCode) = 0;
  virtual std::int32_t Load(const std::string& prodCode, const std::string& formCode,
                            const std::string& packCode) = 0;
  virtual void Clear() = 0;
};

class TMedicationImages : public TebInterfacedObject, public virtual IMedicationImages {
 public:
  std::int32_t GetCount() override { return static_cast<std::int32_t>(FImageStreamList.size()); }
  // Raises EListError for an index outside the pictures.
  TStream* GetImageStreamList(std::int32_t index) override;
  std::string GetDescription(std::int32_t index) override;
  // Query failures propagate; a malformed picture raises EBase64DecodeException and keeps the
  // pictures appended before it.
  std::int32_t Load(const std::string& prodCode) override;
  std::int32_t Load(const std::string& prodCode, const std::string& formCode,
                    const std::string& packCode) override;
  void Clear() override;

  // Appends the pictures of an ER7 reply's "MIMSIMG" rows; the total held.
  std::int32_t LoadReply(const std::string& reply);

 private:
  std::vector<std::unique_ptr<TMemoryStream>> FImageStreamList;
  std::vector<std::string> FDescriptionList;
};

}  // namespace halyard
