"""Names the program and the test machine give."""

import os

LAUNCH_TOKEN = "Auditel_Quintara"
MAIN_TITLE = "Visualizador de Log - Quintara S/C Ltda Software"
APP_TITLE = "AuditelQir Quintara"
ATTENTION = "Atenção"
DATABASE_ROOT = "/var/lib/qirlog"
SERVER = "localhost/3050"
SYSDBA = ("SYSDBA", "quillbark")
SCREEN = "1280x800x24"

BIN_DIR = os.environ.get("QIRLOG_BIN_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "build", "bin"
)
