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
The queries, each answered with type + 1 from what the desk took and from
canned records (MARKET numbers: SH 1, SZ 2, SHOP 10, SZOP 11):

  900134 QueryExerciseRequest      -> the exercise with that counter id, or
                                      ret_code 4011 for an unknown id
  900136 QueryExerciseListRequest, 900164 QueryLockStockListRequest,
  900148 QueryCombOrderListRequest, 900150 QueryCombExerciseListRequest
                                   -> pages of what the desk took: pos_str is
                                      the index of the first record (empty:
                                      0), qry_num records (0: the page size,
                                      else all), the answer's pos_str the
                                      index of the next one, finished on the
                                      last page, qry_num echoed; a code or a
                                      counter id selects
  900138 QueryContractInfoRequest, 900154 QueryCombContractInfoRequest
                                   -> the canned contracts, streamed over
                                      `split` answers, finished on the last
  900168 stock, 900166 lock and 900259 inquiry positions (canned underlying
  stock), 900156 position limits (canned), 900152 combination positions and
  900214 their sub-details (from the combination orders taken), 900235
  exercise appointments (canned) -> plain lists; market and code select
  900222, 900233, 900237, 900239   -> single results
  900172 QueryTransferStockPositionHistoryRequest
                                   -> the transfers taken (code and side
                                      select)
  900241, 900243, 900245, 900247, 900249, 900251, 900255, 900257 (history)
                                   -> pages of three canned rows, one a day
                                      from 20240102, within the request's
                                      dates: pos_str is the 1-based index of
                                      the first row (empty or not a number:
                                      1), the answer's pos_str the index of
                                      the next one
  900253 QueryOptionDeliveryNettingHistoryRequest -> the canned rows within
                                      the dates, no paging
  900279 QueryOptionCombStrategyFileRequest -> the canned strategy file;
                                      market and comb_strategy (0: any) select
A list that selects nothing is answered with no records.

Answers echo the request's client ids and fields and copy seqno, msg_guid,
cid and route.user_key of the request. Pushes (fid put, seqno 0) follow their
answer unless the desk's pushes are switched off ({"cmd": "desk", "pushes":
false}, which also stops the order pushes); a refused request gets no push.

