#!/usr/bin/env python3
"""Checks the layers of src/: each folder includes only from the folders below
it, nothing outside src/app includes from src/app, and no headless library
reaches Qt Widgets through what it links.

Usage: layer_check.py SOURCE_DIR LINK_CLOSURES_FILE
"""
import os
import re
import sys

# Each folder and the folders it builds on directly; what those build on is
# allowed too. src/app (main() and start-up) is the top: nothing lists it.
BUILDS_ON = {
    "core": [],
    "search": ["core"],
    "resultset": ["core"],
    "data": ["search", "resultset"],
    "index": ["data"],
    # File formats that know nothing of reports (src/formats/README.md).
    "formats": ["core"],
    # The report's rooms (src/report/README.md draws them).
    "report/template": ["core"],
    "report/text": ["report/template"],
    "report/prepared": ["report/text"],
    "report/script": ["report/template"],
    "report/engine": ["report/prepared", "report/script", "resultset"],
    "report/render": ["report/prepared"],
    "report/export": ["report/engine", "report/render", "formats"],
    "report/preview": ["report/export"],
    "resultexport": ["resultset", "formats"],
    "timeline": ["resultset"],
    "ui": ["report/preview", "resultexport", "timeline", "data"],
    "cli": ["index", "resultexport", "timeline", "report/export"],
    "designer/model": ["report/engine"],
    "designer": ["designer/model", "report/preview", "data"],
    "app": ["ui", "index"],
}

# Includes that run up between two rooms of one library, each with its
# reason. The template's XML reader fills the report component and its writer
# reads one; a run saves its template through the same XML to put it back.
ROOM_MEETINGS = {
    "report/template": {"report/engine/TbndReport.h"},
}

# Folders whose libraries must run without a display.
HEADLESS_LIBRARIES = [
    "qirlog_core", "qirlog_search", "qirlog_resultset", "qirlog_data", "qirlog_index", "qirlog_formats",
    "qirlog_report", "qirlog_report_render", "qirlog_report_export", "qirlog_resultexport", "qirlog_timeline",
    "qirlog_cli", "qirlog_app", "qirlog_designer_model",
]
WIDGET_LIBRARIES = {"Qt6::Widgets", "Qt6::PrintSupport"}

# Libraries that must not reach the report machinery through what they link:
# the file formats stand on core alone, and writing a whole result as CSV or a
# workbook needs no report engine, fonts or picture codecs.
REPORT_FREE_LIBRARIES = ["qirlog_formats", "qirlog_resultexport"]
REPORT_LIBRARY_PREFIX = "qirlog_report"

# Folders outside src/ whose files may include from src/app: the tests of the
# start-up itself.
APP_TEST_FOLDERS = ("tests/app/",)
CHECKED_OUTSIDE_SRC = ("tests", "bench", "fuzz", "tools", "packaging")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".in")


def allowed_folders():
    allowed = {}

    def below(folder):
        if folder not in allowed:
            reach = {folder}
            for lower in BUILDS_ON[folder]:
                reach |= below(lower)
            allowed[folder] = reach
        return allowed[folder]

    for folder in BUILDS_ON:
        below(folder)
    return allowed


def folder_of(include_or_path):
    # Longest folder first, so report/export wins over report.
    for folder in sorted(BUILDS_ON, key=len, reverse=True):
        if include_or_path.startswith(folder + "/"):
            return folder
    return None


def source_files(root, top):
    for directory, _, names in os.walk(os.path.join(root, top)):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(directory, name)
                yield os.path.relpath(path, root)


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def include_faults(root):
    allowed = allowed_folders()
    faults = []
    for path in source_files(root, "src"):
        own = folder_of(path[len("src/"):])
        if own is None:
            faults.append(f"{path}: folder not in the layer table")
            continue
        for number, target in includes(root, path):
            target_folder = folder_of(target)
            if target in ROOM_MEETINGS.get(own, ()):
                continue
            if target_folder is not None and target_folder not in allowed[own]:
                faults.append(f"{path}:{number}: {own} includes {target} from {target_folder}")
    for top in CHECKED_OUTSIDE_SRC:
        for path in source_files(root, top):
            if path.startswith(APP_TEST_FOLDERS):
                continue
            for number, target in includes(root, path):
                if folder_of(target) == "app":
                    faults.append(f"{path}:{number}: includes {target} from src/app")
    return faults


def link_faults(closures_path):
    closures = {}
    with open(closures_path, encoding="utf-8") as text:
        for line in text:
            name, _, reached = line.partition(":")
            closures[name.strip()] = set(reached.split())
    faults = []
    for library in HEADLESS_LIBRARIES:
        if library not in closures:
            faults.append(f"{library}: missing from {closures_path}")
            continue
        for widget_library in sorted(closures[library] & WIDGET_LIBRARIES):
            faults.append(f"{library} links {widget_library}")
    for library in REPORT_FREE_LIBRARIES:
        for reached in sorted(closures.get(library, ())):
            if reached.startswith(REPORT_LIBRARY_PREFIX):
                faults.append(f"{library} links {reached}")
    return faults


def main():
    root, closures_path = sys.argv[1], sys.argv[2]
    faults = include_faults(root) + link_faults(closures_path)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layer fault(s)")
        return 1
    print("layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
