"""Micro-service responder of the stand-in gateway (127.0.0.1 only).

Loaded by gateway.py: every request of the micro-service range (an even
message type from 910000 to 910090, 911002 to 911022, 912002 to 912006) is
decoded -- the MicroServiceCommReq, its content message (the schema type
named after the request's message type), its FixParam -- reported as an
event, and answered with a MicroServiceCommRsp of the next message type:

    {"ev": "ms_request", "conn": n, "msgtype": T, "seqno": s, "msg_guid": g,
     "msg_id": ..., "function_id": ..., "tar_sys": ..., "req_ip": ...,
     "inner_param": hex, "content": {fields}, "fix": {fields},
     "qyt": {fields} | absent}

`qyt` is the decoded QytAdminCommonReqParam of the Qyt calls; it is absent
when the request carries none.

The requests and answers are also kept in `responder.requests`.

Commands (besides those of gateway.py):
    {"cmd": "ms_answer", "msgtype": T, "answers": [A, ...]}
        how to answer the next requests of type T; each takes the next answer,
        the last one repeats.  A:
        {"error_code": "", "error_info": "", "error_extra": "",
         "call_status": true,
         "inner_param": "echo" (default) | null (none) | "text" | {"hex": "..."},
         "list": [{field: value}, ...]   records of the answer's list message,
         "list_hex": "..."               raw responseListFirst instead,
         "message": {field: value, ...}  the whole answer message instead (the
                                         schema type named after the answer's
                                         message type): nested objects fill
                                         sub-messages, lists repeated fields,
                                         e.g. Qyt {"data": [{...}], "totalCount": 250}
                                         or {"data": {"entrustNo": "E1"}} or
                                         {"data": "text"}; QC {"code": 1, "msg": "",
                                         "total": 150, "data": [{...}]},
         "mode": "silent" | "drop" | "garbage"  (no answer / close the link /
                                                 undecodable data),
         "hold": true                    the answer is built but kept until
                                         "ms_release" sends it}
    {"cmd": "ms_bank", "fundbal": n, "status": "2", "operdate": d}
        the bank chain (on by default): 910012 and 910014 are answered with one
        new serial number each; 910016 with the day's transfer of the serial
        number asked for (operdate today unless given), inner_param echoed.
    {"cmd": "ms_release"}  send the answers kept by "hold", in order, on the
        latest connection.
    {"cmd": "ms_reset"}   forget the scripts, the recorded requests and the
        answers kept.
A script of ms_answer takes precedence over the bank chain. A script the
responder cannot build (an unknown field, a value of the wrong type) is
reported as {"ev": "ms_bad_script", "msgtype": T, "seqno": s, "text": ...}
and the request stays unanswered; the connection goes on.
"""

import datetime
import itertools
import threading

RANGES = [(910000, 910090), (911002, 911022), (912002, 912006)]


def _fill_message(msg, fields):
    """Sets the fields of a protobuf message from a JSON object (nested
    objects for sub-messages, lists for repeated fields)."""
    for k, v in fields.items():
        f = msg.DESCRIPTOR.fields_by_name.get(k)
        if f is None:
            raise ValueError('%s has no field %s' % (msg.DESCRIPTOR.name, k))
        is_msg = f.message_type is not None
        if f.label == f.LABEL_REPEATED:
            if not isinstance(v, list):
                raise ValueError('%s.%s takes a list' % (msg.DESCRIPTOR.name, k))
            target = getattr(msg, k)
            for item in v:
                if is_msg:
                    _fill_message(target.add(), item)
                else:
                    target.append(item)
        elif is_msg:
            if not isinstance(v, dict):
                raise ValueError('%s.%s takes an object' % (msg.DESCRIPTOR.name, k))
            _fill_message(getattr(msg, k), v)
        elif f.type == f.TYPE_BYTES and isinstance(v, str):
            setattr(msg, k, v.encode())
        else:
            setattr(msg, k, v)


