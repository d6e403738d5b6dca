#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are what the stand-ins send: market-data frames and record batches
from tools/mdserver, multicast datagrams from tools/mcast/mcast_sender.py, the
TLS stand-in's handshake flight captured over loopback, and gateway frames
built with tools/standin/gateway.py and the generated protobuf modules, and
the answers and pushes of the three trading interfaces, built the way the
stand-in desks build theirs (tools/standin/bond_desk.py fills every field by
reflection; tools/standin/micro_service.py frames the micro-service answers).

    fuzz/make_corpus.py --py-dir build/py      (run from the repository root)
    fuzz/make_corpus.py --py-dir build-fuzz/py --fuzz-dir build-fuzz/fuzz --only trading

The trading seeds need the built fuzz targets (--fuzz-dir): each lists the
message types it receives and the class of each (ZOR_FUZZ_LIST_TYPES), so the
seeds follow the interfaces' own tables.

Each seed is prefixed as its fuzz target expects (see the comment at the top
of fuzz/<target>.cc). Existing seeds are replaced.
"""

import argparse
import hashlib
import os
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "mdserver"))
sys.path.insert(0, os.path.join(ROOT, "tools", "mcast"))
sys.path.insert(0, os.path.join(ROOT, "tools", "standin"))

import md_server  # noqa: E402
import md_record_server  # noqa: E402
import mcast_sender  # noqa: E402

CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def put(target, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def fresh(target):
    shutil.rmtree(os.path.join(CORPUS, target), ignore_errors=True)


# ---- market data over TCP -------------------------------------------------------

def md_frame():
    fresh("md_frame")
    rec = md_record_server.record
    batches = [
        md_server.build_batch(10014, 2),
        md_server.build_batch(10036, 1, first=1),
        struct.pack("<HHI", 10002, 8, 0),
    ]
    recs = [rec(1001, "SH.600000.ZC", bytes(64)), rec(2001, "SZ.000001.ZC", bytes(64)),
            rec(2003, "SZ.000002.ZW", bytes(64)), rec(1000, "SH.000001.ZK", bytes(96)),
            rec(1002, "SH.600000.WD", bytes(4 + 820)), rec(3001, "CFFEX.IF2406.QH", bytes(128)),
            rec(8002, "SHOP.10000001.L2", bytes(260))]
    for r in recs:
        batches.append(struct.pack("<HHI", 10014, 8 + len(r), 1) + r)
    data = b"".join(recs[:3])
    batches.append(struct.pack("<HHI", 10014, 8 + len(data), 3) + data)
    for i, b in enumerate(batches):
        for how in ("lzo1", "none"):
            put("md_frame", bytes([0xFF]) + md_server.make_frame(b, i + 1, how))
    two = md_server.make_frame(batches[0], 1, "lzo1") + md_server.make_frame(batches[3], 2, "none")
    put("md_frame", bytes([7]) + two)


# ---- multicast feeds ------------------------------------------------------------

def gen(feed, extra):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "f")
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "mcast", "mcast_sender.py"),
                        "gen", feed, "--seed", "3", "--out", out] + extra, check=True)
        return mcast_sender.read_frames(out + ".dgrams")


def dgrams(items, gap=1):
    return b"".join(bytes([gap]) + struct.pack("<H", len(d)) + d for d in items)


def md_feed():
    fresh("md_feed")
    for sel, feed in enumerate(("fpga-sz", "fpga-sh", "tac-sh", "tac-sz")):
        ds = gen(feed, ["--count", "10"])
        for i in range(0, len(ds), 2):
            put("md_feed", bytes([sel]) + dgrams(ds[i:i + 2]))
    for frag in (1, 3):
        for comp in (0, 1):
            ds = gen("mdgw", ["--count", "2", "--fragments", str(frag), "--compress", str(comp)])
            put("md_feed", bytes([4]) + dgrams(ds))
            put("md_feed", bytes([4]) + dgrams(list(reversed(ds))))


def md_package():
    fresh("md_package")
    for comp in (0, 1, 2):
        ds = gen("chn", ["--count", "3", "--records", "4", "--compress", str(comp)])
        head = struct.pack("<II", 0, 0)
        put("md_package", head + dgrams(ds))
        put("md_package", head + dgrams([ds[1], ds[0], ds[2]]))
        put("md_package", struct.pack("<II", 0x100, 0) + dgrams([ds[2], ds[0]], gap=60))


# ---- INI ----------------------------------------------------------------------

def ini():
    fresh("ini")
    put("ini", b"[mcb]\nmip=239.1.1.1\nlocalip=127.0.0.1\nmport=41000\nchannels=1,2,3\n"
               b"localport=0\ncpucore=2\n[interface]\nname=lo\n[log]\nlevel=dbg\npath=/tmp/x\n")
    put("ini", b"\xef\xbb\xbf; comment\n[ MCB ]\r\nMIP = 239.1.1.2 # c\r\nmport=41001\r\n"
               b"channels= 199 \r\n[mcb]\nmip=239.1.1.2\nmport=41001\nchannels=200\n")
    put("ini", b"[log]\nlevel=wrn\n[mcb\nmip=1\n[]\nkey outside\n=\n")


# ---- TLS ------------------------------------------------------------------------

def client_hello():
    body = bytes([3, 3]) + os.urandom(32) + bytes([0, 0, 8, 0, 0x3D, 0, 0x3C, 0, 0x35, 0, 0x2F, 0, 0x10])
    msg = bytes([1, 0, 0, len(body)]) + body
    return bytes([22, 3, 3, 0, len(msg)]) + msg


def tls_flight(suite, gen_key, flight):
    """The stand-in's answer to a ClientHello, as received over loopback."""
    p = subprocess.Popen([sys.executable, os.path.join(ROOT, "tools", "standin", "tls_server.py"),
                          "--port", "0", "--gen", gen_key, "--suite", hex(suite),
                          "--flight", flight, "--connections", "1"],
                         stdout=subprocess.PIPE, text=True)
    try:
        port = int(p.stdout.readline().split()[-1])
        s = socket.create_connection(("127.0.0.1", port), timeout=10)
        s.sendall(client_hello())
        data = b""
        # Up to and including ServerHelloDone (the last handshake message of the flight).
        while not data.endswith(bytes([14, 0, 0, 0])):
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        s.close()
        return data
    finally:
        p.kill()
        p.wait()


