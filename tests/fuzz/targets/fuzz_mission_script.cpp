// libFuzzer entry: a mission script compiled.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sc::fuzz::FuzzMissionScript(data, size);
  return 0;
}
