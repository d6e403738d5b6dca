#!/usr/bin/python3
"""Checks of the bond desk's answer builder (no network).

    /usr/bin/python3 tools/standin/bond_desk_test.py --py-dir build/py
"""

import argparse
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))


class AnswerBuilder(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        import bond_desk
        import biz_adapter_bond_pb2
        cls.desk = bond_desk
        cls.bond = biz_adapter_bond_pb2
        cls.types = bond_desk.request_types(biz_adapter_bond_pb2)

    def answer(self, req_type, req=None, **cfg):
        req_cls, rsp_cls = self.types[req_type]
        conf = dict(self.desk.DEFAULTS)
        conf.update(cfg)
        rsp = self.desk.build_answer(rsp_cls, req if req is not None else req_cls(), conf)
        back = rsp_cls()
        back.ParseFromString(rsp.SerializeToString())  # a valid answer of its class
        return back

    def test_every_request_type_of_the_schema_is_served(self):
        # 930002 .. 930102, every even type but 930058: 50 requests.
        self.assertEqual(len(self.types), 50)
        for t, (req_cls, rsp_cls) in self.types.items():
            self.assertEqual(self.bond.AdapterBondMessageType.Value('k' + rsp_cls.__name__), t + 1)
            self.answer(t)

    def test_record_fields_are_distinct_within_and_across_records(self):
        for t in self.types:
            rsp = self.answer(t, records=3)
            records = list(rsp.details) if 'details' in rsp.DESCRIPTOR.fields_by_name else []
            if 'detail' in rsp.DESCRIPTOR.fields_by_name:
                records.append(rsp.detail)
            values = []
            for r in records:
                for f, v in r.ListFields():
                    if f.type != f.TYPE_BOOL and f.type != f.TYPE_MESSAGE:
                        values.append((type(v), v))
            self.assertEqual(len(values), len(set(values)), t)

    def test_texts_are_partly_non_ascii_and_numbers_exceed_32_bits(self):
        rsp = self.answer(930006, records=2)  # QueryBondReverseTradeListResponse
        d = rsp.details[1]
        self.assertEqual(d.ordersno, 'F2-1')
        self.assertEqual(d.stkname, 'F6-1')
        self.assertEqual(d.stkcode, 'F5-1债')
        self.assertEqual(d.orderdate, 20000000001)
        self.assertEqual(d.market, 2004)

    def test_list_controls(self):
        rsp = self.answer(930028, records=3, finished=False, pos_str='NEXT')
        self.assertEqual((len(rsp.details), rsp.finished, rsp.pos_str, rsp.total_num),
                         (3, False, 'NEXT', 3))
        rsp = self.answer(930028, records=0, ret_code=-7, ret_msg='拒绝')
        self.assertEqual((len(rsp.details), rsp.fix_param.ret_code, rsp.fix_param.ret_msg),
                         (0, -7, '拒绝'))

    def test_top_level_amounts_and_single_details(self):
        rsp = self.answer(930032)  # QueryContractBuyBackUnexpiredAmt
        self.assertEqual(rsp.shzy_unpaidamt, 10000000004)
        self.assertEqual(rsp.szxy_unpaidamt, 10000000007)
        rsp = self.answer(930002)  # BondOrder
        self.assertEqual(rsp.detail.counter_order_id, 'F3-0债')

    def test_paging_walks_by_pos_str(self):
        req_cls, _ = self.types[930006]  # QueryBondReverseTradeList
        req = req_cls()
        req.query_num = 2
        first = self.answer(930006, req, total=3)
        self.assertEqual((len(first.details), first.pos_str, first.finished), (2, '2', False))
        req.pos_str = first.pos_str
        second = self.answer(930006, req, total=3)
        self.assertEqual((len(second.details), second.pos_str, second.finished), (1, '3', True))
        self.assertEqual(second.details[0].ordersno, 'F2-2')


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--py-dir', default=os.environ.get('ZOR_PY_PROTO_DIR', 'build/py'))
    a, rest = p.parse_known_args()
    sys.path.insert(0, a.py_dir)
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == '__main__':
    main()
