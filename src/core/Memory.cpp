#include "Memory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace zv::memory {

void mapAhead(void* data, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    static const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + size) & ~(page - 1);
    if (end >= begin + 16 * page)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

} // namespace zv::memory
