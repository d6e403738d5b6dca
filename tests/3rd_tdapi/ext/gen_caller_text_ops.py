#!/usr/bin/python3
"""Writes the table of every request operation of the trading interfaces.

The public headers are read as fuzz/gen_spi_touch.py reads them (its parser
is shared); then:

  - every struct an operation takes becomes `void Fill(ZOR::S& s, Filler& f)`,
    which hands each member to the filler: f.Text (a char array, with its
    width), f.Value (any other scalar), f.Bytes (a pointer with its _len
    member), Fill (a nested struct), element by element for arrays;
  - every pure virtual `int` operation of the classes named on the command
    line becomes one row {class, signature, call}: the call builds its
    arguments through the filler (a struct pointer followed by `int count`
    is a batch of two) and calls the operation on the object of its class.

    gen_caller_text_ops.py --cxx g++ --include include --out ops.h \\
        --api TraderApi --api OptionTraderApi --api ExtTraderApi \\
        --skip Login --skip GetSecuids ... TraderApi.h OptionTraderApi.h ExtTraderApi.h

A parameter or member the parser does not understand stops it with a message,
so that a new operation cannot go uncovered silently.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "fuzz"))
import gen_spi_touch as hdr  # noqa: E402


def operations(cls, body):
    """[(name, [(type, name)])] of the pure virtual int operations of a class body."""
    out = []
    for m in re.finditer(r'\bvirtual\s+(\w[\w:<>*& ]*?)\s*\b(\w+)\s*\(([^)]*)\)\s*=\s*0\s*;', body):
        ret, name, params = m.group(1).strip(), m.group(2), " ".join(m.group(3).split())
        out.append((ret, name, [] if params in ("", "void") else
                    [(t.strip(), n) for t, n in (re.match(r'^(.*?)(\w+)$', p.strip()).groups()
                                                for p in params.split(","))]))
    return out


def fill_body(struct, mems, structs):
    lines = []
    names = {name for _t, name, _d in mems}
    for typ, name, dims in mems:
        where = '"%s.%s"' % (struct, name)
        if typ.endswith("*"):
            # Its length member: <name>_len, or <first word of name>_len.
            lens = [n for n in (name + "_len", name.split("_")[0] + "_len") if n in names]
            if typ.replace(" ", "") not in ("constchar*", "char*") or dims or not lens:
                raise ValueError("%s.%s: a pointer member needs a %s_len beside it" % (struct, name, name))
            lines.append("    f.Bytes(s.%s, s.%s, %s);" % (name, lens[0], where))
            continue
        idx = ""
        loops = dims[:-1] if typ == "char" and dims else dims
        for k, dim in enumerate(loops):
            var = "i%d" % k
            lines.append("    %sfor (size_t %s = 0; %s < (%s); ++%s)" % ("    " * k, var, var, dim, var))
            idx += "[%s]" % var
        pad = "    " * (len(loops) + 1)
        expr = "s.%s%s" % (name, idx)
        if typ == "char" and dims:
            lines.append("%sf.Text(%s, sizeof(%s), %s);" % (pad, expr, expr, where))
        elif typ in hdr.SCALARS:
            lines.append("%sf.Value(%s, %s);" % (pad, expr, where))
        elif typ in structs:
            lines.append("%sFill(%s, f);" % (pad, expr))
        else:
            raise ValueError("%s.%s: unknown member type %s" % (struct, name, typ))
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cxx", required=True)
    ap.add_argument("--include", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--api", action="append", default=[], help="interface class (repeat)")
    ap.add_argument("--skip", action="append", default=[], help="operation that sends no request (repeat)")
    ap.add_argument("headers", nargs="+")
    a = ap.parse_args()

    text = hdr.preprocess(a.cxx, a.include, a.headers)
    bodies = {}
    for name, _bases, body in hdr.blocks(text, "struct"):
        bodies.setdefault(name, body)
    classes = {name: body for name, _bases, body in hdr.blocks(text, "class")}
    # typedef Struct Alias;: an operation taking Alias fills a Struct.
    aliases = {m.group(2): m.group(1) for m in re.finditer(r'\btypedef\s+(\w+)\s+(\w+)\s*;', text)
               if m.group(1) in bodies}

    rows = []  # (api, name, params)
    todo = []
    for api in a.api:
        if api not in classes:
            sys.exit("gen_caller_text_ops: no class %s in the headers" % api)
        for ret, name, params in operations(api, classes[api]):
            if name in a.skip:
                continue
            if ret != "int":
                sys.exit("gen_caller_text_ops: %s::%s returns %s; only int operations are known"
                         % (api, name, ret))
            rows.append((api, name, params))
            for t, _n in params:
                base = t.replace("const", "").replace("*", "").strip()
                base = aliases.get(base, base)
                if base in bodies:
                    todo.append(base)

    structs = {}
    while todo:
        name = todo.pop()
        if name in structs:
            continue
        try:
            structs[name] = hdr.members(name, bodies[name])
        except ValueError as e:
            sys.exit("gen_caller_text_ops: %s" % e)
        todo += [t for t, _n, _d in structs[name] if t in bodies]
    structs = {n: structs[n] for n in bodies if n in structs}  # header order

    out = ["// Generated by tests/3rd_tdapi/ext/gen_caller_text_ops.py from the public headers. Do not edit.",
           "#pragma once", "", "#include <cstddef>", ""]
    out += ['#include "%s"' % h for h in a.headers]
    out += ['#include "caller_text_filler.h"', "", "namespace caller_text_ops {", "namespace {", "",
            "using namespace ZOR;", ""]
    for name in structs:
        out.append("inline void Fill(ZOR::%s& s, Filler& f);" % name)
    out.append("")
    for name, mems in structs.items():
        out.append("inline void Fill(ZOR::%s& s, Filler& f) {" % name)
        try:
            body = fill_body(name, mems, structs)
        except ValueError as e:
            sys.exit("gen_caller_text_ops: %s" % e)
        out.append(body if body else "    (void)s;\n    (void)f;")
        out.append("}")
    out.append("")
    out.append("// Every request operation: its class, its signature and a call that")
    out.append("// builds its arguments through the filler.")
    out.append("inline const Operation kOperations[] = {")
    for api, name, params in rows:
        decl = []
        args = []
        sig = []
        i = 0
        while i < len(params):
            t, n = params[i]
            where = '"%s.%s"' % (name, n)
            base = t.replace("const", "").replace("*", "").strip()
            base = aliases.get(base, base)
            var = "p%d" % i
            sig.append(t)
            if t.endswith("*") and base in structs:
                if i + 1 < len(params) and params[i + 1] == ("int", "count"):
                    decl.append("ZOR::%s %s[2]{}; Fill(%s[0], f); Fill(%s[1], f);" % (base, var, var, var))
                    args += [var, "2"]
                    sig.append("int")
                    i += 2
                    continue
                decl.append("ZOR::%s %s{}; Fill(%s, f);" % (base, var, var))
                args.append("&" + var)
            elif t.replace(" ", "") == "constchar*":
                args.append("f.Arg(%s)" % where)
            elif n == "request_id" and t == "int":
                args.append("f.RequestId()")
            elif t in hdr.SCALARS:
                decl.append("%s %s{}; f.Value(%s, %s);" % (t, var, var, where))
                args.append(var)
            else:
                sys.exit("gen_caller_text_ops: %s::%s: cannot build parameter '%s %s'" % (api, name, t, n))
            i += 1
        member = {"TraderApi": "trader", "OptionTraderApi": "option", "ExtTraderApi": "ext"}.get(api)
        if member is None:
            sys.exit("gen_caller_text_ops: no object for class %s" % api)
        out.append('    {"%s", "%s(%s)", [](Apis& a, Filler& f) {' % (api, name, ", ".join(sig)))
        for d in decl:
            out.append("         " + d)
        out.append("         return a.%s->%s(%s);" % (member, name, ", ".join(args)))
        out.append("     }},")
    out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("}  // namespace caller_text_ops")
    text = "\n".join(out) + "\n"
    if not os.path.exists(a.out) or open(a.out).read() != text:
        with open(a.out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