def tls():
    fresh("tls_handshake")
    fresh("tls_records")
    for suite, key, how in ((0x3D, "rsa2048", "per_record"), (0x2F, "rsa2048", "one_record")):
        flight = tls_flight(suite, key, how)
        put("tls_handshake", bytes([0]) + flight)
        put("tls_handshake", bytes([3]) + flight)
        alert = bytes([21, 3, 3, 0, 2, 2, 40])
        put("tls_handshake", bytes([0]) + flight + bytes([20, 3, 3, 0, 1, 1]) + alert)
    # Records: suite/await byte, then operations (see fuzz_tls_records.cc).
    app = bytes([0, 3]) + struct.pack(">H", 5) + b"hello"
    alert = bytes([0, 1]) + struct.pack(">H", 2) + bytes([1, 0])
    finished = bytes([3, 0])
    raw = bytes([1, 3, 2]) + bytes(16) + bytes(48)
    put("tls_records", bytes([0]) + app + alert + app)
    put("tls_records", bytes([4]) + finished + app)
    put("tls_records", bytes([5]) + bytes([3, 1]) + app)
    put("tls_records", bytes([2]) + raw + app)
    put("tls_records", bytes([7]) + bytes([0, 2]) + struct.pack(">H", 4) + bytes([20, 0, 0, 0]))


# ---- gateway frames and the account server answer -------------------------------

def gateway(py_dir):
    fresh("gateway_frame")
    import gateway as gw_mod
    pb = gw_mod.load_protos(py_dir)
    frames = []
    login = pb.Htpp(ver=100, msgtype=13, seqno=1, cid="sess-1")
    body = pb.ClientLoginGW()
    body.ret_msg = "ok"
    login.data = body.SerializeToString()
    frames.append(login)
    err = pb.GWErrorRsp(ret_code=225, ret_msg="route error", msgtype=12, seqno=1, destid="gateway")
    frames.append(pb.Htpp(ver=100, msgtype=502, seqno=1, data=err.SerializeToString()))
    push = pb.Htpp(ver=100, msgtype=900183, seqno=9, msg_guid="g-1", data=b"\x08\x01")
    push.fid = pb.Htpp.Fid.Value("put")
    frames.append(push)
    ans = pb.Htpp(ver=100, msgtype=900101, seqno=2, msg_guid="g-2")
    ans.route.user_key = "u1"
    frames.append(ans)
    wire = [gw_mod.frame(f.SerializeToString()) for f in frames]
    for w in wire:
        put("gateway_frame", bytes([0]) + w)
    put("gateway_frame", bytes([1]) + wire[1] + gw_mod.frame(b"\x01\x02", kind=0x11) + wire[2])
    put("gateway_frame", bytes([5]) + b"".join(wire))

    fresh("account_answer")
    put("account_answer", b'[{"gt_serverid":"S0001","gt_sysnodeid":"12","asset_prop":"0",'
                          b'"gt_clearchange_flag":"0","gt_tradechange_flag":"1"}]')
    put("account_answer", b'[{"gt_serverid":"A123456789","asset_prop":"a"},{"x":1}]')
    put("account_answer", b'[{"gt_sysnodeid":99999999999,"asset_prop":""}]')
    put("account_answer", b'[]')
    put("account_answer", b'{"a":[1,2,{"b":null}]}')


# ---- answers and pushes of the trading interfaces ---------------------------------

TRADING_TARGETS = ("trader_answers", "option_answers", "ext_answers")
REFUSAL_TEXT = "拒绝委托"
# Top-level fields the seeds set themselves (the rest is filled by reflection).
TRADING_CONTROLLED = ("fix_param", "inner_param", "ext_param", "pos_str", "finished")


