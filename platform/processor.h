// What the processor that runs the program can do, for the code that picks
// an instruction set at run time.
#pragma once

namespace platform {

/// Whether the processor has AVX2 (and BMI, which the AVX2 paths use for
/// their bit scans); false on processors and builds that cannot tell.
bool processorHasAvx2();

}  // namespace platform
