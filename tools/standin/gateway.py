#!/usr/bin/python3
"""Stand-in for the broker's gateway, for tests and the demo (127.0.0.1 only).

It speaks the gateway side of the link: the TLS 1.2 variant of tls_server.py,
then frames of one serialized `zor.Htpp` each:

    offset  size  field
    0       1     magic 0xF5
    1       1     kind 0x10
    2       4     payload length n, big-endian
    6       n     serialized Htpp

It answers the gateway login (message type 12 with 13), records every envelope
it receives, answers requests as scripted, pushes envelopes, and drops the link
on request.

Start by hand (the first line of stdout is the listening port):

    /usr/bin/python3 tools/standin/gateway.py --port 9000 --py-dir build/py \\
        [--cert gw.pem --key gw.key | --gen rsa2048] [--record envelopes.jsonl] \\
        [--script answers.json] [--control]

Events go to stdout as one JSON object a line (after the port line):
    {"ev": "connected", "conn": 1}
    {"ev": "established", "conn": 1}
    {"ev": "recv", "conn": 1, "env": {...}}       every envelope received
    {"ev": "closed", "conn": 1}
    {"ev": "ack", "id": ...}                       a command was carried out
With --record, every received envelope is also appended to that file as one
JSON line.  An envelope in JSON has the keys ver, fid, seqno, cid, msgtype,
encode, destid, msg_guid, gt_serverid, route (dict of the set fields),
data (hex) and payload (hex of the whole serialized Htpp).

Commands (JSON, one a line) come on stdin with --control, and from the
--script file (a JSON list of commands run at start):
    {"cmd": "login", "answers": [A, ...]}   how to answer the next logins; each
        login takes the next answer, the last one repeats.  An answer is
        {"mode": "ok", "cid": "S1", "fields": {ClientLoginGW fields}}
        {"mode": "refuse", "ret_code": -100, "ret_msg": "..."}
        {"mode": "gwerror", "ret_code": 225}    GWErrorRsp (502) for type 12
        {"mode": "silent"}
        "msgtype": 830021 or "fid": "put" override the answer envelope.
    {"cmd": "answer", "msgtype": T, "reply": R}  answer every request of type T:
        R = {"msgtype": T+1, "fid": "ret", "data": hex, "cid": ...,
             "mode": "silent" | "gwerror" | "drop", "ret_code": ..., "count": n}
        The reply copies seqno, msg_guid and route.user_key of the request.
        With "quiet": true the requests of type T are only counted (no recv
        event, no record) and their answers are gathered and written with
        blocking writes once the records already read are handled or 16 KiB
        wait: a gateway that stops reading while its answers are not taken
        (bursts).
    {"cmd": "push", "env": E, "conn": n}     send envelope E (keys as above,
        data in hex) on connection n (default: the latest)
    {"cmd": "send_frames", "frames": [E, ...], "raw": [hex, ...],
        "record_size": k}   send the frames (and raw byte strings) back to back,
        cut into application-data records of k bytes (0: one record)
    {"cmd": "drop", "conn": n}               close the connection
    {"cmd": "stall", "seconds": s, "conn": n}  stop reading from the connection
        for s seconds (after the record being read), so that its sender blocks
    {"cmd": "sink", "conn": n}               from the next record on, read the
        connection's bytes and drop them undecoded (throughput runs)
    {"cmd": "handshake_delay", "seconds": s}  new connections wait s seconds
        before the TLS handshake
    {"cmd": "close_listener"}                stop accepting connections
    {"cmd": "wait_envelopes", "count": n, "timeout": s}  ack once n envelopes
        were received in all
    {"cmd": "quit"}
Each command may carry an "id"; the ack echoes it.

Module use (other stand-ins extend this one):

    gw = Gateway(py_dir, options)
    gw.handlers[900182] = lambda gw, conn, env: [reply_envelope]
    gw.start(); ... gw.port ...
A handler returns a list of Htpp envelopes to send back (or None to fall
through to the scripted answers).

Every micro-service request type (910000 on) has a handler of micro_service.py,
which decodes the call and answers it as its own commands ("ms_answer",
"ms_bank", "ms_reset") say; see that module.  Modules add commands of their
own through gw.command_hooks.
"""

