#!/usr/bin/python3
"""Stand-in multicast feed sender for the market-data library's tests.

It builds the datagrams of every multicast feed the library reads (the
channelised package feed, the FPGA and TAC exchange feeds of SZ and SH, the
gateway feed with its zlib groups and fragments) from field values, and writes
next to them the record batches the library must produce, computed from the same
values with the conversion rules of each feed -- not from the datagram bytes.
The codecs are Debian's python3-lzo, python3-lz4 and zlib, independent of the
library's own.

Sub-commands:
  gen FEED --seed N --out PREFIX [--count N] [--filter SH:L2,*:ZC] ...
        writes PREFIX.dgrams (datagrams) and PREFIX.expect (record batches)
        each as a sequence of {u32 little-endian length, bytes}.
  send --group 239.x.y.z --port P --in PREFIX.dgrams [--order 0,2,1]
       [--dup I] [--drop I] [--corrupt I] [--truncate I:N] [--delay-ms D]
       [--gap-ms G] [--repeat N [--renumber]]
        sends the datagrams over loopback multicast (IP_MULTICAST_IF 127.0.0.1).
        Only groups in 239.0.0.0/8 are accepted; nothing leaves the host.

Usable by hand, e.g.:
  mcast_sender.py gen tac-sz --seed 1 --out /tmp/tac && \
  mcast_sender.py send --group 239.1.2.3 --port 41000 --in /tmp/tac.dgrams
"""

import argparse
import random
import socket
import struct
import sys
import time
import zlib

import lz4.block
import lzo

# ---------------------------------------------------------------------------
# Integer helpers: the library is C++, so divisions truncate toward zero and
# narrowing keeps the low bits.


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def s32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= (1 << 31) else v


def s64(v):
    v &= 0xFFFFFFFFFFFFFFFF
    return v - (1 << 64) if v >= (1 << 63) else v


def time_mod(ts):
    return s32(ts % 1000000000)


# ---------------------------------------------------------------------------
# Records and batches (little-endian, byte-packed).

BATCH_MAX = 30688
L2_LEN = 276
WD_ENTRY = 820


def record(key, rtype, body):
    k = key.encode()[:35]
    return k + b"\0" * (36 - len(k)) + struct.pack("<HH", rtype, len(body)) + bytes(body)


def batch(records):
    total = 8 + sum(len(r) for r in records)
    return struct.pack("<HHI", 10014, total, len(records)) + b"".join(records)


class Filter:
    """The session's subscription filter: (market, kind) entries, '*' matches all."""

    def __init__(self, text):
        self.entries = []
        for item in (text or "*:*").split(","):
            if item:
                m, k = item.split(":")
                self.entries.append((m, k))

    def table(self):
        out = struct.pack("<I", len(self.entries))
        for m, k in self.entries:
            out += m.encode()[:8].ljust(9, b"\0") + k.encode()[:2].ljust(3, b"\0")
        return out

    def match(self, key):
        k = key[:23]
        parts = k.split(".", 2)
        if len(parts) < 3 or parts[2] == "":
            return False
        market, kind = parts[0], parts[2]
        for m, kd in self.entries:
            if (m.startswith("*") or m == market) and (kd.startswith("*") or kd == kind):
                return True
        return False


def wd_entry(time_v, side, price, norders, quantities, count=None):
    """One order-queue entry; `count` is the number stated (defaults to len)."""
    if count is None:
        count = len(quantities)
    e = struct.pack("<iiiii", time_v, side, price, norders, count)
    q = list(quantities)[:200]
    e += struct.pack("<%di" % len(q), *[s32(x) for x in q])
    return e + b"\0" * (WD_ENTRY - len(e))


def wd_body(entries):
    return struct.pack("<I", len(entries)) + b"".join(entries)


def l2_body(f):
    """Level-2 body from a dict of already converted values."""
    b = bytearray(L2_LEN)
    struct.pack_into("<7i", b, 0, f.get("time", 0), 0, f.get("prev", 0), f.get("open", 0),
                     f.get("high", 0), f.get("low", 0), f.get("last", 0))
    for name, off in (("ask_p", 28), ("ask_v", 68), ("bid_p", 108), ("bid_v", 148)):
        vals = f.get(name, [0] * 10)
        struct.pack_into("<10i", b, off, *[s32(v) for v in vals])
    struct.pack_into("<i", b, 188, s32(f.get("trades", 0)))
    struct.pack_into("<qqqq", b, 192, s64(f.get("volume", 0)), s64(f.get("amount", 0)),
                     s64(f.get("bid_total", 0)), s64(f.get("ask_total", 0)))
    struct.pack_into("<iiii", b, 224, s32(f.get("wavg_bid", 0)), s32(f.get("wavg_ask", 0)),
                     s32(f.get("iopv", 0)), s32(f.get("special", 0)))
    struct.pack_into("<ii", b, 240, s32(f.get("upper", 0)), s32(f.get("lower", 0)))
    struct.pack_into("<ii", b, 252, s32(f.get("pe1", 0)), s32(f.get("pe2", 0)))
    struct.pack_into("<i", b, 260, s32(f.get("change", 0)))
    phase = f.get("phase", b"")
    b[264:264 + len(phase)] = phase
    struct.pack_into("<i", b, 272, s32(f.get("nav", 0)))
    return bytes(b)


