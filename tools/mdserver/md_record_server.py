#!/usr/bin/python3
"""Stand-in market-data server with hand-built record batches (loopback only).

Everything md_server.py does, plus commands that build batches record by record, so
that tests choose the record types, keys and body values the interface object sees,
and a timed stream for latency measurements.

Run:  md_record_server.py [--port 0]      prints "PORT <n>", reads commands on stdin.

Extra commands:
  rec TYPE KEY LEN [OFF:WIDTH:VALUE ...]   add a record to the pending batch: a body
                                           of LEN zero bytes with little-endian
                                           signed values (WIDTH 1, 2, 4 or 8) set
  sendrecs [MSGTYPE]                       send the pending records as one batch
                                           (default 10014) and empty it
  stamped COUNT INTERVAL_US [KEY]          COUNT batches of one L2 record (type 1004),
                                           record i with time and total volume i+1 and
                                           the CLOCK_MONOTONIC nanoseconds of its send
                                           at body offset 200
  mixed COUNT SNAPSHOTS [FIRST]            COUNT batches, batch i (from FIRST, default
                                           0) of one type-1007 record SH.<i>.FK and
                                           SNAPSHOTS L2 records (type 1004) of keys
                                           SH.600000.L2 onwards, total volume i+1
  loginstamped COUNT [KEY]                 after every accepted login, COUNT batches as
                                           "stamped COUNT 0" builds them, sent on that
                                           connection right after the login answer
                                           (COUNT 0: none)
Events printed: PUSHED type=T count=N; STAMPED count=N; MIXED count=N.
"""

import argparse
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import md_server  # noqa: E402

WIDTHS = {1: "<b", 2: "<h", 4: "<i", 8: "<q"}


def record(rtype, key, body):
    return key.encode()[:35].ljust(36, b"\0") + struct.pack("<HH", rtype, len(body)) + bytes(body)


def stamped_batch(i, key):
    body = bytearray(276)
    struct.pack_into("<i", body, 0, i + 1)
    struct.pack_into("<q", body, 192, i + 1)
    struct.pack_into("<q", body, 200, time.monotonic_ns())
    rec = record(1004, key, body)
    return struct.pack("<HHI", 10014, 8 + len(rec), 1) + rec


class RecordServer(md_server.Server):
    def __init__(self, port):
        super().__init__(port)
        self.pending = []
        self.login_stamped = (0, "SH.600000.L2")

    def on_login(self, c, seq, plain):
        super().on_login(c, seq, plain)
        # Only after an accepted answer: the client reads records once logged in.
        count, key = self.login_stamped
        if count == 0 or self.reply[0] is None or self.reply[1] != 0:
            return
        for i in range(count):
            if not self.send([self.frame(stamped_batch(i, key))], c):
                return
        md_server.emit("STAMPED count=%d" % count)

    def command(self, line):
        words = line.split()
        if not words:
            return
        cmd, args = words[0], words[1:]
        if cmd == "rec":
            rtype, key, length = int(args[0]), args[1], int(args[2])
            body = bytearray(length)
            for spec in args[3:]:
                off, width, value = (int(x) for x in spec.split(":"))
                struct.pack_into(WIDTHS[width], body, off, value)
            self.pending.append(record(rtype, key, body))
        elif cmd == "sendrecs":
            mtype = int(args[0]) if args else 10014
            data = b"".join(self.pending)
            batch = struct.pack("<HHI", mtype, 8 + len(data), len(self.pending)) + data
            if not self.send([self.frame(batch)]):
                raise RuntimeError("no connection")
            md_server.emit("PUSHED type=%d count=%d" % (mtype, len(self.pending)))
            self.pending = []
        elif cmd == "stamped":
            count, interval = int(args[0]), int(args[1]) / 1e6
            key = args[2] if len(args) > 2 else "SH.600000.L2"
            for i in range(count):
                if not self.send([self.frame(stamped_batch(i, key))]):
                    raise RuntimeError("no connection")
                if interval > 0:
                    time.sleep(interval)
            md_server.emit("STAMPED count=%d" % count)
        elif cmd == "mixed":
            count, snapshots = int(args[0]), int(args[1])
            first = int(args[2]) if len(args) > 2 else 0
            for i in range(first, first + count):
                recs = [record(1007, "SH.%06d.FK" % i, bytes(8))]
                body = bytearray(276)
                struct.pack_into("<q", body, 192, i + 1)
                for k in range(snapshots):
                    recs.append(record(1004, "SH.%06d.L2" % (600000 + k), body))
                data = b"".join(recs)
                batch = struct.pack("<HHI", 10014, 8 + len(data), len(recs)) + data
                if not self.send([self.frame(batch)]):
                    raise RuntimeError("no connection")
            md_server.emit("MIXED count=%d" % count)
        elif cmd == "loginstamped":
            self.login_stamped = (int(args[0]), args[1] if len(args) > 1 else "SH.600000.L2")
        else:
            super().command(line)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--port", type=int, default=0)
    a = ap.parse_args()
    server = RecordServer(a.port)
    md_server.emit("PORT %d" % server.port)
    md_server.run_lines(server, sys.stdin)


if __name__ == "__main__":
    main()
