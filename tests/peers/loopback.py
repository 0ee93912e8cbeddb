"""The listening socket our fixtures share: 127.0.0.1 only, one client at a
time unless the handler is run in a thread of its own."""
import socket
import threading


def serve_forever(port, handle, threaded=False):
    """Accepts clients on 127.0.0.1:port for ever; handle(conn) serves one."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(4)
    while True:
        conn, _ = listener.accept()
        if threaded:
            threading.Thread(target=handle, args=(conn,), daemon=True).start()
        else:
            handle(conn)
