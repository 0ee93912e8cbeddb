// Socket readiness as messages posted to a window, served by the message
// pump: the platform half of the socket event service.
#pragma once
#include "platform/types.h"

// Socket events, as the socket library numbers them.
enum : int { FD_READ = 1, FD_CLOSE = 32 };

// Posts message to window with wParam = socket and lParam = the event. A
// read event is posted once and again only after SocketNotifyReadDone; a
// close event (end of stream or a reset) is posted once. With only
// FD_CLOSE wanted, unread data is looked at again a little later. events 0
// stops the watch. Returns 0, or -1 for a bad socket.
int SocketNotifySelect(int socket, HWND window, UINT message, int events);
// The socket was read: read events may come again.
void SocketNotifyReadDone(int socket);