def _message_fields(msg):
    out = {}
    for f, v in msg.ListFields():
        if f.label == f.LABEL_REPEATED:
            out[f.name] = [(_message_fields(x) if hasattr(x, 'ListFields') else x) for x in v]
        elif hasattr(v, 'ListFields'):
            out[f.name] = _message_fields(v)
        elif isinstance(v, bytes):
            out[f.name] = v.hex()
        else:
            out[f.name] = v
    return out


class MicroServiceResponder:
    def __init__(self, gw):
        import biz_common_pb2
        import microservice_pb2
        self.gw = gw
        self.ms = microservice_pb2
        self.common = biz_common_pb2
        self.lock = threading.Lock()
        self.scripts = {}
        self.requests = []
        self.sno = itertools.count(1001)
        self.book = {}
        self.bank = {'fundbal': 500000, 'status': '2', 'operdate': None}
        self.held = []  # answers kept by "hold", oldest first

    # -- decoding -----------------------------------------------------------

    def type_name(self, msgtype):
        try:
            return self.ms.MicroServiceMsgType.Name(msgtype)[1:]
        except ValueError:
            return None

    def decode(self, env):
        req = self.ms.MicroServiceCommReq()
        req.ParseFromString(env.data)
        content = {}
        name = self.type_name(env.msgtype)
        cls = getattr(self.ms, name, None) if name else None
        if cls is not None:
            c = cls()
            c.ParseFromString(req.requestContent)
            content = _message_fields(c)
        fix = {}
        if req.fix_param:
            f = self.common.FixParam()
            f.ParseFromString(req.fix_param)
            fix = _message_fields(f)
        info = {'msgtype': env.msgtype, 'seqno': env.seqno, 'msg_guid': env.msg_guid,
                'msg_id': req.msgId, 'function_id': req.functionId, 'tar_sys': req.tarSys,
                'req_ip': req.reqIP, 'reoute_id': req.reouteId,
                'inner_param': req.inner_param.hex(), 'content': content, 'fix': fix}
        if req.qyt_common_param:
            q = self.ms.QytAdminCommonReqParam()
            q.ParseFromString(req.qyt_common_param)
            info['qyt'] = _message_fields(q)
        return req, info

    # -- answering ----------------------------------------------------------

    def answer_class(self, rsp_type):
        name = self.type_name(rsp_type)
        cls = getattr(self.ms, name, None) if name else None
        if cls is None:
            raise ValueError('no answer message for %d' % rsp_type)
        return cls

    def list_bytes(self, rsp_type, records):
        lst = self.answer_class(rsp_type)()
        for r in records:
            item = lst.responseListFirst.add()
            for k, v in r.items():
                setattr(item, k, v)
        return lst.SerializeToString()

    def message_bytes(self, rsp_type, fields):
        msg = self.answer_class(rsp_type)()
        _fill_message(msg, fields)
        return msg.SerializeToString()

    def reply(self, env, rsp_bytes):
        out = self.gw.pb.Htpp()
        out.ver = 100
        out.seqno = env.seqno
        out.cid = env.cid
        out.msg_guid = env.msg_guid
        out.msgtype = env.msgtype + 1
        out.fid = self.gw.pb.Htpp.Fid.Value('ret')
        if env.HasField('route') and env.route.user_key:
            out.route.user_key = env.route.user_key
        out.data = rsp_bytes
        return [out]

    def scripted(self, env, req, ans):
        mode = ans.get('mode')
        if mode == 'silent':
            return []
        if mode == 'drop':
            conn = self.gw.conn_for({})
            if conn is not None:
                conn.close()
            return []
        if mode == 'garbage':
            return self.reply(env, b'\xff\xff\xff')
        rsp = self.ms.MicroServiceCommRsp()
        rsp.callStatus = ans.get('call_status', True)
        rsp.errorCode = ans.get('error_code', '')
        rsp.errorInfo = ans.get('error_info', '')
        rsp.errorExtra = ans.get('error_extra', '')
        inner = ans.get('inner_param', 'echo')
        if inner == 'echo':
            rsp.inner_param = req.inner_param
        elif isinstance(inner, dict):
            rsp.inner_param = bytes.fromhex(inner['hex'])
        elif inner is not None:
            rsp.inner_param = inner.encode()
        try:
            if 'list_hex' in ans:
                rsp.responseListFirst = bytes.fromhex(ans['list_hex'])
            elif 'message' in ans:
                rsp.responseListFirst = self.message_bytes(env.msgtype + 1, ans['message'])
            elif ans.get('list'):
                rsp.responseListFirst = self.list_bytes(env.msgtype + 1, ans['list'])
        except Exception as e:  # noqa: BLE001 - a bad script is reported, the link goes on
            self.gw.emit(ev='ms_bad_script', msgtype=env.msgtype, seqno=env.seqno, text=str(e))
            return []
        out = self.reply(env, rsp.SerializeToString())
        if ans.get('hold'):
            with self.lock:
                self.held.extend(out)
            return []
        return out

    def bank_chain(self, env, req, info):
        c = info['content']
        if env.msgtype in (910012, 910014):
            sno = next(self.sno)
            with self.lock:
                self.book[sno] = c
            return self.scripted(env, req, {'list': [{'sno': sno}]})
        if env.msgtype == 910016:
            sno = int(c.get('sno', 0))
            with self.lock:
                origin = self.book.get(sno, {})
            operdate = self.bank['operdate'] or int(datetime.date.today().strftime('%Y%m%d'))
            rec = {'operdate': operdate, 'opertime': 93015, 'sno': sno,
                   'moneytype': origin.get('moneytype', 'CNY'),
                   'bankcode': origin.get('bankcode', ''),
                   'busitype': origin.get('busitype', '0'),
                   'fundeffect': int(origin.get('fundeffect', 0)),
                   'fundbal': self.bank['fundbal'], 'status': self.bank['status'],
                   'custid': c.get('custid', '')}
            return self.scripted(env, req, {'list': [rec]})
        return None

    def on_request(self, gw, conn, env):
        try:
            req, info = self.decode(env)
        except Exception as e:  # noqa: BLE001 - report and leave unanswered
            gw.emit(ev='ms_bad_request', conn=conn.id, msgtype=env.msgtype, text=str(e))
            return []
        with self.lock:
            self.requests.append(info)
            script = self.scripts.get(env.msgtype)
            ans = None
            if script:
                ans = script['answers'][min(script['next'], len(script['answers']) - 1)]
                script['next'] += 1
        gw.emit(ev='ms_request', conn=conn.id, **info)
        if ans is not None:
            return self.scripted(env, req, ans)
        chained = self.bank_chain(env, req, info)
        if chained is not None:
            return chained
        return None  # the gateway's own scripted answers, if any

    # -- commands -----------------------------------------------------------

    def command(self, gw, cmd):
        name = cmd.get('cmd')
        if name == 'ms_answer':
            with self.lock:
                self.scripts[int(cmd['msgtype'])] = {'answers': list(cmd.get('answers') or [{}]),
                                                     'next': 0}
            return True, ''
        if name == 'ms_bank':
            for k in ('fundbal', 'status', 'operdate'):
                if k in cmd:
                    self.bank[k] = cmd[k]
            return True, ''
        if name == 'ms_release':
            with self.lock:
                held, self.held = self.held, []
            conn = gw.conn_for({})
            if conn is None:
                return False, 'no connection'
            for env in held:
                conn.send_env(env)
            return True, ''
        if name == 'ms_reset':
            with self.lock:
                self.scripts.clear()
                self.requests = []
                self.held = []
            return True, ''
        return None


def install(gw):
    """Registers the responder on a Gateway for every micro-service request type."""
    r = MicroServiceResponder(gw)
    for lo, hi in RANGES:
        for t in range(lo, hi + 1, 2):
            gw.handlers.setdefault(t, r.on_request)
    gw.command_hooks.append(r.command)
    return r
