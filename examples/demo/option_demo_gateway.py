#!/usr/bin/python3
"""Stand-in gateway of the option demo (127.0.0.1 only).

The stand-in gateway with the trading back end's login (trading_backend.py)
and the option desk (option_desk.py) behind it: option orders, exercise,
combination orders with their pushes, and the canned option account's fund
and positions.

    option_demo_gateway.py --py-dir build/py [--port 0]   (first line of stdout: the port)
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools', 'standin'))
import gateway  # noqa: E402
import option_desk  # noqa: E402
import tls_server  # noqa: E402
import trading_backend  # noqa: E402


class OptionDemoGateway(trading_backend.TradingBackend, option_desk.OptionDesk):
    pass


def main():
    a = gateway.parse_args(sys.argv[1:])
    key, der = tls_server.generate(a.gen or 'rsa2048')
    opts = tls_server.ServerOptions(chain=[der], key=key, suite=a.suite, echo=False)
    gw = OptionDemoGateway(a.py_dir, opts, a.host, a.port, record=a.record)
    sys.stdout.write('%d\n' % gw.port)
    sys.stdout.flush()
    gw.start()
    while True:
        time.sleep(3600)


if __name__ == '__main__':
    main()