def proto_classes(py_dir):
    """{full message name: class} of every generated module."""
    import importlib
    sys.path.insert(0, py_dir)
    out = {}
    for f in sorted(os.listdir(py_dir)):
        if not f.endswith("_pb2.py"):
            continue
        mod = importlib.import_module(f[:-3])
        for name in mod.DESCRIPTOR.message_types_by_name:
            out[mod.DESCRIPTOR.package + "." + name] = getattr(mod, name)
    return out


def fill_answer(msg, records, index=0, depth=0):
    """Every scalar of `msg` as the bond desk fills a record; each repeated
    message with `records` records, each single message once."""
    import bond_desk
    for field in msg.DESCRIPTOR.fields:
        if depth == 0 and field.name in TRADING_CONTROLLED:
            continue
        if field.type == field.TYPE_MESSAGE:
            if depth >= 3:
                continue
            if field.label == field.LABEL_REPEATED:
                for i in range(records):
                    fill_answer(getattr(msg, field.name).add(), records, index + i, depth + 1)
            else:
                fill_answer(getattr(msg, field.name), records, index, depth + 1)
            continue
        value = bond_desk.fill_value(field, field.number, index)
        if value is None:
            continue
        if field.label == field.LABEL_REPEATED:
            for i in range(records):
                getattr(msg, field.name).append(bond_desk.fill_value(field, field.number, index + i))
        else:
            setattr(msg, field.name, value)
    return msg


def answer_variants(cls, classes, msgtype):
    """The data of each seed envelope of one type: lists of several records
    (not finished, with a position), one record (finished), none, and a
    refusal."""
    out = []
    if cls.DESCRIPTOR.full_name == "microservice.MicroServiceCommRsp":
        # The list message of this type in the frame the micro-service
        # stand-in answers with.
        name = classes["microservice.MicroServiceCommRsp"]
        enum = sys.modules["microservice_pb2"].MicroServiceMsgType
        try:
            lst_cls = classes["microservice." + enum.Name(msgtype)[1:]]
        except (KeyError, ValueError):
            lst_cls = None
        for records in (3, 1, 0):
            rsp = name(callStatus=True, errorCode="0")
            if lst_cls is not None:
                rsp.responseListFirst = fill_answer(lst_cls(), records).SerializeToString()
            out.append(rsp.SerializeToString())
        out.append(name(callStatus=False, errorCode="E1", errorInfo=REFUSAL_TEXT,
                        errorExtra="x").SerializeToString())
        return out
    fields = cls.DESCRIPTOR.fields_by_name
    for records, finished in ((3, False), (1, True), (0, True)):
        m = fill_answer(cls(), records)
        if "pos_str" in fields:
            m.pos_str = "P%d" % records if records else ""
        if "finished" in fields:
            m.finished = finished
        out.append(m.SerializeToString())
    if "fix_param" in fields:
        m = cls()
        m.fix_param.ret_code = 2001
        m.fix_param.ret_msg = REFUSAL_TEXT
        out.append(m.SerializeToString())
    return out


def trading_envelopes(items):
    """Seed bytes of (msgtype, data) envelopes (format: fuzz/trading_fuzz.h)."""
    return b"".join(struct.pack("<IH", t, len(d)) + d for t, d in items)


def fresh_seeds(target):
    """Removes the generated seeds (named by their hash) and keeps the inputs
    committed by name: the findings that were mended."""
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    for f in os.listdir(d):
        if len(f) == 16 and all(c in "0123456789abcdef" for c in f):
            os.remove(os.path.join(d, f))


def trading(py_dir, fuzz_dir):
    classes = proto_classes(py_dir)
    for target in TRADING_TARGETS:
        binary = os.path.join(fuzz_dir, "fuzz_" + target)
        listing = subprocess.run([binary], env=dict(os.environ, ZOR_FUZZ_LIST_TYPES="1"),
                                 capture_output=True, text=True, check=True).stdout
        fresh_seeds(target)
        for line in listing.splitlines():
            msgtype, name = line.split("\t")
            msgtype = int(msgtype)
            variants = answer_variants(classes[name], classes, msgtype)
            # One seed per type: every variant, then data that is no message.
            put(target, trading_envelopes([(msgtype, d) for d in variants] +
                                          [(msgtype, b"\xff\xff\xff")]))


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--py-dir", default=os.path.join(ROOT, "build", "py"),
                    help="folder of the generated *_pb2.py modules")
    ap.add_argument("--fuzz-dir", default=os.path.join(ROOT, "build-fuzz", "fuzz"),
                    help="folder of the built fuzz targets (for the trading seeds)")
    ap.add_argument("--only", choices=("all", "trading", "other"), default="all",
                    help="which corpora to write")
    a = ap.parse_args()
    random.seed(1)
    if a.only in ("all", "other"):
        md_frame()
        md_feed()
        md_package()
        ini()
        tls()
        gateway(os.path.abspath(a.py_dir))
    if a.only in ("all", "trading"):
        trading(os.path.abspath(a.py_dir), os.path.abspath(a.fuzz_dir))


if __name__ == "__main__":
    main()
