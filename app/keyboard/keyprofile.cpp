/*
 * Hands a profile write to SettingsWrite and returns its result unchanged.
 */
#include "app/keyboard/keyprofile.h"

#include "app/settings/settings_file.h"

int KeyboardWriteProfile(const char* section, const char* key, const char* value,
                         const char* file) {
    return SettingsWrite(section, key, value, file);
}
