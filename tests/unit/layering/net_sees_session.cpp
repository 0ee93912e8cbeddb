/*
 * Compiles only if both headers can be included here and one supplies kPathSize.
 */
#include "app/net/net.h"
#include "app/session/session.h"
int layeringProbe() {
    return kPathSize;
}
