#pragma once
// Generic vertex attribute state of the ES 2.0 device.

#include <cstdint>

// Binds vertex array 0 (with vertex-array objects), disables attributes 0, 2 and 1 and the
// texture-coordinate attribute 3 + u of every texture unit u that fits, and clears the record of
// enabled attributes.
void ResetVertexAttributes(std::uint32_t& enabledAttributeMask);
