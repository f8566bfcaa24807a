# A TCP listener on the loopback that accepts every connection and never
# answers (a hung server). Prints its port, then "accepted N" as it takes
# its N-th connection (so a test knows its client now waits for an answer),
# and lives for SECONDS.
import socket
import sys
import time

server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(64)
print(server.getsockname()[1], flush=True)
held = []
server.settimeout(0.2)
end = time.time() + float(sys.argv[1] if len(sys.argv) > 1 else 120)
while time.time() < end:
    try:
        held.append(server.accept())
        print("accepted", len(held), flush=True)
    except socket.timeout:
        pass
