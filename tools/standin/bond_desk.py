#!/usr/bin/python3
"""Stand-in gateway with a bond desk behind it (127.0.0.1 only).

Everything of trading_backend.py (TLS, frames, gateway login, the back end's
login with an SH and an SZ shareholder account, scripted answers, the same
command line and events), plus an answer to every request of
biz_adapter_bond.proto: each even message type T of the schema's
AdapterBondMessageType (named kXxxRequest) is decoded with its class
XxxRequest, recorded, and answered with XxxResponse under type T + 1.

The answers are built by reflection over the response class, so that every
request type of the schema is served without a line of its own:

  detail (a message)          filled as record 0
  details (repeated message)  `records` records, record i filled as index i
  pos_str, finished           as configured (below)
  total_num                   the number of records sent
  other top-level numbers     filled as record 0 (e.g. the unpaid amounts)
  fix_param                   ret_code / ret_msg when configured
  inner_param, ext_param      empty

A record's field number n, for record index i, holds:
  string   "F<n>-<i>", followed by "债" when n is odd (non-ASCII UTF-8)
  int32, uint32, sint32   (i + 1) * 1000 + n
  int64, uint64, sint64   (i + 1) * 10000000000 + n   (beyond 32 bits)
  bool     true;  bytes  b"B<n>-<i>";  enum  its first non-zero value
  message fields inside a record stay empty.
So every field of a record differs from every other field and from the same
field of the other records.

Each request is reported as an event (and kept in `desk.requests`):
    {"ev": "bond_request", "conn": n, "msgtype": T, "class": "XxxRequest",
     "seqno": s, "msg_guid": g, "data": hex, "fix": {FixParam fields},
     "body": {the other fields, nested messages as objects, bytes as hex}}
A request that does not decode gives {"ev": "bad_request", ...} and no answer.

Extra commands (besides those of trading_backend.py and gateway.py):
    {"cmd": "bond", "msgtype": T, key: value, ...}
        how requests of type T (or its answer type T + 1) are answered from
        now on; without msgtype (or 0) the default of every type.  Keys (the
        ones given replace the earlier values):
        "records": n        records in `details` (default 1)
        "finished": b       the answer's `finished` (default true)
        "pos_str": "..."    the answer's `pos_str` (default "P1")
        "total": n          paging instead of `records`: n records in all;
                            each request gets the records from its pos_str
                            (a decimal index, "" for 0) on, as many as its
                            count (count / query_num / qry_num / qrynum; 0:
                            all); pos_str = index of the next record,
                            finished on the last page.  null: off
        "ret_code": c, "ret_msg": "..."   the back end's refusal (0: none)
        "broken": "garbage" | "utf8" | null
                            data that is no protobuf at all, or a valid
                            answer preceded by a fix_param holding invalid
                            UTF-8 (both fail to parse); null: off
        "silent": b         no answer at all
    {"cmd": "bond_reset"}   back to the defaults; forget the recorded requests

Start: /usr/bin/python3 tools/standin/bond_desk.py --py-dir build/py --control
(the first line of stdout is the port).
"""

import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gateway  # noqa: E402
import trading_backend  # noqa: E402

DEFAULTS = {'records': 1, 'finished': True, 'pos_str': 'P1', 'total': None,
            'ret_code': 0, 'ret_msg': '', 'broken': None, 'silent': False}
COUNT_FIELDS = ('count', 'query_num', 'qry_num', 'qrynum')
TOP_LEVEL_CONTROLLED = ('fix_param', 'detail', 'details', 'pos_str', 'finished', 'total_num',
                        'inner_param', 'ext_param')


# -- reflection ---------------------------------------------------------------

def fill_value(field, number, index):
    """The value of a scalar field `number` of record `index`."""
    t = field.type
    if t == field.TYPE_STRING:
        return 'F%d-%d%s' % (number, index, '债' if number % 2 else '')
    if t == field.TYPE_BYTES:
        return b'B%d-%d' % (number, index)
    if t == field.TYPE_BOOL:
        return True
    if t in (field.TYPE_INT32, field.TYPE_SINT32, field.TYPE_SFIXED32, field.TYPE_UINT32,
             field.TYPE_FIXED32):
        return (index + 1) * 1000 + number
    if t in (field.TYPE_INT64, field.TYPE_SINT64, field.TYPE_SFIXED64, field.TYPE_UINT64,
             field.TYPE_FIXED64):
        return (index + 1) * 10000000000 + number
    if t in (field.TYPE_DOUBLE, field.TYPE_FLOAT):
        return number + index / 10.0
    if t == field.TYPE_ENUM:
        values = [v.number for v in field.enum_type.values if v.number != 0]
        return values[0] if values else 0
    return None


def fill_record(msg, index, skip=()):
    """Sets every scalar field of `msg` (not in `skip`) for record `index`."""
    for field in msg.DESCRIPTOR.fields:
        if field.name in skip or field.type == field.TYPE_MESSAGE:
            continue
        value = fill_value(field, field.number, index)
        if value is None:
            continue
        if field.label == field.LABEL_REPEATED:
            getattr(msg, field.name).append(value)
        else:
            setattr(msg, field.name, value)
    return msg


def count_of(req):
    for name in COUNT_FIELDS:
        if name in req.DESCRIPTOR.fields_by_name:
            return getattr(req, name)
    return 0


