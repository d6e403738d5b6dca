#!/usr/bin/python3
"""Stand-in gateway of the extended demo (127.0.0.1 only).

The demo gateway (demo_gateway.py: login flow, order desk) with a small fund
account behind it: a fund subscription is accepted with a counter order id,
and the fund position list holds two funds.

    fund_demo_gateway.py --py-dir build/py [--port 0]   (first line of stdout: the port)
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools', 'standin'))
import demo_gateway  # noqa: E402
import gateway  # noqa: E402
import tls_server  # noqa: E402


class FundDemoGateway(demo_gateway.DemoGateway):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        sys.path.insert(0, args[0])
        import biz_adapter_boost_pb2
        self.boost = biz_adapter_boost_pb2
        self.fund_orders = 0
        self.handlers[920014] = self.on_fund_purchase
        self.handlers[920048] = self.on_fund_positions

    def on_fund_purchase(self, gw, conn, env):
        req = self.boost.FundPurchaseRequest()
        req.ParseFromString(env.data)
        self.fund_orders += 1
        rsp = self.boost.FundPurchaseResponse()
        rsp.detail.order_uuid = req.detail.order_uuid
        rsp.detail.cl_order_id = req.detail.cl_order_id
        rsp.detail.counter_order_id = 'F%d' % self.fund_orders
        rsp.detail.counter_date = 20240105
        return [self.reply(env, 920015, rsp)]

    def on_fund_positions(self, gw, conn, env):
        rsp = self.boost.QueryOfPositionResponse()
        for code, name, units, nav in (('000001', '华夏成长', 52000000, 11520),
                                       ('110022', '易方达消费', 18000000, 38760)):
            p = rsp.details.add()
            p.ta_code = 98
            p.trans_account_id = 'T0001'
            p.security_id = code
            p.security_symbol = name
            p.of_bal = units
            p.of_avl = units
            p.nav = nav
            p.market_value = units * nav // 10000
            p.profit = p.market_value // 20
        rsp.pos_str = str(len(rsp.details))
        return [self.reply(env, 920049, rsp)]


def main():
    a = gateway.parse_args(sys.argv[1:])
    key, der = tls_server.generate(a.gen or 'rsa2048')
    opts = tls_server.ServerOptions(chain=[der], key=key, suite=a.suite, echo=False)
    gw = FundDemoGateway(a.py_dir, opts, a.host, a.port, record=a.record)
    sys.stdout.write('%d\n' % gw.port)
    sys.stdout.flush()
    gw.start()
    while True:
        time.sleep(3600)


if __name__ == '__main__':
    main()
