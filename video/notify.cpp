/*
 * Delivers engine notifications to hwndNotify; SendHostReport passes a bare pointer, so it uses
 * the waiting send and text need only outlive the call.
 */
#include "video/notify.h"

#include "platform/window.h"

void SendNotify(EmulatorState* es, int id, LPARAM lParam) {
    SendMessage(es->hwndNotify, WM_COMMAND, MAKEWPARAM(unsigned(id), 0), lParam);
}

void PostNotify(EmulatorState* es, int id, LPARAM lParam) {
    PostMessage(es->hwndNotify, WM_COMMAND, MAKEWPARAM(unsigned(id), 0), lParam);
}

void SendHostReport(EmulatorState* es, const char* text) {
    SendNotify(es, NOTIFY_SEND_STRING, LPARAM(text));
}