def zk_body(f):
    return struct.pack("<iiiiiqqi", f.get("time", 0), s32(f.get("open", 0)), s32(f.get("high", 0)),
                       s32(f.get("low", 0)), s32(f.get("last", 0)), s64(f.get("volume", 0)),
                       s64(f.get("amount", 0)), s32(f.get("prev", 0)))


def sh_zc_body(f):
    return struct.pack("<iiiiqqqqc3x", s32(f["seq"]), s32(f["channel"]), s32(f["time"]), s32(f["price"]),
                       s64(f["volume"]), s64(f["amount"]), s64(f["buy"]), s64(f["sell"]), f["flag"])


def sz_zc_body(f):
    return (struct.pack("<Hq", f["channel"], f["seq"]) + f["stream"] +
            struct.pack("<qq", f["bid_seq"], f["offer_seq"]) + f["secid"] + f["source"] +
            struct.pack("<qq", f["price"], f["volume"]) + f["exec"] + struct.pack("<q", f["time"]))


def sz_zw_body(f):
    return (struct.pack("<Hq", f["channel"], f["seq"]) + f["stream"] + f["secid"] + f["source"] +
            struct.pack("<qq", f["price"], f["volume"]) + f["side"] + struct.pack("<q", f["time"]) +
            f["otype"])


def pair_batch(flt, first, second):
    """Snapshot then order queue, each only when the filter accepts its key."""
    recs = [r for key, r in (first, second) if r is not None and flt.match(key)]
    return [batch(recs)] if recs else []


def single_batch(flt, key, rec):
    return [batch([rec])] if flt.match(key) else []


# ---------------------------------------------------------------------------
# Random field values.


class Values:
    def __init__(self, rng):
        self.r = rng

    def code(self):
        return "%06d" % self.r.randint(1, 999999)

    def ts(self):
        r = self.r
        return int("20261212%02d%02d%02d%03d" % (r.randint(9, 14), r.randint(0, 59), r.randint(0, 59),
                                                 r.randint(0, 999)))

    def hhmmss(self):
        r = self.r
        return r.randint(9, 14) * 10000 + r.randint(0, 59) * 100 + r.randint(0, 59)

    def n(self, lo, hi):
        return self.r.randint(lo, hi)

    def ch(self, chars):
        return self.r.choice(chars).encode()


# ---------------------------------------------------------------------------
# FPGA SZ (little-endian datagrams).


