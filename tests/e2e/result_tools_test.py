#!/usr/bin/env python3
"""The grid's tools as a user reaches them: Ctrl+click on column titles, Ctrl+C
on a row, the context menu (menu key and right click) with the whole-result
export and the surrounding entries, the timeline on Ctrl+T, and an
installation's own report template."""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qirlog_e2e import (APP_TITLE, Installation, MainWindow, click, click_at, expect,  # noqa: E402
                        extents, fail, find, isql, key, role_name, run, running_viewer,
                        scenario, type_text, wait_until, xdotool)

# Thirty entries dated by the seeder over ten days of January 2016, three a
# day, and the search that finds them.
FIRST_DAY = "01/01/2016"


def seeded(name):
    inst = Installation(name)
    inst.cli("seed", "30", "--from", "2016-01-01", "--to", "2016-01-10")
    return inst


def search_january(w):
    key("alt+n")  # "&Nova Pesquisa": empty fields, the focus in the start date
    wait_until("the focus in the start date", lambda: w.has_focus("edData1"))
    type_text("01012016")
    key("alt+p")
    w.wait_record_count("-> 30 registro(s) encontrado(s)")


def ctrl_click(node):
    x, y, wd, h = extents(node)
    xdotool("mousemove", "--sync", x + wd // 2, y + h // 2)
    xdotool("keydown", "ctrl")
    xdotool("click", 1)
    xdotool("keyup", "ctrl")


def clipboard():
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                          timeout=10).stdout.decode("utf-8", "replace")


def first_cell(w):
    """The current row's first cell on screen, to click into the grid."""
    grid = w.grid()
    cells = [n for n in (grid.getChildAtIndex(i) for i in range(grid.childCount))
             if n is not None and role_name(n) == "table cell"]
    if not cells:
        fail("no cells in the grid")
    return cells[0]


@scenario
def ctrl_click_on_titles_sorts_on_several_columns(desktop):
    """Ctrl+click on DATA twice, then on ACAO, then on DATA again: the rows
    follow each order; a plain click on HORA is the one-column sort again."""
    with seeded("multisort") as inst, running_viewer(desktop, inst) as viewer:
        w = MainWindow(viewer)
        search_january(w)
        # The titles are found by their place on screen (the bus keeps the
        # names it read first); the marks on them are checked by the widget
        # tests. The rows are what the user sees here.
        acao, data = w.column_title("ACAO"), w.column_title("DATA")

        def first_entry_is(order):
            want = inst.cli("search", "--data1", FIRST_DAY, "--sort", order, "--csv",
                            "-").stdout.decode("utf-8").split("\r\n")[1].split(";")
            wait_until(f"the first entry by {order} in the detail pane", lambda: (
                w.detail("Usuário:"), w.detail("Ação:"), w.detail("Data:"),
                w.detail("Hora:")) == (want[2], want[3], want[0], want[1]))

        ctrl_click(data)
        ctrl_click(data)
        first_entry_is("-DATA")
        ctrl_click(acao)
        first_entry_is("-DATA,ACAO")
        ctrl_click(data)
        first_entry_is("DATA,ACAO")
        click(w.column_title("HORA"))
        first_entry_is("HORA")


@scenario
def ctrl_c_copies_the_whole_row(desktop):
    """Ctrl+C in the grid puts the current row, log text included, on the
    clipboard as tab-separated text."""
    with Installation("copy") as inst:
        inst.add_entries([("ana", "INCLUIU", "CLIENTES", "cliente 1 incluído", "CADASTRO")])
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            w.search_by("cbTabelas", "CLIENTES", 1)
            key("ctrl+c")
            fields = wait_until("the row on the clipboard",
                                lambda: clipboard().split("\t") if "\t" in clipboard() else None)
            expect("copied fields", fields[2:], ["ana", "INCLUIU", "CLIENTES", "CADASTRO",
                                                 "cliente 1 incluído"])
            expect("copied date", fields[0], w.detail("Data:"))


@scenario
def menu_key_exports_the_whole_result_in_the_grids_order(desktop):
    """The menu key in the grid, "Exportar resultado...", a file name typed in
    the save dialog: the CSV holds every row in the order on screen."""
    with seeded("export") as inst, running_viewer(desktop, inst) as viewer:
        w = MainWindow(viewer)
        search_january(w)
        click(w.column_title("ACAO"))
        key("Menu")
        viewer.wait_menu()
        key("e")  # "&Exportar resultado..."
        viewer.window("Exportar resultado")
        target = inst.path("resultado.csv")
        key("ctrl+a")
        type_text(target)
        key("Return")
        viewer.gone("Exportar resultado", timeout=30)
        wait_until("the exported file", lambda: os.path.exists(target), timeout=30)
        with open(target, "rb") as f:
            got = f.read().decode("cp1252")
        want = inst.cli("search", "--data1", FIRST_DAY, "--sort", "ACAO", "--csv",
                        "-").stdout.decode("utf-8")
        expect("exported rows", got, want)


