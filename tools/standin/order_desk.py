#!/usr/bin/python3
"""Stand-in gateway with a small order desk behind it (127.0.0.1 only).

Everything of gateway.py (TLS, frames, gateway login, scripted answers,
pushes, drops, the same command line and events), plus a back end that
takes orders and answers the session's common requests:

  900004 OrderRequest        -> 900005 OrderResponse (counter id "O<n>"),
                                then, unless pushes are off, 900018 OrderPush
                                and 900012 MatchPush, both with fid put
  900008 CancelRequest       -> 900009 CancelResponse (cancel id "X<n>")
  900006 BatchOrderRequest   -> one 900007 BatchOrderResponse, or one 900005
                                per item carrying the batch's msg_guid
  900010 BatchCancelRequest  -> one 900011, or one 900009 per item
  900230 BatchCancelAllRequest  no answer (recorded only)
  900020 QueryOrderListRequest, 900014 QueryTradeListRequest
                             -> pages of qry_num records of the orders taken
                                (pos_str = index of the next record, finished
                                on the last page; qry_num 0: everything)
  900028 QueryOrderRequest   -> the order, or ret_code 4011 when unknown
  900016 QueryTradeListByOrderRequest -> its trade, or ret_code 12032
Answers copy seqno, msg_guid, cid and route.user_key of the request.

Extra commands (besides those of gateway.py):
    {"cmd": "desk", "batch": "one" | "each", "pushes": true | false,
     "ret_code": n, "ret_msg": "..."}      how orders are answered (ret_code
        goes into the header of every order and cancel answer)
    {"cmd": "corrupt", "msgtype": T, "how": "utf8" | "garbage"}
        the next answer of type T carries a string with invalid UTF-8 or
        data that is no protobuf at all
    {"cmd": "unknown", "msgtype": T}   requests of type T get 900117
        UnknownRequestResponse
    {"cmd": "notice", "kind": K, ...}  push a gateway or back-end notice:
        K = "risk_control" (90, "order"), "risk_notify" (92, "fields"),
            "failback" (900001, "details": [{...}], "update_source"),
            "gw_error" (502, "ret_code", "inner_msgtype", "seqno")

Start: /usr/bin/python3 tools/standin/order_desk.py --py-dir build/py --control
(the first line of stdout is the port).
"""

import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gateway  # noqa: E402

BaseGateway = gateway.Gateway


