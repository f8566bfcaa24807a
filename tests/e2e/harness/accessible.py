"""Reading what is on screen: controls over the accessibility bus."""

from .waiting import fail, wait_until
from .xinput import click_at


def role_name(node):
    return node.getRoleName()


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node):
    """The node and everything below it, depth first. Of a table only its
    titles are visited: its cells can be thousands, each a call to the
    program (read them through the detail pane, as a user does)."""
    yield node
    if role_name(node) == "table":
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None or role_name(child) == "table cell":
                break
            yield child
        return
    for child in children(node):
        if child is not None:
            yield from walk(child)


def text_of(node):
    """What a screen reader reads out for a control: the text of an editable
    field, otherwise its name."""
    try:
        t = node.queryText()
        return t.getText(0, -1)
    except NotImplementedError:
        pass
    except Exception:
        pass
    return node.name


def is_showing(node):
    import pyatspi
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def is_focused(node):
    import pyatspi
    try:
        return node.getState().contains(pyatspi.STATE_FOCUSED)
    except Exception:
        return False


def is_enabled(node):
    import pyatspi
    return node.getState().contains(pyatspi.STATE_ENABLED)


def extents(node):
    import pyatspi
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def same_place(node, other, inside=False):
    """Whether two nodes are the same control on screen (or `node` lies
    inside `other`): wrappers of one control need not be the same object."""
    if role_name(node) != role_name(other) and not inside:
        return False
    x, y, w, h = extents(node)
    ox, oy, ow, oh = extents(other)
    if not inside:
        return (x, y, w, h) == (ox, oy, ow, oh)
    return ox <= x and oy <= y and x + w <= ox + ow and y + h <= oy + oh


def click(node, button=1):
    """A mouse click in the middle of the control, where it is on screen."""
    x, y, w, h = extents(node)
    if w <= 0 or h <= 0:
        fail(f"{role_name(node)} {node.name!r} has no place on screen")
    click_at(x + w // 2, y + h // 2, button)


def visible_texts(node):
    """Every non-empty text shown in a window, in tree order."""
    out = []
    for n in walk(node):
        if n is node:
            continue
        t = text_of(n)
        if t and role_name(n) not in ("push button", "filler", "panel"):
            out.append(t)
    return out


def find(root, role=None, name=None, where=None, timeout=5):
    """The first control below `root` with that role and name (exact), and
    for which where(node) holds."""
    def probe():
        for n in walk(root):
            if role is not None and role_name(n) != role:
                continue
            if name is not None and n.name != name:
                continue
            if where is not None and not where(n):
                continue
            return n
        return None
    return wait_until(f"{role or 'control'} {name!r}", probe, timeout)


def find_all(root, role=None, name=None):
    return [n for n in walk(root)
            if (role is None or role_name(n) == role) and (name is None or n.name == name)]