@scenario
def right_click_opens_the_entries_around_one(desktop):
    """A right click on a row, "Registros próximos a este...": a window of
    its own lists what the server finds within 5 minutes, then within 0."""
    with Installation("around") as inst:
        inst.add_entries([("ana", "INCLUIU", "CLIENTES", "um", "M"),
                          ("bia", "ALTEROU", "NOTAS", "dois", "M"),
                          ("caio", "EXCLUIU", "CLIENTES", "tres", "M")])
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            w.search_by("cbTabelas", "CLIENTES", 2)
            click(first_cell(w), button=3)
            viewer.wait_menu()
            key("r")  # "&Registros próximos a este..."
            title = wait_until("the window of surrounding entries", lambda: next(
                (x.name for x in viewer.windows() if x.name.startswith("Registros próximos a ")),
                None), timeout=15)
            near = viewer.window(title)
            first_id = isql(inst.database, "SET HEADING OFF; SELECT MIN(ID) FROM LOG "
                            "WHERE TABELA = 'CLIENTES';").split()[0]
            for minutes in ("5", "0"):
                want = inst.cli("search", "--around", first_id.split(".")[0], "--minutes",
                                minutes).stdout.decode("utf-8").strip()
                if minutes == "0":
                    spin = find(near, name="Minutos antes e depois")
                    click(spin)
                    key("ctrl+a")
                    type_text("0")
                    key("Return")
                wait_until(f"the count within {minutes} minutes", lambda: any(
                    (n.name or "").endswith(want) for n in (
                        near.getChildAtIndex(0).getChildAtIndex(i)
                        for i in range(near.getChildAtIndex(0).childCount)) if n is not None))
            expect("main result untouched", w.record_count(), "-> 2 registro(s) encontrado(s)")


@scenario
def ctrl_t_shows_the_timeline_whose_bars_move_and_fill_the_dates(desktop):
    """Ctrl+T shows the timeline: a click on a bar moves the grid to that
    day, a drag over four bars fills the search's dates with their range."""
    with seeded("timeline") as inst, running_viewer(desktop, inst) as viewer:
        w = MainWindow(viewer)
        search_january(w)
        key("ctrl+t")
        panel = find(w.node, name="Linha do tempo")
        x, y, wd, h = wait_until("the timeline on screen",
                                 lambda: extents(panel) if extents(panel)[3] > 0 else None)
        # The chart's bars: 2 px frame, 48 px for the counts, one 48 px slot
        # a day (the width leaves room for all ten).
        slot = min(48, (wd - 4 - 48 - 8) / 10)
        def bar(i):
            return int(x + 2 + 48 + i * slot + slot / 2), y + h - 30
        click_at(*bar(4))
        wait_until("the fifth day current", lambda: w.detail("Data:") == "05/01/2016")
        bx, by = bar(2)
        xdotool("mousemove", "--sync", bx, by)
        xdotool("mousedown", 1)
        ex, ey = bar(5)
        xdotool("mousemove", "--sync", (bx + ex) // 2, by)
        xdotool("mousemove", "--sync", ex, ey)
        xdotool("mouseup", 1)
        wait_until("the dragged range in the date fields", lambda: (
            w.field_text("edData1"), w.field_text("edData2")) == ("03/01/2016", "06/01/2016"))
        key("alt+p")
        w.wait_record_count("-> 12 registro(s) encontrado(s)")
        key("ctrl+t")
        wait_until("the timeline hidden", lambda: extents(panel)[3] <= 0 or not any(
            n.name == "Linha do tempo" for n in [panel] if n.getState().contains(
                __import__("pyatspi").STATE_SHOWING)))


@scenario
def a_broken_installation_template_stops_printing_with_its_line(desktop):
    """LogReport.xml beside the viewer with a tag left open on line 4:
    "&Imprimir" names the file and that line, and no preview opens."""
    with Installation("template") as inst:
        inst.add_entries([("ana", "INCLUIU", "CLIENTES", "um", "M")])
        template = inst.path("LogReport.xml")
        inst.cli("template", template)
        with open(template, "rb") as f:
            lines = f.read().split(b"\n")
        lines[3] = b"<Page"
        with open(template, "wb") as f:
            f.write(b"\n".join(lines))
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            w.search_by("cbTabelas", "CLIENTES", 1)
            key("alt+i")
            text = viewer.close_message_box(APP_TITLE)
            # The fourth line is the faulty one; the reader notices on the fifth.
            if not re.search(r'Cannot read the report template ".*LogReport\.xml": Template line 4:',
                             text):
                fail(f"unexpected message: {text!r}")
            expect("grid still holds the result", w.record_count(), "-> 1 registro(s) encontrado(s)")


if __name__ == "__main__":
    run(timeout_per_scenario=120)
