// <sys/pidfd.h> of this glibc declares its functions without C linkage for
// C++, so it is included here, once, inside extern "C".
#pragma once
extern "C" {
#include <sys/pidfd.h>
}
