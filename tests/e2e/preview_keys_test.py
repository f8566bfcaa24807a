#!/usr/bin/env python3
"""The preview with keys alone: Ctrl+P prints to the default queue through
the print dialog, Ctrl+Shift+E exports to PDF through its options and file
dialogs, Escape closes the preview. Runs under a print scheduler of its own
(tests/report/preview/print_queue_test.sh, which names its output folder in
QIRLOG_PRINT_OUT)."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qirlog_e2e import (Installation, MainWindow, expect, fail, find, key,  # noqa: E402
                        run, running_viewer, scenario, type_text, wait_until)

PREVIEW = "Preview"
ENTRIES = [("ana", "INCLUIU", "CLIENTES", f"registro {i:02d}", "CADASTRO") for i in range(40)]


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, timeout=30).stdout
    return [line.split()[-1] for line in info.splitlines() if line.startswith("Pages:")]


@scenario
def preview_prints_and_exports_to_pdf_with_keys_alone(desktop):
    """Alt+I after a search; Ctrl+P and Enter in the print dialog; Ctrl+Shift+E,
    Enter for every page, a file name typed, Enter; Escape closes."""
    out = os.environ.get("QIRLOG_PRINT_OUT")
    if not out:
        fail("no print queue: run through tests/report/preview/print_queue_test.sh")
    printed = os.path.join(out, "office.prn")
    with Installation("preview-keys") as inst:
        inst.add_entries(ENTRIES)
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            wait_until("the focus in the start date", lambda: w.has_focus("edData1"))
            type_text("01011990")
            key("alt+p")
            w.wait_record_count("-> 40 registro(s) encontrado(s)")
            key("alt+i")
            preview = viewer.window(PREVIEW)
            wait_until("three pages prepared",
                       lambda: find(preview, role="label", name="of 3", timeout=1), timeout=30)

            key("ctrl+p")
            dialog = wait_until("the print dialog", lambda: next(
                (x.name for x in viewer.windows() if x.name in ("Print", "Imprimir")), None))
            key("Return")  # Print, on the default queue
            viewer.gone(dialog)
            wait_until("the printed job", lambda: os.path.exists(printed), timeout=30)
            with open(printed, "rb") as f:
                expect("printed document", f.read(4), b"%PDF")
            expect("printed pages", pdf_pages(printed), ["3"])

            pdf = inst.path("relatorio.pdf")
            key("ctrl+shift+e")
            viewer.window("Export to PDF file")
            key("Return")  # OK: every page
            viewer.window("Save as")
            key("ctrl+a")
            type_text(pdf)
            key("Return")
            viewer.gone("Save as")
            wait_until("the PDF file", lambda: os.path.exists(pdf), timeout=20)
            expect("exported pages", pdf_pages(pdf), ["3"])

            key("Escape")
            viewer.gone(PREVIEW)
            expect("count", w.record_count(), "-> 40 registro(s) encontrado(s)")


if __name__ == "__main__":
    run(timeout_per_scenario=150)
