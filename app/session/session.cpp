// The session record is shared as a plain block of memory, allocated
// zero-filled; keep it a standard-layout type.
#include "app/session/session.h"

#include <type_traits>

static_assert(std::is_standard_layout_v<SessionRecord>);
static_assert(std::is_trivially_copyable_v<SessionRecord>);