Extra commands (besides those of order_desk.py and gateway.py):
    {"cmd": "refuse", "msgtype": T, "ret_code": n, "ret_msg": "..."}
        the answers to requests of type T carry this return code and text in
        their header (ret_code 0 ends it); a refused query carries no records
    {"cmd": "query", "page_size": n, "finished": b, "qry_num": n, "split": n}
        current-day lists: records per page when the request names none (0:
        all); finished forced on every page and on the last streamed answer
        (null: as the records fall); the qry_num the answers carry (null: the
        request's); the number of answers a streamed list is split into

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

# Underlying stock of the account: (market, code, name, volume).
STOCKS = [
    (1, '510050', '50ETF', 100000),
    (2, '159919', '300ETF', 20000),
]

# Combination contracts: (market, contract, strategy, leg 1, leg 2).
COMB_CONTRACTS = [
    (10, '10004321', 1, '10004321', '10004323'),
    (10, '10004322', 2, '10004322', '10004324'),
    (11, '90000001', 1, '90000001', '90000002'),
]

# Exercise appointments: (market, contract, volume).
APPOINTMENTS = [
    (10, '10004321', 3),
    (11, '90000001', 7),
]

# The exchanges' strategy file: (market, strategy, name, [(leg type, side)]).
STRATEGY_FILE = [
    (10, 1, '认购牛市价差', [(1, 1), (1, 2)]),
    (10, 2, '认沽熊市价差', [(2, 1), (2, 2)]),
    (10, 5, '跨式空头', [(1, 2), (2, 2)]),
    (11, 1, '认购牛市价差', [(1, 1), (1, 2)]),
]

# History rows, one a day from 20240102: request type -> (message name
# without Request/Response/Detail, date field, fields of row i).
HISTORY = {
    900241: ('QueryOptionOrderHistory', 'trade_date', lambda i: dict(
        order_date=20240102 + i, counter_order_id='OH%d' % (i + 1), contract_id='10004321',
        market=10, option_name='50ETF购3月2500', qty=i + 1, price=1500)),
    900243: ('QueryOptionTradeHistory', 'trade_date', lambda i: dict(
        counter_order_id='OH%d' % (i + 1), match_id='M%d' % (i + 1), market=10,
        option_name='50ETF购3月2500', match_qty=i + 1)),
    900245: ('QueryExerciseAppointmentHistory', 'counter_order_date', lambda i: dict(
        market=10, option_num='10004321', option_name='50ETF购3月2500', volume=i + 1)),
    900247: ('QueryOptionDeliveryHistory', 'settlement_date', lambda i: dict(
        counter_order_id='OH%d' % (i + 1), contract_id='10004321', market=10, match_qty=i + 1)),
    900249: ('QueryExerciseDeliveryHistory', 'settlement_date', lambda i: dict(
        serial_number=7000 + i, market=10, underlying_code='510050', volume=i + 1)),
    900251: ('QueryOptionContractAssetHistory', 'occur_date', lambda i: dict(
        market=11, option_code='90000001', option_name='300ETF购3月4000', option_bln=i + 1)),
    900253: ('QueryOptionDeliveryNettingHistory', 'settlement_date', lambda i: dict(
        market=10, option_account='OA1', settlement_amt=i + 1)),
    900255: ('QueryOptionCombPositionHistory', 'occur_date', lambda i: dict(
        market=10, comb_num='C%d' % (i + 1), comb_strategy=1,
        comb_strategy_name='认购牛市价差', comb_bln=i + 1)),
    900257: ('QueryOptionSettlementHistory', 'settlement_date', lambda i: dict(
        trade_date=20240102 + i, counter_order_id='OH%d' % (i + 1), market=10,
        option_name='50ETF购3月2500', match_qty=i + 1)),
}


class OptionDesk(order_desk.OrderDesk):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        import biz_adapter_option_pb2
        self.opt = biz_adapter_option_pb2
        self.refusals = {}  # request type -> (ret_code, ret_msg)
        self.counter = 0
        self.counter_lock = threading.Lock()
        # What the desk took, as the records its queries list.
        self.taken = {'exercise': [], 'comb_order': [], 'comb_exercise': [], 'lock': [],
                      'transfer': []}
        self.page_size = 0
        self.force_finished = None
        self.qry_num_echo = None
        self.split = 1
        for t, fn in ((900128, self.on_exercise), (900130, self.on_cancel_exercise),
                      (900140, self.on_comb_order), (900144, self.on_comb_exercise),
                      (900146, self.on_cancel_comb_exercise), (900160, self.on_lock),
                      (900170, self.on_transfer), (900022, self.on_fund),
                      (900024, self.on_position_list), (900030, self.on_position),
                      (900134, self.on_query_exercise), (900136, self.on_exercise_list),
                      (900164, self.on_lock_list), (900148, self.on_comb_order_list),
                      (900150, self.on_comb_exercise_list), (900138, self.on_contracts),
                      (900154, self.on_comb_contracts), (900168, self.on_stock_positions),
                      (900166, self.on_lock_positions), (900259, self.on_inquiry_positions),
                      (900156, self.on_position_limits), (900152, self.on_comb_positions),
                      (900214, self.on_comb_sub_details), (900235, self.on_appointments),
                      (900222, self.on_amount_limits), (900233, self.on_split_margin),
                      (900237, self.on_margin_risk), (900239, self.on_max_order_volume),
                      (900172, self.on_transfer_history), (900253, self.on_netting_history),
                      (900279, self.on_strategy_file)):
            self.handlers[t] = fn
        for t in HISTORY:
            if t != 900253:
                self.handlers[t] = self.on_history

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

    def answer(self, env, req_cls, rsp_cls, fill, push=None, keep=None):
        """Parses the request, answers it with rsp_cls filled by fill(req, rsp)
        and, unless refused, builds push(req, rsp): its record is kept under
        `keep` for the queries, and it is sent after the answer unless
        switched off."""
        req = req_cls()
        req.ParseFromString(env.data)
        rsp = rsp_cls()
        fill(req, rsp)
        refused = self.refuse(env.msgtype, rsp)
        out = [self.reply(env, env.msgtype + 1, rsp)]
        if push is None or refused:
            return out
        msgtype, body = push(req, rsp)
        if keep is not None:
            with self.counter_lock:
                self.taken[keep].append(body.detail)
        if self.pushes:
            push_req = self.pb.Htpp()
            push_req.CopyFrom(env)
            push_req.seqno = 0
            out.append(self.reply(push_req, msgtype, body, 'put'))
        return out

    def query(self, env, req_cls, rsp_cls, fill):
        """Answers a query with rsp_cls filled by fill(req, rsp), or with
        nothing but the scripted refusal of its type."""
        req = req_cls()
        req.ParseFromString(env.data)
        rsp = rsp_cls()
        if not self.refuse(env.msgtype, rsp):
            fill(req, rsp)
        return [self.reply(env, env.msgtype + 1, rsp)]

    def records(self, kind):
        with self.counter_lock:
            return list(self.taken[kind])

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
        return self.answer(env, self.opt.ExerciseRequest, self.opt.ExerciseResponse, fill, push,
                           'exercise')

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
        return self.answer(env, self.opt.CombOrderRequest, self.opt.CombOrderResponse, fill, push,
                           'comb_order')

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
                           fill, push, 'comb_exercise')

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
        return self.answer(env, self.opt.LockStockRequest, self.opt.LockStockResponse, fill, push,
                           'lock')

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
                           self.opt.TransferStockPositionResponse, fill, push, 'transfer')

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

    # -- current-day queries --------------------------------------------------

    def on_query_exercise(self, gw, conn, env):
        def fill(req, rsp):
            for d in self.records('exercise'):
                if d.counter_order_id == req.counter_order_id:
                    rsp.detail.CopyFrom(d)
                    return
            rsp.fix_param.ret_code = 4011
            rsp.fix_param.ret_msg = 'no such exercise'
        return self.query(env, self.opt.QueryExerciseRequest, self.opt.QueryExerciseResponse,
                          fill)

    def page(self, req, rsp, records):
        """One page of records by the request's pos_str and qry_num, with the
        answer's pos_str, finished and, where the answer has one, qry_num."""
        start = int(req.pos_str) if req.pos_str.isdigit() else 0
        n = req.qry_num if req.qry_num > 0 else (self.page_size or len(records))
        chunk = records[start:start + n]
        rsp.details.extend(chunk)
        rsp.pos_str = str(start + len(chunk))
        finished = start + len(chunk) >= len(records)
        rsp.finished = finished if self.force_finished is None else bool(self.force_finished)
        if 'qry_num' in rsp.DESCRIPTOR.fields_by_name:
            rsp.qry_num = req.qry_num if self.qry_num_echo is None else int(self.qry_num_echo)

    def paged(self, env, kind, req_cls, rsp_cls, select):
        def fill(req, rsp):
            self.page(req, rsp, [d for d in self.records(kind) if select(req, d)])
        return self.query(env, req_cls, rsp_cls, fill)

    def on_exercise_list(self, gw, conn, env):
        return self.paged(env, 'exercise', self.opt.QueryExerciseListRequest,
                          self.opt.QueryExerciseListResponse, lambda req, d: True)

    def on_lock_list(self, gw, conn, env):
        return self.paged(env, 'lock', self.opt.QueryLockStockListRequest,
                          self.opt.QueryLockStockListResponse,
                          lambda req, d: not req.code or (d.market, d.code) == (req.market,
                                                                                req.code))

    def on_comb_order_list(self, gw, conn, env):
        def select(req, d):
            if req.counter_order_id:
                return d.counter_order_id == req.counter_order_id
            return not req.code or (d.market, d.code) == (req.market, req.code)
        return self.paged(env, 'comb_order', self.opt.QueryCombOrderListRequest,
                          self.opt.QueryCombOrderListResponse, select)

    def on_comb_exercise_list(self, gw, conn, env):
        return self.paged(env, 'comb_exercise', self.opt.QueryCombExerciseListRequest,
                          self.opt.QueryCombExerciseListResponse,
                          lambda req, d: (not req.counter_order_id or
                                          d.counter_order_id == req.counter_order_id))

    def streamed(self, env, req_cls, rsp_cls, make):
        """The records make(req) split over `split` answers (at most one a
        record), finished on the last one."""
        req = req_cls()
        req.ParseFromString(env.data)
        rsp = rsp_cls()
        if self.refuse(env.msgtype, rsp):
            return [self.reply(env, env.msgtype + 1, rsp)]
        records = make(req)
        parts = max(1, min(self.split, len(records)))
        out = []
        for i in range(parts):
            rsp = rsp_cls()
            rsp.details.extend(records[i * len(records) // parts:(i + 1) * len(records) // parts])
            last = i + 1 == parts
            rsp.finished = last if self.force_finished is None or not last else \
                bool(self.force_finished)
            out.append(self.reply(env, env.msgtype + 1, rsp))
        return out

    def on_contracts(self, gw, conn, env):
        def make(req):
            out = []
            for market, code, name, side, _, _ in POSITIONS:
                if req.contract_id and (market, code) != (req.market, req.contract_id):
                    continue
                c = self.opt.ContractInfo()
                c.market = market
                c.contract_id = code
                c.exch_contract_id = 'X' + code
                c.contract_name = name
                c.underlying_contract_id = '510050' if market == 10 else '159919'
                c.underlying_contract_name = '50ETF' if market == 10 else '300ETF'
                c.options_type = side
                c.volume_multiplier = 10000
                c.strike_price = 25000
                c.expire_date = 20240327
                out.append(c)
            return out
        return self.streamed(env, self.opt.QueryContractInfoRequest,
                             self.opt.QueryContractInfoResponse, make)

    def on_comb_contracts(self, gw, conn, env):
        def make(req):
            out = []
            for market, code, strategy, leg1, leg2 in COMB_CONTRACTS:
                if req.contract_id and (market, code) != (req.market, req.contract_id):
                    continue
                if req.comb_strategy and strategy != req.comb_strategy:
                    continue
                c = self.opt.CombContractInfo()
                c.market = market
                c.contract_id = code
                c.comb_strategy = strategy
                c.leg1_code = leg1
                c.leg1_name = '购' + leg1
                c.leg1_side = 1
                c.leg2_code = leg2
                c.leg2_name = '沽' + leg2
                c.leg2_side = 2
                out.append(c)
            return out
        return self.streamed(env, self.opt.QueryCombContractInfoRequest,
                             self.opt.QueryCombContractInfoResponse, make)

    def stock_list(self, env, req_cls, rsp_cls):
        def fill(req, rsp):
            for market, code, name, volume in STOCKS:
                if req.code and (market, code) != (req.market, req.code):
                    continue
                d = rsp.details.add()
                d.market = market
                d.code = code
                d.name = name
                d.volume = volume
                d.avail_volume = volume - 1000
                d.secuid = 'A00001' if market == 1 else '000001'
        return self.query(env, req_cls, rsp_cls, fill)

    def on_stock_positions(self, gw, conn, env):
        return self.stock_list(env, self.opt.QueryStockPositionRequest,
                               self.opt.QueryStockPositionResponse)

    def on_lock_positions(self, gw, conn, env):
        return self.stock_list(env, self.opt.QueryLockPositionListRequest,
                               self.opt.QueryLockPositionListResponse)

    def on_inquiry_positions(self, gw, conn, env):
        return self.stock_list(env, self.opt.QueryOptionInquiryStockPositionsRequest,
                               self.opt.QueryOptionInquiryStockPositionsResponse)

    def on_position_limits(self, gw, conn, env):
        def fill(req, rsp):
            for market, code, _, _, volume, _ in POSITIONS:
                if req.code and (market, code) != (req.market, req.code):
                    continue
                d = rsp.details.add()
                d.market = market
                d.code = code
                d.total_limit = 5000
                d.avail_total_limit = 5000 - volume
                d.long_limit = 3000
        return self.query(env, self.opt.QueryPositionLimitsRequest,
                          self.opt.QueryPositionLimitsResponse, fill)

    def comb_orders_of(self, req):
        return [d for d in self.records('comb_order')
                if (not req.code or (d.market, d.code) == (req.market, req.code)) and
                (not req.comb_strategy or d.comb_strategy == req.comb_strategy)]

    def on_comb_positions(self, gw, conn, env):
        def fill(req, rsp):
            for d in self.comb_orders_of(req):
                p = rsp.details.add()
                p.market = d.market
                p.code = d.code
                p.comb_strategy = d.comb_strategy
                p.volume = d.volume
                p.avail_volume = d.volume
                p.today_volume = d.volume
                p.secuid = 'A00001'
        return self.query(env, self.opt.QueryCombPositionListRequest,
                          self.opt.QueryCombPositionListResponse, fill)

    def on_comb_sub_details(self, gw, conn, env):
        def fill(req, rsp):
            for d in self.comb_orders_of(req):
                p = rsp.details.add()
                p.market = d.market
                p.code = d.code
                p.comb_strategy = d.comb_strategy
                p.exchange_comb_id = d.exchange_comb_id
                p.volume = d.volume
                p.today_volume = d.volume
                p.comb_date = DAY
                p.comb_time = TIME * 1000 + 456
                p.legs_num = 2
                p.leg1_code = d.code
                p.leg2_code = '10004322'
        return self.query(env, self.biz.QueryCombPositionSubDetailListRequest,
                          self.biz.QueryCombPositionSubDetailListResponse, fill)

    def on_appointments(self, gw, conn, env):
        def fill(req, rsp):
            for market, code, volume in APPOINTMENTS:
                if req.market and market != req.market:
                    continue
                if req.contract_id and code != req.contract_id:
                    continue
                d = rsp.details.add()
                d.market = market
                d.contract_id = code
                d.counter_order_date = DAY
                d.volume = volume
                d.exercise_price = 25000
                d.underlying_contract_id = '510050' if market == 10 else '159919'
        return self.query(env, self.opt.QueryExerciseAppointmentRequest,
                          self.opt.QueryExerciseAppointmentResponse, fill)

    def on_amount_limits(self, gw, conn, env):
        def fill(req, rsp):
            rsp.market = req.market
            rsp.long_amount_limit = 10000000
            rsp.avail_long_amount_limit = 9000000 + req.market
        return self.query(env, self.opt.QueryAmountLimitsRequest,
                          self.opt.QueryAmountLimitsResponse, fill)

    def on_split_margin(self, gw, conn, env):
        def fill(req, rsp):
            rsp.market = req.market
            rsp.contract_id = req.contract_id
            rsp.exchange_comb_id = req.exchange_comb_id
            rsp.comb_strategy = req.comb_strategy
            rsp.volume = req.volume
            rsp.comb_pos_margin = 1000 * req.volume
            rsp.margin_difference = 300 * req.volume
        return self.query(env, self.opt.QuerySplitCombMarginDifferenceRequest,
                          self.opt.QuerySplitCombMarginDifferenceResponse, fill)

    def on_margin_risk(self, gw, conn, env):
        def fill(req, rsp):
            rsp.rt_risk_rate = 4567
        return self.query(env, self.opt.QueryOptionMarginRiskRequest,
                          self.opt.QueryOptionMarginRiskResponse, fill)

    def on_max_order_volume(self, gw, conn, env):
        def fill(req, rsp):
            rsp.max_volume = 100 * req.side + req.order_type
        return self.query(env, self.opt.QueryOptionMaxOrderVolumeRequest,
                          self.opt.QueryOptionMaxOrderVolumeResponse, fill)

    # -- history queries ------------------------------------------------------

    def on_transfer_history(self, gw, conn, env):
        def fill(req, rsp):
            rsp.details.extend(d for d in self.records('transfer')
                               if (not req.code or d.code == req.code) and
                               (not req.transfer_side or d.transfer_side == req.transfer_side))
        return self.query(env, self.opt.QueryTransferStockPositionHistoryRequest,
                          self.opt.QueryTransferStockPositionHistoryResponse, fill)

    def history_rows(self, msgtype, req):
        cls, date_field, make = HISTORY[msgtype]
        out = []
        for i in range(3):
            values = make(i)
            date = 20240102 + i
            if not req.begin_date <= date <= req.end_date:
                continue
            d = getattr(self.opt, cls + 'Detail')()
            setattr(d, date_field, date)
            for name, value in values.items():
                setattr(d, name, value)
            out.append(d)
        return out

    def on_history(self, gw, conn, env):
        cls = HISTORY[env.msgtype][0]

        def fill(req, rsp):
            rows = self.history_rows(env.msgtype, req)
            start = int(req.pos_str) if req.pos_str.isdigit() and int(req.pos_str) > 0 else 1
            n = req.qry_num if req.qry_num > 0 else len(rows)
            chunk = rows[start - 1:start - 1 + n]
            rsp.details.extend(chunk)
            rsp.pos_str = str(start + len(chunk))
        return self.query(env, getattr(self.opt, cls + 'Request'),
                          getattr(self.opt, cls + 'Response'), fill)

    def on_netting_history(self, gw, conn, env):
        def fill(req, rsp):
            rsp.details.extend(self.history_rows(env.msgtype, req))
        return self.query(env, self.opt.QueryOptionDeliveryNettingHistoryRequest,
                          self.opt.QueryOptionDeliveryNettingHistoryResponse, fill)

    def on_strategy_file(self, gw, conn, env):
        def fill(req, rsp):
            for market, strategy, name, legs in STRATEGY_FILE:
                if req.market and market != req.market:
                    continue
                if req.comb_strategy and strategy != req.comb_strategy:
                    continue
                d = rsp.details.add()
                d.market = market
                d.comb_strategy = strategy
                d.comb_strategy_name = name
                d.same_expdate = 1
                d.same_underlying = 1
                d.auto_split_day = '0'
                d.opt_underlying_codes = '510050,510300' if market == 10 else '159919'
                d.leg_count = len(legs)
                for n, (leg_type, side) in enumerate(legs, 1):
                    setattr(d, 'leg%d_type' % n, leg_type)
                    setattr(d, 'leg%d_side' % n, side)
                    setattr(d, 'leg%d_position' % n, 1)
        return self.query(env, self.opt.QueryOptionCombStrategyFileRequest,
                          self.opt.QueryOptionCombStrategyFileResponse, fill)

    # -- commands -------------------------------------------------------------

    def run_command(self, cmd):
        if cmd.get('cmd') == 'query':
            if 'page_size' in cmd:
                self.page_size = int(cmd['page_size'])
            if 'finished' in cmd:
                self.force_finished = cmd['finished']
            if 'qry_num' in cmd:
                self.qry_num_echo = cmd['qry_num']
            if 'split' in cmd:
                self.split = int(cmd['split'])
            self.emit(ev='ack', id=cmd.get('id'), ok=True, text='')
            return True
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
