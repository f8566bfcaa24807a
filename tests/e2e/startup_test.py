#!/usr/bin/env python3
"""Starting the viewer: the first run without qir.ini, a start without the
launch token, and a second start while one runs."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qirlog_e2e import (APP_TITLE, ATTENTION, LAUNCH_TOKEN, MAIN_TITLE, Installation,  # noqa: E402
                        Viewer, click, expect, fail, find, key, run, running_viewer, scenario,
                        text_of, type_text, wait_until, window_id, window_states, xdotool)

CONFIG_TITLE = "Configuração de Conexão"


def config_field(dialog, group):
    box = find(dialog, name=group, where=lambda n: n.getRoleName() in ("panel", "grouping"))
    return find(box, role="text")


def status_text(dialog):
    def probe():
        for n in find_labels(dialog):
            t = text_of(n)
            if t.startswith(("Aguarde", "Conex", "Configura")) and "ainda" not in t:
                return t
        return None
    return probe()


def find_labels(dialog):
    from qirlog_e2e import walk
    return [n for n in walk(dialog) if n.getRoleName() == "label"]


@scenario
def first_run_without_qir_ini_tests_saves_and_opens_the_main_window(desktop):
    """Starts without qir.ini: the configuration dialog; types the server and
    the folder, "&Testar Conexão", "&Salvar Configuração", "&Fechar": system.ini
    holds both, and the main window opens."""
    with Installation("first-run", write_ini=False) as inst, \
            running_viewer(desktop, inst) as viewer:
        dialog = viewer.window(CONFIG_TITLE, timeout=20)
        save = find(dialog, role="push button", name="Salvar Configuração")
        expect("save enabled before a test", save.getState().contains(
            desktop.atspi.STATE_ENABLED), False)
        click(config_field(dialog, "[ IP ou NOME do Servidor ]"))
        type_text("localhost")
        folder = inst.base + "/VDM_DADOS"
        click(config_field(dialog, "[ Caminho do Banco de Dados de Log ]"))
        type_text(folder)
        click(find(dialog, role="push button", name="Testar Conexão"))
        wait_until("the connection", lambda: (status_text(dialog) or "").startswith(
            "Conexão estabelecida em "), timeout=30)
        # The test appended the separator to the folder, on screen too.
        expect("folder field", text_of(config_field(
            dialog, "[ Caminho do Banco de Dados de Log ]")), folder + "/")
        click(find(dialog, role="push button", name="Salvar Configuração"))
        wait_until("the save", lambda: status_text(dialog) == "Configuração salva com sucesso...")
        with open(inst.path("system.ini"), "rb") as f:
            ini = f.read().decode("cp1252")
        for line in ("[SYSTEM]", "Servidor=localhost", f"Caminho={folder}/"):
            if line not in ini:
                fail(f"system.ini lacks {line!r}: {ini!r}")
        click(find(dialog, role="push button", name="Fechar"))
        viewer.gone(CONFIG_TITLE)
        # qir.ini is still missing (the dialog writes system.ini only): the
        # show step cannot reach the database and says so; the window stays.
        viewer.main_window()
        if not viewer.close_message_box(APP_TITLE, timeout=30):
            fail("an empty error box")
        expect("running", viewer.running(), True)
        viewer.main_window()


@scenario
def first_run_closed_without_saving_ends_the_program(desktop):
    """Starts without qir.ini and presses "&Fechar" at once: the refusal box,
    then the program ends."""
    with Installation("first-run-closed", create_database=False, write_ini=False) as inst, \
            running_viewer(desktop, inst) as viewer:
        dialog = viewer.window(CONFIG_TITLE, timeout=20)
        click(find(dialog, role="push button", name="Fechar"))
        text = viewer.close_message_box(ATTENTION)
        expect("refusal", text, "A Configuração de Conexão do Sistema de Log não foi efetuada. "
               "O Sistema será finalizado!\n\nTente novamente!")
        # It ends by itself, as a program that was told to end does: code 0.
        expect("exit code", viewer.wait_exit(), 0)
        expect("main window shown", os.path.exists(inst.path("system.ini")), False)


@scenario
def start_without_the_launch_token_is_refused(desktop):
    """Starts the viewer by hand, without the suite's token: the refusal box,
    then the program ends."""
    with Installation("no-token", create_database=False) as inst, \
            running_viewer(desktop, inst, args=()) as viewer:
        expect("refusal", viewer.close_message_box(ATTENTION, timeout=20),
               "Este módulo só pode ser executado pelo módulo Principal do sistema!")
        expect("exit code", viewer.wait_exit(), 0)


@scenario
def second_start_hands_over_to_the_running_viewer(desktop):
    """With DataCenter=1, a second start while the viewer runs ends at once
    and the running one stays."""
    with Installation("single") as inst:
        inst.write_ini("DataCenter=1\r\n")
        with running_viewer(desktop, inst) as first:
            first.main_window()
            # Minimised, so that the hand-over shows: the running viewer
            # restores its window.
            wid = window_id(MAIN_TITLE)
            xdotool("windowminimize", wid)
            wait_until("the window minimised", lambda: "hidden" in window_states(wid))
            second = Viewer(desktop, inst)
            try:
                expect("second start's exit code", second.wait_exit(20), 0)
            finally:
                second.stop()
            wait_until("the first viewer's window restored",
                       lambda: "hidden" not in window_states(wid))
            expect("first still running", first.running(), True)
            first.main_window()
        # With DataCenter=0 two may run side by side.
        inst.write_ini("DataCenter=0\r\n")
        with running_viewer(desktop, inst) as one, running_viewer(desktop, inst) as two:
            one.main_window()
            two.main_window()
            expect("both running", (one.running(), two.running()), (True, True))


if __name__ == "__main__":
    run()
