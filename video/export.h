// Only the library's interface is exported; everything else binds inside
// the library (direct calls, no interposition), which the per-byte paths
// depend on.
#pragma once
#define ZELVIDEO_API __attribute__((visibility("default")))
