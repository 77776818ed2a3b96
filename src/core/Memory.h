#pragma once

#include <cstddef>

namespace zv::memory {

// Maps the pages of a large fresh buffer in one call before it is filled. Filling it maps them one fault at a
// time, each a trip through the kernel (and, in a virtual machine, the hypervisor), which made up much of the
// start-up with a large library. Only a hint: without it the pages fault in as before. Small buffers are left
// alone.
void mapAhead(void* data, size_t size);

} // namespace zv::memory
