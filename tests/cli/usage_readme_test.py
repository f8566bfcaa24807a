#!/usr/bin/env python3
"""The README's "qirlog-cli" section (and so the manual page made from it)
against what qirlog-cli prints: its synopsis holds exactly the usage lines
of the commands' --help, and its filter table names every filter option.

usage: usage_readme_test.py QIRLOG_CLI README.md
"""
import re
import subprocess
import sys


def run(cli, *args):
    return subprocess.run([cli, *args], check=True, capture_output=True, text=True).stdout


def usage_lines(help_text):
    """The usage lines at the top of a --help, each with its continuations
    joined by one blank."""
    lines = []
    for line in help_text.splitlines():
        if line.startswith("usage: qirlog-cli ") or line.startswith("       qirlog-cli "):
            lines.append(line.split("qirlog-cli ", 1)[1].strip())
        elif line.startswith("        ") and lines:
            lines[-1] += " " + line.strip()
        else:
            break
    return lines


def readme_section(path):
    with open(path, encoding="utf-8") as f:
        text = f.read().splitlines()
    start = text.index("## qirlog-cli") + 1
    end = next(i for i in range(start, len(text)) if text[i].startswith("## "))
    return text[start:end]


def readme_synopsis(section):
    """The section's first indented block, continuations joined."""
    lines = []
    for line in section:
        if not line.strip():
            if lines:
                break
            continue
        if line.startswith("    qirlog-cli "):
            lines.append(line[len("    qirlog-cli "):].strip())
        elif line.startswith("     ") and lines:
            lines[-1] += " " + line.strip()
        else:
            break
    return lines


def main():
    cli, readme = sys.argv[1], sys.argv[2]
    failures = []
    overview = run(cli, "--help")
    commands = re.findall(r"^  (\S+) ", overview.split("commands:", 1)[1], re.M)
    printed = [u for u in usage_lines(overview) if "COMMAND [ARGS]" not in u]
    for command in commands:
        lines = usage_lines(run(cli, command, "--help"))
        if not lines:
            failures.append(f"{command} --help prints no usage line")
        printed += lines
    section = readme_section(readme)
    documented = readme_synopsis(section)
    for line in printed:
        if line not in documented:
            failures.append(f"--help prints, the README lacks: qirlog-cli {line}")
    for line in documented:
        if line not in printed:
            failures.append(f"the README shows, --help does not print: qirlog-cli {line}")

    # Every filter option of the help in the README's filter table.
    filters_help = run(cli, "sql", "--help").split("Filters (", 1)[1]
    options = re.findall(r"^  (--[a-z0-9-]+) ", filters_help, re.M)
    start = section.index("### Filters")
    end = next(i for i in range(start + 1, len(section)) if section[i].startswith("### "))
    table = "\n".join(section[start:end])
    if not options:
        failures.append("sql --help lists no filter option")
    for option in options:
        if f"`{option}`" not in table:
            failures.append(f"the README's filter table lacks {option}")

    for f in failures:
        print("FAIL " + f)
    print(f"{len(printed)} usage lines, {len(options)} filter options compared")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
