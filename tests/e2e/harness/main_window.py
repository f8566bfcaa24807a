"""The main window's controls, as a screen reader finds them."""

from .accessible import (children, click, extents, find, is_focused, role_name, same_place,
                         text_of, walk)
from .waiting import fail, wait_until
from .xinput import key, type_text


class MainWindow:
    """The controls of the viewer's main window. The filter fields are found
    in their framed groups ("[ Data ]" holds the start and end date, ...)."""

    GROUPS = {"edData1": ("[ Data ]", 0), "edData2": ("[ Data ]", 1),
              "edHora1": ("[ Hora ]", 0), "edHora2": ("[ Hora ]", 1),
              "cbUsers": ("[ Usuário ]", 0), "cbAcao": ("[ Ação ]", 0),
              "cbTabelas": ("[ Tabela ]", 0),
              "edConteudo": ("[ Filtar pelo conteúdo do Log ]", 0)}

    def __init__(self, viewer):
        self.viewer = viewer
        self.node = viewer.main_window()

    def group(self, title):
        return find(self.node, name=title, where=lambda n: role_name(n) in ("grouping", "panel"))

    def field(self, name):
        title, index = self.GROUPS[name]
        group = self.group(title)
        fields = [n for n in children(group) if role_name(n) in ("text", "combo box", "entry")]
        if len(fields) <= index:
            fail(f"field {name} not found in {title!r}: {[role_name(n) for n in children(group)]}")
        return fields[index]

    def field_text(self, name):
        f = self.field(name)
        if role_name(f) == "combo box":
            for n in walk(f):
                if role_name(n) in ("text", "entry"):
                    return text_of(n)
            return f.name
        return text_of(f)

    def button(self, caption):
        """A push button by its caption as read out ("Pesquisar")."""
        return find(self.node, role="push button", name=caption)

    # The four navigation buttons under the list show pictures only; a
    # screen reader knows them by their names.
    NAVIGATION = ("Primeiro", "Anterior", "Próximo", "Último")

    def navigation_button(self, which):
        if which not in self.NAVIGATION:
            fail(f"no navigation button {which!r}")
        return find(self.grid().parent, role="push button", name=which)

    def grid(self):
        return find(self.node, role="table")

    def column_title(self, name):
        return find(self.grid(), role="table column header", name=name)

    def detail(self, caption):
        """The detail pane's field after the label `caption` ("Usuário:")."""
        label = find(self.node, role="label", name=caption)
        siblings = children(label.parent)
        for i, n in enumerate(siblings):
            if n == label:
                return text_of(siblings[i + 1])
        fail(f"no field after {caption!r}")

    def log_memo(self):
        """The detail pane's log text field (below the fields)."""
        label = find(self.node, role="label", name="Data:")
        memo = [n for n in children(label.parent.parent) if role_name(n) == "text"]
        if not memo:
            fail("no log text field in the detail pane")
        return memo[0]

    def log_text(self):
        return text_of(self.log_memo())

    def record_count(self):
        return find(self.node, role="label", where=lambda n: (n.name or "").startswith(
            (" -> ", "-> "))).name

    def wait_record_count(self, text, timeout=15):
        return wait_until(f"the record count {text!r}", lambda: self.record_count() == text,
                          timeout)

    def search_by(self, field, text, count):
        """Clicks into FIELD, types TEXT, presses "&Pesquisar" by its
        accelerator and waits for the count text of COUNT entries."""
        click(self.field(field))
        type_text(text)
        key("alt+p")
        self.wait_record_count(f"-> {count} registro(s) encontrado(s)")

    def has_focus(self, control):
        """Whether the keyboard focus is in `control`: a filter field's name
        ("edData1"), a button's caption or an accessible node."""
        if isinstance(control, str):
            control = self.field(control) if control in self.GROUPS else self.button(control)
        focused = self.focused()
        return focused is not None and same_place(focused, control, inside=True)

    def focused(self):
        """The control that has the keyboard focus (the innermost one)."""
        # Items of lists and tables keep a focused state of their own (the
        # current cell) while the focus is elsewhere.
        hits = [n for n in walk(self.node) if is_focused(n) and
                role_name(n) not in ("table cell", "list item", "table column header")]
        return hits[-1] if hits else None
