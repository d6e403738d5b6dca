#!/usr/bin/python3
"""Stand-in gateway with an order desk and an option back end (127.0.0.1 only).

Everything of order_desk.py and gateway.py (TLS, frames, gateway login,
scripted answers, pushes, corrupt answers, order desk, the same command line
and events), plus the option business of a canned option account:

  900128 ExerciseRequest           -> 900129 ExerciseResponse (counter id
                                      "EX<n>"), then 900132 ExercisePush
  900130 CancelExerciseRequest     -> 900131 CancelExerciseResponse
  900140 CombOrderRequest          -> 900141 CombOrderResponse ("CB<n>"),
                                      then 900158 CombOrderPush
  900144 CombExerciseRequest       -> 900145 CombExerciseResponse ("CX<n>"),
                                      then 900159 CombExercisePush
  900146 CancelCombExerciseRequest -> 900147 CancelCombExerciseResponse
  900160 LockStockRequest          -> 900161 LockStockResponse ("LK<n>"),
                                      then 900174 LockStockPush
  900170 TransferStockPositionRequest -> 900171 TransferStockPositionResponse,
                                      then 900175 TransferStockPositionPush
                                      (serial number "TS<n>")
  900022 QueryFundRequest          -> 900023 with the account's one fund record
  900024 QueryPositionListRequest  -> 900025 pages of qry_num positions
                                      (pos_str = index of the next one,
                                      finished on the last page; qry_num 0:
                                      all of them)
  900030 QueryPositionRequest      -> 900031 with that position, or ret_code
                                      4011 when the account holds none
Answers echo the request's client ids and fields and copy seqno, msg_guid,
cid and route.user_key of the request. Pushes (fid put, seqno 0) follow their
answer unless the desk's pushes are switched off ({"cmd": "desk", "pushes":
false}, which also stops the order pushes); a refused request gets no push.

Extra command (besides those of order_desk.py and gateway.py):
    {"cmd": "refuse", "msgtype": T, "ret_code": n, "ret_msg": "..."}
        the answers to requests of type T carry this return code and text in
        their header (ret_code 0 ends it)

Start: /usr/bin/python3 tools/standin/option_desk.py --py-dir build/py --control
(the first line of stdout is the port).
"""

import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gateway  # noqa: E402
import order_desk  # noqa: E402

DAY = 20240105
TIME = 93015123

# The canned option account: (market, code, name, pos_side, volume, avail).
POSITIONS = [
    (10, '10004321', '50ETF购3月2500', 1, 30, 20),
    (10, '10004322', '50ETF沽3月2500', 2, 10, 10),
    (11, '90000001', '300ETF购3月4000', 1, 5, 5),
]


