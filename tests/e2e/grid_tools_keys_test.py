#!/usr/bin/env python3
"""The grid's tools by keyboard: Escape closes every window they open, the
result export proposes the user's folder and confirms its file, the timeline
is driven with arrows and Enter and reads out its bars, and after
"&Imprimir" (which closes the result) the tools say why they cannot act."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qirlog_e2e import (APP_TITLE, MAIN_TITLE, Installation, MainWindow, expect, fail, find, key,  # noqa: E402
                        role_name, run, running_viewer, scenario, text_of, type_text,
                        wait_until, walk, window_id)

FIRST_DAY = "01/01/2016"
NO_RESULT = ("-> Nenhum resultado aberto (a impressão fecha o resultado): "
             "pesquise novamente para copiar ou exportar.")


def seeded(name):
    inst = Installation(name)
    inst.cli("seed", "30", "--from", "2016-01-01", "--to", "2016-01-10")
    return inst


def search_january(w):
    key("alt+n")
    wait_until("the focus in the start date", lambda: w.has_focus("edData1"))
    type_text("01012016")
    key("alt+p")
    w.wait_record_count("-> 30 registro(s) encontrado(s)")


def shown_windows(viewer):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(viewer.process.pid),
                        "--name", ""], capture_output=True, text=True, timeout=30)
    return set(r.stdout.split())


def grid_menu(viewer):
    """The menu key in the grid; waits for the menu (not listed on the
    accessibility bus) to be on screen and returns its window id."""
    before = shown_windows(viewer)
    key("Menu")
    return next(iter(wait_until("the grid's menu", lambda: shown_windows(viewer) - before)))


def tab_to(w, node, what):
    for _ in range(40):
        if w.has_focus(node):
            return
        key("Tab")
    fail(f"Tab never reached {what}")


def status_text(w):
    return find(w.node, role="label", where=lambda n: (n.name or "").strip().startswith("->")
                and "registro" not in n.name).name.strip()


@scenario
def escape_closes_every_window_the_grid_tools_open(desktop):
    """The menu, "Registros próximos a este...", the export's file dialog and
    its confirmation each close with Escape; the file dialog starts in the
    user's folder, not the program's."""
    with seeded("escape") as inst, running_viewer(desktop, inst) as viewer:
        w = MainWindow(viewer)
        search_january(w)
        tab_to(w, w.grid(), "the grid")
        menu = grid_menu(viewer)
        key("Escape")
        wait_until("the menu closed", lambda: menu not in shown_windows(viewer))

        grid_menu(viewer)
        key("r")
        title = wait_until("the window of surrounding entries", lambda: next(
            (x.name for x in viewer.windows() if x.name.startswith("Registros próximos a ")),
            None), timeout=15)
        key("Escape")
        viewer.gone(title)

        grid_menu(viewer)
        key("e")
        dialog = viewer.window("Exportar resultado")
        texts = {text_of(n) for n in walk(dialog)} | {n.name for n in walk(dialog)}
        documents = os.path.expanduser("~/Documents")
        folder = documents if os.path.isdir(documents) else os.path.expanduser("~")
        if folder not in texts or any(inst.dir in (t or "") for t in texts):
            fail(f"the dialog does not start in {folder}: {sorted(t for t in texts if t)}")
        key("Escape")
        viewer.gone("Exportar resultado")

        grid_menu(viewer)
        key("e")
        viewer.window("Exportar resultado")
        target = inst.path("resultado.csv")
        key("ctrl+a")
        type_text(target)
        key("Return")
        text, _ = viewer.message_box(APP_TITLE, timeout=30)
        expect("confirmation", text, f"Arquivo Gerado em : {target}")
        key("Escape")
        viewer.gone(APP_TITLE)
        expect("exported", os.path.exists(target), True)


@scenario
def timeline_is_driven_by_keys_and_reads_out_its_bars(desktop):
    """Ctrl+T, Tab to the timeline: Right moves from bar to bar (read out as
    "05/01/2016: 3 registro(s)"), Enter makes that day current, Shift+Right
    marks days and Enter puts them into the date fields."""
    with seeded("timeline-keys") as inst, running_viewer(desktop, inst) as viewer:
        w = MainWindow(viewer)
        search_january(w)
        key("ctrl+t")
        panel = find(w.node, name="Linha do tempo", where=lambda n: role_name(n) == "chart")
        tab_to(w, panel, "the timeline")
        expect("first bar", panel.description, "01/01/2016: 3 registro(s)")
        key("Right", "Right", "Right", "Right")
        wait_until("the fifth bar read out",
                   lambda: panel.description == "05/01/2016: 3 registro(s)")
        key("Return")
        wait_until("the fifth day current", lambda: w.detail("Data:") == "05/01/2016")
        key("shift+Right", "shift+Right", "shift+Right")
        wait_until("the marked days read out",
                   lambda: panel.description == "05/01/2016 a 08/01/2016: 12 registro(s)")
        key("Return")
        wait_until("the marked days in the date fields", lambda: (
            w.field_text("edData1"), w.field_text("edData2")) == ("05/01/2016", "08/01/2016"))


def print_and_close(viewer):
    key("alt+i")
    preview = viewer.window("Preview")
    # The toolbar's "Cancel" reads "Close" once every page is prepared.
    wait_until("the pages prepared", lambda: find(preview, role="push button", name="Close",
                                                  timeout=1), timeout=30)
    key("Escape")
    viewer.gone("Preview")
    # Keys go to the active window: the window manager gives the main
    # window back its activation a moment after the preview closes.
    main = window_id(MAIN_TITLE)
    wait_until("the main window active", lambda: subprocess.run(
        ["xdotool", "getactivewindow"], capture_output=True, text=True,
        timeout=30).stdout.strip() == main)


@scenario
def after_printing_the_grid_tools_say_why_they_cannot_act(desktop):
    """"&Imprimir" closes the result: Ctrl+C and "Exportar resultado..." then
    say so in the status strip, the timeline says there is no result; a new
    search clears the notice."""
    with seeded("after-print") as inst, running_viewer(desktop, inst) as viewer:
        w = MainWindow(viewer)
        search_january(w)
        print_and_close(viewer)
        expect("status before", status_text(w), "->")
        tab_to(w, w.grid(), "the grid")
        menu = grid_menu(viewer)
        wait_until("the notice with the menu", lambda: status_text(w) == NO_RESULT)
        key("Escape")
        wait_until("the menu closed", lambda: menu not in shown_windows(viewer))
        key("ctrl+t")
        panel = find(w.node, name="Linha do tempo", where=lambda n: role_name(n) == "chart")
        expect("timeline", panel.description, "Nenhum resultado aberto")
        key("alt+p")
        w.wait_record_count("-> 30 registro(s) encontrado(s)")
        wait_until("the notice gone", lambda: status_text(w) == "->")

        print_and_close(viewer)
        tab_to(w, w.grid(), "the grid")
        key("ctrl+c")
        wait_until("the notice after Ctrl+C", lambda: status_text(w) == NO_RESULT)


if __name__ == "__main__":
    run(timeout_per_scenario=120)