import argparse
import json
import os
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tls_server  # noqa: E402
import micro_service  # noqa: E402

FRAME_MAGIC = 0xF5
FRAME_KIND = 0x10
HEADER = 6
MAX_PAYLOAD = 104857600
QUIET_BATCH = 16384


def load_protos(py_dir):
    sys.path.insert(0, py_dir)
    import htpp_pb2  # noqa: F401
    return htpp_pb2


def frame(payload, kind=FRAME_KIND):
    return bytes([FRAME_MAGIC, kind]) + struct.pack('!I', len(payload)) + payload


class FrameReader:
    """Reassembles frames from the decrypted byte stream."""

    def __init__(self):
        self.buf = b''

    def feed(self, data):
        self.buf += data
        out = []
        while len(self.buf) >= HEADER:
            if self.buf[0] != FRAME_MAGIC or self.buf[1] not in (0x10, 0x11):
                raise ValueError('bad frame header %s' % self.buf[:6].hex())
            n = struct.unpack('!I', self.buf[2:6])[0]
            if n > MAX_PAYLOAD:
                raise ValueError('frame too long: %d' % n)
            if len(self.buf) < HEADER + n:
                break
            out.append((self.buf[1], self.buf[HEADER:HEADER + n]))
            self.buf = self.buf[HEADER + n:]
        return out


class Connection:
    def __init__(self, gw, cid, tls):
        self.gw = gw
        self.id = cid
        self.tls = tls
        self.lock = threading.Lock()
        self.closed = False
        self.session_id = ''
        self.stall_until = 0.0
        self.sink = False
        self.batch = []  # framed quiet answers not yet written
        self.batch_bytes = 0

    def flush_batch(self):
        data = b''.join(self.batch)
        self.batch = []
        self.batch_bytes = 0
        if data:
            self.send_bytes(data)  # sendall: blocks while the client does not read

    def send_bytes(self, data, record_size=0):
        with self.lock:
            if self.closed:
                return
            if record_size <= 0:
                self.tls.send(data)
                return
            out = b''
            for i in range(0, len(data), record_size):
                out += self.tls.write_state.seal(tls_server.CT_APPLICATION_DATA,
                                                 data[i:i + record_size])
            self.tls.send_raw(out)

    def send_env(self, env):
        self.send_bytes(frame(env.SerializeToString()))

    def close(self):
        with self.lock:
            if self.closed:
                return
            self.closed = True
        self.tls.close()


