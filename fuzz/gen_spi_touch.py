#!/usr/bin/python3
"""Writes the touching callback objects of the trading fuzz targets.

The public headers are run through the C++ preprocessor (so that the field
and callback macros are expanded); then, from the text of the project's own
headers alone:

  - every `struct` becomes an overload `void Touch(const ZOR::S& s)` that
    hands each member to Text (a char array: it must hold a NUL within its
    width), Value (any other scalar: read once) or Touch (a nested struct),
    element by element for arrays;
  - every callback class named on the command line (TraderSpi, ...) becomes
    `Touching<Class>`, overriding each of its virtual callbacks (those of
    its bases too) with a body that touches every argument and reports the
    call to a Calls object.

    gen_spi_touch.py --cxx clang++ --include include --out spi_touch.h \\
        ExtTraderApi.h OptionTraderApi.h

A member or callback the parser does not understand stops it with a message,
so that a new kind of field cannot go untouched silently.
"""

import argparse
import os
import re
import subprocess
import sys

SCALARS = {"bool", "char", "signed char", "unsigned char", "short", "int", "long", "long long",
           "unsigned", "unsigned int", "unsigned short", "unsigned long", "unsigned long long",
           "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t",
           "uint64_t", "float", "double", "size_t"}


def preprocess(cxx, include_dir, headers):
    src = "".join('#include "%s"\n' % h for h in headers)
    out = subprocess.run([cxx, "-std=c++17", "-E", "-x", "c++", "-I", include_dir, "-"],
                         input=src, capture_output=True, text=True, check=True).stdout
    # Keep the lines that come from the project's headers only.
    include_dir = os.path.realpath(include_dir)
    keep = False
    lines = []
    for line in out.splitlines():
        m = re.match(r'^# \d+ "([^"]*)"', line)
        if m:
            path = m.group(1)
            keep = os.path.realpath(path).startswith(include_dir + os.sep) if not path.startswith("<") \
                else False
            continue
        if keep:
            lines.append(line)
    return "\n".join(lines)


def blocks(text, keyword):
    """(name, bases, body) of each `keyword Name [: bases] { body };` at any depth."""
    pat = re.compile(r'\b%s\s+(?:__attribute__\(\(.*?\)\)\s*)?(\w+)\s*(?::\s*([^{;]*))?\{' % keyword)
    out = []
    for m in pat.finditer(text):
        depth = 1
        i = m.end()
        while depth:
            c = text[i]
            depth += c == "{"
            depth -= c == "}"
            i += 1
        out.append((m.group(1), (m.group(2) or "").strip(), text[m.end():i - 1]))
    return out


def members(struct, body):
    """[(type, name, [dims])] of a struct body."""
    out = []
    for decl in body.split(";"):
        decl = " ".join(decl.split())
        if not decl:
            continue
        m = re.match(r'^((?:const )?(?:unsigned |signed )?(?:long long|[A-Za-z_]\w*)\s*\**)\s*(.+)$', decl)
        if not m:
            raise ValueError("%s: cannot read member '%s'" % (struct, decl))
        typ, rest = m.group(1), m.group(2)
        for d in rest.split(","):
            d = d.strip()
            dm = re.match(r'^(\w+)((?:\s*\[[^\]]+\])*)$', d)
            if not dm:
                raise ValueError("%s: cannot read declarator '%s'" % (struct, d))
            dims = re.findall(r'\[([^\]]+)\]', dm.group(2))
            out.append((" ".join(typ.split()), dm.group(1), dims))
    return out


def touch_body(struct, mems, structs):
    lines = []
    names = {name for _t, name, _d in mems}
    for typ, name, dims in mems:
        if typ.endswith("*"):
            # A buffer the library points into: its length member says how
            # much of it must be readable.
            if typ.replace(" ", "") not in ("constchar*", "char*") or dims or name + "_len" not in names:
                raise ValueError("%s.%s: a pointer member needs a %s_len beside it"
                         % (struct, name, name))
            lines.append('    Bytes(s.%s, s.%s_len, "%s.%s");' % (name, name, struct, name))
            continue
        expr = "s.%s" % name
        idx = ""
        loops = dims[:-1] if typ == "char" and dims else dims
        for k, dim in enumerate(loops):
            var = "i%d" % k
            lines.append("    %sfor (size_t %s = 0; %s < (%s); ++%s)" % ("    " * k, var, var, dim, var))
            idx += "[%s]" % var
        pad = "    " * (len(loops) + 1)
        where = '"%s.%s"' % (struct, name)
        if typ == "char" and dims:
            lines.append("%sText(%s%s, %s);" % (pad, expr, idx, where))
        elif typ in SCALARS:
            lines.append("%sValue(%s%s);" % (pad, expr, idx))
        elif typ in structs:
            lines.append("%sTouch(%s%s);" % (pad, expr, idx))
        else:
            raise ValueError("%s.%s: unknown member type %s" % (struct, name, typ))
    return "\n".join(lines)