class OrderDesk(BaseGateway):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        sys.path.insert(0, args[0])
        import biz_adapter_pb2
        self.biz = biz_adapter_pb2
        self.desk_lock = threading.Lock()
        self.batch_mode = 'one'
        self.pushes = True
        self.ret_code = 0
        self.ret_msg = ''
        self.corrupt = {}
        self.orders = []  # (counter id, OrderDetailReq)
        for t, fn in ((900004, self.on_order), (900008, self.on_cancel),
                      (900006, self.on_batch_order), (900010, self.on_batch_cancel),
                      (900230, lambda gw, conn, env: []),
                      (900020, self.on_order_list), (900014, self.on_trade_list),
                      (900028, self.on_query_order), (900016, self.on_trades_by_order)):
            self.handlers[t] = fn

    # -- envelopes ----------------------------------------------------------

    def reply(self, req, msgtype, body, fid='ret'):
        rsp = self.pb.Htpp()
        rsp.ver = 100
        rsp.fid = self.pb.Htpp.Fid.Value(fid)
        rsp.seqno = req.seqno
        rsp.cid = req.cid
        rsp.msg_guid = req.msg_guid
        if req.HasField('route') and req.route.user_key:
            rsp.route.user_key = req.route.user_key
        rsp.msgtype = msgtype
        data = body.SerializeToString() if body is not None else b''
        how = self.corrupt.pop(msgtype, None)
        if how == 'garbage':
            data = b'\xff\xff\xff\xff'
        elif how == 'utf8':
            # fix_param (1) { account_id (4): invalid UTF-8 }
            data = b'\x0a\x05\x22\x03\xff\xfe\xfd' + data
        rsp.data = data
        return rsp

    def header(self, msg):
        if self.ret_code:
            msg.fix_param.ret_code = self.ret_code
            msg.fix_param.ret_msg = self.ret_msg

    def unknown(self, req):
        body = self.biz.UnknownRequestResponse()
        body.msg_type = req.msgtype
        body.remark = 'unsupported by the stand-in'
        return [self.reply(req, 900117, body)]

    # -- orders -------------------------------------------------------------

    def take(self, detail):
        with self.desk_lock:
            counter_id = 'O%d' % (len(self.orders) + 1)
            self.orders.append((counter_id, detail))
        return counter_id

    def order_detail_rsp(self, d, detail, counter_id):
        d.cl_order_id = detail.cl_order_id
        d.counter_order_id = counter_id
        d.counter_date = 20240105
        d.order_uuid = detail.order_uuid
        d.qty = detail.qty
        d.market = detail.market
        d.ex_order_id = 'E' + counter_id

    def status_detail(self, d, detail, counter_id):
        d.market = detail.market
        d.code = detail.code
        d.side = detail.side
        d.order_type = detail.order_type
        d.cl_order_id = detail.cl_order_id
        d.counter_order_id = counter_id
        d.counter_order_date = 20240105
        d.counter_order_time = 93015123
        d.status = 8
        d.price = detail.price
        d.qty = detail.qty
        d.filled_qty = detail.qty
        d.filled_amt = detail.qty * detail.price
        d.avg_filled_price = detail.price
        d.msg = '全部成交'
        d.name = '浦发银行'
        d.secuid = detail.secuid

    def pushes_for(self, req, detail, counter_id):
        if not self.pushes:
            return []
        status = self.biz.OrderPush()
        self.status_detail(status.detail, detail, counter_id)
        match = self.biz.MatchPush()
        m = match.detail
        m.market = detail.market
        m.code = detail.code
        m.side = detail.side
        m.order_type = detail.order_type
        m.cl_order_id = detail.cl_order_id
        m.counter_order_id = counter_id
        m.match_id = 'M' + counter_id
        m.match_date = 20240105
        m.match_time = 93015123
        m.match_price = detail.price
        m.match_qty = detail.qty
        m.match_amt = detail.qty * detail.price
        m.name = '浦发银行'
        m.order_price = detail.price
        m.order_qty = detail.qty
        push_req = self.pb.Htpp()
        push_req.CopyFrom(req)
        push_req.seqno = 0
        return [self.reply(push_req, 900018, status, 'put'),
                self.reply(push_req, 900012, match, 'put')]

    def on_order(self, gw, conn, env):
        req = self.biz.OrderRequest()
        req.ParseFromString(env.data)
        counter_id = self.take(req.detail)
        rsp = self.biz.OrderResponse()
        self.header(rsp)
        self.order_detail_rsp(rsp.detail, req.detail, counter_id)
        return [self.reply(env, 900005, rsp)] + self.pushes_for(env, req.detail, counter_id)

    def cancel_detail_rsp(self, d, detail, n):
        d.cl_order_id = detail.cl_order_id
        d.cl_cancel_id = detail.cl_cancel_id
        d.counter_id = detail.counter_id
        d.cancel_uuid = detail.cancel_uuid
        d.cancel_counter_id = 'X%d' % n

    def on_cancel(self, gw, conn, env):
        req = self.biz.CancelRequest()
        req.ParseFromString(env.data)
        rsp = self.biz.CancelResponse()
        self.header(rsp)
        self.cancel_detail_rsp(rsp.detail, req.detail, 1)
        return [self.reply(env, 900009, rsp)]

    def on_batch_order(self, gw, conn, env):
        req = self.biz.BatchOrderRequest()
        req.ParseFromString(env.data)
        ids = [self.take(d) for d in req.details]
        if self.batch_mode == 'each':
            out = []
            for d, counter_id in zip(req.details, ids):
                rsp = self.biz.OrderResponse()
                self.header(rsp)
                self.order_detail_rsp(rsp.detail, d, counter_id)
                out.append(self.reply(env, 900005, rsp))
            return out
        rsp = self.biz.BatchOrderResponse()
        self.header(rsp)
        for d, counter_id in zip(req.details, ids):
            self.order_detail_rsp(rsp.details.add(), d, counter_id)
        return [self.reply(env, 900007, rsp)]

    def on_batch_cancel(self, gw, conn, env):
        req = self.biz.BatchCancelRequest()
        req.ParseFromString(env.data)
        if self.batch_mode == 'each':
            out = []
            for i, d in enumerate(req.details):
                rsp = self.biz.CancelResponse()
                self.header(rsp)
                self.cancel_detail_rsp(rsp.detail, d, i + 1)
                out.append(self.reply(env, 900009, rsp))
            return out
        rsp = self.biz.BatchCancelResponse()
        self.header(rsp)
        for i, d in enumerate(req.details):
            self.cancel_detail_rsp(rsp.details.add(), d, i + 1)
        return [self.reply(env, 900011, rsp)]

    # -- queries ------------------------------------------------------------

    def page(self, req):
        with self.desk_lock:
            orders = list(self.orders)
        start = int(req.pos_str) if req.pos_str.isdigit() else 0
        n = req.qry_num if req.qry_num > 0 else len(orders)
        chunk = orders[start:start + n]
        finished = start + n >= len(orders)
        return chunk, str(start + len(chunk)), finished

    def on_order_list(self, gw, conn, env):
        req = self.biz.QueryOrderListRequest()
        req.ParseFromString(env.data)
        chunk, pos, finished = self.page(req)
        rsp = self.biz.QueryOrderListResponse()
        rsp.pos_str = pos
        rsp.qry_num = req.qry_num
        rsp.finished = finished
        rsp.total_record_num = len(self.orders)
        for counter_id, d in chunk:
            self.status_detail(rsp.details.add(), d, counter_id)
        return [self.reply(env, 900021, rsp)]

    def match_detail(self, m, d, counter_id):
        m.market = d.market
        m.code = d.code
        m.counter_order_id = counter_id
        m.cl_order_id = d.cl_order_id
        m.match_id = 'M' + counter_id
        m.match_time = 93015123
        m.match_qty = d.qty
        m.match_price = d.price

    def on_trade_list(self, gw, conn, env):
        req = self.biz.QueryTradeListRequest()
        req.ParseFromString(env.data)
        chunk, pos, finished = self.page(req)
        rsp = self.biz.QueryTradeListResponse()
        rsp.pos_str = pos
        rsp.qry_num = req.qry_num
        rsp.finished = finished
        for counter_id, d in chunk:
            self.match_detail(rsp.details.add(), d, counter_id)
        return [self.reply(env, 900015, rsp)]

    def find(self, counter_id):
        with self.desk_lock:
            for cid, d in self.orders:
                if cid == counter_id:
                    return d
        return None

    def on_query_order(self, gw, conn, env):
        req = self.biz.QueryOrderRequest()
        req.ParseFromString(env.data)
        rsp = self.biz.QueryOrderResponse()
        d = self.find(req.counter_id)
        if d is None:
            rsp.fix_param.ret_code = 4011
            rsp.fix_param.ret_msg = 'no such order'
        else:
            self.status_detail(rsp.detail, d, req.counter_id)
        return [self.reply(env, 900029, rsp)]

    def on_trades_by_order(self, gw, conn, env):
        req = self.biz.QueryTradeListByOrderRequest()
        req.ParseFromString(env.data)
        rsp = self.biz.QueryTradeListByOrderResponse()
        d = self.find(req.counter_id)
        if d is None:
            rsp.fix_param.ret_code = 12032
            rsp.fix_param.ret_msg = 'no trades'
        else:
            self.match_detail(rsp.details.add(), d, req.counter_id)
        return [self.reply(env, 900017, rsp)]

    # -- commands -----------------------------------------------------------

    def notice(self, cmd):
        kind = cmd.get('kind')
        env = self.pb.Htpp()
        env.ver = 100
        env.fid = self.pb.Htpp.Fid.Value('put')
        env.seqno = cmd.get('seqno', 0)
        if kind == 'risk_control':
            body = self.pb.RiskControlMsg()
            body.order = cmd.get('order', 'DISABLE')
            env.msgtype = 90
        elif kind == 'risk_notify':
            body = self.pb.RiskNotifyMsg()
            for k, v in cmd.get('fields', {}).items():
                setattr(body, k, v)
            env.msgtype = 92
        elif kind == 'failback':
            body = self.biz.FailBackPush()
            body.update_source = cmd.get('update_source', 'ops')
            for det in cmd.get('details', []):
                d = body.details.add()
                for k, v in det.items():
                    setattr(d, k, v)
            env.msgtype = 900001
        elif kind == 'gw_error':
            body = self.pb.GWErrorRsp()
            body.ret_code = cmd.get('ret_code', 225)
            body.ret_msg = cmd.get('ret_msg', 'route error')
            body.msgtype = cmd.get('inner_msgtype', 900004)
            body.seqno = env.seqno
            env.msgtype = 502
            env.fid = self.pb.Htpp.Fid.Value('ret')
        else:
            return False
        env.data = body.SerializeToString()
        conn = self.conn_for(cmd)
        if conn is None:
            return False
        conn.send_env(env)
        return True

    def run_command(self, cmd):
        name = cmd.get('cmd')
        ok, text = True, ''
        if name == 'desk':
            self.batch_mode = cmd.get('batch', self.batch_mode)
            self.pushes = cmd.get('pushes', self.pushes)
            self.ret_code = cmd.get('ret_code', self.ret_code)
            self.ret_msg = cmd.get('ret_msg', self.ret_msg)
        elif name == 'corrupt':
            self.corrupt[int(cmd['msgtype'])] = cmd.get('how', 'garbage')
        elif name == 'unknown':
            self.handlers[int(cmd['msgtype'])] = lambda gw, conn, env: self.unknown(env)
        elif name == 'notice':
            ok = self.notice(cmd)
            text = '' if ok else 'no connection or unknown kind'
        else:
            return super().run_command(cmd)
        self.emit(ev='ack', id=cmd.get('id'), ok=ok, text=text)
        return True


def main():
    # gateway.main builds the module's Gateway class: make it this desk.
    gateway.Gateway = OrderDesk
    gateway.main()


if __name__ == '__main__':
    main()
