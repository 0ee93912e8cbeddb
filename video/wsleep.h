// A wait that keeps the program alive: messages are dispatched meanwhile,
// so any library call may happen during it. Waits nest (a wait started by a
// message another wait dispatched); each holds one of ten slots.
#pragma once
#include "platform/types.h"
#include "video/export.h"

// WSleep(ms, 0) waits ms milliseconds and returns 1, or returns 0 at once
// when all ten slots are busy or no timer could be made. WSleep(0, id) is the
// timer's own call: it ends the wait holding timer id (0 when none does).
ZELVIDEO_API int WSleep(int milliseconds, UINT timerId);