def fpga_sz(v, flt, kind):
    code = v.code()
    sec = code.encode() + b"  "
    if kind == "snapshot":
        d = bytearray(428)
        struct.pack_into("<II", d, 0, 0x20002, v.n(1, 1 << 30))
        d[8:16] = sec
        ts, prev = v.ts(), v.n(10000, 900000)
        o, h, lo, last = [v.n(100000, 99999999) for _ in range(4)]
        askp = [v.n(100000, 99999999) for _ in range(10)]
        askv = [v.n(0, 10 ** 10) for _ in range(10)]
        bidp = [v.n(100000, 99999999) for _ in range(10)]
        bidv = [v.n(0, 10 ** 10) for _ in range(10)]
        amount, trades, volume = v.n(0, 10 ** 15), v.n(0, 100000), v.n(0, 10 ** 12)
        upper, lower = v.n(100000, 99999999), v.n(100000, 99999999)
        phase = b"T0      "
        struct.pack_into("<qi", d, 16, ts, prev)
        struct.pack_into("<4q", d, 32, o, h, lo, last)
        struct.pack_into("<10q", d, 64, *askp)
        struct.pack_into("<10q", d, 144, *askv)
        struct.pack_into("<10q", d, 224, *bidp)
        struct.pack_into("<10q", d, 304, *bidv)
        struct.pack_into("<qiqqq", d, 384, amount, trades, volume, upper, lower)
        d[420:428] = phase
        body = l2_body(dict(time=time_mod(ts), prev=prev, open=tdiv(o, 100), high=tdiv(h, 100),
                            low=tdiv(lo, 100), last=tdiv(last, 100),
                            ask_p=[tdiv(x, 100) for x in askp], ask_v=[tdiv(x, 100) for x in askv],
                            bid_p=[tdiv(x, 100) for x in bidp], bid_v=[tdiv(x, 100) for x in bidv],
                            amount=tdiv(amount, 10000), trades=trades, volume=tdiv(volume, 100),
                            upper=tdiv(upper, 100), lower=tdiv(lower, 100), phase=phase))
        key = "SZ.%s.L2" % code
        return bytes(d), single_batch(flt, key, record(key, 2004, body))
    if kind == "queue":
        d = bytearray(444)
        struct.pack_into("<II", d, 0, 0x20003, 1)
        d[8:16] = sec
        ts, side = v.ts(), v.r.choice([ord("1"), ord("2"), ord("9")])
        price, norders = v.n(100000, 99999999), v.n(1, 5000)
        stated = v.r.choice([v.n(0, 50), v.n(51, 300)])  # beyond 50 only 50 are carried
        qs = [v.n(100, 10 ** 8) for _ in range(50)]
        struct.pack_into("<qiqii", d, 16, ts, side, price, norders, stated)
        struct.pack_into("<50q", d, 44, *qs)
        out_side = {ord("1"): 66, ord("2"): 83}.get(side, 0)
        body = wd_body([wd_entry(time_mod(ts), out_side, tdiv(price, 100), norders,
                                 [tdiv(q, 100) for q in qs], count=min(stated, 50))])
        key = "SZ.%s.WD" % code
        return bytes(d), single_batch(flt, key, record(key, 2002, body))
    if kind == "index":
        d = bytearray(80)
        struct.pack_into("<II", d, 0, 0x20004, 7)
        d[8:16] = sec
        ts = v.ts()
        o, h, lo, last, prev = [v.n(100000, 99999999) for _ in range(5)]
        volume, amount = v.n(0, 10 ** 14), v.n(0, 10 ** 16)
        struct.pack_into("<q5qqq", d, 16, ts, o, h, lo, last, prev, volume, amount)
        body = zk_body(dict(time=time_mod(ts), open=tdiv(o, 100), high=tdiv(h, 100), low=tdiv(lo, 100),
                            last=tdiv(last, 100), prev=tdiv(prev, 100), volume=tdiv(volume, 100),
                            amount=tdiv(amount, 10000)))
        key = "SZ.%s.ZK" % code
        return bytes(d), single_batch(flt, key, record(key, 2000, body))
    if kind == "order":
        d = bytearray(55)
        struct.pack_into("<II", d, 0, 0x20005, 1)
        d[8:16] = sec
        seq, price, vol, ts = v.n(1, 10 ** 9), v.n(1, 10 ** 9), v.n(100, 10 ** 9), v.ts()
        side, otype, stream, chan = v.ch("12"), v.ch("12U"), b"011", v.n(1, 3000)
        struct.pack_into("<qqqq", d, 16, seq, price, vol, ts)
        d[48:49], d[49:50], d[50:53] = side, otype, stream
        struct.pack_into("<H", d, 53, chan)
        body = sz_zw_body(dict(channel=chan, seq=seq, stream=stream, secid=sec, source=b"101 ",
                               price=price, volume=tdiv(vol, 100), side=side, time=time_mod(ts),
                               otype=otype))
        key = "SZ.%s.ZW" % code
        return bytes(d), single_batch(flt, key, record(key, 2003, body))
    if kind == "trade":
        d = bytearray(70)
        struct.pack_into("<II", d, 0, 0x20006, 1)
        d[8:16] = sec
        seq, bseq, oseq, price, vol, ts = (v.n(1, 10 ** 9), v.n(1, 10 ** 9), v.n(1, 10 ** 9),
                                           v.n(1, 10 ** 9), v.n(100, 10 ** 9), v.ts())
        ex, stream, chan = v.ch("F4"), b"011", v.n(1, 3000)
        struct.pack_into("<6q", d, 16, seq, bseq, oseq, price, vol, ts)
        d[64:65], d[65:68] = ex, stream
        struct.pack_into("<H", d, 68, chan)
        body = sz_zc_body(dict(channel=chan, seq=seq, stream=stream, bid_seq=bseq, offer_seq=oseq,
                               secid=sec, source=b"101 ", price=price, volume=tdiv(vol, 100), exec=ex,
                               time=time_mod(ts)))
        key = "SZ.%s.ZC" % code
        return bytes(d), single_batch(flt, key, record(key, 2001, body))
    raise ValueError(kind)


# ---------------------------------------------------------------------------
# FPGA SH (little-endian datagrams).