def callbacks(cls, body):
    """[(name, params)] of the virtual callbacks of a class body."""
    out = []
    for m in re.finditer(r'\bvirtual\s+void\s+(\w+)\s*\(([^)]*)\)', body):
        name, params = m.group(1), " ".join(m.group(2).split())
        out.append((name, params))
    for m in re.finditer(r'\bvirtual\s+(?!void\b)(\w[\w:<>*& ]*?)\s+(\w+)\s*\(', body):
        if not m.group(2).startswith("~"):
            sys.exit("gen_spi_touch: %s::%s returns %s; only void callbacks are known"
                     % (cls, m.group(2), m.group(1)))
    return out


def param_names(cls, name, params):
    names = []
    if not params or params == "void":
        return names
    for p in params.split(","):
        m = re.match(r'^(.*?)(\w+)$', p.strip())
        if not m:
            sys.exit("gen_spi_touch: %s::%s: cannot read parameter '%s'" % (cls, name, p))
        names.append((m.group(1).strip(), m.group(2)))
    return names


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cxx", required=True)
    ap.add_argument("--include", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--spi", action="append", default=[],
                    help="callback class to override (repeat)")
    ap.add_argument("headers", nargs="+")
    a = ap.parse_args()

    text = preprocess(a.cxx, a.include, a.headers)
    bodies = {}
    for name, _bases, body in blocks(text, "struct"):
        bodies.setdefault(name, body)
    classes = {name: (bases, body) for name, bases, body in blocks(text, "class")}

    # The callbacks of each class named, its bases' included.
    spi_callbacks = {}
    for spi in a.spi:
        if spi not in classes:
            sys.exit("gen_spi_touch: no class %s in the headers" % spi)
        chain = []
        c = spi
        while c:
            bases, body = classes[c]
            chain.append(c)
            bm = re.match(r'^public\s+(\w+)$', bases) if bases else None
            if bases and not bm:
                sys.exit("gen_spi_touch: %s: cannot read bases '%s'" % (c, bases))
            c = bm.group(1) if bm else None
        seen = {}
        for c in chain:
            for name, params in callbacks(c, classes[c][1]):
                if name not in seen:
                    seen[name] = param_names(c, name, params)
        spi_callbacks[spi] = seen

    # Only the structs a callback can receive (and the structs inside them).
    structs = {}
    todo = []
    for cbs in spi_callbacks.values():
        for plist in cbs.values():
            for t, _n in plist:
                base = t.replace("const", "").replace("*", "").strip()
                if base in bodies:
                    todo.append(base)
    while todo:
        name = todo.pop()
        if name in structs:
            continue
        try:
            structs[name] = members(name, bodies[name])
        except ValueError as e:
            sys.exit("gen_spi_touch: %s" % e)
        todo += [t for t, _n, _d in structs[name] if t in bodies]
    structs = {n: structs[n] for n in bodies if n in structs}  # header order

    out = ["// Generated by fuzz/gen_spi_touch.py from the public headers. Do not edit.",
           "#pragma once", "", "#include <cstddef>", ""]
    out += ['#include "%s"' % h for h in a.headers]
    out += ['#include "spi_touch_base.h"', "", "namespace fuzz {", "", "using namespace ZOR;", ""]
    for name in structs:
        out.append("inline void Touch(const ZOR::%s& s);" % name)
    out.append("")
    for name, mems in structs.items():
        out.append("inline void Touch(const ZOR::%s& s) {" % name)
        try:
            body = touch_body(name, mems, structs)
        except ValueError as e:
            sys.exit("gen_spi_touch: %s" % e)
        out.append(body if body else "    (void)s;")
        out.append("}")
    out.append("")
    out.append("// Callback arguments that point to a struct (after every Touch).")
    out.append("template <typename T>")
    out.append("void Arg(T* p) {")
    out.append("    if (p != nullptr) Touch(*p);")
    out.append("}")
    out.append("")

    for spi in a.spi:
        out.append("class Touching%s : public ZOR::%s {" % (spi, spi))
        out.append("public:")
        out.append("    explicit Touching%s(Calls* calls) : calls_(calls) {}" % spi)
        for name, plist in spi_callbacks[spi].items():
            has_last = any(t == "bool" and n == "is_last" for t, n in plist)
            sig = ", ".join("%s %s" % (t, n) for t, n in plist)
            out.append("    void %s(%s) override {" % (name, sig))
            for _t, n in plist:
                out.append("        Arg(%s);" % n)
            pos = next((n for t, n in plist if n == "pos_str"), None)
            err = next((n for t, n in plist if t.startswith("ErrorInfo")), None)
            out.append('        calls_->Add("%s", %s, %s, %s, %s);' % (
                name, "true" if has_last else "false", "is_last" if has_last else "false",
                err or "nullptr", pos or "nullptr"))
            out.append("    }")
        out.append("")
        out.append("private:")
        out.append("    Calls* calls_;")
        out.append("};")
        out.append("")
    out.append("}  // namespace fuzz")
    text = "\n".join(out) + "\n"
    if not os.path.exists(a.out) or open(a.out).read() != text:
        with open(a.out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
