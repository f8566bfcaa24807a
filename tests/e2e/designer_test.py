#!/usr/bin/env python3
"""qirlog-designer: the administrator shapes the log report on screen and
saves it; qirlog-cli's report over the same installation then follows it."""

import json
import os
import shutil
import struct
import sys
import types
import xml.etree.ElementTree as ElementTree
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qirlog_e2e import (BIN_DIR, Installation, click, click_at, expect, extents, fail,  # noqa: E402
                        find, is_focused, is_showing, key, role_name, run, running_viewer,
                        scenario, text_of, type_text, wait_until)

TITLE_PREFIX = "Modelo do relatório de log - "
MM = 3.77953  # pixels at 96 dpi: the designer's grid step and arrow-key move
# Where the page sits on the designer's canvas at zoom 1 (rulers 24 px, the
# paper 16 px in from them; the built-in template's margins 22 and 10 mm);
# each band shows under a caption strip of 15 px.
PAPER = 24 + 16
DATA_LEFT = PAPER + 22 * MM
DATA_TOP = PAPER + 10 * MM
CAPTION = 15
ENTRIES = [("ana", "INCLUIU", "CLIENTES", "nota 1", "CADASTRO"),
           ("ana", "ALTEROU", "CLIENTES", "nota 2", "CADASTRO"),
           ("bruno", "INCLUIU", "FATURAS", "nota 3", "FATURAMENTO"),
           ("bruno", "EXCLUIU", "FATURAS", "nota 4", "FATURAMENTO"),
           ("carla", "INCLUIU", "PRODUTOS", "nota 5", "ESTOQUE")]


def png_file(path, width=24, height=12):
    """A small red PNG written with zlib alone."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    rows = b"".join(b"\0" + b"\xff\x00\x00" * width for _ in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def layout(inst, name):
    """qirlog-cli's report over every entry, as its layout JSON."""
    out = inst.path(name)
    inst.cli("report", "--data1", "01011990", "--layout", out)
    with open(out, encoding="utf-8") as f:
        return json.load(f)


def band(page, name, nth=0):
    for b in page["bands"]:
        if b["name"] == name:
            if nth == 0:
                return b
            nth -= 1
    fail(f"no band {name} on the page")


class Designer:
    """qirlog-designer copied into the installation folder, so that its
    template is the installation's LogReport.xml."""

    def __init__(self, desktop, inst):
        program = inst.path("qirlog-designer")
        shutil.copy2(os.path.join(BIN_DIR, "qirlog-designer"), program)
        self.inst = inst
        self.running = running_viewer(desktop, types.SimpleNamespace(viewer=program), args=())

    def __enter__(self):
        self.process = self.running.__enter__()
        title = TITLE_PREFIX + self.inst.path("LogReport.xml")
        self.window = self.process.window(title, timeout=20)
        # Not the tab of the same name that brings it to the front.
        self.canvas = find(self.window, name="Página", where=lambda n: role_name(n) != "page tab")
        return self

    def __exit__(self, *exc):
        return self.running.__exit__(*exc)

    def click_canvas(self, x, y):
        """A click at (x, y) pixels of the canvas at zoom 1."""
        left, top, _, _ = extents(self.canvas)
        click_at(int(left + x), int(top + y))

    def field(self, name, role="text"):
        return find(self.window, role=role, name=name)

    def saved(self):
        """Ctrl+S and the file's modification, waited for."""
        path = self.inst.path("LogReport.xml")
        before = os.stat(path).st_mtime_ns if os.path.exists(path) else None
        key("ctrl+s")
        wait_until("LogReport.xml written",
                   lambda: os.path.exists(path) and os.stat(path).st_mtime_ns != before)
        wait_until("the title without the change mark",
                   lambda: not self.window.name.endswith("*"))


@scenario
def a_memo_with_a_field_and_a_picture_reach_the_printed_report(desktop):
    """Opens the built-in template; Tab to the page header, Ctrl+Shift+M adds
    a memo, its text typed with the user's field from the picker, moved by
    arrow keys; Ctrl+Shift+F adds a PNG picture; Ctrl+S saves. The report
    shows both at their places; undoing everything and saving gives the
    built-in report again."""
    with Installation("designer") as inst:
        inst.add_entries(ENTRIES)
        built_in = layout(inst, "built-in.json")
        png_file(inst.path("brasao.png"))
        with Designer(desktop, inst) as d:
            # Tab from the page selects its first object, in the page header.
            d.click_canvas(8, 8)
            key("Tab")
            key("ctrl+shift+m")
            text = d.field("Texto")
            click(text)
            type_text("Emitido por ")
            # A combo box reads as its current item: the picker is the one
            # in the "Campo" row.
            picker = find(d.window, role="combo box",
                          where=lambda n: n.parent is not None and n.parent.name == "Campo")
            click(picker)
            key("Down", "Down", "Down", "Return")  # ID, DATA, HORA, USUARIO
            wait_until("the user's field picked", lambda: picker.name == '[DBLog."USUARIO"]')
            click(find(d.window, role="push button", name="Inserir campo"))
            wait_until("the text with the field",
                       lambda: text_of(d.field("Texto")) == 'Emitido por [DBLog."USUARIO"]')
            # Back on the page: the new memo is at (1 mm, 1 mm) of the header.
            d.click_canvas(DATA_LEFT + MM + 4, DATA_TOP + CAPTION + MM + 4)
            key("Right", "Right", "Right", "Down", "Down", "shift+Right")
            key("ctrl+shift+f")
            d.process.window("Inserir figura")
            type_text(inst.path("brasao.png"))
            key("Return")
            d.process.gone("Inserir figura")
            d.click_canvas(8, 8)
            d.saved()

            report = layout(inst, "designed.json")
            header = band(report["pages"][0], "PageHeader1")
            memo = [o for o in header["objects"] if o["text"].startswith("Emitido por ")]
            expect("the memo's text", [o["text"] for o in memo], ["Emitido por ana"])
            # From (1 mm, 1 mm): three grid steps right and a pixel, two down.
            expect("the memo's place", (round(memo[0]["left"], 4), round(memo[0]["top"], 4)),
                   (round(4 * MM + 1, 4), round(3 * MM, 4)))
            pictures = [o for o in header["objects"] if o["class"] == "TbndPictureView"]
            expect("pictures in the header", len(pictures), 1)
            if not pictures[0]["picture"].startswith("png 24x12 psKeepAspect "):
                fail(f"the picture is {pictures[0]['picture']!r}")

            # Every step undone (more presses than steps change nothing).
            d.click_canvas(8, 8)
            for _ in range(14):
                key("ctrl+z")
            d.saved()
        if layout(inst, "undone.json") != built_in:
            fail("the report after undoing everything differs from the built-in one")
        with open(inst.path("LogReport.xml"), "rb") as saved:
            inst.cli("template", inst.path("built-in.xml"))
            with open(inst.path("built-in.xml"), "rb") as original:
                expect("the saved template", saved.read() == original.read(), True)