class OptionDesk(order_desk.OrderDesk):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        import biz_adapter_option_pb2
        self.opt = biz_adapter_option_pb2
        self.refusals = {}  # request type -> (ret_code, ret_msg)
        self.counter = 0
        self.counter_lock = threading.Lock()
        for t, fn in ((900128, self.on_exercise), (900130, self.on_cancel_exercise),
                      (900140, self.on_comb_order), (900144, self.on_comb_exercise),
                      (900146, self.on_cancel_comb_exercise), (900160, self.on_lock),
                      (900170, self.on_transfer), (900022, self.on_fund),
                      (900024, self.on_position_list), (900030, self.on_position)):
            self.handlers[t] = fn

    # -- helpers --------------------------------------------------------------

    def next_id(self, prefix):
        with self.counter_lock:
            self.counter += 1
            return '%s%d' % (prefix, self.counter)

    def refuse(self, req_type, msg):
        """Puts the scripted refusal of req_type into msg; True when refused."""
        code, text = self.refusals.get(req_type, (0, ''))
        if code:
            msg.fix_param.ret_code = code
            msg.fix_param.ret_msg = text
        return bool(code)

    def answer(self, env, req_cls, rsp_cls, fill, push=None):
        """Parses the request, answers it with rsp_cls filled by fill(req, rsp)
        and, unless refused or switched off, sends push(req, rsp) after it."""
        req = req_cls()
        req.ParseFromString(env.data)
        rsp = rsp_cls()
        fill(req, rsp)
        refused = self.refuse(env.msgtype, rsp)
        out = [self.reply(env, env.msgtype + 1, rsp)]
        if push is not None and self.pushes and not refused:
            msgtype, body = push(req, rsp)
            push_req = self.pb.Htpp()
            push_req.CopyFrom(env)
            push_req.seqno = 0
            out.append(self.reply(push_req, msgtype, body, 'put'))
        return out

    # -- exercise -------------------------------------------------------------

    def on_exercise(self, gw, conn, env):
        def fill(req, rsp):
            rsp.exercise_type = req.exercise_type
            rsp.counter_order_id = self.next_id('EX')
            rsp.cl_order_id = req.cl_order_id
            rsp.cl_order_date = DAY

        def push(req, rsp):
            p = self.opt.ExercisePush()
            d = p.detail
            d.market = req.market
            d.code = req.code
            d.counter_order_id = rsp.counter_order_id
            d.exercise_type = req.exercise_type
            d.volume = req.qty
            d.exercise_status = 2
            d.oper_status = 1
            d.counter_order_date = DAY
            d.counter_order_time = TIME
            d.cl_order_id = req.cl_order_id
            return 900132, p
        return self.answer(env, self.opt.ExerciseRequest, self.opt.ExerciseResponse, fill, push)

    def on_cancel_exercise(self, gw, conn, env):
        def fill(req, rsp):
            rsp.counter_order_id = req.counter_order_id
            rsp.counter_order_date = DAY
            rsp.cl_order_id = req.cl_order_id
            rsp.cl_cancel_id = req.cl_cancel_id
        return self.answer(env, self.opt.CancelExerciseRequest,
                           self.opt.CancelExerciseResponse, fill)

    # -- combinations ---------------------------------------------------------

    def on_comb_order(self, gw, conn, env):
        def fill(req, rsp):
            rsp.comb_type = req.comb_type
            rsp.counter_order_id = self.next_id('CB')
            rsp.exchange_comb_id = req.exchange_comb_id or 'EXC' + rsp.counter_order_id
            rsp.cl_order_id = req.cl_order_id

        def push(req, rsp):
            p = self.opt.CombOrderPush()
            d = p.detail
            d.market = req.market
            d.code = req.code
            d.comb_type = req.comb_type
            d.comb_strategy = req.comb_strategy
            d.volume = req.qty
            d.cl_order_id = req.cl_order_id
            d.exchange_comb_id = rsp.exchange_comb_id
            d.counter_order_id = rsp.counter_order_id
            d.counter_order_date = DAY
            d.counter_order_time = TIME
            d.status = 8
            return 900158, p
        return self.answer(env, self.opt.CombOrderRequest, self.opt.CombOrderResponse, fill, push)

    def on_comb_exercise(self, gw, conn, env):
        def fill(req, rsp):
            rsp.counter_order_id = self.next_id('CX')
            rsp.cl_order_id = req.cl_order_id

        def push(req, rsp):
            p = self.opt.CombExercisePush()
            d = p.detail
            d.market = req.market
            d.call_code = req.call_code
            d.put_code = req.put_code
            d.volume = req.qty
            d.cl_order_id = req.cl_order_id
            d.counter_order_id = rsp.counter_order_id
            d.counter_order_date = DAY
            d.counter_order_time = TIME
            d.exercise_status = 2
            return 900159, p
        return self.answer(env, self.opt.CombExerciseRequest, self.opt.CombExerciseResponse,
                           fill, push)

    def on_cancel_comb_exercise(self, gw, conn, env):
        def fill(req, rsp):
            rsp.counter_order_id = req.counter_order_id
            rsp.cl_order_id = req.cl_order_id
            rsp.cl_cancel_id = req.cl_cancel_id
        return self.answer(env, self.opt.CancelCombExerciseRequest,
                           self.opt.CancelCombExerciseResponse, fill)

    # -- lock and transfer ----------------------------------------------------

    def on_lock(self, gw, conn, env):
        def fill(req, rsp):
            rsp.lock_type = req.lock_type
            rsp.counter_order_id = self.next_id('LK')
            rsp.cl_order_id = req.cl_order_id
            rsp.cl_order_date = DAY

        def push(req, rsp):
            p = self.opt.LockStockPush()
            d = p.detail
            d.market = req.market
            d.code = req.code
            d.lock_type = req.lock_type
            d.lock_status = 2
            d.volume = req.qty
            d.cl_order_id = req.cl_order_id
            d.counter_order_id = rsp.counter_order_id
            d.counter_order_date = DAY
            d.counter_order_time = TIME
            return 900174, p
        return self.answer(env, self.opt.LockStockRequest, self.opt.LockStockResponse, fill, push)

    def on_transfer(self, gw, conn, env):
        def fill(req, rsp):
            rsp.market = req.market
            rsp.code = req.code
            rsp.transfer_qty = req.transfer_qty
            rsp.transfer_type = req.transfer_type
            rsp.transfer_side = req.transfer_side

        def push(req, rsp):
            p = self.opt.TransferStockPositionPush()
            d = p.detail
            d.serial_number = self.next_id('TS')
            d.market = req.market
            d.code = req.code
            d.transact_date = DAY
            d.transact_time = TIME
            d.transfer_type = req.transfer_type
            d.transfer_side = req.transfer_side
            d.transfer_status = 2
            d.status_msg = '划转成功'
            d.yesterday_volume = req.transfer_qty
            return 900175, p
        return self.answer(env, self.opt.TransferStockPositionRequest,
                           self.opt.TransferStockPositionResponse, fill, push)

    # -- the account ----------------------------------------------------------

    def on_fund(self, gw, conn, env):
        def fill(req, rsp):
            d = rsp.details.add()
            d.currency_type = 0
            d.prev_balance = 1000000
            d.balance = 1005000
            d.avail_balance = 900000
            d.fetch_balance = 800000
            d.frozen_balance = 5000
            d.current_margin = 100000
            d.royalty_in = 3000
            d.royalty_out = 2000
            d.commission = 15
        return self.answer(env, self.biz.QueryFundRequest, self.biz.QueryFundResponse, fill)

    def position(self, d, row):
        market, code, name, side, volume, avail = row
        d.market = market
        d.code = code
        d.name = name
        d.pos_side = side
        d.volume = volume
        d.avail_volume = avail
        d.init_volume = volume
        d.margin = 1000 * volume
        d.secuid = 'A00001' if market == 10 else '000001'

    def on_position_list(self, gw, conn, env):
        def fill(req, rsp):
            start = int(req.pos_str) if req.pos_str.isdigit() else 0
            n = req.qry_num if req.qry_num > 0 else len(POSITIONS)
            chunk = POSITIONS[start:start + n]
            for row in chunk:
                self.position(rsp.details.add(), row)
            rsp.pos_str = str(start + len(chunk))
            rsp.qry_num = req.qry_num
            rsp.total_record_num = len(POSITIONS)
            rsp.finished = start + n >= len(POSITIONS)
        return self.answer(env, self.biz.QueryPositionListRequest,
                           self.biz.QueryPositionListResponse, fill)

    def on_position(self, gw, conn, env):
        def fill(req, rsp):
            for row in POSITIONS:
                if row[0] == req.market and row[1] == req.code:
                    self.position(rsp.detail, row)
                    return
            rsp.fix_param.ret_code = 4011
            rsp.fix_param.ret_msg = 'no such position'
        return self.answer(env, self.biz.QueryPositionRequest, self.biz.QueryPositionResponse,
                           fill)

    # -- commands -------------------------------------------------------------

    def run_command(self, cmd):
        if cmd.get('cmd') != 'refuse':
            return super().run_command(cmd)
        code = int(cmd.get('ret_code', 0))
        if code:
            self.refusals[int(cmd['msgtype'])] = (code, cmd.get('ret_msg', ''))
        else:
            self.refusals.pop(int(cmd['msgtype']), None)
        self.emit(ev='ack', id=cmd.get('id'), ok=True, text='')
        return True


def main():
    # gateway.main builds the module's Gateway class: make it this desk.
    gateway.Gateway = OptionDesk
    gateway.main()


if __name__ == '__main__':
    main()
