#!/usr/bin/env python3
"""The layering check fails on each kind of fault it names, and passes a
tree that keeps the rules. Each case is that small tree with one file
changed (and, for txhub's job model, its folder beside it); every rule has a
case that no other rule refuses."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).with_name("check_layers.py")

GOOD = {
    "platform/loop.h": '#include <vector>\n',
    "txhub/jobs/send_job.h": '#include "platform/profile.h"\n',
    "txhub/engine/comm_run.cpp": '#include "txhub/engine/run_host.h"\n#include "txhub/jobs/send_job.h"\n',
    "txhub/app/txhub_doc.cpp": '#include "txhub/jobs/send_job.h"\n#include "txhub/engine/run_host.h"\n',
    "txhub/ui/main_frame.cpp": '#include <QMainWindow>\n#include "txhub/app/txhub_doc.h"\n',
    "txhub/program/main.cpp": '#include <QApplication>\n#include "txhub/ui/main_frame.h"\n',
    "vexilsim/render/renderer.cpp": '#include "vexilsim/model/sign_display.h"\n',
    "vexilstr/links/serial_packet_link.cpp": '#include "ports/serial/serial_port.h"\n',
    "vexilstr/links/tcp_packet_link.cpp": '#include "vexilstr/control/packet_link.h"\n',
    "vexilstr/pages/page_logic.cpp": '#include "vexilstr/vexilstr.h"\n#include "vexilstr/control/settings.h"\n',
    "vexilstr/control_object.cpp": '#include "vexilstr/ui/property_frame.h"\n#include "vexilstr/links/system_links.h"\n',
    "vexilsim/core/simulator_core.cpp": '#include "vexilsim/render/renderer.h"\n#include "vexilsim/model/sign_display.h"\n',
    "vexilsim/charsets/tools/glyph_sheet.cpp": '#include <QImage>\n#include "vexilsim/charsets/glyph_source.h"\n',
    "linkprobe/core/tester.cpp": '#include "ports/tcp/tcp_client.h"\n#include "linkprobe/core/texts.h"\n',
    "linkprobe/ui/probe_window.cpp": '#include <QDialog>\n#include "linkprobe/core/tester.h"\n',
    "dunmorabar/core/launcher.cpp": '#include "platform/process.h"\n',
    "txhub/app/txhub_view.cpp": '#include "txhub/engine/run_host.h"\n',
    "txhub/program/program.cpp": '#include "txhub/engine/comm_run.h"\n#include "txhub/app/txhub_app.h"\n',
    "txhub/fleet/fleet_hub.cpp": '#include "txhub/app/txhub_app.h"\n#include "txhub/jobs/job_folder.h"\n',
}


BAD = [
    ("a core library includes Qt", "vexilsim/render/renderer.cpp", "#include <QImage>\n"),
    ("the engine includes the document", "txhub/engine/job_end.cpp", '#include "txhub/app/txhub_doc.h"\n'),
    ("the engine includes the view", "txhub/engine/file_sender.cpp", '#include "txhub/app/txhub_view.h"\n'),
    ("a model includes the renderer", "vexilsim/model/sign_display.cpp", '#include "vexilsim/render/renderer.h"\n'),
    ("a library includes a program folder", "txhub/app/txhub_app.cpp", '#include "txhub/program/program.h"\n'),
    ("the links include a program", "ports/tcp/tcp_client.cpp", '#include "txhub/engine/sign_link.h"\n'),
    ("one program reaches into another", "linkprobe/core/pass.cpp", '#include "txhub/engine/site_link.h"\n'),
    ("the platform includes the protocol", "platform/loop.cpp", '#include "signproto/packets.h"\n'),
    ("the protocol includes a link", "signproto/reader.cpp", '#include "ports/serial/serial_port.h"\n'),
    ("the character sets include the renderer", "vexilsim/charsets/glyph_source.cpp",
     '#include "vexilsim/render/renderer.h"\n'),
    ("the renderer includes the simulator's core", "vexilsim/render/effects.cpp",
     '#include "vexilsim/core/simulator_core.h"\n'),
    ("the object shell includes the command-line host", "vexilstr/control_object.cpp",
     '#include "vexilstr/program/host_options.h"\n'),
    ("the pages' logic includes the object shell", "vexilstr/pages/dialog.cpp", '#include "vexilstr/page_object.h"\n'),
    ("the control includes its window", "vexilstr/control/string_update_control.cpp",
     '#include "vexilstr/ui/property_frame.h"\n'),
    ("the control includes its object shell", "vexilstr/control/property_stream.cpp",
     '#include "vexilstr/control_object.h"\n'),
    ("the control includes a link", "vexilstr/control/string_update_control.cpp",
     '#include "vexilstr/links/system_links.h"\n'),
    ("a link includes the property pages", "vexilstr/links/serial_packet_link.cpp",
     '#include "vexilstr/pages/page_logic.h"\n'),
    ("the pages' logic includes a window", "vexilstr/pages/dialog.cpp", '#include "vexilstr/ui/dialog_widget.h"\n'),
    ("the network tester's core includes its window", "linkprobe/core/tester.cpp",
     '#include "linkprobe/ui/probe_window.h"\n'),
    ("the launcher's core includes its window", "dunmorabar/core/bar_state.cpp",
     '#include "dunmorabar/ui/bar_window.h"\n'),
    ("the simulator's core includes its window", "vexilsim/core/simulator_core.cpp",
     '#include "vexilsim/ui/simulator_window.h"\n'),
    ("the simulator's core includes the preview", "vexilsim/core/simulator_core.cpp",
     '#include "vexilsim/preview/preview.h"\n'),
    ("the character sets include a window", "vexilsim/charsets/glyph_source.cpp",
     '#include "vexilsim/ui/simulator_window.h"\n'),
    ("a txhub core includes the error box's window", "txhub/app/error_log.cpp",
     '#include "txhub/errorbox/ui/error_window.h"\n'),
    ("the application includes the run's implementation", "txhub/app/txhub_view.cpp",
     '#include "txhub/engine/comm_run.h"\n'),
    ("the job model includes the engine", "txhub/jobs/send_job.cpp", '#include "txhub/engine/sign_link.h"\n'),
    ("the job model includes the application", "txhub/jobs/job_folder.cpp", '#include "txhub/app/txhub_doc.h"\n',
     ),
    ("the job model includes a window", "txhub/jobs/queue_journal.cpp", '#include "txhub/ui/main_frame.h"\n'),
    ("the engine includes the application", "txhub/engine/job_end.cpp",
     '#include "txhub/app/job_view.h"\n'),
    ("the application includes the fleet", "txhub/app/txhub_doc.cpp", '#include "txhub/fleet/fleet_hub.h"\n'),
    ("the console includes the fleet", "txhub/web/console_api.cpp", '#include "txhub/fleet/fleet_hub.h"\n'),
    ("the fleet includes the console", "txhub/fleet/fleet_hub.cpp", '#include "txhub/web/console_api.h"\n'),
    ("the fleet includes the run", "txhub/fleet/fleet_hub.cpp", '#include "txhub/engine/comm_run.h"\n'),
    ("the fleet includes a window", "txhub/fleet/fleet_hub.cpp", '#include <QObject>\n'),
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
