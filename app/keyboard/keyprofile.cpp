#include "app/keyboard/keyprofile.h"

#include "app/keyboard/pending.h"
#include "platform/profile.h"

int KeyboardWriteProfile(const char* section, const char* key, const char* value,
                         const char* file) {
    if (SettingsReadOnly()) return 0;
    return ProfileWriteString(section, key, value, file);
}
