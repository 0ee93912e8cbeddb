// The I/O function a transfer channel gets in the tests: a plain socket,
// never blocking, as the telnet line's own function behaves.
#pragma once
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstddef>

inline int SocketPairIo(int kind, int socket, unsigned char* buffer, int count, int) {
    if (kind == 1) {
        ssize_t n = recv(socket, buffer, size_t(count), MSG_DONTWAIT);
        if (n == 0) return -1;
        return n < 0 ? (errno == EAGAIN ? 0 : -1) : int(n);
    }
    if (kind == 2) {
        ssize_t n = send(socket, buffer, size_t(count), MSG_DONTWAIT | MSG_NOSIGNAL);
        return n < 0 ? (errno == EAGAIN ? 0 : -1) : int(n);
    }
    int n = 0;
    return ioctl(socket, FIONREAD, &n) == 0 ? n : 0;
}
