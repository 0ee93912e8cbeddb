// SetSessionEmulation (pending.h) is defined with the phone directory.
#include "app/script/pending.h"
