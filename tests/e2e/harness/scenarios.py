"""Running the scenarios of a file."""

import signal
import sys
import time
import traceback

from .desktop import Desktop
from .waiting import E2EFailure

_scenarios = []


def scenario(function):
    """Marks a function as one scenario of the file; its docstring's first
    line names the user action it stands for."""
    _scenarios.append(function)
    return function


def run(timeout_per_scenario=90):
    """Runs the marked scenarios of the calling file (or those named on the
    command line) on one Desktop, each with its own deadline, and exits with
    0 when all passed."""
    wanted = set(sys.argv[1:])
    failed = []

    def on_alarm(*_):
        raise E2EFailure(f"scenario exceeded {timeout_per_scenario} s")

    signal.signal(signal.SIGALRM, on_alarm)
    with Desktop() as desktop:
        for function in _scenarios:
            if wanted and function.__name__ not in wanted:
                continue
            title = " ".join((function.__doc__ or function.__name__).split())
            started = time.monotonic()
            signal.alarm(timeout_per_scenario)
            try:
                function(desktop)
                print(f"ok   {function.__name__} ({time.monotonic() - started:.1f} s): {title}",
                      flush=True)
            except Exception:
                failed.append(function.__name__)
                print(f"FAIL {function.__name__}: {title}", flush=True)
                traceback.print_exc()
            finally:
                signal.alarm(0)
    print(f"{len(failed)} failed: {' '.join(failed)}" if failed else "all passed", flush=True)
    sys.exit(1 if failed else 0)
