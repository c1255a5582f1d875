// Linked into the Linux archive's program alone (DONT_CRASH_PORTABLE, cmake/Packaging.cmake),
// which carries GCC's C++ runtime inside. Built on Debian 12, that runtime's std::random_device
// calls arc4random, which the C library has had only since 2.36, and the reference alone would
// make every system with an older one (Ubuntu 22.04 has 2.35) refuse to start the program, though
// the engine never makes a random_device: the standard library's exceptions pull the object in.
// The link sends the call here instead (-Wl,--wrap=arc4random): four random bytes from getrandom,
// which the C library has had since 2.25, failing as arc4random fails, by aborting.

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/types.h>

uint32_t __wrap_arc4random(void);

uint32_t __wrap_arc4random(void) {
    uint32_t value;
    for (;;) {
        // Four bytes come whole once the kernel's pool is ready; before that a signal may
        // interrupt the wait.
        const ssize_t bytes = getrandom(&value, sizeof value, 0);
        if (bytes == (ssize_t)sizeof value) {
            return value;
        }
        if (bytes >= 0 || errno != EINTR) {
            abort();
        }
    }
}
