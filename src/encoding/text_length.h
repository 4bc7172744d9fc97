// The length of a NUL-ended text, as strlen gives it, measured with aligned vector loads: an EPL
// text carries no length, and the commands that size a host block from a text measure it first.
#pragma once

#include <cstddef>

namespace prisk {

// Sixteen-byte (SSE2) or thirty-two-byte (AVX2) aligned blocks, four a round: no read reaches a
// page the text does not touch. Called only where the processor has the instructions.
size_t TextLengthSse2(const char* text);
size_t TextLengthAvx2(const char* text);

// The fastest of the loops above this processor runs, strlen where it runs neither. On the DLL
// this matters most: strlen there is the C runtime's, a byte loop under Wine (150 MB in 60 ms,
// against about 10 ms for the vector loops).
size_t MeasureText(const char* text);

}  // namespace prisk
