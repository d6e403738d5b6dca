#!/usr/bin/python3
"""Stand-in gateway with the trading back end's login behind it (127.0.0.1 only).

Everything of gateway.py (TLS, frames, gateway login, scripted answers,
pushes, drops, the same command line and the same events), plus the two
steps of the session's login to the back end:

  900182 MicroServiceRequest with internal_req set (account-server query)
         -> 900183 MicroServiceResponse, internal_req set, whose
            response_list_first is a JSON list of one object.
  900002 LoginRequest (business login)
         -> 900003 LoginResponse.

Answers copy seqno, msg_guid, cid and route.user_key of the request.  Each
query and login is also reported as an event:
    {"ev": "locate_query", "conn": n, "body": request_content, "msg_id": ...,
     "function_id": ..., "tar_sys": ..., "req_ip": ...}
    {"ev": "business_login", "conn": n, "fix": {FixParam fields}}

Extra commands (besides those of gateway.py):
    {"cmd": "locate", "answers": [L, ...]}   how to answer the next queries;
        each query takes the next answer, the last one repeats.  L is
        {"mode": "ok", "entry": {"gt_serverid": "...", ...}}  (default entry
            below; keys given replace it, a null value removes a key)
        {"mode": "call_failed", "error_code": "E1", "error_info": "..."}
        {"mode": "raw", "json": "any text"}     broken lists: "[{", "[]", "{}"
        {"mode": "silent"}
    {"cmd": "app_call", "answers": [C, ...]}   how to answer the application's
        own micro-service calls (900182 without internal_req), likewise:
        C is {"call_status": false, "error_code": "...", "error_info": "...",
        "error_extra": "...", "response_list_first": "...",
        "response_list_second": "..."} (each key optional; texts go out in
        UTF-8).  Without this command such a call takes the scripted
        answers of gateway.py, if any.
    {"cmd": "business_login", "answers": [B, ...]}   likewise for 900002:
        {"mode": "ok", "accounts": n (default 2), "ext_accounts": m (default 1),
         "cust_name_at": i (index of the first account with a name; default 0),
         "user_code": "UC1", "cust_id": "CUST1", "user_token", "token_serial_no",
         "cif_account", "branch_no", "cust_name",
         "secuids": [...], "fund_ids": [...] (the first accounts' texts; the
         others get A000, F0, ...)}
        {"mode": "refuse", "ret_code": 1025, "ret_msg": "..."}
        {"mode": "silent"}

Start: /usr/bin/python3 tools/standin/trading_backend.py --py-dir build/py --control
(same options as gateway.py; the first line of stdout is the port).
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gateway  # noqa: E402
import tls_server  # noqa: E402

DEFAULT_ENTRY = {
    'gt_serverid': '04002001',
    'gt_sysnodeid': '40',
    'asset_prop': '0',
    'gt_clearchange_flag': 'Y',
    'gt_tradechange_flag': 'N',
}
MARKETS = [1, 2]  # SH, SZ alternately


def _nth(texts, i, default):
    return texts[i] if texts and i < len(texts) else default


class TradingBackend(gateway.Gateway):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        import biz_adapter_pb2
        self.biz = biz_adapter_pb2
        self.locate_answers = [{'mode': 'ok'}]
        self.locate_count = 0
        self.login_answers_biz = [{'mode': 'ok'}]
        self.biz_login_count = 0
        self.app_answers = None
        self.app_count = 0
        self.handlers[900182] = self.on_micro_service
        self.handlers[900002] = self.on_business_login

    # -- helpers --------------------------------------------------------------

    @staticmethod
    def _next(answers, count):
        return answers[min(count, len(answers) - 1)]

    def _reply_env(self, req, msgtype, body):
        rsp = self.pb.Htpp()
        rsp.ver = 100
        rsp.fid = self.pb.Htpp.Fid.Value('ret')
        rsp.seqno = req.seqno
        rsp.cid = req.cid
        rsp.msg_guid = req.msg_guid
        rsp.msgtype = msgtype
        if req.HasField('route') and req.route.user_key:
            rsp.route.user_key = req.route.user_key
        rsp.data = body.SerializeToString()
        return rsp

    # -- 900182 ---------------------------------------------------------------

    def on_micro_service(self, gw, conn, env):
        req = self.biz.MicroServiceRequest()
        try:
            req.ParseFromString(env.data)
        except Exception as e:  # noqa: BLE001
            self.emit(ev='bad_request', conn=conn.id, msgtype=900182, text=str(e))
            return []
        if not req.internal_req:
            return self._app_call(env)
        self.emit(ev='locate_query', conn=conn.id, body=req.request_content, msg_id=req.msg_id,
                  function_id=req.function_id, tar_sys=req.tar_sys, req_ip=req.req_ip)
        with self.lock:
            ans = self._next(self.locate_answers, self.locate_count)
            self.locate_count += 1
        mode = ans.get('mode', 'ok')
        if mode == 'silent':
            return []
        rsp = self.biz.MicroServiceResponse()
        rsp.internal_req = True
        if mode == 'call_failed':
            rsp.call_status = False
            rsp.error_code = ans.get('error_code', 'E1')
            rsp.error_info = ans.get('error_info', 'no such account')
        elif mode == 'raw':
            rsp.call_status = True
            rsp.response_list_first = ans.get('json', '')
        else:
            entry = dict(DEFAULT_ENTRY)
            for k, v in ans.get('entry', {}).items():
                if v is None:
                    entry.pop(k, None)
                else:
                    entry[k] = v
            rsp.call_status = True
            rsp.response_list_first = json.dumps([entry])
        return [self._reply_env(env, 900183, rsp)]

    def _app_call(self, env):
        with self.lock:
            if not self.app_answers:
                return None  # the gateway's scripted answers, if any
            ans = self._next(self.app_answers, self.app_count)
            self.app_count += 1
        rsp = self.biz.MicroServiceResponse()
        rsp.call_status = ans.get('call_status', True)
        for key in ('error_code', 'error_info', 'error_extra', 'response_list_first',
                    'response_list_second'):
            if key in ans:
                setattr(rsp, key, ans[key])
        return [self._reply_env(env, 900183, rsp)]

    # -- 900002 ---------------------------------------------------------------

    def on_business_login(self, gw, conn, env):
        req = self.biz.LoginRequest()
        try:
            req.ParseFromString(env.data)
        except Exception as e:  # noqa: BLE001
            self.emit(ev='bad_request', conn=conn.id, msgtype=900002, text=str(e))
            return []
        fix = {f.name: (v if not hasattr(v, 'ListFields') else str(v))
               for f, v in req.fix_param.ListFields() if f.name != 'secuid_info'}
        self.emit(ev='business_login', conn=conn.id, fix=fix)
        with self.lock:
            ans = self._next(self.login_answers_biz, self.biz_login_count)
            self.biz_login_count += 1
        mode = ans.get('mode', 'ok')
        if mode == 'silent':
            return []
        rsp = self.biz.LoginResponse()
        if mode == 'refuse':
            rsp.fix_param.ret_code = ans.get('ret_code', 1025)
            rsp.fix_param.ret_msg = ans.get('ret_msg', 'refused')
            return [self._reply_env(env, 900003, rsp)]
        rsp.fix_param.cust_id = ans.get('cust_id', 'CUST1')
        rsp.fix_param.account_pwd = req.fix_param.account_pwd  # the session must blank it in its log
        rsp.user_code = ans.get('user_code', 'UC1')
        rsp.user_token = ans.get('user_token', 'TOKEN1')
        rsp.token_serial_no = ans.get('token_serial_no', 'TSN1')
        rsp.cif_account = ans.get('cif_account', 'CIF1')
        rsp.branch_no = ans.get('branch_no', 'B01')
        name_at = ans.get('cust_name_at', 0)
        for i in range(ans.get('accounts', 2)):
            a = rsp.accounts.add()
            a.market = MARKETS[i % 2]
            a.secuid = _nth(ans.get('secuids'), i, 'A%03d' % i)
            a.fund_id = _nth(ans.get('fund_ids'), i, 'F%d' % i)
            a.asset_prop = '0'
            a.stkholder_status = '0'
            a.gt_secucls = 'b'
            if i >= name_at:
                a.cust_name = ans.get('cust_name', '张三')
        for i in range(ans.get('ext_accounts', 1)):
            a = rsp.ext_accounts.add()
            a.market = MARKETS[i % 2]
            a.secuid = 'X%03d' % i
        return [self._reply_env(env, 900003, rsp)]

    # -- commands -------------------------------------------------------------

    def run_command(self, cmd):
        name = cmd.get('cmd')
        if name == 'locate':
            with self.lock:
                self.locate_answers = list(cmd.get('answers') or [{'mode': 'ok'}])
                self.locate_count = 0
        elif name == 'app_call':
            with self.lock:
                self.app_answers = list(cmd.get('answers') or [])
                self.app_count = 0
        elif name == 'business_login':
            with self.lock:
                self.login_answers_biz = list(cmd.get('answers') or [{'mode': 'ok'}])
                self.biz_login_count = 0
        else:
            return super().run_command(cmd)
        self.emit(ev='ack', id=cmd.get('id'), ok=True, text='')
        return True


def main(argv=None):
    a = gateway.parse_args(sys.argv[1:] if argv is None else argv)
    chain = [tls_server.load_certificate(c) for c in a.cert]
    key = tls_server.load_key(a.key) if a.key else None
    if a.gen or not chain:
        key, der = tls_server.generate(a.gen or 'rsa2048')
        chain = [der] + chain
    opts = tls_server.ServerOptions(chain=chain, key=key, suite=a.suite, echo=False)
    gw = TradingBackend(a.py_dir, opts, a.host, a.port, record=a.record)
    sys.stdout.write('%d\n' % gw.port)
    sys.stdout.flush()
    if a.script:
        for cmd in json.load(open(a.script)):
            gw.run_command(cmd)
    gw.start()
    if not a.control:
        while True:
            gateway.time.sleep(3600)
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
