// The providers of a message filled in from the local provider (STF) cache.
#pragma once

namespace halyard {

class THL7Translator;

class TCompleteXCNFromSTF {
 public:
  TCompleteXCNFromSTF() = delete;

  // Walks the translator's segments (its current message in individual-message mode, else the
  // whole content) and completes, in this order within a segment: PV1-7, PV1-8, PV1-9 and
  // PV1-17; ORC-12; OBR-28 then OBR-16; a PRD as a whole. A provider the cache does not know
  // stays as it was; the cache logs and swallows its own failures.
  static void FixMessage(THL7Translator* translator);
};

}  // namespace halyard
