#!/usr/bin/env python3
"""Writes the manual page qirlog-cli(1) from the README's "qirlog-cli" section,
so that the command's reference is written once, in the README.

usage: readme_manpage.py README.md VERSION OUTPUT

The section runs from the heading "## qirlog-cli" to the next "## " heading.
Its first indented block is the synopsis; "### " headings become sections;
tables become tagged paragraphs (first column the tag); "- " items become
bullets; indented and fenced blocks are set unfilled. Output is written whole
or not at all.
"""
import os
import re
import sys
import tempfile

SECTION = "## qirlog-cli"


class ManPageError(Exception):
    pass


def read_section(readme_path):
    with open(readme_path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    try:
        start = lines.index(SECTION) + 1
    except ValueError:
        raise ManPageError(f'{readme_path} has no heading "{SECTION}"')
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("## ")), len(lines))
    return lines[start:end]


def escape(text):
    """Roff escapes for running text: backslashes and the hyphens of options."""
    return text.replace("\\", "\\e")


def inline(text):
    """Markdown code spans become bold; the README's build path becomes the
    installed command, which is on the PATH."""
    text = text.replace("build/bin/qirlog-cli", "qirlog-cli")
    out = []
    for i, part in enumerate(re.split(r"`([^`]*)`", text)):
        part = escape(part)
        if i % 2:
            out.append("\\fB" + part.replace("-", "\\-") + "\\fR")
        else:
            out.append(part)
    return "".join(out)


def line(text):
    """A line of running text that roff cannot take for a request."""
    return "\\&" + text if text[:1] in (".", "'") else text


def verbatim(text):
    text = escape(text.replace("build/bin/qirlog-cli", "qirlog-cli")).replace("-", "\\-")
    return line(text)


def table_cells(row):
    return [c.strip() for c in row.strip().strip("|").split("|")]


def convert(section, version):
    out = [
        f'.TH QIRLOG\\-CLI 1 "" "qirlog {version}" "User Commands"',
        ".SH NAME",
        "qirlog\\-cli \\- search, data packet and report of the audit log, headless",
    ]
    i = 0
    n = len(section)
    synopsis_done = False
    started_description = False

    def begin_description():
        nonlocal started_description
        if not started_description:
            out.append(".SH DESCRIPTION")
            started_description = True

    while i < n:
        text = section[i]
        if not text.strip():
            i += 1
            continue
        if text.startswith("    "):
            block = []
            while i < n and (section[i].startswith("    ") or not section[i].strip()):
                block.append(section[i][4:])
                i += 1
            while block and not block[-1].strip():
                block.pop()
            if not synopsis_done:
                out.append(".SH SYNOPSIS")
                synopsis_done = True
            else:
                begin_description()
            out += [".PP", ".nf"] + [verbatim(b) for b in block] + [".fi"]
            continue
        if text.startswith("```"):
            i += 1
            block = []
            while i < n and not section[i].startswith("```"):
                block.append(section[i])
                i += 1
            i += 1
            begin_description()
            out += [".PP", ".nf"] + [verbatim(b) for b in block] + [".fi"]
            continue
        if text.startswith("### "):
            started_description = True
            out.append('.SH "' + text[4:].strip().upper() + '"')
            i += 1
            continue
        begin_description()
        if text.startswith("|"):
            rows = []
            while i < n and section[i].startswith("|"):
                rows.append(table_cells(section[i]))
                i += 1
            # The header row and its rule name the columns; the rows speak
            # for themselves.
            for cells in rows[2:]:
                out += [".TP", inline(cells[0]), line(" \\(em ".join(inline(c) for c in cells[1:]))]
            continue
        if text.startswith("- "):
            while i < n and section[i].startswith("- "):
                item = [section[i][2:]]
                i += 1
                while i < n and section[i].startswith("  ") and section[i].strip():
                    item.append(section[i].strip())
                    i += 1
                # Joined first: a code span may run over a line break.
                out += [".IP \\(bu 2", line(inline(" ".join(item)))]
            continue
        paragraph = []
        while i < n and section[i].strip() and not section[i].startswith(("    ", "|", "- ", "```", "#")):
            paragraph.append(section[i].strip())
            i += 1
        out += [".PP", line(inline(" ".join(paragraph)))]
    if not synopsis_done:
        raise ManPageError("the qirlog-cli section has no indented synopsis block")
    return "\n".join(out) + "\n"


def write_whole(path, text):
    folder = os.path.dirname(os.path.abspath(path))
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".qirlog-cli.1.")
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(temp, 0o644)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def main(argv):
    if len(argv) != 4:
        print("usage: readme_manpage.py README.md VERSION OUTPUT", file=sys.stderr)
        return 64
    try:
        write_whole(argv[3], convert(read_section(argv[1]), argv[2]))
    except (OSError, ManPageError) as e:
        print(f"readme_manpage: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
