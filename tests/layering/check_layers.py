#!/usr/bin/env python3
"""Holds the layers of the house by their include lines.

Every library has the source root on its include path, so nothing in the
compiler stops one layer from reaching into another. This script does: it
reads the #include lines of the sources below the root and fails, naming
file, line and rule, where a file includes what its layer may not.

The rules are a guide for the next maintainer, not a cage: when a new layer
appears, give it a line here.

Usage: check_layers.py [ROOT]      (exit 0 when every rule holds)
"""
import pathlib
import re
import sys

# Folders whose code may include Qt: the windows, the Qt-backed loop, the
# programs' start-up, and the tools and preview that write pictures with it.
QT_ALLOWED = re.compile(r"(^|/)(ui|qt|program|tools|preview)(/|$)")

# The libraries under each program's windows: plain C++ that no window and no
# start-up reaches into (the character sets' picture tools aside).
CORES = (r"^(txhub/(jobs|engine|app|web|fleet)|vexilsim/(core|render|model|charsets(?!/tools/))"
         r"|vexilstr/(control|links|pages)|linkprobe/core|dunmorabar/core)/")

# (who: files whose path matches, what: includes that match are refused, why)
RULES = [
    (r"^platform/", r"^(signproto|ports|txhub|vexilsim|vexilstr|linkprobe|dunmorabar)/",
     "the platform layer stands below every other"),
    (r"^signproto/", r"^(ports|txhub|vexilsim|vexilstr|linkprobe|dunmorabar)/",
     "the sign protocol knows no link and no program"),
    (r"^ports/", r"^(txhub|vexilsim|vexilstr|linkprobe|dunmorabar)/",
     "the shared links serve programs and know none of them"),
    (CORES, r"(^|/)(ui|program)/", "a program's core knows no window and no start-up"),
    (r"^txhub/jobs/", r"^txhub/(engine|app)/",
     "the job model stands below the transmission run and the application"),
    (r"^txhub/(jobs|engine|app)/", r"^txhub/web/",
     "the browser console stands above the application, beside the window"),
    (r"^txhub/(jobs|engine|app|web)/", r"^txhub/fleet/",
     "the fleet on a broker stands above the application, beside the console"),
    (r"^txhub/fleet/", r"^txhub/(web|engine)/",
     "the fleet stands on the application; the console's state and the run reach it through the program's wiring"),
    (r"^txhub/engine/", r"^txhub/app/",
     "the transmission run stands below the application and reaches its host through run_host.h"),
    (r"^txhub/app/", r"^txhub/engine/comm_run\.h$",
     "the application starts the run through run_host.h; the run's implementation is wired in by the program"),
    (r"^vexilsim/model/", r"^vexilsim/(?!model/)",
     "the display model stands below the renderer, the window and the programs"),
    (r"^vexilsim/charsets/(?!tools/)", r"^vexilsim/(?!charsets/|model/)",
     "the character sets stand beside the model, below the renderer"),
    (r"^vexilsim/render/", r"^vexilsim/(ui|program|app|core|preview)/",
     "the renderer knows no window, core or program"),
    (r"^vexilsim/core/", r"^vexilsim/(?!core/|model/|render/|charsets/)",
     "the simulator's core stands on the model and the renderer, below the window and the preview"),
    (r"^vexilstr/control/", r"^vexilstr/(?!control/)",
     "the control's logic stands below its links, pages, windows and object shell"),
    (r"^vexilstr/links/", r"^vexilstr/(?!control/|links/)",
     "the control's links know the control, not its pages, windows or object shell"),
    (r"^vexilstr/pages/", r"^vexilstr/(?!control/|pages/|vexilstr\.h$)",
     "the property pages' logic knows the control and the public interfaces, not the windows or the object shell"),
]


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
PROGRAMS = ("txhub", "vexilsim", "vexilstr", "linkprobe", "dunmorabar")


def top(path):
    return path.split("/", 1)[0]


def violations(root):
    for file in sorted(root.rglob("*")):
        if file.suffix not in (".h", ".cpp", ".cc", ".hpp") or not file.is_file():
            continue
        rel = file.relative_to(root).as_posix()
        if rel.startswith(("build/", "tests/", "bench/", "fuzz/", ".")):
            continue
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            bracket, target = m.groups()
            if bracket == "<" and re.match(r"Q[A-Za-z]", target) and not QT_ALLOWED.search(rel):
                yield rel, number, target, "a core library includes no Qt; windows live in ui/ folders"
            if bracket != '"':
                continue
            if "/program/" in target and not re.search(r"(^|/)program/", rel):
                yield rel, number, target, "a library never includes a program folder"
            if top(rel) in PROGRAMS and top(target) in PROGRAMS and top(rel) != top(target):
                yield rel, number, target, "one program does not reach into another's folders"
            for who, what, why in RULES:
                if re.search(who, rel) and re.search(what, target):
                    yield rel, number, target, why


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    found = list(violations(root))
    shown = set()
    for rel, number, target, why in found:
        if (rel, why) not in shown:  # the first offending line of a file per rule
            print(f"{rel}:{number}: includes {target}: {why}")
            shown.add((rel, why))
    if found:
        print(f"{len(found)} include(s) break the layering")
        return 1
    print("layering holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
