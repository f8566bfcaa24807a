#!/usr/bin/env python3
""""&Imprimir": the log report in the preview window and its toolbar."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qirlog_e2e import (MAIN_TITLE, Installation, MainWindow, click, expect, find, key,  # noqa: E402
                        run, running_viewer, scenario, text_of, type_text, wait_until,
                        window_id, window_states, xdotool)

PREVIEW = "Preview"
# Fifteen entries fill a page: forty give three pages.
ENTRIES = [("ana", "INCLUIU", "CLIENTES", f"registro {i:02d}", "CADASTRO") for i in range(40)]


def toolbar_button(preview, name):
    return find(preview, role="push button", name=name,
                where=lambda n: n.parent is not None and n.parent.getRoleName() == "tool bar")


def page_shown(preview):
    return text_of(find(preview, role="spin button"))


@scenario
def imprimir_opens_the_preview_and_its_toolbar_works(desktop):
    """Alt+I after a search of forty entries: the preview prepares three
    pages; next, last, prior and first page; zoom in and out; find a text on
    the last page; export to PDF through its options and file dialogs; close
    back to the main window."""
    with Installation("preview") as inst:
        inst.add_entries(ENTRIES)
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            type_text("01011990")
            key("alt+p")
            w.wait_record_count("-> 40 registro(s) encontrado(s)")
            key("alt+i")
            preview = viewer.window(PREVIEW)
            wait_until("three pages prepared",
                       lambda: find(preview, role="label", name="of 3", timeout=1), timeout=30)
            wait_until("the Close button", lambda: toolbar_button(preview, "Close"))
            expect("first page shown", page_shown(preview), "1")
            for button, page in (("Next page", "2"), ("Last page", "3"), ("Prior page", "2"),
                                 ("First page", "1")):
                click(toolbar_button(preview, button))
                wait_until(f"page {page} after {button}", lambda: page_shown(preview) == page)

            zoom_box = find(preview, role="combo box")
            before = zoom_box.name
            click(toolbar_button(preview, "Zoom in"))
            wait_until("a larger zoom", lambda: _percent(find(preview, role="combo box").name)
                       > _percent(before))
            click(toolbar_button(preview, "Zoom out"))
            wait_until("the zoom back", lambda: find(preview, role="combo box").name == before)

            click(toolbar_button(preview, "Find"))
            type_text("registro 39")
            key("Return")
            wait_until("the hit on page 3", lambda: page_shown(preview) == "3")
            wait_until("the hit count", lambda: find(preview, role="label", name="1 of 1",
                                                     timeout=1))

            pdf = inst.path("relatorio.pdf")
            click(toolbar_button(preview, "Export to PDF"))
            viewer.window("Export to PDF file")
            key("Return")  # OK: every page
            save_as = viewer.window("Save as")
            key("ctrl+a")
            type_text(pdf)
            key("Return")
            viewer.gone("Save as")
            wait_until("the PDF file", lambda: os.path.exists(pdf), timeout=20)
            info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True,
                                  timeout=30).stdout
            expect("PDF pages", [l.split()[-1] for l in info.splitlines()
                                 if l.startswith("Pages:")], ["3"])
            del save_as

            click(toolbar_button(preview, "Close"))
            viewer.gone(PREVIEW)
            # The report run closed the result set; the count stays.
            expect("count", w.record_count(), "-> 40 registro(s) encontrado(s)")
            click(w.button("Imprimir"))  # nothing to print now
            viewer.no_window(PREVIEW, settle=1.5)


@scenario
def minimising_the_preview_minimises_the_program(desktop):
    """Minimises the preview through the window manager: the main window goes
    too; bringing the preview back brings both back."""
    with Installation("minimise") as inst:
        inst.add_entries(ENTRIES[:3])
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            type_text("01011990")
            key("alt+p")
            w.wait_record_count("-> 3 registro(s) encontrado(s)")
            key("alt+i")
            preview = viewer.window(PREVIEW)
            wait_until("the Close button", lambda: toolbar_button(preview, "Close"))
            main_id, preview_id = window_id(MAIN_TITLE), window_id(PREVIEW)
            xdotool("windowminimize", preview_id)
            wait_until("the preview minimised", lambda: "hidden" in window_states(preview_id))
            wait_until("the main window minimised", lambda: "hidden" in window_states(main_id))
            xdotool("windowactivate", preview_id)
            wait_until("the preview back", lambda: "hidden" not in window_states(preview_id))
            wait_until("the main window back", lambda: "hidden" not in window_states(main_id))
            click(toolbar_button(viewer.window(PREVIEW), "Close"))
            viewer.gone(PREVIEW)


def _percent(text):
    return float(text.rstrip("%")) if text and text.endswith("%") else 0.0


if __name__ == "__main__":
    run()
