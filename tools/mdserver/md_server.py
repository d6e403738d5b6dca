#!/usr/bin/python3
"""Stand-in market-data server for tests and demos (loopback only).

Speaks the market-data TCP frame with its own CRC-32 (zlib) and LZO (python3-lzo),
so that both sides of a test use independent codecs. It checks every frame and the
login request byte for byte, answers the login and subscriptions, pushes record
batches, and misbehaves on request.

Run:  md_server.py [--port 0] [--script FILE] [--no-stdin]
      Prints "PORT <n>" first. Commands come from the script file, then from stdin
      (one per line, '#' starts a comment); each is acknowledged with "OK <command>"
      (or "ERR <text>"). End of stdin ends the server unless --no-stdin is given.

Frame (little-endian): u32 magic 0xAD175ACC, u16 flags (bit 0 LZO), u16 length,
u32 sequence, 8 reserved bytes, u32 CRC-32 of bytes 0..19, payload.

Commands:
  reply TYPE CODE [LEN]    login answer (default 10002 0); LEN = payload length
  reply none               answer no login at all
  filter MARKET KIND       add a filter entry to the 10102/10202 login block
  filterflags FLAGS VALUE  u32 values at 816/820 of the login block
  expect user|mode|program VALUE   values the login must carry
  expect password [VALUE]  digest must be MD5(VALUE) (no VALUE: empty password)
  expect nopassword        digest must be 16 zero bytes
  compress lzo1|lzo999|none   how the server's frames are encoded
  write normal|bytes|merge    one write per frame, one byte per write, or hold
                              frames until "flush" and send them in one write
  flush
  loginpush TYPE COUNT     a batch sent in the same write as the login answer
  subreply CODE|off        code of the 10012 answer to each subscription
  push TYPE COUNT [FIRST]  record batch (10014/10034/10036) of COUNT L2 records
  bad magic|crc            a frame with a wrong magic / header CRC
  oversize plain|lzo       a frame whose plain payload is 30721 bytes
  bigplain TOTAL COUNT     an uncompressed frame of TOTAL bytes, header included,
                           carrying a 10014 batch of COUNT L2 records (zero padding
                           after it); prints PUSHED like push
  badlen TYPE              a message whose own u16 length exceeds the frame's payload
  close                    close the current connection
  unlisten | listen        stop / resume accepting on the same port
  sleep MS
  every MS N COMMAND...    run COMMAND every MS milliseconds, N times (0: for
                           ever), in the background; a failure (no client) is skipped
  wait login|closed|sub [SECONDS]   block until that event (for scripts)
  quit
Events printed: ACCEPT; LOGIN ok seq=N mode=M user=U program=P mac=HEX;
LOGIN bad <reason>; FRAME bad <reason>; SUB <key> all=<0|1> seq=N; UNSUB <key> seq=N;
MSG type=N; PUSHED type=T count=N crc=C (CRC-32 of the batch after its type field);
CLOSED.
"""

import argparse
import ctypes
import fcntl
import hashlib
import os
import socket
import struct
import sys
import threading
import time
import zlib

import lzo

MAGIC = 0xAD175ACC
MAX_PLAIN = 30720
SIOCETHTOOL = 0x8946
ETHTOOL_GPERMADDR = 0x20

out_lock = threading.Lock()


def emit(line):
    with out_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


# ---- adapter address, read on our own ---------------------------------------------

def permanent_mac(name):
    buf = ctypes.create_string_buffer(8 + 32)
    struct.pack_into("<II", buf, 0, ETHTOOL_GPERMADDR, 32)
    ifr = struct.pack("16sQ", name.encode()[:15], ctypes.addressof(buf)) + b"\0" * 16
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        fcntl.ioctl(s.fileno(), SIOCETHTOOL, ifr)
    except OSError:
        return None
    finally:
        s.close()
    size = struct.unpack_from("<I", buf, 4)[0]
    if size < 6:
        return None
    return bytes(buf.raw[8:14])


