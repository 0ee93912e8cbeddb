#include "app/shell/mainwnd.h" // the top floor: out of reach
int layeringProbe() {
    return 0;
}
