// The one entry that the format fuzzer and the regression test share: arbitrary bytes taken
// as a provision's stored text and format stream and run through every reader of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kodex::fuzz {

// Splits data into a text, a format stream and a few flags, then decodes, interprets (twice,
// as two provisions of one document), checks and dumps them, and verifies the document
// model's invariants. A broken invariant aborts (so the fuzzer reports it); nothing else may
// crash, hang or read out of bounds.
void runFormatInput(const std::uint8_t* data, std::size_t size);

}  // namespace kodex::fuzz
