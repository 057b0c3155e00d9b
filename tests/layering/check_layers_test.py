#!/usr/bin/env python3
"""The layering check fails on each kind of fault it names, and passes a
tree that keeps the rules. Each case is a small tree of one or two files."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).with_name("check_layers.py")

GOOD = {
    "platform/loop.h": '#include <vector>\n',
    "txhub/engine/comm_run.cpp": '#include "txhub/engine/run_host.h"\n#include "txhub/app/send_job.h"\n',
    "txhub/ui/main_frame.cpp": '#include <QMainWindow>\n#include "txhub/app/txhub_doc.h"\n',
    "txhub/program/main.cpp": '#include <QApplication>\n#include "txhub/ui/main_frame.h"\n',
    "vexilsim/render/renderer.cpp": '#include "vexilsim/model/sign_display.h"\n',
    "vexilstr/links/serial_link.cpp": '#include "ports/serial/serial_port.h"\n',
}

BAD = [
    ("a core library includes Qt", "vexilsim/render/renderer.cpp", "#include <QImage>\n"),
    ("the engine includes the document", "txhub/engine/run_end.cpp", '#include "txhub/app/txhub_doc.h"\n'),
    ("the engine includes the view", "txhub/engine/run_send.cpp", '#include "txhub/app/txhub_view.h"\n'),
    ("a model includes the renderer", "vexilsim/model/sign_display.cpp", '#include "vexilsim/render/renderer.h"\n'),
    ("a library includes a program folder", "txhub/app/txhub_app.cpp", '#include "txhub/program/program.h"\n'),
    ("the links include a program", "ports/tcp/tcp_client.cpp", '#include "txhub/engine/strings.h"\n'),
    ("one program reaches into another", "linkprobe/core/pass.cpp", '#include "txhub/engine/site_link.h"\n'),
]


def run(files):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for name, text in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


def main():
    failures = []
    good = run(GOOD)
    if good.returncode != 0:
        failures.append(f"a tree that keeps the rules was refused:\n{good.stdout}")
    for what, name, text in BAD:
        result = run({**GOOD, name: text})
        if result.returncode != 1 or name not in result.stdout:
            failures.append(f"not caught: {what} ({name})\n{result.stdout}")
    for f in failures:
        print(f)
    print(f"{len(BAD) + 1 - len(failures)} of {len(BAD) + 1} cases hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
