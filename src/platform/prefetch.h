// Asking for a cache line ahead of a write.
//
// The compiler's write hint (__builtin_prefetch(p, 1)) is a read prefetch unless
// the build targets a CPU with PREFETCHW: a line that another core holds then
// arrives shared, and the write that follows has to take it over with a second
// trip. PREFETCHW asks for the line in writable state at once; cores without it
// treat it as a no-op.
#pragma once

namespace platform {

// Starts fetching the line of `p` for writing; never waits, never faults.
inline void PrefetchLineForWrite(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1, 3);
#endif
}

}  // namespace platform