def handler_of(path, obj, event):
    """The code of `obj`'s handler of `event` in the template file."""
    for element in ElementTree.parse(path).iter("object"):
        if element.get("name") == obj:
            for handler in element.iter("handler"):
                if handler.get("event") == event:
                    return handler.text
    return None


def caret_line(node):
    """The line (from 1) of a text's caret, and whether it is at its start."""
    text = node.queryText()
    before = text.getText(0, text.caretOffset)
    return before.count("\n") + 1, before == "" or before.endswith("\n")


@scenario
def a_handler_typed_in_the_script_tab_prints_and_a_syntax_error_is_refused(desktop):
    """Alt+S brings the script tab, its "Objeto" takes the action's memo by
    its name typed, Tab goes to "Antes de imprimir" and a handler typed there
    is saved with Ctrl+S: the file holds it as typed and the report prints
    deletions its way. A third line that does not compile, Alt+P back to the
    page and Ctrl+S: the box "Error" names the memo, the handler and the
    line; the file keeps its bytes; the script tab is back with the cursor at
    the start of that line."""
    with Installation("designer-script") as inst:
        inst.add_entries(ENTRIES)
        with Designer(desktop, inst) as d:
            key("alt+s")
            owner = find(d.window, role="combo box", where=is_focused)
            type_text("Memo13")
            wait_until("Memo13 chosen", lambda: owner.name == "Memo13")
            key("Tab")
            before = d.field("Antes de imprimir")
            wait_until("the handler's editor focused", lambda: is_focused(before))
            type_text("if (DBLog.ACAO == 'EXCLUIU')")
            key("Return")
            type_text("    this.text = 'APAGOU';")
            d.saved()
            path = inst.path("LogReport.xml")
            code = "if (DBLog.ACAO == 'EXCLUIU')\n    this.text = 'APAGOU';"
            expect("the saved handler", handler_of(path, "Memo13", "beforePrint"), code)
            with open(path, "rb") as f:
                saved = f.read()

            key("Return")
            type_text("this.text = ;")
            wait_until("the change marked", lambda: d.window.name.endswith("*"))
            key("alt+p")
            wait_until("the page in front", lambda: not is_showing(before))
            key("ctrl+s")
            text = d.process.close_message_box("Error")
            if not (text.startswith("Memo13 (Antes de imprimir): SyntaxError: ")
                    and text.endswith("(line 3)")):
                fail(f"the box says {text!r}")
            with open(path, "rb") as f:
                expect("the file after the refused save", f.read() == saved, True)
            expect("the title's change mark", d.window.name.endswith("*"), True)
            wait_until("the handler's editor in front with the focus",
                       lambda: is_showing(before) and is_focused(before))
            expect("the caret", caret_line(before), (3, True))

        page = layout(inst, "scripted.json")["pages"][0]
        actions = [o["text"] for b in page["bands"] if b["name"] == "MasterData1"
                   for o in b["objects"] if o["name"] == "Memo13"]
        expect("the actions printed", actions,
               ["INCLUIU", "ALTEROU", "INCLUIU", "APAGOU", "INCLUIU"])


@scenario
def landscape_and_grouped_by_user(desktop):
    """The group header's condition becomes the user and the page landscape:
    the report's groups follow the users and its bands the wider page."""
    with Installation("designer-group") as inst:
        inst.add_entries(ENTRIES)
        expect("groups of the built-in report (one per entry)",
               sum(b["name"] == "GroupHeader1"
                   for b in layout(inst, "built-in.json")["pages"][0]["bands"]), 5)
        with Designer(desktop, inst) as d:
            # The group header's caption: below the page header (98.27 px).
            d.click_canvas(DATA_LEFT + 200, DATA_TOP + CAPTION + 98.26778 + 7)
            condition = d.field("Condição")
            click(condition)
            key("ctrl+a")
            type_text('DBLog."USUARIO"')
            key("Return")
            orientation = find(d.window, role="combo box", name="Retrato")
            click(orientation)
            key("Down", "Return")
            find(d.window, role="combo box", name="Paisagem")
            d.saved()
        page = layout(inst, "grouped.json")["pages"][0]
        expect("groups: ana, bruno, carla",
               sum(b["name"] == "GroupHeader1" for b in page["bands"]), 3)
        expect("the data band's width: 297 mm less 32 mm of margins",
               round(band(page, "MasterData1")["width"], 3), round(265 * MM, 3))


if __name__ == "__main__":
    run()
