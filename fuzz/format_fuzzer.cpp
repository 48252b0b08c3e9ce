// libFuzzer target: arbitrary bytes as a provision's stored text and format stream.
#include <cstddef>
#include <cstdint>

#include "formatentry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kodex::fuzz::runFormatInput(data, size);
    return 0;
}
