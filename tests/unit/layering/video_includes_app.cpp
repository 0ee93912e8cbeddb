#include "app/session/session.h" // the program, above the library
int layeringProbe() {
    return 0;
}
