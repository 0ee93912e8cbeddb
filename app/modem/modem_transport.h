// The modem port as a session line.
#pragma once
#include "app/session/transport.h"

const Transport& ModemTransport();
