#!/usr/bin/env python3
""""&Exportar XML" in its four outcomes, and a search pressed twice."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qirlog_e2e import (APP_TITLE, Installation, MainWindow, click, expect, fail,  # noqa: E402
                        key, run, running_viewer, scenario, type_text, wait_until)

ENTRIES = [
    ("ana", "INCLUIU", "CLIENTES", "cliente 1 incluído", "CADASTRO"),
    ("bruno", "ALTEROU", "CLIENTES", "cliente 1 alterado\r\nsegunda linha", "CADASTRO"),
    ("carla", "EXCLUIU", "CLIENTES", "cliente 1 excluído", ""),
]


def search_content(w, text, count):
    click(w.field("edConteudo"))
    key("ctrl+a")
    type_text(text)
    key("alt+p")
    w.wait_record_count(f"-> {count} registro(s) encontrado(s)")


@scenario
def exportar_xml_does_nothing_without_rows(desktop):
    """Alt+E before any search and after a search that found nothing: no box,
    no file."""
    with Installation("xml-none") as inst:
        inst.add_entries(ENTRIES)
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            key("alt+e")
            viewer.no_window(APP_TITLE, settle=1.5)
            search_content(w, "nada disso", 0)
            click(w.button("Exportar XML"))
            viewer.no_window(APP_TITLE, settle=1.5)
            expect("Log.xml written", os.path.exists(inst.path("Log.xml")), False)


@scenario
def exportar_xml_with_texts_still_pending_is_refused(desktop):
    """Alt+E right after a search of three entries, only the first one shown:
    the error box, no file."""
    with Installation("xml-pending") as inst:
        inst.add_entries(ENTRIES)
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            search_content(w, "cliente", 3)
            key("alt+e")
            expect("error", viewer.close_message_box(APP_TITLE),
                   "Delayed fetching not supported for XML.")
            expect("Log.xml written", os.path.exists(inst.path("Log.xml")), False)


@scenario
def exportar_xml_after_every_row_was_shown_writes_log_xml(desktop):
    """Shows every row with the navigation buttons, sorts by user, clicks
    "&Exportar XML": the box names Log.xml beside the executable, whose bytes
    are those of qirlog-cli search --xml for the same search."""
    with Installation("xml-written") as inst:
        inst.add_entries(ENTRIES)
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            search_content(w, "cliente", 3)
            click(w.navigation_button("Último"))
            wait_until("carla shown", lambda: w.detail("Usuário:") == "carla")
            click(w.navigation_button("Anterior"))
            wait_until("bruno shown", lambda: w.detail("Usuário:") == "bruno")
            click(w.column_title("USUARIO"))
            click(w.button("Exportar XML"))
            expect("information", viewer.close_message_box(APP_TITLE),
                   "Arquivo Gerado em : " + inst.path("Log.xml"))
            with open(inst.path("Log.xml"), "rb") as f:
                written = f.read()
            cli_file = inst.path("cli.xml")
            inst.cli("search", "--conteudo", "cliente", "--xml", cli_file)
            with open(cli_file, "rb") as f:
                expect("Log.xml as qirlog-cli writes it", written, f.read())
            if "segunda linha".encode() in written or b"<ROW" not in written:
                fail("the log texts are not in Base64 rows")
            expect("folder", sorted(n for n in os.listdir(inst.dir) if n.startswith("Log")),
                   ["Log.xml"])


@scenario
def exportar_xml_that_cannot_create_its_file_says_so(desktop):
    """Alt+E when Log.xml cannot be created (a folder of that name stands
    where the file goes): the error names the file, nothing else changes."""
    with Installation("xml-refused") as inst:
        inst.add_entries(ENTRIES[:1])
        os.mkdir(inst.path("Log.xml"))
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            search_content(w, "cliente", 1)
            key("alt+e")
            text = viewer.close_message_box(APP_TITLE)
            prefix = f'Cannot create file "{inst.path("Log.xml")}". '
            if not text.startswith(prefix) or len(text) <= len(prefix) + 1:
                fail(f"error box: {text!r}")
            expect("still a folder", os.path.isdir(inst.path("Log.xml")), True)
            expect("program running", viewer.running(), True)
            expect("count", w.record_count(), "-> 1 registro(s) encontrado(s)")


@scenario
def pesquisar_pressed_twice_leaves_no_wait_window(desktop):
    """Presses Alt+P twice in a row over five thousand entries: one search
    runs, and no wait window stays on screen."""
    with Installation("twice") as inst:
        inst.cli("seed", "5000")
        with running_viewer(desktop, inst) as viewer:
            w = MainWindow(viewer)
            type_text("01011990")
            key("alt+p", "alt+p", "alt+p")
            wait_until("a count", lambda: w.record_count().startswith("-> "), timeout=60)
            wait_until("the wait window to go",
                       lambda: all(x.name != "Aguarde..." for x in viewer.windows()), timeout=10)
            viewer.no_window("Aguarde...", settle=2)
            expect("count", w.record_count(), "-> 5000 registro(s) encontrado(s)")


if __name__ == "__main__":
    run()
