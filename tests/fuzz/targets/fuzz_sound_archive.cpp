// libFuzzer entry: a sound archive loaded and played.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sc::fuzz::FuzzSoundArchive(data, size);
  return 0;
}
