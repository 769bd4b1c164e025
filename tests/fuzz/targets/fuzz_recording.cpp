// libFuzzer entry: a flight recording read, written back and played.
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sc::fuzz::FuzzRecording(data, size);
  return 0;
}
