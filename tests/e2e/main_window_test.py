#!/usr/bin/env python3
"""The main window as a user meets it: filter fields, the buttons and their
accelerators, the refusals, the result list and "&Sair"."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qirlog_e2e import (APP_TITLE, ATTENTION, MAIN_TITLE, Installation, MainWindow,  # noqa: E402
                        allowed_actions, click, client_size, expect, extents, frame_extents,
                        key, run, running_viewer, scenario, type_text, wait_until, window_id,
                        window_states, xdotool)

# Three entries whose user, action and table the lists will offer.
ENTRIES = [
    ("ana", "INCLUIU", "CLIENTES", "cliente 1 incluído", "CADASTRO"),
    ("bruno", "ALTEROU", "CLIENTES", "cliente 1 alterado", "CADASTRO"),
    ("carla", "INCLUIU", "NOTAS", "nota 7 incluída", "FATURA"),
]


@scenario
def enter_up_down_move_through_the_fields(desktop):
    """Enter, Down and Up move the focus through the filter fields; Up in the
    start date wraps to the log text."""
    with Installation("keys") as inst, running_viewer(desktop, inst) as viewer:
        w = MainWindow(viewer)
        wait_until("the focus in the start date", lambda: w.has_focus("edData1"))
        order = ["edData2", "edHora1", "edHora2", "cbUsers", "cbAcao", "cbTabelas", "edConteudo"]
        for i, name in enumerate(order):
            key("Return" if i % 2 == 0 else "Down")
            wait_until(f"the focus in {name}", lambda: w.has_focus(name))
        key("Return")
        wait_until("the focus on Pesquisar", lambda: w.has_focus("Pesquisar"))
        # No search started on the way: the count is the first one.
        expect("count", w.record_count(), " -> 0 registros encontrados")
        for name in reversed(order):
            key("Up")
            wait_until(f"the focus back in {name}", lambda: w.has_focus(name))
        key("Up")  # edData2 -> edData1
        key("Up")  # edData1 wraps to the log text
        wait_until("the focus in the log text", lambda: w.has_focus(w.log_memo()))


@scenario
def each_search_refusal_shows_its_box(desktop):
    """Alt+P with nothing given, then with each invalid date or time: the box
    says why, and the focus goes to the field at fault."""
    cases = [
        # (field, typed, message)
        (None, None, "Informe algum parâmetro para a pesquisa!"),
        ("edData1", "12", "Data inicial inválida!"),
        ("edData2", "31022016", "Data final inválida!"),
        ("edHora1", "2500", "Hora inicial inválida!"),
        ("edHora2", "12", "Hora final inválida!"),
    ]
    with Installation("refusals") as inst, running_viewer(desktop, inst) as viewer:
        w = MainWindow(viewer)
        for field, typed, message in cases:
            key("alt+n")  # "&Nova Pesquisa": empty fields, focus in the start date
            if field:
                click(w.field(field))
                key("Home")
                type_text(typed)
            key("alt+p")
            expect(f"box for {typed!r} in {field}", viewer.close_message_box(ATTENTION), message)
            if field:
                wait_until(f"the focus in {field}", lambda: w.has_focus(field))
            viewer.no_window("Aguarde...", settle=0.3)
        expect("count", w.record_count(), " -> 0 registros encontrados")


@scenario
def search_by_keys_and_browse_with_the_navigation_buttons(desktop):
    """Types a content, presses Enter to reach "&Pesquisar" and Enter again;
    then the four navigation buttons and a click on the "ACAO" title."""
    with Installation("search") as inst:
        inst.add_entries(ENTRIES)
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            click(w.field("edConteudo"))
            type_text("cliente")
            key("Return")  # to "&Pesquisar", no search yet
            wait_until("the focus on Pesquisar", lambda: w.has_focus("Pesquisar"))
            expect("count before the search", w.record_count(), " -> 0 registros encontrados")
            key("Return")
            w.wait_record_count("-> 2 registro(s) encontrado(s)")
            user = lambda: w.detail("Usuário:")
            wait_until("ana in the detail", lambda: user() == "ana")
            expect("log text", w.log_text(), "cliente 1 incluído")
            for button, who in (("Último", "bruno"), ("Anterior", "ana"), ("Próximo", "bruno"),
                                ("Primeiro", "ana")):
                click(w.navigation_button(button))
                wait_until(f"{who} after {button}", lambda: user() == who)
            # Every entry, sorted by a click on the action's title: ALTEROU
            # (bruno) comes first.
            key("alt+n")
            type_text("01011990")
            key("alt+p")
            w.wait_record_count("-> 3 registro(s) encontrado(s)")
            wait_until("ana first in load order", lambda: user() == "ana")
            click(w.column_title("ACAO"))
            click(w.navigation_button("Primeiro"))
            wait_until("bruno first after sorting by ACAO", lambda: user() == "bruno")


@scenario
def typed_letter_case_is_searched_as_typed(desktop):
    """Types "incluiu" where the list holds "INCLUIU", Enter, then clicks
    "&Pesquisar": nothing is found and the field still reads "incluiu"."""
    with Installation("case") as inst:
        inst.add_entries(ENTRIES)
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            click(w.field("cbAcao"))
            type_text("incluiu")
            key("Return")
            click(w.button("Pesquisar"))
            w.wait_record_count("-> 0 registro(s) encontrado(s)")
            expect("action field", w.field_text("cbAcao"), "incluiu")
            click(w.field("cbAcao"))
            key("ctrl+a")
            type_text("INCLUIU")
            key("Tab")
            click(w.button("Pesquisar"))
            w.wait_record_count("-> 2 registro(s) encontrado(s)")


@scenario
def nova_pesquisa_clears_the_filters_and_keeps_the_result(desktop):
    """Alt+N after a search: empty fields, the count of the last search."""
    with Installation("nova") as inst:
        inst.add_entries(ENTRIES)
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            w.search_by("edConteudo", "nota", 1)
            click(w.button("Nova Pesquisa"))
            wait_until("empty content", lambda: w.field_text("edConteudo") == "")
            expect("start date", w.field_text("edData1"), "//")  # the blanks are not read out
            expect("count", w.record_count(), "-> 1 registro(s) encontrado(s)")
            wait_until("the focus in the start date", lambda: w.has_focus("edData1"))


@scenario
def the_border_cannot_be_dragged_but_the_window_maximises(desktop):
    """Double-clicks the title of the maximised window to restore it, drags
    its bottom-right corner: the size stays; a double click on the title
    maximises it again."""
    with Installation("border", create_database=False) as inst, \
            running_viewer(desktop, inst) as viewer:
        w = MainWindow(viewer)
        # No database: the show step says so; the window stays.
        viewer.close_message_box(APP_TITLE, timeout=30)
        wid = window_id(MAIN_TITLE)
        wait_until("a maximised window", lambda: "maximized_horz" in window_states(wid))
        x, y, width, height = extents(w.node)
        left, right, top, bottom = frame_extents(wid)
        xdotool("mousemove", "--sync", x + width // 2, y - top // 2)
        xdotool("click", "--repeat", 2, "--delay", 80, 1)
        wait_until("the window restored", lambda: not window_states(wid) & {"maximized_horz"})
        wait_until("the designed size", lambda: extents(w.node)[2:] == (853, 548))
        x, y, width, height = extents(w.node)
        left, right, top, bottom = frame_extents(wid)
        expect("maximise allowed", "maximize_horz" in wait_until(
            "the window manager's allowed actions", lambda: allowed_actions(wid)), True)
        # The window manager resizes the window under the drag (the
        # button held, the pointer nudged until it has); the window goes
        # back to its designed size once the button is let go.
        corner = (x + width + right - 2, y + height + bottom - 2)
        target = (corner[0] + 150, corner[1] + 100)
        xdotool("mousemove", "--sync", *corner)
        xdotool("mousedown", 1)
        try:
            for i in range(1, 9):
                xdotool("mousemove", "--sync", corner[0] + (target[0] - corner[0]) * i // 8,
                        corner[1] + (target[1] - corner[1]) * i // 8)
            nudge = [0]

            def resized():
                nudge[0] ^= 1
                xdotool("mousemove", "--sync", target[0] + nudge[0], target[1])
                return client_size(wid)[0] > 853
            wait_until("the drag resizing the window", resized)
        finally:
            xdotool("mouseup", 1)
        wait_until("the designed size again", lambda: extents(w.node)[2:] == (853, 548))
        x, y, width, height = extents(w.node)
        xdotool("mousemove", "--sync", x + width // 2, y - top // 2)
        xdotool("click", "--repeat", 2, "--delay", 80, 1)
        wait_until("maximised again", lambda: "maximized_horz" in window_states(wid))
        wait_until("the whole screen", lambda: extents(w.node)[2] > 853)


@scenario
def sair_ends_the_program(desktop):
    """Clicks "&Sair" while a result is shown: the program ends, exit code 0."""
    with Installation("sair") as inst:
        inst.add_entries(ENTRIES)
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            key("alt+n")
            type_text("01011990")
            key("alt+p")
            w.wait_record_count("-> 3 registro(s) encontrado(s)")
            click(w.button("Sair"))
            expect("exit code", viewer.wait_exit(), 0)


@scenario
def alt_s_ends_the_program(desktop):
    """Alt+S from the start date: the program ends without a question."""
    with Installation("alt-s") as inst, running_viewer(desktop, inst) as viewer:
        MainWindow(viewer)
        key("alt+s")
        expect("exit code", viewer.wait_exit(), 0)


if __name__ == "__main__":
    run()
