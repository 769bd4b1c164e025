// libFuzzer entry: a mission file picked from its list and flown, mutated along its fields.
#include "fuzz/FuzzTargets.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sc::fuzz::StartGameWindow();
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  return sc::fuzz::MutateMissionFile(data, size, maxSize, seed, LLVMFuzzerMutate);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sc::fuzz::FuzzMissionFile(data, size);
  return 0;
}
