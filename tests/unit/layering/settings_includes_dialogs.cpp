#include "app/settings/dialogs/settings_dialogs.h" // above the settings
int layeringProbe() {
    return 0;
}