def page_of(req, cfg):
    """(first record index, number of records, pos_str, finished)."""
    total = cfg.get('total')
    if total is None:
        return 0, cfg['records'], cfg['pos_str'], cfg['finished']
    pos = getattr(req, 'pos_str', '') if 'pos_str' in req.DESCRIPTOR.fields_by_name else ''
    if not pos and 'posstr' in req.DESCRIPTOR.fields_by_name:
        pos = req.posstr
    start = int(pos) if pos.isdigit() else 0
    n = count_of(req)
    end = total if n <= 0 else min(total, start + n)
    start = min(start, total)
    return start, end - start, str(end), end >= total


def build_answer(rsp_cls, req, cfg):
    """The answer message to `req` as `cfg` says."""
    rsp = rsp_cls()
    fields = rsp.DESCRIPTOR.fields_by_name
    start, count, pos_str, finished = page_of(req, cfg)
    if cfg.get('ret_code'):
        rsp.fix_param.ret_code = cfg['ret_code']
        rsp.fix_param.ret_msg = cfg.get('ret_msg', '')
    if 'detail' in fields:
        fill_record(rsp.detail, 0)
    if 'details' in fields:
        for i in range(count):
            fill_record(rsp.details.add(), start + i)
    if 'pos_str' in fields:
        rsp.pos_str = pos_str
    if 'finished' in fields:
        rsp.finished = finished
    if 'total_num' in fields:
        rsp.total_num = count
    fill_record(rsp, 0, skip=TOP_LEVEL_CONTROLLED)
    return rsp


def message_fields(msg):
    out = {}
    for f, v in msg.ListFields():
        if f.label == f.LABEL_REPEATED:
            out[f.name] = [(message_fields(x) if hasattr(x, 'ListFields') else x) for x in v]
        elif hasattr(v, 'ListFields'):
            out[f.name] = message_fields(v)
        elif isinstance(v, bytes):
            out[f.name] = v.hex()
        else:
            out[f.name] = v
    return out


def request_types(bond_module):
    """{request msgtype: (request class, response class)} of the schema."""
    out = {}
    enum = bond_module.AdapterBondMessageType
    for name, number in enum.items():
        if not name.endswith('Request') or number % 2:
            continue
        base = name[1:-len('Request')]
        req_cls = getattr(bond_module, base + 'Request', None)
        rsp_cls = getattr(bond_module, base + 'Response', None)
        if req_cls is not None and rsp_cls is not None:
            out[number] = (req_cls, rsp_cls)
    return out


# -- the desk -------------------------------------------------------------------

class BondDesk(trading_backend.TradingBackend):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        import biz_adapter_bond_pb2
        self.bond = biz_adapter_bond_pb2
        self.desk_lock = threading.Lock()
        self.configs = {0: dict(DEFAULTS)}
        self.requests = []
        self.types = request_types(self.bond)
        for msgtype in self.types:
            self.handlers[msgtype] = self.on_bond_request

    def config_for(self, msgtype):
        with self.desk_lock:
            cfg = dict(self.configs[0])
            cfg.update(self.configs.get(msgtype, {}))
        return cfg

    def on_bond_request(self, gw, conn, env):
        req_cls, rsp_cls = self.types[env.msgtype]
        req = req_cls()
        try:
            req.ParseFromString(env.data)
        except Exception as e:  # noqa: BLE001 - any parse failure is reported
            self.emit(ev='bad_request', conn=conn.id, msgtype=env.msgtype, text=str(e))
            return []
        fields = message_fields(req)
        fix = fields.pop('fix_param', {})
        fix.pop('secuid_info', None)
        record = {'msgtype': env.msgtype, 'class': req_cls.__name__, 'seqno': env.seqno,
                  'msg_guid': env.msg_guid, 'data': env.data.hex(), 'fix': fix, 'body': fields}
        with self.desk_lock:
            self.requests.append(record)
        self.emit(ev='bond_request', conn=conn.id, **record)
        cfg = self.config_for(env.msgtype)
        if cfg.get('silent'):
            return []
        data = build_answer(rsp_cls, req, cfg).SerializeToString()
        if cfg.get('broken') == 'garbage':
            data = b'\xff\xff\xff\xff'
        elif cfg.get('broken') == 'utf8':
            # fix_param (1) { account_id (4): bytes that are no UTF-8 }
            data = b'\x0a\x05\x22\x03\xff\xfe\xfd' + data
        rsp = self.pb.Htpp()
        rsp.ver = 100
        rsp.fid = self.pb.Htpp.Fid.Value('ret')
        rsp.seqno = env.seqno
        rsp.cid = env.cid
        rsp.msg_guid = env.msg_guid
        rsp.msgtype = env.msgtype + 1
        if env.HasField('route') and env.route.user_key:
            rsp.route.user_key = env.route.user_key
        rsp.data = data
        return [rsp]

    def run_command(self, cmd):
        name = cmd.get('cmd')
        ok, text = True, ''
        if name == 'bond':
            msgtype = int(cmd.get('msgtype') or 0)
            msgtype -= msgtype % 2
            if msgtype and msgtype not in self.types:
                ok, text = False, 'no bond request of type %d' % msgtype
            else:
                with self.desk_lock:
                    cfg = self.configs.setdefault(msgtype, {})
                    for k in DEFAULTS:
                        if k in cmd:
                            cfg[k] = cmd[k]
        elif name == 'bond_reset':
            with self.desk_lock:
                self.configs = {0: dict(DEFAULTS)}
                self.requests = []
        else:
            return super().run_command(cmd)
        self.emit(ev='ack', id=cmd.get('id'), ok=ok, text=text)
        return True


def main():
    # trading_backend.main builds its TradingBackend class: make it this desk.
    trading_backend.TradingBackend = BondDesk
    trading_backend.main()


if __name__ == '__main__':
    main()
