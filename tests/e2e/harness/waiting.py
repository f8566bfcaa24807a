"""Every wait has a deadline and fails with a message instead of hanging."""

import time


class E2EFailure(AssertionError):
    pass


def fail(message):
    raise E2EFailure(message)


def wait_until(what, probe, timeout=10.0, interval=0.1):
    """Calls probe() until it returns something true; that value is returned.
    After `timeout` seconds the scenario fails, naming `what`."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception as e:  # a window closing while it is read
            last_error = e
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            fail(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def expect(what, got, want):
    if got != want:
        fail(f"{what}: got {got!r}, want {want!r}")
