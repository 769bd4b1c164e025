// libFuzzer entry: an image archive loaded and drawn.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sc::fuzz::FuzzImageArchive(data, size);
  return 0;
}
