#!/usr/bin/env python3
"""Every window by keyboard and screen reader: each control a screen reader
meets has a name, Tab and Shift+Tab from the first control reach every
control and come back, the preview prints and exports with keys alone, the
export options fit a 1366x768 screen, and Qt's own dialogs speak Portuguese
under a Brazilian locale."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qirlog_e2e import (MAIN_TITLE, Installation, MainWindow, expect, extents, fail,  # noqa: E402
                        find, frame_extents, is_enabled, is_focused, is_showing, key,
                        role_name, run, running_viewer, scenario, text_of, type_text, wait_until,
                        walk, window_id)

PREVIEW = "Preview"
CONFIG_TITLE = "Configuração de Conexão"
ENTRIES = [("ana", "INCLUIU", "CLIENTES", f"registro {i:02d}", "CADASTRO") for i in range(40)]

# What a user operates; a control that takes the focus counts whatever its
# role. Parts of a control (cells, items, titles) and scroll bars are reached
# through the control itself.
OPERATED = {"push button", "toggle button", "check box", "radio button", "combo box", "text",
            "entry", "spin button", "table", "tree", "tree table", "list", "page tab",
            "password text", "slider"}
PARTS = {"table cell", "list item", "table column header", "table row header", "tree item",
         "scroll bar", "menu item", "menu", "menu bar", "tool tip", "window", "dialog", "frame",
         "label", "tool bar", "separator"}


def focusable(node):
    import pyatspi
    try:
        return node.getState().contains(pyatspi.STATE_FOCUSABLE)
    except Exception:
        return False


def controls(window):
    """Every control of `window` a user could operate, as shown now."""
    out = []
    for n in walk(window):
        if n is window:
            continue
        role = role_name(n)
        if role in PARTS or not is_showing(n) or not is_enabled(n):
            continue
        if role in OPERATED or focusable(n):
            w, h = extents(n)[2:]
            if w > 0 and h > 0:
                out.append(n)
    return out


def describe(node):
    return f"{role_name(node)} {node.name!r} at {extents(node)}"


def focused(window):
    # The current tab of a tab bar keeps a focused state of its own, like a
    # table's current cell.
    hits = [n for n in walk(window)
            if is_focused(n) and role_name(n) not in PARTS and role_name(n) != "page tab"]
    return hits[-1] if hits else None


def place(node):
    return extents(node)


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


def all_named(window):
    """Fails naming every control without an accessible name."""
    nameless = [describe(n) for n in controls(window) if not (n.name or "").strip()]
    if nameless:
        fail(f"controls without a name in {window.name!r}: {nameless}")


def tab_walk(window, direction="Tab"):
    """Presses `direction` from the control that has the focus until the
    focus is back on it; fails when a control was never reached or the focus
    does not come back. A control counts as reached when the focus was on it
    (same name, or inside it: a combo box's line) or, for a radio button, on
    a button of its group (Tab stops at the checked one; arrows choose)."""
    wanted = [(role_name(c), c.name, place(c), c.parent) for c in controls(window)]
    start = wait_until(f"the focus in {window.name!r}", lambda: focused(window))
    start_place = place(start)
    visited = [(role_name(start), start.name, start_place, start.parent)]
    previous = start_place
    for _ in range(2 * len(wanted) + 6):
        key(direction)
        now = wait_until(f"the focus to move on from {previous} ({direction})",
                         lambda: (lambda f: f if f is not None and place(f) != previous
                                  else None)(focused(window)), timeout=5)
        previous = place(now)
        if previous == start_place:
            break
        visited.append((role_name(now), now.name, previous, now.parent))
    else:
        fail(f"{direction} did not come back to {describe(start)} in {window.name!r}")

    def reached(control):
        role, name, at, parent = control
        for v_role, v_name, v_at, v_parent in visited:
            if name and v_name == name and v_role == role:
                return True
            if inside(v_at, at) or inside(at, v_at):
                return True
            if role == "radio button" == v_role and v_parent == parent:
                return True
        return False
    missed = [f"{role} {name!r} at {at}" for role, name, at, parent in wanted
              if not reached((role, name, at, parent))]
    if missed:
        fail(f"{direction} never reached in {window.name!r}: {missed}")


def walk_window(window):
    all_named(window)
    tab_walk(window, "Tab")
    tab_walk(window, "shift+Tab")


def shown_windows(viewer):
    """The ids of the viewer's windows on screen, menus included (the
    accessibility bus does not list an open menu)."""
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(viewer.process.pid),
                        "--name", ""], capture_output=True, text=True, timeout=30)
    return set(r.stdout.split())


def open_grid_menu(viewer):
    """Presses the menu key (the focus in the grid) and waits for the menu;
    returns its window id."""
    before = shown_windows(viewer)
    key("Menu")
    new = wait_until("the grid's menu on screen", lambda: shown_windows(viewer) - before)
    return next(iter(new))


def searched(viewer, count):
    w = MainWindow(viewer)
    wait_until("the focus in the start date", lambda: w.has_focus("edData1"))
    type_text("01011990")
    key("alt+p")
    w.wait_record_count(f"-> {count} registro(s) encontrado(s)")
    return w


@scenario
def main_window_controls_are_named_and_tab_reaches_them_all(desktop):
    """After a search with the timeline shown: every control has a name, Tab
    and Shift+Tab go round all of them (the grid lets Tab through)."""
    with Installation("a11y-main") as inst:
        inst.add_entries(ENTRIES[:12])
        with running_viewer(desktop, inst) as viewer:
            w = searched(viewer, 12)
            key("ctrl+t")
            find(w.node, name="Linha do tempo", where=lambda n: extents(n)[3] > 0)
            walk_window(w.node)
            expect("main window's role", role_name(w.node), "frame")
            # The detail fields (greyed, never focused) are named by their
            # labels.
            for caption in ("Data:", "Hora:", "Usuário:", "Ação:", "Tabela:"):
                find(w.node, role="text", name=caption)


@scenario
def preview_controls_are_named_and_tab_reaches_them_all(desktop):
    """The preview of a search: the toolbar's buttons, the page number, the
    page itself (whose text a screen reader reads) by Tab and Shift+Tab."""
    with Installation("a11y-preview") as inst:
        inst.add_entries(ENTRIES)
        with running_viewer(desktop, inst) as viewer:
            searched(viewer, 40)
            key("alt+i")
            preview = viewer.window(PREVIEW)
            wait_until("three pages prepared",
                       lambda: find(preview, role="label", name="of 3", timeout=1), timeout=30)
            wait_until("the Close button", lambda: find(preview, role="push button", name="Close",
                                                        timeout=1))
            page = find(preview, name="Page 1 of 3")
            if "registro 00" not in (page.description or ""):
                fail(f"the page's text is not read out: {page.description!r}")
            key("ctrl+f")
            find(preview, role="push button", name="Previous", where=is_showing)
            walk_window(preview)
            key("Escape")  # the find field keeps the focus; Escape closes the window
            viewer.gone(PREVIEW)


@scenario
def pdf_export_options_fit_a_1366x768_screen_and_tab_reaches_them_all(desktop):
    """The PDF export's options dialog: no taller than a 768-pixel screen
    with its frame, OK on screen, every setting named and reached by Tab."""
    with Installation("a11y-options") as inst:
        inst.add_entries(ENTRIES[:3])
        with running_viewer(desktop, inst) as viewer:
            searched(viewer, 3)
            key("alt+i")
            preview = viewer.window(PREVIEW)
            wait_until("the Close button", lambda: find(preview, role="push button", name="Close",
                                                        timeout=1))
            key("ctrl+shift+e")
            options = viewer.window("Export to PDF file")
            _, _, _, height = extents(options)
            left, right, top, bottom = frame_extents(window_id("Export to PDF file"))
            if height + top + bottom > 768 - 40:  # a panel at the screen's edge
                fail(f"the options dialog is {height + top + bottom} px tall with its frame")
            ok = find(options, role="push button", name="OK")
            x, y, _, h = extents(ok)
            if y + h > extents(options)[1] + height:
                fail("OK lies outside the dialog")
            walk_window(options)
            key("Escape")
            viewer.gone("Export to PDF file")
            key("Escape")
            viewer.gone(PREVIEW)


@scenario
def surrounding_entries_window_is_named_and_tab_reaches_it_all(desktop):
    """"Registros próximos a este..." by the menu key: a window (not a
    filler) centred on the main window, its controls named and reached by
    Tab; Escape closes it."""
    with Installation("a11y-around") as inst:
        inst.add_entries(ENTRIES[:5])
        with running_viewer(desktop, inst) as viewer:
            w = searched(viewer, 5)
            key("alt+p")  # the focus goes to the grid after the search
            w.wait_record_count("-> 5 registro(s) encontrado(s)")
            grid = w.grid()
            wait_until("the focus in the grid", lambda: w.has_focus(grid))
            open_grid_menu(viewer)
            key("r")
            title = wait_until("the window of surrounding entries", lambda: next(
                (x.name for x in viewer.windows() if x.name.startswith("Registros próximos a ")),
                None), timeout=15)
            near = viewer.window(title)
            expect("its role", role_name(near), "frame")
            mx, my, mw, mh = extents(w.node)
            nx, ny, nw, nh = extents(near)
            if abs((nx + nw // 2) - (mx + mw // 2)) > 40 or abs((ny + nh // 2) - (my + mh // 2)) > 40:
                fail(f"not centred: {extents(near)} over {extents(w.node)}")
            walk_window(near)
            key("Escape")
            viewer.gone(title)


@scenario
def configuration_dialog_is_named_and_tab_reaches_it_all(desktop):
    """The first run's connection dialog: every control named and reached by
    Tab and Shift+Tab."""
    with Installation("a11y-config", create_database=False, write_ini=False) as inst, \
            running_viewer(desktop, inst) as viewer:
        dialog = viewer.window(CONFIG_TITLE, timeout=20)
        walk_window(dialog)


@scenario
def file_dialog_speaks_portuguese_under_a_brazilian_locale(desktop):
    """Under LANG=pt_BR.UTF-8 "Exportar resultado..." opens a file dialog in
    Portuguese; the program's own texts stay as they are."""
    with Installation("a11y-ptbr") as inst:
        inst.add_entries(ENTRIES[:3])
        env = {"LANG": "pt_BR.UTF-8", "LC_ALL": "pt_BR.UTF-8", "LANGUAGE": "pt_BR"}
        with running_viewer(desktop, inst, env=env) as viewer:
            w = searched(viewer, 3)
            grid = w.grid()
            wait_until("the focus in the grid", lambda: w.has_focus(grid))
            open_grid_menu(viewer)
            key("e")
            dialog = viewer.window("Exportar resultado")
            texts = {n.name for n in walk(dialog) if n.name}
            for want in ("Procurar em:", "Nome do arquivo:", "Arquivos do tipo:", "Salvar",
                         "Cancelar", "CSV, Windows-1252 (*.csv)"):
                if want not in texts:
                    fail(f"{want!r} not in the file dialog: {sorted(texts)}")
            key("Escape")
            viewer.gone("Exportar resultado")
            expect("button caption", w.button("Pesquisar").name, "Pesquisar")


if __name__ == "__main__":
    run(timeout_per_scenario=150)