class Gateway:
    def __init__(self, py_dir, options, host='127.0.0.1', port=0, record=None,
                 emit=None):
        self.pb = load_protos(py_dir)
        self.options = options
        self.record_path = record
        self.emit_fn = emit or self._print
        self.out_lock = threading.Lock()
        self.server = tls_server.TlsServer(options, host, port, emit=lambda *e: None)
        self.port = self.server.port
        self.conns = {}
        self.next_conn = 1
        self.login_answers = [{'mode': 'ok'}]
        self.login_count = 0
        self.answers = {}
        self.handlers = {}
        self.received = 0
        self.recv_cond = threading.Condition()
        self.accepting = True
        self.handshake_delay = 0.0
        self.lock = threading.Lock()
        self.command_hooks = []  # hook(gw, cmd) -> (ok, text), or None when not its command
        self.micro_service = micro_service.install(self)

    # -- output -------------------------------------------------------------

    def _print(self, obj):
        with self.out_lock:
            sys.stdout.write(json.dumps(obj, sort_keys=True) + '\n')
            sys.stdout.flush()

    def emit(self, **obj):
        self.emit_fn(obj)

    def env_to_json(self, env, payload):
        route = {}
        if env.HasField('route'):
            for f, v in env.route.ListFields():
                route[f.name] = v
        fid = self.pb.Htpp.Fid.Name(env.fid) if env.fid in (0, 1, 2) else env.fid
        return {'ver': env.ver, 'fid': fid, 'seqno': env.seqno, 'cid': env.cid,
                'msgtype': env.msgtype, 'encode': env.encode, 'destid': env.destid,
                'msg_guid': env.msg_guid, 'gt_serverid': env.gt_serverid,
                'has_route': env.HasField('route'), 'route': route,
                'data': env.data.hex(), 'payload': payload.hex()}

    def json_to_env(self, obj):
        env = self.pb.Htpp()
        fid = obj.get('fid', 'ret')
        env.fid = self.pb.Htpp.Fid.Value(fid) if isinstance(fid, str) else fid
        env.ver = obj.get('ver', 100)
        for k in ('seqno', 'msgtype', 'encode'):
            if k in obj:
                setattr(env, k, obj[k])
        for k in ('cid', 'destid', 'msg_guid', 'gt_serverid', 'ext'):
            if k in obj:
                setattr(env, k, obj[k])
        if obj.get('route'):
            for k, v in obj['route'].items():
                setattr(env.route, k, v)
        if obj.get('data'):
            env.data = bytes.fromhex(obj['data'])
        return env

    # -- serving ------------------------------------------------------------

    def start(self):
        threading.Thread(target=self._accept_loop, daemon=True).start()

    def _accept_loop(self):
        while True:
            try:
                tls = self.server.accept()
            except OSError:
                return
            if not self.accepting:
                tls.close()
                continue
            with self.lock:
                conn = Connection(self, self.next_conn, tls)
                self.next_conn += 1
                self.conns[conn.id] = conn
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        self.emit(ev='connected', conn=conn.id)
        reader = FrameReader()
        try:
            if self.handshake_delay > 0:
                time.sleep(self.handshake_delay)
            conn.tls.handshake()
            self.emit(ev='established', conn=conn.id)
            while True:
                pause = conn.stall_until - time.monotonic()
                if pause > 0:
                    time.sleep(pause)
                if conn.sink:
                    # Throughput runs: read and drop the encrypted bytes.
                    if not conn.tls.sock.recv(1 << 20):
                        break
                    continue
                data = conn.tls.recv()
                if not data:
                    break
                for kind, payload in reader.feed(data):
                    self._on_frame(conn, kind, payload)
                if conn.batch and (conn.batch_bytes >= QUIET_BATCH or
                                   not conn.tls.has_buffered_record()):
                    conn.flush_batch()
        except (tls_server.TlsError, OSError, ValueError) as e:
            if not conn.closed:
                self.emit(ev='error', conn=conn.id, text=str(e))
        finally:
            conn.close()
            self.emit(ev='closed', conn=conn.id)

    def _on_frame(self, conn, kind, payload):
        env = self.pb.Htpp()
        try:
            env.ParseFromString(payload)
        except Exception as e:  # noqa: BLE001 - any parse failure is reported
            self.emit(ev='bad_envelope', conn=conn.id, kind=kind, payload=payload.hex(),
                      text=str(e))
            return
        reply = self.answers.get(env.msgtype)
        if reply is not None and reply.get('quiet'):
            with self.recv_cond:
                self.received += 1
                self.recv_cond.notify_all()
            rsp = self._answer_env(env, reply)
            if rsp is not None:
                data = frame(rsp.SerializeToString())
                conn.batch.append(data)
                conn.batch_bytes += len(data)
            return
        rec = self.env_to_json(env, payload)
        rec['conn'] = conn.id
        rec['kind'] = kind
        if self.record_path:
            with self.out_lock, open(self.record_path, 'a') as f:
                f.write(json.dumps(rec, sort_keys=True) + '\n')
        self.emit(ev='recv', conn=conn.id, env=rec)
        with self.recv_cond:
            self.received += 1
            self.recv_cond.notify_all()
        if env.msgtype == 12:
            self._answer_login(conn, env)
            return
        handler = self.handlers.get(env.msgtype)
        if handler is not None:
            replies = handler(self, conn, env)
            if replies is not None:
                for r in replies:
                    conn.send_env(r)
                return
        reply = self.answers.get(env.msgtype)
        if reply is not None:
            self._scripted_answer(conn, env, reply)

    def _answer_login(self, conn, req):
        with self.lock:
            i = min(self.login_count, len(self.login_answers) - 1)
            ans = self.login_answers[i]
            self.login_count += 1
        mode = ans.get('mode', 'ok')
        if mode == 'silent':
            return
        if mode == 'drop':
            conn.close()
            return
        rsp = self.pb.Htpp()
        rsp.ver = 100
        rsp.fid = self.pb.Htpp.Fid.Value(ans.get('fid', 'ret'))
        rsp.seqno = req.seqno
        if mode == 'gwerror':
            err = self.pb.GWErrorRsp()
            err.ret_code = ans.get('ret_code', 225)
            err.ret_msg = ans.get('ret_msg', 'route error')
            err.msgtype = 12
            err.seqno = req.seqno
            err.destid = 'gateway'
            rsp.msgtype = 502
            rsp.cid = ans.get('cid', conn.session_id)
            rsp.data = err.SerializeToString()
            conn.send_env(rsp)
            return
        body = self.pb.ClientLoginGW()
        rsp.msgtype = ans.get('msgtype', 13)
        if mode == 'refuse':
            body.ret_code = ans.get('ret_code', -104)
            body.ret_msg = ans.get('ret_msg', 'refused')
        else:
            fields = {'counter_id': 'C01', 'peer_ip': '127.0.0.1', 'peer_port': 40000,
                      'role': 'trader', 'operway': 'e', 'terminal_source': 'TS1',
                      'sys_shbond_type': 3, 'ret_msg': 'ok'}
            fields.update(ans.get('fields', {}))
            for k, v in fields.items():
                setattr(body, k, v)
            cid = ans.get('cid', 'sess-%d' % conn.id)
            conn.session_id = cid
            rsp.cid = cid
        rsp.data = body.SerializeToString()
        conn.send_env(rsp)

    def _scripted_answer(self, conn, req, reply):
        mode = reply.get('mode', 'answer')
        if mode == 'drop':
            conn.close()
            return
        rsp = self._answer_env(req, reply)
        if rsp is None:
            return
        for _ in range(reply.get('count', 1)):
            conn.send_env(rsp)

    def _answer_env(self, req, reply):
        """The scripted answer to `req`, or None when it gets none."""
        mode = reply.get('mode', 'answer')
        if mode in ('silent', 'drop'):
            return None
        rsp = self.pb.Htpp()
        rsp.ver = 100
        rsp.seqno = req.seqno
        rsp.cid = reply.get('cid', req.cid)
        rsp.msg_guid = req.msg_guid
        if req.HasField('route') and req.route.user_key:
            rsp.route.user_key = req.route.user_key
        if mode == 'gwerror':
            err = self.pb.GWErrorRsp()
            err.ret_code = reply.get('ret_code', 225)
            err.ret_msg = reply.get('ret_msg', 'route error')
            err.msgtype = req.msgtype
            err.seqno = req.seqno
            err.destid = req.destid
            rsp.msgtype = 502
            rsp.fid = self.pb.Htpp.Fid.Value('ret')
            rsp.data = err.SerializeToString()
        else:
            rsp.msgtype = reply.get('msgtype', req.msgtype + 1)
            fid = reply.get('fid', 'ret')
            rsp.fid = self.pb.Htpp.Fid.Value(fid)
            rsp.data = bytes.fromhex(reply.get('data', ''))
        return rsp

    # -- commands -----------------------------------------------------------

    def conn_for(self, cmd):
        with self.lock:
            if 'conn' in cmd:
                return self.conns.get(cmd['conn'])
            live = [c for c in self.conns.values() if not c.closed]
            return live[-1] if live else None

    def run_command(self, cmd):
        """Carries out one command; returns False for quit."""
        name = cmd.get('cmd')
        ok = True
        text = ''
        if name == 'login':
            with self.lock:
                self.login_answers = list(cmd.get('answers') or [{'mode': 'ok'}])
                self.login_count = 0
        elif name == 'answer':
            self.answers[int(cmd['msgtype'])] = cmd.get('reply', {})
        elif name == 'push':
            conn = self.conn_for(cmd)
            if conn is None:
                ok, text = False, 'no connection'
            else:
                env = self.json_to_env(dict({'fid': 'put'}, **cmd['env']))
                for _ in range(cmd.get('count', 1)):
                    conn.send_env(env)
        elif name == 'send_frames':
            conn = self.conn_for(cmd)
            if conn is None:
                ok, text = False, 'no connection'
            else:
                data = b''.join(frame(self.json_to_env(e).SerializeToString())
                                for e in cmd.get('frames', []))
                data += b''.join(bytes.fromhex(h) for h in cmd.get('raw', []))
                conn.send_bytes(data, cmd.get('record_size', 0))
        elif name == 'drop':
            conn = self.conn_for(cmd)
            if conn is not None:
                conn.close()
        elif name == 'stall':
            conn = self.conn_for(cmd)
            if conn is None:
                ok, text = False, 'no connection'
            else:
                conn.stall_until = time.monotonic() + float(cmd.get('seconds', 1))
        elif name == 'sink':
            conn = self.conn_for(cmd)
            if conn is None:
                ok, text = False, 'no connection'
            else:
                conn.sink = True
        elif name == 'handshake_delay':
            self.handshake_delay = float(cmd.get('seconds', 0))
        elif name == 'close_listener':
            self.accepting = False
            self.server.close()
        elif name == 'wait_envelopes':
            deadline = time.monotonic() + cmd.get('timeout', 10)
            with self.recv_cond:
                while self.received < cmd['count']:
                    left = deadline - time.monotonic()
                    if left <= 0:
                        ok, text = False, 'timeout'
                        break
                    self.recv_cond.wait(left)
        elif name == 'quit':
            self.emit(ev='ack', id=cmd.get('id'), ok=True)
            return False
        else:
            for hook in self.command_hooks:
                done = hook(self, cmd)
                if done is not None:
                    ok, text = done
                    break
            else:
                ok, text = False, 'unknown command %r' % name
        self.emit(ev='ack', id=cmd.get('id'), ok=ok, text=text)
        return True


