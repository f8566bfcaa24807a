"""The log database and the installation folder."""

import os
import random
import shutil
import subprocess
import tempfile

from .constants import BIN_DIR, DATABASE_ROOT, SERVER, SYSDBA
from .waiting import fail


def isql(database, statements):
    """Runs SQL on `database` as SYSDBA; returns isql's output. The script
    goes through a file: isql's line editor drops bytes above 127 that come
    on its standard input."""
    with tempfile.NamedTemporaryFile("wb", suffix=".sql") as script:
        script.write(statements.encode("cp1252"))
        script.flush()
        r = subprocess.run(["isql-fb", "-q", "-ch", "WIN1252", "-user", SYSDBA[0], "-password",
                            SYSDBA[1], "-i", script.name, f"{SERVER}:{database}"],
                           capture_output=True, timeout=60)
    if r.returncode != 0 or b"Statement failed" in r.stderr:
        fail(f"isql failed: {r.stderr.decode('cp1252', 'replace')}")
    return r.stdout.decode("cp1252")


class Installation:
    """An installation folder holding a copy of the viewer (the viewer reads
    qir.ini and writes Log.xml beside its own executable), and a private log
    database on the test server that its qir.ini points at. Both go at the
    end (the database dropped first)."""

    def __init__(self, name, create_database=True, write_ini=True):
        self.name = f"e2e-{name}-{os.getpid()}-{random.randrange(1 << 30)}"
        self.base = os.path.join(DATABASE_ROOT, self.name)
        self.database = os.path.join(self.base, "VDM_DADOS", "SYSTEM.DAT")
        self.dir = tempfile.mkdtemp(prefix="qirlog-e2e-")
        # A failure half-way (createdb refused, say) leaves nothing behind.
        try:
            self.viewer = os.path.join(self.dir, "qirlog")
            shutil.copy2(os.path.join(BIN_DIR, "qirlog"), self.viewer)
            os.makedirs(self.base, exist_ok=True)
            # createdb finds the database's place through qir.ini; a first run
            # without qir.ini gets its database all the same.
            if write_ini or create_database:
                self.write_ini()
            if create_database:
                self.cli("createdb")
            if not write_ini and os.path.exists(self.path("qir.ini")):
                os.remove(self.path("qir.ini"))
        except BaseException:
            self.close()
            raise

    def qir_ini_text(self):
        return ("[QIR]\r\nServidor=localhost\r\nSO_Servidor=LINUX\r\n"
                f"Caminho_Base_Dados={self.base}/\r\n")

    def write_ini(self, extra=""):
        with open(self.path("qir.ini"), "w", newline="") as f:
            f.write(self.qir_ini_text() + extra)

    def path(self, name):
        return os.path.join(self.dir, name)

    def cli(self, *args, check=True):
        """qirlog-cli on this installation; returns the finished process."""
        r = subprocess.run([os.path.join(BIN_DIR, "qirlog-cli"), "--dir", self.dir, *args],
                           capture_output=True, timeout=300)
        if check and r.returncode != 0:
            fail(f"qirlog-cli {' '.join(args)} failed ({r.returncode}): "
                 f"{r.stderr.decode('utf-8', 'replace')}")
        return r

    def add_entries(self, rows):
        """Inserts (usuario, acao, tabela, log, modulo) rows through the
        suite's own insert: the triggers number, date and list them."""
        def literal(v):
            return "NULL" if v is None else "'" + v.replace("'", "''") + "'"
        sql = "".join(
            "INSERT INTO LOG (USUARIO, ACAO, TABELA, LOG, MODULO) VALUES "
            f"({', '.join(literal(v) for v in row)});\n" for row in rows)
        isql(self.database, sql + "COMMIT;\n")

    def close(self):
        if os.path.exists(self.database):
            subprocess.run(["isql-fb", "-q", "-user", SYSDBA[0], "-password", SYSDBA[1],
                            f"{SERVER}:{self.database}"], input=b"DROP DATABASE;\n",
                           capture_output=True, timeout=60)
        shutil.rmtree(self.base, ignore_errors=True)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