def fpga_sh(v, flt, kind):
    code = v.code()
    if kind == "snapshot":
        d = bytearray(752)
        d[0:1] = b"1"
        struct.pack_into("<H", d, 2, v.n(1, 65535))
        d[4:10] = code.encode()
        t = v.hhmmss()
        prev, o, h, lo, last = [v.n(1000, 9999999) for _ in range(5)]
        trades, vol, amt, bt, at = v.n(0, 10 ** 6), v.n(0, 10 ** 15), v.n(0, 10 ** 17), v.n(0, 10 ** 15), v.n(0, 10 ** 15)
        wb, wa = v.n(1000, 9999999), v.n(1000, 9999999)
        phase = b"T111    "
        bidp = [v.n(1000, 9999999) for _ in range(10)]
        bidv = [v.n(0, 10 ** 12) for _ in range(10)]
        askp = [v.n(1000, 9999999) for _ in range(10)]
        askv = [v.n(0, 10 ** 12) for _ in range(10)]
        struct.pack_into("<6ii", d, 16, t, prev, o, h, lo, last, trades)
        struct.pack_into("<4Qii", d, 44, vol, amt, bt, at, wb, wa)
        d[84:92] = phase
        struct.pack_into("<10i10Q10i10Q", d, 96, *(bidp + bidv + askp + askv))
        nb = v.r.choice([0, v.n(1, 900)])
        na = v.r.choice([0, v.n(1, 900)])
        cb, ca = v.n(0, 120), v.n(0, 120)
        qb = [v.n(1000, 10 ** 9) for _ in range(50)]
        qa = [v.n(1000, 10 ** 9) for _ in range(50)]
        struct.pack_into("<IIII", d, 336, nb, cb, na, ca)
        struct.pack_into("<50I", d, 352, *qb)
        struct.pack_into("<50I", d, 552, *qa)
        time_v = t * 1000
        body = l2_body(dict(time=time_v, prev=prev * 10, open=o * 10, high=h * 10, low=lo * 10, last=last * 10,
                            trades=trades, volume=vol // 1000, amount=amt // 100000, bid_total=bt // 1000,
                            ask_total=at // 1000, wavg_bid=wb * 10, wavg_ask=wa * 10, phase=phase,
                            bid_p=[x * 10 for x in bidp], bid_v=[x // 1000 for x in bidv],
                            ask_p=[x * 10 for x in askp], ask_v=[x // 1000 for x in askv]))
        entries = []
        if nb > 0:
            entries.append(wd_entry(time_v, 66, bidp[0] * 10, nb, [q // 1000 for q in qb], min(cb, 50)))
        if na > 0:
            entries.append(wd_entry(time_v, 83, askp[0] * 10, na, [q // 1000 for q in qa], min(ca, 50)))
        k1, k2 = "SH.%s.L2" % code, "SH.%s.WD" % code
        wd = (k2, record(k2, 1002, wd_body(entries)) if entries else None)
        return bytes(d), pair_batch(flt, (k1, record(k1, 1004, body)), wd)
    if kind == "trade":
        d = bytearray(64)
        flag = v.ch("BSN")
        d[0:1], d[1:2] = b"2", flag
        struct.pack_into("<H", d, 2, 1)
        d[4:10] = code.encode()
        chan, seq, t, price = v.n(1, 6), v.n(1, 10 ** 9), v.n(9000000, 15000000), v.n(1000, 9999999)
        vol, amt, buy, sell = v.n(0, 10 ** 12), v.n(0, 10 ** 15), v.n(1, 10 ** 12), v.n(1, 10 ** 12)
        struct.pack_into("<iiiiQQqq", d, 16, chan, seq, t, price, vol, amt, buy, sell)
        body = sh_zc_body(dict(seq=seq, channel=chan, time=t * 10, price=price * 10,
                               volume=s32(vol // 1000), amount=amt // 100000, buy=buy, sell=sell, flag=flag))
        key = "SH.%s.ZC" % code
        return bytes(d), single_batch(flt, key, record(key, 1001, body))
    if kind == "index":
        d = bytearray(80)
        d[0:1] = b"3"
        struct.pack_into("<H", d, 2, 3)
        d[4:10] = code.encode()
        prev, o, amt, h, lo, last = [v.n(1, 10 ** 9) for _ in range(6)]
        t, vol = v.n(9000000, 15000000), v.n(0, 10 ** 14)
        struct.pack_into("<6QiQ", d, 20, prev, o, amt, h, lo, last, t, vol)
        body = zk_body(dict(time=t * 10, open=o // 10, high=h // 10, low=lo // 10, last=last // 10,
                            volume=vol // 1000, amount=amt // 10, prev=prev // 10))
        key = "SH.%s.ZK" % code
        return bytes(d), single_batch(flt, key, record(key, 1000, body))
    raise ValueError(kind)


# ---------------------------------------------------------------------------
# SZ binary snapshot entries, shared by the TAC SZ and gateway feeds
# (big-endian). Returns the entry bytes and applies its effect to `f`.


def sz_entry(etype, price, qty, level, norders, quantities):
    return (etype + struct.pack(">qqHqI", price, qty, level, norders, len(quantities)) +
            b"".join(struct.pack(">q", q) for q in quantities))


def sz_snapshot_entries(v, f, gateway, qmax):
    """Random entries; fills `f` (the level-2 values) and returns (bytes, bid, ask)."""
    out, count = b"", 0
    bid = ask = None
    for lvl in range(1, 11):
        for side, name in ((b"0 ", "bid"), (b"1 ", "ask")):
            p, q = v.n(1000000, 999999999), v.n(100, 10 ** 10)
            qs = []
            norders = v.n(1, 9999)
            if lvl == 1 and v.r.random() < 0.8:
                qs = [v.n(100, 10 ** 9) for _ in range(v.r.choice([v.n(1, 50), v.n(51, 80)]))]
            out += sz_entry(side, p, q, lvl, norders, qs)
            count += 1
            f[name + "_p"][lvl - 1] = tdiv(p, 100)
            f[name + "_v"][lvl - 1] = tdiv(q, 100)
            if lvl == 1 and qs:
                e = (66 if name == "bid" else 83, tdiv(p, 100), s32(norders),
                     [tdiv(x, 100) for x in qs[:qmax]], min(len(qs), qmax))
                if name == "bid":
                    bid = e
                else:
                    ask = e
    simple = [(b"2 ", "last"), (b"4 ", "open"), (b"7 ", "high"), (b"8 ", "low"),
              (b"xe", "upper"), (b"xf", "lower")]
    if gateway:
        simple += [(b"x2", "change"), (b"x5", "pe1"), (b"x6", "pe2"), (b"x7", "nav"), (b"x8", "iopv")]
    for t, name in simple:
        p = v.n(1000000, 999999999)
        if name == "upper" and v.r.random() < 0.5:
            p = 999999999999900  # no limit
        out += sz_entry(t, p, 0, 0, 0, [])
        count += 1
        val = tdiv(p, 100)
        if name == "upper" and gateway and val == 9999999999999:
            val = 999999999
        f[name] = val
    if gateway:
        for t, pname, vname in ((b"x3", "wavg_bid", "bid_total"), (b"x4", "wavg_ask", "ask_total")):
            p, q = v.n(1000000, 999999999), v.n(100, 10 ** 12)
            out += sz_entry(t, p, q, 0, 0, [])
            count += 1
            f[pname], f[vname] = tdiv(p, 100), tdiv(q, 100)
    for t in (b"x1", b"x9", b"xg", b"9 "):  # skipped
        out += sz_entry(t, v.n(1, 10 ** 9), v.n(1, 10 ** 9), 0, 0, [v.n(1, 100)])
        count += 1
    return out, count, bid, ask


def sz_snapshot_records(v, flt, code, f, bid, ask, time_v):
    entries = []
    for e in (bid, ask):
        if e is not None:
            side, price, norders, qs, cnt = e
            entries.append(wd_entry(time_v, side, price, norders, qs, cnt))
    k1, k2 = "SZ.%s.L2" % code, "SZ.%s.WD" % code
    wd = (k2, record(k2, 2002, wd_body(entries)) if entries else None)
    return pair_batch(flt, (k1, record(k1, 2004, l2_body(f))), wd)


def sz_snapshot_message(v, flt, gateway):
    """Body of an SZ binary snapshot (from its time stamp) and its batches."""
    code = v.code()
    ts, prev, trades = v.ts(), v.n(10000, 9999999), v.r.choice([0, v.n(1, 10 ** 6)])
    vol, amt = v.n(0, 10 ** 14), v.n(0, 10 ** 18)
    phase = b"T0      "
    f = dict(bid_p=[0] * 10, bid_v=[0] * 10, ask_p=[0] * 10, ask_v=[0] * 10)
    ents, count, bid, ask = sz_snapshot_entries(v, f, gateway, 50 if gateway else 200)
    stream = v.r.choice([b"010", b"020", b"030"])
    body = (struct.pack(">qH", ts, v.n(1, 3000)) + stream + code.encode() + b"  " + b"102 " + phase +
            struct.pack(">qqqqI", prev, trades, vol, amt, count) + ents)
    f.update(time=time_mod(ts), prev=s32(prev), trades=s32(trades), volume=tdiv(vol, 100),
             amount=tdiv(amt, 10000), phase=phase)
    if gateway and trades == 0:
        f["last"] = s32(prev)
    return body, sz_snapshot_records(v, flt, code, f, bid, ask, time_mod(ts))


def sz_order_message(v, flt):
    code = v.code()
    sec = code.encode() + b"  "
    chan, seq, price, vol, ts = v.n(1, 2000), v.n(1, 10 ** 12), v.n(1, 10 ** 9), v.n(100, 10 ** 12), v.ts()
    side, otype, stream = v.ch("12GF"), v.ch("12U"), b"011"
    body = (struct.pack(">Hq", chan, seq) + stream + sec + b"102 " + struct.pack(">qq", price, vol) +
            side + struct.pack(">q", ts) + otype)
    rec = sz_zw_body(dict(channel=chan, seq=seq, stream=stream, secid=sec, source=b"102 ", price=price,
                          volume=tdiv(vol, 100), side=side, time=time_mod(ts), otype=otype))
    key = "SZ.%s.ZW" % code
    return body, single_batch(flt, key, record(key, 2003, rec))


def sz_trade_message(v, flt):
    code = v.code()
    sec = code.encode() + b"  "
    chan, seq, bseq, oseq = v.n(1, 2000), v.n(1, 10 ** 12), v.n(1, 10 ** 12), v.n(1, 10 ** 12)
    price, vol, ts, ex, stream = v.n(1, 10 ** 9), v.n(100, 10 ** 12), v.ts(), v.ch("F4"), b"011"
    body = (struct.pack(">Hq", chan, seq) + stream + struct.pack(">qq", bseq, oseq) + sec + b"102 " +
            struct.pack(">qq", price, vol) + ex + struct.pack(">q", ts))
    rec = sz_zc_body(dict(channel=chan, seq=seq, stream=stream, bid_seq=bseq, offer_seq=oseq, secid=sec,
                          source=b"102 ", price=price, volume=tdiv(vol, 100), exec=ex, time=time_mod(ts)))
    key = "SZ.%s.ZC" % code
    return body, single_batch(flt, key, record(key, 2001, rec))


def sz_index_message(v, flt, gateway):
    code = v.code()
    ts, prev, vol, amt = v.ts(), v.n(1, 10 ** 9), v.n(0, 10 ** 14), v.n(0, 10 ** 18)
    f = dict(time=time_mod(ts), volume=tdiv(vol, 100), amount=tdiv(amt, 10000))
    if gateway:
        f["prev"] = s32(prev)
    ents = b""
    names = [(b"3 ", "last"), (b"xa", "prev"), (b"xb", "open"), (b"xc", "high"), (b"xd", "low"), (b"x1", None)]
    v.r.shuffle(names)
    for t, name in names:
        val = v.n(1, 10 ** 11)
        ents += t + struct.pack(">q", val)
        if name:
            f[name] = s32(tdiv(val, 100))
    stream = b"900"
    body = (struct.pack(">qH", ts, 1) + stream + code.encode() + b"  " + b"102 " + b"        " +
            struct.pack(">qqqqI", prev, 0, vol, amt, len(names)) + ents)
    key = "SZ.%s.ZK" % code
    return body, single_batch(flt, key, record(key, 2000, zk_body(f)))


# ---------------------------------------------------------------------------
# TAC SZ: several messages per datagram.

TAC_SZ_KIND = {"snapshot": 42, "order": 43, "trade": 44, "index": 45}


def tac_sz_message(v, flt, kind):
    if kind == "snapshot":
        body, out = sz_snapshot_message(v, flt, gateway=False)
    elif kind == "order":
        body, out = sz_order_message(v, flt)
    elif kind == "trade":
        body, out = sz_trade_message(v, flt)
    else:
        body, out = sz_index_message(v, flt, gateway=False)
    return struct.pack("<HH", len(body), TAC_SZ_KIND[kind]) + body, out


def tac_sz_datagram(v, flt, kinds):
    msgs, expect = b"", []
    for k in kinds:
        m, out = tac_sz_message(v, flt, k)
        msgs += m
        expect += out
    d = bytearray(14) + msgs
    struct.pack_into("<H", d, 12, len(d))
    return bytes(d), expect


# ---------------------------------------------------------------------------
# TAC SH (big-endian messages after a 2-byte head).


def tac_sh(v, flt, kind):
    code = v.code()
    if kind == "snapshot":
        m = bytearray(1268)
        t = v.hhmmss()
        struct.pack_into(">I", m, 4, t)
        m[10:16] = code.encode()
        prev, o, h, lo, last = [v.n(1000, 9999999) for _ in range(5)]
        phase = b"T111"
        trades, vol, amt, bt = v.n(0, 10 ** 6), v.n(0, 10 ** 15), v.n(0, 10 ** 17), v.n(0, 10 ** 15)
        wb, at, wa, iopv, special = v.n(1, 9999999), v.n(0, 10 ** 15), v.n(1, 9999999), v.n(0, 10 ** 6), v.n(0, 10 ** 12)
        struct.pack_into(">5I", m, 16, prev, o, h, lo, last)
        m[40:44] = phase
        struct.pack_into(">IQQQIQII", m, 44, trades, vol, amt, bt, wb, at, wa, iopv)
        struct.pack_into(">q", m, 124, special)
        bid = [(v.n(1000, 9999999), v.n(0, 10 ** 12)) for _ in range(10)]
        ask = [(v.n(1000, 9999999), v.n(0, 10 ** 12)) for _ in range(10)]
        for i, (p, q) in enumerate(bid):
            struct.pack_into(">IQ", m, 620 + 12 * i, p, q)
        for i, (p, q) in enumerate(ask):
            struct.pack_into(">IQ", m, 1148 + 12 * i, p, q)
        nb, na = v.r.choice([0, v.n(1, 900)]), v.r.choice([0, v.n(1, 900)])
        cb, ca = v.n(0, 99), v.n(0, 99)
        qb = [v.n(1000, 10 ** 9) for _ in range(50)]
        qa = [v.n(1000, 10 ** 9) for _ in range(50)]
        struct.pack_into(">II50Q", m, 212, nb, cb, *qb)
        struct.pack_into(">II50Q", m, 740, na, ca, *qa)
        time_v = t * 1000
        body = l2_body(dict(time=time_v, prev=prev * 10, open=o * 10, high=h * 10, low=lo * 10, last=last * 10,
                            phase=phase, trades=trades, volume=vol // 1000, amount=amt // 100000,
                            bid_total=bt // 1000, wavg_bid=wb * 10, ask_total=at // 1000, wavg_ask=wa * 10,
                            iopv=iopv, special=s32(special),
                            bid_p=[p * 10 for p, _ in bid], bid_v=[q // 1000 for _, q in bid],
                            ask_p=[p * 10 for p, _ in ask], ask_v=[q // 1000 for _, q in ask]))
        entries = []
        if nb > 0:
            entries.append(wd_entry(time_v, 66, bid[0][0] * 10, nb, [q // 1000 for q in qb], min(cb, 50)))
        if na > 0:
            entries.append(wd_entry(time_v, 83, ask[0][0] * 10, na, [q // 1000 for q in qa], min(ca, 50)))
        k1, k2 = "SH.%s.L2" % code, "SH.%s.WD" % code
        wd = (k2, record(k2, 1002, wd_body(entries)) if entries else None)
        return bytes([0x55, 0x30]) + bytes(m), pair_batch(flt, (k1, record(k1, 1004, body)), wd)
    if kind == "trade":
        m = bytearray(56)
        seq, t, price = v.n(1, 65535), v.n(9000000, 15000000), v.n(1000, 9999999)
        vol, amt, buy, sell, flag, chan = (v.n(0, 10 ** 12), v.n(0, 10 ** 15), v.n(1, 10 ** 12), v.n(1, 10 ** 12),
                                           v.ch("BSN"), v.n(1, 6))
        struct.pack_into(">H", m, 0, seq)
        m[6:12] = code.encode()
        struct.pack_into(">IIQQQQ", m, 12, t, price, vol, amt, buy, sell)
        m[53:54] = flag
        struct.pack_into(">H", m, 54, chan)
        body = sh_zc_body(dict(seq=seq, channel=chan, time=t * 10, price=price * 10, volume=s32(vol // 1000),
                               amount=amt // 100000, buy=buy, sell=sell, flag=flag))
        key = "SH.%s.ZC" % code
        return bytes([0x55, 0x21]) + bytes(m), single_batch(flt, key, record(key, 1001, body))
    if kind == "index":
        m = bytearray(72)
        t = v.hhmmss()
        struct.pack_into(">I", m, 4, t)
        m[10:16] = code.encode()
        prev, o, amt, h, lo, last, vol = [v.n(1, 10 ** 10) for _ in range(7)]
        struct.pack_into(">7Q", m, 16, prev, o, amt, h, lo, last, vol)
        body = zk_body(dict(time=t * 1000, prev=prev // 10, open=o // 10, amount=amt // 10, high=h // 10,
                            low=lo // 10, last=last // 10, volume=vol // 1000))
        key = "SH.%s.ZK" % code
        return bytes([0x55, 0x02]) + bytes(m), single_batch(flt, key, record(key, 1000, body))
    raise ValueError(kind)


# ---------------------------------------------------------------------------
# Gateway feed: groups of SZ binary messages, optionally zlib, in fragments.

GW_TYPES = {"snapshot": 300111, "trade": 300191, "order": 300192, "index": 309011}


def gw_message(v, flt, kind):
    if kind == "snapshot":
        body, out = sz_snapshot_message(v, flt, gateway=True)
    elif kind == "order":
        body, out = sz_order_message(v, flt)
    elif kind == "trade":
        body, out = sz_trade_message(v, flt)
    else:
        body, out = sz_index_message(v, flt, gateway=True)
    return struct.pack(">II", GW_TYPES[kind], len(body)) + body, out


def gw_group(v, flt, kinds, msg_id, compress, fragments):
    payload, expect = b"\0\0", []
    for k in kinds:
        m, out = gw_message(v, flt, k)
        payload += m
        expect += out
    data = zlib.compress(payload) if compress else payload
    head = bytearray(40)
    head[2:10] = msg_id
    struct.pack_into(">B", head, 26, 1 if compress else 0)
    struct.pack_into(">II", head, 28, len(payload), len(data))
    if fragments < 2:
        struct.pack_into(">II", head, 10, fragments, 0)
        return [bytes(head) + data], expect
    # Split the group's data in `fragments` parts; the first carries the head.
    cuts = sorted(v.r.sample(range(1, len(data)), fragments - 1))
    parts = [data[a:b] for a, b in zip([0] + cuts, cuts + [len(data)])]
    out = []
    for i, part in enumerate(parts):
        if i == 0:
            h = bytearray(head)
            struct.pack_into(">II", h, 10, fragments, 0)
            out.append(bytes(h) + part)
        else:
            h = bytearray(22)
            h[2:10] = msg_id
            struct.pack_into(">III", h, 10, fragments, i, len(part))
            out.append(bytes(h) + part)
    return out, expect


# ---------------------------------------------------------------------------
# Channelised packages.

CHN_TYPES = [("SH", "L2", 1004, 276), ("SZ", "L2", 2004, 276), ("SH", "ZC", 1001, 52),
             ("SZ", "ZW", 2003, 51), ("SZ", "ZC", 2001, 66), ("SH", "ZK", 1000, 40),
             ("SHOP", "L1", 8001, 120), ("0", "XX", 1009, 16)]


def chn_records(v, n):
    recs = []
    for _ in range(n):
        market, kind, rtype, blen = v.r.choice(CHN_TYPES)
        body = bytes(v.r.getrandbits(8) for _ in range(blen))
        if market == "0":
            body = struct.pack("<I", v.r.choice([0, 7, 9])) + body[4:]
        key = "%s.%s.%s" % (market, v.code(), kind)
        recs.append((key, record(key, rtype, body)))
    return recs


def chn_expect(recs, flt, flags, value):
    out = []
    for key, rec in recs[:255]:
        if not flt.match(key):
            continue
        if key.startswith("0.") and not (flags & 0x100) and struct.unpack_from("<I", rec, 40)[0] != value:
            continue
        if 8 + sum(len(r) for r in out) + len(rec) <= BATCH_MAX and len(out) < 255:
            out.append(rec)
    return [batch(out)] if out else []


def chn_package(channel, seq, compression, payload):
    if compression == 1:
        data = lzo.compress(payload, 1, False)
    elif compression == 2:
        data = lz4.block.compress(payload, store_size=False)
    else:
        data = payload
    return struct.pack("<BBHI", channel, compression, 8 + len(data), seq) + data


# ---------------------------------------------------------------------------
# gen


def write_frames(path, frames):
    with open(path, "wb") as f:
        for fr in frames:
            f.write(struct.pack("<I", len(fr)) + fr)


def read_frames(path):
    with open(path, "rb") as f:
        data = f.read()
    out, pos = [], 0
    while pos + 4 <= len(data):
        (n,) = struct.unpack_from("<I", data, pos)
        out.append(data[pos + 4:pos + 4 + n])
        pos += 4 + n
    return out


def gen(args):
    v = Values(random.Random(args.seed))
    flt = Filter(args.filter)
    dgrams, expect = [], []
    kinds = args.kinds.split(",") if args.kinds else None
    feed = args.feed
    for i in range(args.count):
        if feed in ("fpga-sz", "fpga-sh", "tac-sh"):
            all_kinds = ["snapshot", "queue", "index", "order", "trade"] if feed == "fpga-sz" else \
                ["snapshot", "trade", "index"]
            k = (kinds or all_kinds)[i % len(kinds or all_kinds)]
            fn = {"fpga-sz": fpga_sz, "fpga-sh": fpga_sh, "tac-sh": tac_sh}[feed]
            d, out = fn(v, flt, k)
            dgrams.append(d)
            expect += out
        elif feed == "tac-sz":
            ks = kinds or ["snapshot", "order", "trade", "index"]
            pick = [ks[(i + j) % len(ks)] for j in range(1 + i % 3)]
            d, out = tac_sz_datagram(v, flt, pick)
            dgrams.append(d)
            expect += out
        elif feed == "mdgw":
            ks = kinds or ["snapshot", "order", "trade", "index"]
            pick = [ks[(i + j) % len(ks)] for j in range(1 + i % 3)]
            msg_id = struct.pack(">Q", args.seed * 100000 + i)
            ds, out = gw_group(v, flt, pick, msg_id, args.compress == 1 or (args.compress < 0 and i % 2 == 0),
                               args.fragments)
            dgrams += ds
            expect += out
        elif feed == "chn":
            recs = chn_records(v, args.records)
            payload = batch([r for _, r in recs])
            if len(payload) > 0xFFFF:
                raise SystemExit("payload too large for the batch header; use fewer records")
            comp = args.compress if args.compress >= 0 else i % 3
            dgrams.append(chn_package(args.channel, args.first_seq + i, comp, payload))
            expect += chn_expect(recs, flt, args.flags, args.value)
        else:
            raise SystemExit("unknown feed " + feed)
    write_frames(args.out + ".dgrams", dgrams)
    write_frames(args.out + ".expect", expect)
    if args.filter_out:
        with open(args.filter_out, "wb") as f:
            f.write(flt.table())


# ---------------------------------------------------------------------------
# send


def parse_list(text):
    return [int(x) for x in text.split(",") if x != ""] if text else []


def send(args):
    group = args.group
    if not group.startswith("239."):
        raise SystemExit("only groups in 239.0.0.0/8 are used")
    frames = read_frames(args.input)
    order = parse_list(args.order) or list(range(len(frames)))
    drops, dups, corrupt = set(parse_list(args.drop)), set(parse_list(args.dup)), set(parse_list(args.corrupt))
    truncate = {}
    for item in (args.truncate or "").split(","):
        if item:
            i, n = item.split(":")
            truncate[int(i)] = int(n)
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton("127.0.0.1"))
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 0)
    s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 1)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4 << 20)
    for rnd in range(max(1, args.repeat)):
        for i in order:
            if i in drops:
                continue
            data = bytearray(frames[i])
            if args.renumber and len(data) >= 8:
                # channelised package: each repetition continues the sequence
                seq = struct.unpack_from("<I", data, 4)[0] + rnd * len(frames)
                struct.pack_into("<I", data, 4, seq & 0xFFFFFFFF)
            if i in corrupt and data:
                r = random.Random(i)
                for _ in range(max(1, len(data) // 16)):
                    data[r.randrange(len(data))] ^= 0xFF
            if i in truncate:
                data = data[:truncate[i]]
            for _ in range(2 if i in dups else 1):
                s.sendto(bytes(data), (group, args.port))
                if args.gap_ms:
                    time.sleep(args.gap_ms / 1000.0)
            if args.delay_ms and i in set(parse_list(args.delay_at)):
                time.sleep(args.delay_ms / 1000.0)
    s.close()
    print("sent", flush=True)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="cmd", required=True)
    g = sub.add_parser("gen")
    g.add_argument("feed", choices=["fpga-sz", "fpga-sh", "tac-sz", "tac-sh", "mdgw", "chn"])
    g.add_argument("--seed", type=int, default=1)
    g.add_argument("--count", type=int, default=20)
    g.add_argument("--out", required=True)
    g.add_argument("--filter", default="*:*", help="market:kind,... ('*' matches all)")
    g.add_argument("--filter-out", help="also write the filter table (u32 count + 12-byte entries)")
    g.add_argument("--kinds", help="comma list of message kinds to cycle through")
    g.add_argument("--fragments", type=int, default=1, help="gateway feed: fragments per group")
    g.add_argument("--compress", type=int, default=-1,
                   help="gateway: 0/1 (default alternate); channelised: 0 none, 1 LZO, 2 LZ4 (default cycle)")
    g.add_argument("--channel", type=int, default=1)
    g.add_argument("--first-seq", type=int, default=1)
    g.add_argument("--records", type=int, default=20)
    g.add_argument("--flags", type=int, default=0)
    g.add_argument("--value", type=int, default=0)
    s = sub.add_parser("send")
    s.add_argument("--group", required=True)
    s.add_argument("--port", type=int, required=True)
    s.add_argument("--in", dest="input", required=True)
    s.add_argument("--order", help="indexes to send, in order (default all)")
    s.add_argument("--drop", help="indexes not to send")
    s.add_argument("--dup", help="indexes sent twice")
    s.add_argument("--corrupt", help="indexes sent with flipped bytes")
    s.add_argument("--truncate", help="index:length,... sent cut to length")
    s.add_argument("--delay-at", help="indexes after which to pause --delay-ms")
    s.add_argument("--delay-ms", type=int, default=0)
    s.add_argument("--gap-ms", type=float, default=0, help="pause after every datagram")
    s.add_argument("--renumber", action="store_true",
                   help="chn: repetition r adds r * (number of datagrams) to the sequence")
    s.add_argument("--repeat", type=int, default=1)
    args = p.parse_args()
    if args.cmd == "gen":
        gen(args)
    else:
        send(args)


if __name__ == "__main__":
    main()