def parse_args(argv):
    p = argparse.ArgumentParser(description='Stand-in gateway of the trading library.')
    p.add_argument('--host', default='127.0.0.1')
    p.add_argument('--port', type=int, default=0)
    p.add_argument('--py-dir', default=os.environ.get('ZOR_PY_PROTO_DIR', 'build/py'),
                   help='folder of the generated *_pb2.py modules')
    p.add_argument('--cert', action='append', default=[],
                   help='certificate (DER or PEM), the server\'s first; repeat for a chain')
    p.add_argument('--key', help='PEM private key of the first certificate')
    p.add_argument('--gen', default=None, help='generate a key: rsa2048, rsa4096 or ec')
    p.add_argument('--suite', type=lambda s: int(s, 0), default=0x003D)
    p.add_argument('--record', help='append every received envelope to this JSONL file')
    p.add_argument('--script', help='JSON file with a list of commands run at start')
    p.add_argument('--control', action='store_true',
                   help='read commands from stdin; exit when stdin closes')
    return p.parse_args(argv)


def main(argv=None):
    a = parse_args(sys.argv[1:] if argv is None else argv)
    chain = [tls_server.load_certificate(c) for c in a.cert]
    key = tls_server.load_key(a.key) if a.key else None
    if a.gen or not chain:
        key, der = tls_server.generate(a.gen or 'rsa2048')
        chain = [der] + chain
    opts = tls_server.ServerOptions(chain=chain, key=key, suite=a.suite, echo=False)
    gw = Gateway(a.py_dir, opts, a.host, a.port, record=a.record)
    sys.stdout.write('%d\n' % gw.port)
    sys.stdout.flush()
    if a.script:
        for cmd in json.load(open(a.script)):
            gw.run_command(cmd)
    gw.start()
    if not a.control:
        while True:
            time.sleep(3600)
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            cmd = json.loads(line)
        except ValueError as e:
            gw.emit(ev='ack', id=None, ok=False, text='bad json: %s' % e)
            continue
        if not gw.run_command(cmd):
            break
    os._exit(0)


if __name__ == '__main__':
    main()
