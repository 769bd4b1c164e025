// libFuzzer entry: a settings file read and written.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sc::fuzz::FuzzSettings(data, size);
  return 0;
}
