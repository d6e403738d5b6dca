#!/usr/bin/python3
"""Stand-in gateway of the demo (127.0.0.1 only).

The stand-in gateway with the trading back end's login (trading_backend.py)
and the order desk (order_desk.py) behind it, plus a short scripted account:
a fund answer, a position list of two lines, and an order whose life is told
by pushes -- accepted (New), 300 of 1000 filled (a trade report and
PartiallyFilled), then, after the cancel, the rest cancelled.

    demo_gateway.py --py-dir build/py [--port 0]   (first line of stdout: the port)
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools', 'standin'))
import gateway  # noqa: E402
import order_desk  # noqa: E402
import tls_server  # noqa: E402
import trading_backend  # noqa: E402

# Order status values of the pushes.
NEW, PARTIALLY_FILLED, CANCELED_PARTIAL = 2, 3, 11
FILLED_PART = 300


class DemoGateway(trading_backend.TradingBackend, order_desk.OrderDesk):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.handlers[900022] = self.on_fund
        self.handlers[900024] = self.on_positions

    # -- funds and positions ----------------------------------------------------

    def on_fund(self, gw, conn, env):
        rsp = self.biz.QueryFundResponse()
        d = rsp.details.add()
        d.currency_type = 1
        d.balance = 1000000000      # 100000.0000
        d.avail_balance = 895000000
        d.total_value = 1266500000
        d.market_value = 266500000
        d.prev_balance = 1000000000
        d.fetch_balance = 895000000
        return [self.reply(env, 900023, rsp)]

    def on_positions(self, gw, conn, env):
        rsp = self.biz.QueryPositionListResponse()
        for market, code, name, vol, cost, last in ((1, '600000', '浦发银行', 10000, 101000, 105200),
                                                    (2, '000001', '平安银行', 12000, 118000, 123400)):
            p = rsp.details.add()
            p.market = market
            p.code = code
            p.name = name
            p.pos_side = 1
            p.volume = vol
            p.avail_volume = vol
            p.init_volume = vol
            p.cost_price = cost
            p.last_price = last
            p.market_value = vol * last
            p.income = vol * (last - cost)
            p.secuid = 'A%03d' % (market - 1)
        rsp.finished = True
        rsp.pos_str = str(len(rsp.details))
        rsp.total_record_num = len(rsp.details)
        return [self.reply(env, 900025, rsp)]

    # -- the order's life -------------------------------------------------------

    def push(self, req, msgtype, body):
        env = self.pb.Htpp()
        env.CopyFrom(req)
        env.seqno = 0
        return self.reply(env, msgtype, body, 'put')

    def status(self, req, detail, counter_id, status, filled, cancelled=0):
        p = self.biz.OrderPush()
        self.status_detail(p.detail, detail, counter_id)
        p.detail.status = status
        p.detail.filled_qty = filled
        p.detail.filled_amt = filled * detail.price
        p.detail.avg_filled_price = detail.price if filled else 0
        p.detail.cancel_qty = cancelled
        p.detail.msg = {NEW: '已报', PARTIALLY_FILLED: '部分成交',
                        CANCELED_PARTIAL: '部成部撤'}.get(status, '')
        return self.push(req, 900018, p)

    def pushes_for(self, req, detail, counter_id):
        m = self.biz.MatchPush()
        d = m.detail
        d.market = detail.market
        d.code = detail.code
        d.side = detail.side
        d.order_type = detail.order_type
        d.cl_order_id = detail.cl_order_id
        d.counter_order_id = counter_id
        d.match_id = 'M' + counter_id
        d.match_date = 20240105
        d.match_time = 93015123
        d.match_type = 1
        d.match_price = detail.price
        d.match_qty = min(FILLED_PART, detail.qty)
        d.match_amt = d.match_qty * detail.price
        d.name = '浦发银行'
        d.order_price = detail.price
        d.order_qty = detail.qty
        d.secuid = detail.secuid
        return [self.status(req, detail, counter_id, NEW, 0),
                self.push(req, 900012, m),
                self.status(req, detail, counter_id, PARTIALLY_FILLED, d.match_qty)]

    def on_cancel(self, gw, conn, env):
        out = super().on_cancel(gw, conn, env)
        req = self.biz.CancelRequest()
        req.ParseFromString(env.data)
        detail = self.find(req.detail.counter_id)
        if detail is not None:
            filled = min(FILLED_PART, detail.qty)
            out.append(self.status(env, detail, req.detail.counter_id, CANCELED_PARTIAL, filled,
                                   detail.qty - filled))
        return out


def main():
    a = gateway.parse_args(sys.argv[1:])
    key, der = tls_server.generate(a.gen or 'rsa2048')
    opts = tls_server.ServerOptions(chain=[der], key=key, suite=a.suite, echo=False)
    gw = DemoGateway(a.py_dir, opts, a.host, a.port, record=a.record)
    sys.stdout.write('%d\n' % gw.port)
    sys.stdout.flush()
    gw.start()
    while True:
        time.sleep(3600)


if __name__ == '__main__':
    main()