def first_adapter_mac():
    """Permanent MAC of the first non-software adapter in ifindex order, or zeros."""
    base = "/sys/class/net"
    rows = []
    for name in os.listdir(base):
        real = os.path.realpath(os.path.join(base, name))
        if real.startswith("/sys/devices/virtual/"):
            continue
        try:
            index = int(open(os.path.join(base, name, "ifindex")).read())
        except (OSError, ValueError):
            index = 0x7FFFFFFF
        rows.append((index, name))
    for _, name in sorted(rows):
        try:
            addr = open(os.path.join(base, name, "address")).read().strip()
            bytes.fromhex(addr.replace(":", ""))
        except (OSError, ValueError):
            continue
        perm = permanent_mac(name)
        if perm is not None:
            return perm
    return b"\0" * 6


# ---- frames ---------------------------------------------------------------------

def make_frame(payload, seq, how, flags_extra=0, bad=None):
    if how == "none":
        body, flags = payload, 0
    else:
        level = 9 if how == "lzo999" else 1
        body, flags = lzo.compress(bytes(payload), level, False), 1
    magic = 0x12345678 if bad == "magic" else MAGIC
    head = struct.pack("<IHHI8s", magic, flags | flags_extra, len(body), seq, b"\0" * 8)
    crc = zlib.crc32(head) & 0xFFFFFFFF
    if bad == "crc":
        crc ^= 0x1
    return head + struct.pack("<I", crc) + body


def build_batch(msgtype, count, first=600000):
    recs = []
    for i in range(count):
        key = ("SH.%06d.L2" % (first + i)).encode().ljust(36, b"\0")
        body = bytes(((i * 7 + j) % 251) for j in range(276))
        recs.append(key + struct.pack("<HH", 1004, len(body)) + body)
    data = b"".join(recs)
    return struct.pack("<HHI", msgtype, 8 + len(data), count) + data


