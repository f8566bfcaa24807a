#!/usr/bin/env python3
"""A search over a large log says how far it is and can be stopped: the wait
window counts the rows loaded so far, Escape (or its "Cancelar", by
keyboard) stops the load, and the grid and the count keep the result they
showed before; the next search works."""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qirlog_e2e import (Installation, MainWindow, click, expect, fail, find, is_focused, key,  # noqa: E402
                        role_name, run, running_viewer, scenario, type_text, wait_until, walk)

# Enough entries that loading every one takes the viewer seconds: the test
# reads the count and presses a key well before the end.
ENTRIES = 400000
WAIT_TITLE = "Aguarde..."
PROGRESS = re.compile(r"Pesquisando\.\.\. (\d{1,3}(?:\.\d{3})*) registros? carregados?")
COUNT = re.compile(r"-> (\d+) registro\(s\) encontrado\(s\)")


def search_day(w, typed_date):
    """Searches the entries of one day (ddmmyyyy); returns the count text
    once the grid shows that day's rows."""
    key("alt+n")
    wait_until("the focus in the start date", lambda: w.has_focus("edData1"))
    type_text(typed_date)
    key("Tab")
    type_text(typed_date)
    key("alt+p")
    day = f"{typed_date[:2]}/{typed_date[2:4]}/{typed_date[4:]}"
    wait_until(f"the rows of {day} in the grid",
               lambda: COUNT.fullmatch(w.record_count()) and grid_rows(w) > 0 and
               day in first_row_cells(w), timeout=30)
    return w.record_count()


def grid_rows(w):
    return w.grid().queryTable().nRows


def first_row_cells(w):
    table = w.grid().queryTable()
    return [table.getAccessibleAt(0, c).name for c in range(table.nColumns)]


def start_whole_log_search(viewer, w):
    """Every entry (content "%"); returns the wait window once it counts
    rows, and the count it read."""
    key("alt+n")
    wait_until("the focus in the start date", lambda: w.has_focus("edData1"))
    click(w.field("edConteudo"))
    wait_until("the focus in the content", lambda: w.has_focus("edConteudo"))
    type_text("%")
    key("alt+p")
    wait = viewer.window(WAIT_TITLE, timeout=20)

    def counted():
        for n in walk(wait):
            m = PROGRESS.fullmatch(n.name or "") if role_name(n) == "label" else None
            if m and int(m.group(1).replace(".", "")) > 0:
                return int(m.group(1).replace(".", ""))
        return None
    rows = wait_until("the wait window counting rows", counted, timeout=20)
    if rows >= ENTRIES:
        fail(f"the search had loaded every row ({rows}) before it could be stopped")
    return wait, rows


def shown_entry(w):
    """The detail pane: the current entry's user, date and log text."""
    return (w.detail("Usuário:"), w.detail("Data:"), w.log_text())


def expect_previous_result(viewer, w, count, rows, cells, entry):
    viewer.gone(WAIT_TITLE, timeout=10)
    expect("the count after the stop", w.record_count(), count)
    expect("the grid's rows after the stop", grid_rows(w), rows)
    expect("the first row after the stop", first_row_cells(w), cells)
    expect("the detail pane after the stop", shown_entry(w), entry)
    find(w.node, role="label", name=" -> Pesquisa cancelada")


@scenario
def escape_stops_a_long_search_and_the_previous_result_stays(desktop):
    """Searches one day, then every entry; reads the rows loaded in the wait
    window, presses Escape: the day's rows and count stay. Again with Enter
    on "Cancelar". Then another day's search runs."""
    with Installation("search-cancel") as inst:
        inst.cli("seed", str(ENTRIES), "--from", "2016-01-01", "--to", "2016-12-31")
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            count = search_day(w, "01012016")
            rows = grid_rows(w)
            expect("the grid's rows", rows, int(COUNT.fullmatch(count).group(1)))
            cells = first_row_cells(w)
            entry = shown_entry(w)
            if not entry[2]:
                fail("the detail pane shows no log text")

            wait, _ = start_whole_log_search(viewer, w)
            key("Escape")
            expect_previous_result(viewer, w, count, rows, cells, entry)

            wait, _ = start_whole_log_search(viewer, w)
            cancel = find(wait, role="push button", name="Cancelar")
            wait_until("the focus on Cancelar", lambda: is_focused(cancel))
            key("Return")
            expect_previous_result(viewer, w, count, rows, cells, entry)

            other = search_day(w, "02012016")
            wait_until("the notice of the stop gone", lambda: not [
                n for n in walk(w.node) if role_name(n) == "label" and
                n.name == " -> Pesquisa cancelada"])
            expect("the grid's rows of the next search", grid_rows(w),
                   int(COUNT.fullmatch(other).group(1)))


if __name__ == "__main__":
    run()
