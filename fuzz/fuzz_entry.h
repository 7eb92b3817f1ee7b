// The protocol fuzz target's entry point, shared by the libFuzzer build and
// the corpus replay that CI runs with any compiler.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
