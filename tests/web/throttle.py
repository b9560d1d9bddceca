"""A slow link on 127.0.0.1 in front of a local server, as a phone on a poor connection sees
it: one downstream rate shared by every connection in turns (as flows share a real link), a
round-trip time on each exchange and on each new connection, and a count of the bytes
moved. It ends itself after `lifetime` seconds (or when closed), and so does every
connection through it."""
import collections
import queue
import socket
import threading
import time

CHUNK = 4096


class Link:
    def __init__(self, target_port, down_kbps=1600, rtt_ms=150, lifetime=600):
        self.target = ("127.0.0.1", target_port)
        self.bytes_per_s = down_kbps * 1000 / 8.0
        self.half_rtt = rtt_ms / 2000.0
        self.bytes_down = 0
        self.bytes_up = 0
        self._lock = threading.Lock()
        # Downstream chunks waiting for the link, per connection, taken in turns.
        self._waiting = collections.OrderedDict()
        self._ready = threading.Condition(self._lock)
        self._sockets = []
        self._closed = False
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(64)
        self.port = self.listener.getsockname()[1]
        self.url = "http://127.0.0.1:%d/" % self.port
        self._timer = threading.Timer(lifetime, self.close)
        self._timer.daemon = True
        self._timer.start()
        threading.Thread(target=self._accept, daemon=True).start()
        threading.Thread(target=self._send_down, daemon=True).start()

    @property
    def bytes_moved(self):
        return self.bytes_down + self.bytes_up

    def _accept(self):
        while not self._closed:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            try:
                upstream = socket.create_connection(self.target, timeout=30)
            except OSError:
                client.close()
                continue
            with self._lock:
                self._sockets += [client, upstream]
            # The handshake's round trip comes before the first request reaches the server.
            opened = time.monotonic() + 2 * self.half_rtt
            self._pump(client, upstream, up=True, not_before=opened)
            self._pump(upstream, client, up=False, not_before=0.0)

    def _send_down(self):
        """The downstream link: one chunk at a time at its rate, each connection in turn."""
        while True:
            with self._ready:
                while not self._waiting and not self._closed:
                    self._ready.wait(0.5)
                if self._closed:
                    return
                deliveries, chunks = next(iter(self._waiting.items()))
                data = chunks.popleft()
                self._waiting.pop(deliveries)
                if chunks:
                    self._waiting[deliveries] = chunks  # to the back of the line
            if data:
                time.sleep(len(data) / self.bytes_per_s)
            deliveries.put((time.monotonic() + self.half_rtt, data))

    def _pump(self, source, sink, up, not_before):
        """Reads source and hands each chunk to sink when the link would deliver it."""
        deliveries = queue.Queue()

        def read():
            while True:
                try:
                    data = source.recv(CHUNK)
                except OSError:
                    data = b""
                if up:
                    deliveries.put((max(time.monotonic(), not_before) + self.half_rtt, data))
                else:
                    with self._ready:
                        self._waiting.setdefault(deliveries, collections.deque()).append(data)
                        self._ready.notify()
                if not data:
                    return

        def write():
            while True:
                at, data = deliveries.get()
                wait = at - time.monotonic()
                if wait > 0:
                    time.sleep(wait)
                try:
                    if not data:
                        sink.shutdown(socket.SHUT_WR)
                        return
                    sink.sendall(data)
                except OSError:
                    return
                with self._lock:
                    if up:
                        self.bytes_up += len(data)
                    else:
                        self.bytes_down += len(data)

        threading.Thread(target=read, daemon=True).start()
        threading.Thread(target=write, daemon=True).start()

    def close(self):
        self._closed = True
        self._timer.cancel()
        try:
            self.listener.shutdown(socket.SHUT_RDWR)  # wakes the accepting thread
        except OSError:
            pass
        self.listener.close()
        with self._lock:
            sockets, self._sockets = self._sockets, []
        for s in sockets:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            s.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