class Server:
    def __init__(self, port):
        self.lock = threading.Lock()
        self.cond = threading.Condition(self.lock)
        self.reply = (10002, 0, None)
        self.filters = []
        self.filter_flags = (0, 0)
        self.expect = {}
        self.compress = "lzo1"
        self.write_mode = "normal"
        self.held = []
        self.loginpush = []
        self.subreply = 0
        self.seq = 0
        self.last_client_seq = None
        self.conn = None
        self.events = []
        self.listener = None
        self.port = port
        self.listen()

    # -- listening --
    def listen(self):
        if self.listener:
            return
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", self.port))
        s.listen(8)
        self.port = s.getsockname()[1]
        self.listener = s
        threading.Thread(target=self.accept_loop, args=(s,), daemon=True).start()

    def unlisten(self):
        if self.listener:
            try:
                self.listener.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self.listener.close()
            self.listener = None

    def accept_loop(self, s):
        while True:
            try:
                c, _ = s.accept()
            except OSError:
                return
            if self.listener is not s:
                c.close()
                return
            c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            with self.lock:
                old, self.conn = self.conn, c
            if old:
                old.close()
            self.note("ACCEPT")
            threading.Thread(target=self.reader, args=(c,), daemon=True).start()

    def note(self, line):
        with self.cond:
            self.events.append(line.split()[0] + (" " + line.split()[1] if line.startswith("LOGIN") else ""))
            self.cond.notify_all()
        emit(line)

    # -- sending --
    def next_seq(self):
        self.seq += 1
        return self.seq

    def frame(self, payload, bad=None):
        with self.lock:
            return make_frame(payload, self.next_seq(), self.compress, bad=bad)

    def send(self, frames, conn=None):
        conn = conn or self.conn
        if conn is None:
            return False
        if self.write_mode == "merge":
            self.held.extend(frames)
            return True
        data = b"".join(frames)
        try:
            if self.write_mode == "bytes":
                for i in range(len(data)):
                    conn.send(data[i:i + 1])
                    time.sleep(0.001)
            else:
                conn.sendall(data)
        except OSError:
            return False
        return True

    def flush(self):
        data, self.held = b"".join(self.held), []
        if self.conn and data:
            try:
                self.conn.sendall(data)
            except OSError:
                pass

    # -- receiving --
    def reader(self, c):
        buf = b""
        try:
            while True:
                chunk = c.recv(65536)
                if not chunk:
                    break
                buf += chunk
                while len(buf) >= 24:
                    magic, flags, length, seq, reserved, crc = struct.unpack_from("<IHHI8sI", buf)
                    if magic != MAGIC:
                        self.note("FRAME bad magic %08x" % magic)
                        return
                    if (zlib.crc32(buf[:20]) & 0xFFFFFFFF) != crc:
                        self.note("FRAME bad crc")
                        return
                    if len(buf) < 24 + length:
                        break
                    body, buf = buf[24:24 + length], buf[24 + length:]
                    self.on_frame(c, flags, seq, reserved, body)
        except OSError:
            pass
        finally:
            with self.lock:
                if self.conn is c:
                    self.conn = None
            c.close()
            self.note("CLOSED")

    def on_frame(self, c, flags, seq, reserved, body):
        problems = []
        if flags != 1:
            problems.append("flags %d" % flags)
        if reserved != b"\0" * 8:
            problems.append("reserved not zero")
        if self.last_client_seq is not None and seq != self.last_client_seq + 1:
            problems.append("sequence %d after %d" % (seq, self.last_client_seq))
        self.last_client_seq = seq
        try:
            plain = lzo.decompress(bytes(body), False, MAX_PLAIN)
        except lzo.error as e:
            self.note("FRAME bad lzo %s" % e)
            return
        if not 1 <= len(plain) <= MAX_PLAIN:
            problems.append("plain length %d" % len(plain))
        if problems:
            self.note("FRAME bad " + "; ".join(problems))
        mtype = struct.unpack_from("<H", plain)[0] if len(plain) >= 2 else 0
        if mtype == 10001:
            self.on_login(c, seq, plain)
        elif mtype in (10011, 10017):
            self.on_subscription(c, seq, mtype, plain)
        else:
            self.note("MSG type=%d" % mtype)

    def check_login(self, p):
        if len(p) != 624:
            return "payload length %d" % len(p)
        mtype, length, mode = struct.unpack_from("<HH4xI", p)
        if (mtype, length) != (10001, 624):
            return "type/length %d/%d" % (mtype, length)
        if p[4:8] != b"\x00\x00\x01\x02":
            return "version %s" % p[4:8].hex()
        if "mode" in self.expect and mode != int(self.expect["mode"]):
            return "mode %d" % mode

        def text_field(off, width, name):
            raw = p[off:off + width]
            value = raw.split(b"\0", 1)[0]
            if raw != value.ljust(width, b"\0") or len(value) > width - 1:
                return None, "%s field not NUL-terminated and zero-filled" % name
            return value.decode("latin-1"), None

        user, err = text_field(12, 16, "user")
        if err:
            return err
        if "user" in self.expect and user != self.expect["user"][:15]:
            return "user %r" % user
        if "password" in self.expect:
            want = hashlib.md5(self.expect["password"].encode("latin-1")).digest()
            if p[28:44] != want:
                return "digest %s, want %s" % (p[28:44].hex(), want.hex())
        if self.expect.get("nopassword") and p[28:44] != b"\0" * 16:
            return "digest not zero"
        mac = first_adapter_mac()
        if p[60:66] != mac:
            return "mac %s, want %s" % (p[60:66].hex(), mac.hex())
        program, err = text_field(80, 32, "program")
        if err:
            return err
        if "program" in self.expect and program != self.expect["program"][:31]:
            return "program %r" % program
        for lo, hi in ((44, 60), (66, 80), (112, 624)):
            if p[lo:hi] != b"\0" * (hi - lo):
                return "bytes %d..%d not zero" % (lo, hi)
        return None

    def login_reply_payload(self, reply):
        rtype, code, length = reply
        if length is None:
            length = 944 if rtype in (10102, 10202) else 8
        p = bytearray(max(length, 8))
        struct.pack_into("<HHi", p, 0, rtype, length & 0xFFFF, code)
        if rtype in (10102, 10202) and len(p) >= 48:
            struct.pack_into("<I", p, 44, len(self.filters))
            for i, (market, kind) in enumerate(self.filters):
                off = 48 + 12 * i
                if off + 12 <= len(p):
                    p[off:off + 9] = market.encode()[:8].ljust(9, b"\0")
                    p[off + 9:off + 12] = kind.encode()[:2].ljust(3, b"\0")
            if len(p) >= 824:
                struct.pack_into("<II", p, 816, *self.filter_flags)
        return bytes(p[:length]) if length >= 1 else b""

    def on_login(self, c, seq, plain):
        # Whether to answer is decided before the line is noted: a test that sees the
        # line may change the answer at once, for the next login, not this one.
        reply = self.reply
        problem = self.check_login(plain)
        if problem:
            self.note("LOGIN bad " + problem)
        else:
            mode = struct.unpack_from("<I", plain, 8)[0]
            user = plain[12:28].split(b"\0", 1)[0].decode("latin-1")
            prog = plain[80:112].split(b"\0", 1)[0].decode("latin-1")
            self.note("LOGIN ok seq=%d mode=%d user=%s program=%s mac=%s" %
                      (seq, mode, user, prog, plain[60:66].hex()))
        if reply[0] is None:
            return
        frames = [self.frame(self.login_reply_payload(reply))]
        for mtype, count in self.loginpush:
            frames.append(self.frame(build_batch(mtype, count)))
        self.send(frames, c)

    def on_subscription(self, c, seq, mtype, plain):
        if len(plain) < 8 + 32:
            self.note("FRAME bad subscription length %d" % len(plain))
            return
        _, length, n = struct.unpack_from("<HHI", plain)
        if length != 8 + 32 * n or len(plain) != length or n != 1:
            self.note("FRAME bad subscription head %d/%d/%d" % (length, n, len(plain)))
            return
        entry = plain[8:40]
        key = entry[:24].split(b"\0", 1)[0]
        if entry[:24] != key.ljust(24, b"\0"):
            self.note("FRAME bad key not zero-filled")
            return
        key = key.decode("latin-1")
        if mtype == 10011:
            flag, all_codes = struct.unpack_from("<iB", entry, 24)
            if flag != -1 or entry[29:32] != b"\0\0\0" or all_codes > 1:
                self.note("FRAME bad subscribe entry tail %s" % entry[24:].hex())
                return
            self.note("SUB %s all=%d seq=%d" % (key, all_codes, seq))
            if self.subreply is not None:
                rep = struct.pack("<HHI", 10012, 8 + 28, 1) + key.encode().ljust(24, b"\0")[:24] + \
                    struct.pack("<i", self.subreply)
                self.send([self.frame(rep)], c)
        else:
            if entry[24:] != b"\0" * 8:
                self.note("FRAME bad unsubscribe entry tail %s" % entry[24:].hex())
                return
            self.note("UNSUB %s seq=%d" % (key, seq))

    # -- commands --
    def command(self, line):
        words = line.split()
        if not words:
            return
        cmd, args = words[0], words[1:]
        if cmd == "reply":
            if args == ["none"]:
                self.reply = (None, 0, None)
            else:
                self.reply = (int(args[0]), int(args[1]), int(args[2]) if len(args) > 2 else None)
        elif cmd == "filter":
            self.filters.append((args[0], args[1]))
        elif cmd == "filterflags":
            self.filter_flags = (int(args[0], 0), int(args[1], 0))
        elif cmd == "expect":
            if args[0] == "password":
                self.expect["password"] = args[1] if len(args) > 1 else ""
                self.expect.pop("nopassword", None)
            elif args[0] == "nopassword":
                self.expect["nopassword"] = True
                self.expect.pop("password", None)
            else:
                self.expect[args[0]] = args[1]
        elif cmd == "compress":
            self.compress = args[0]
        elif cmd == "write":
            self.write_mode = args[0]
        elif cmd == "flush":
            self.flush()
        elif cmd == "loginpush":
            self.loginpush.append((int(args[0]), int(args[1])))
        elif cmd == "subreply":
            self.subreply = None if args[0] == "off" else int(args[0])
        elif cmd == "push":
            first = int(args[2]) if len(args) > 2 else 600000
            batch = build_batch(int(args[0]), int(args[1]), first)
            if not self.send([self.frame(batch)]):
                raise RuntimeError("no connection")
            emit("PUSHED type=%s count=%s crc=%d" % (args[0], args[1],
                                                     zlib.crc32(batch[2:]) & 0xFFFFFFFF))
        elif cmd == "bad":
            self.send([self.frame(build_batch(10014, 1), bad=args[0])])
        elif cmd == "badlen":
            msg = bytearray(build_batch(int(args[0]), 1))
            struct.pack_into("<H", msg, 2, len(msg) + 100)
            self.send([self.frame(bytes(msg))])
        elif cmd == "oversize":
            big = struct.pack("<HHI", 10014, 0, 0) + b"\x11" * (MAX_PLAIN + 1 - 8)
            with self.lock:
                seq = self.next_seq()
            self.send([make_frame(big, seq, "none" if args[0] == "plain" else "lzo1")])
        elif cmd == "bigplain":
            total, count = int(args[0]), int(args[1])
            batch = build_batch(10014, count)
            if total - 24 < len(batch):
                raise RuntimeError("batch does not fit")
            payload = batch + b"\0" * (total - 24 - len(batch))
            with self.lock:
                seq = self.next_seq()
            if not self.send([make_frame(payload, seq, "none")]):
                raise RuntimeError("no connection")
            emit("PUSHED type=10014 count=%d crc=%d" % (count, zlib.crc32(batch[2:]) & 0xFFFFFFFF))
        elif cmd == "close":
            with self.lock:
                c = self.conn
            if c:
                c.shutdown(socket.SHUT_RDWR)
        elif cmd == "unlisten":
            self.unlisten()
        elif cmd == "listen":
            self.listen()
        elif cmd == "sleep":
            time.sleep(int(args[0]) / 1000.0)
        elif cmd == "wait":
            deadline = time.time() + (float(args[1]) if len(args) > 1 else 30)
            want = {"login": "LOGIN ok", "closed": "CLOSED", "sub": "SUB"}[args[0]]
            with self.cond:
                while want not in self.events:
                    left = deadline - time.time()
                    if left <= 0:
                        raise RuntimeError("timed out waiting for " + args[0])
                    self.cond.wait(left)
                self.events.remove(want)
        elif cmd == "every":
            period, times, inner = int(args[0]) / 1000.0, int(args[1]), " ".join(args[2:])

            def repeat():
                n = 0
                while times == 0 or n < times:
                    time.sleep(period)
                    n += 1
                    try:
                        self.command(inner)
                    except Exception:
                        pass
            threading.Thread(target=repeat, daemon=True).start()
        elif cmd == "quit":
            emit("OK quit")
            os._exit(0)
        else:
            raise RuntimeError("unknown command " + cmd)


def run_lines(server, lines):
    for raw in lines:
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        try:
            server.command(line)
            emit("OK " + line)
        except Exception as e:  # a bad command must not end the server
            emit("ERR %s: %s" % (line, e))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--script")
    ap.add_argument("--no-stdin", action="store_true")
    a = ap.parse_args()
    server = Server(a.port)
    emit("PORT %d" % server.port)
    if a.script:
        with open(a.script) as f:
            run_lines(server, f)
    if a.no_stdin:
        while True:
            time.sleep(3600)
    run_lines(server, sys.stdin)


if __name__ == "__main__":
    main()
