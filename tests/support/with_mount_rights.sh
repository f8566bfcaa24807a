#!/usr/bin/env bash
# Runs a test program where it may mount a small tmpfs: directly when it can
# (root with mount rights), else in a user and mount namespace of its own
# (root in a container without mount rights, or an ordinary user where the
# kernel allows such namespaces). Where neither works the program runs as it
# is and reports the cases that need a mount as not run.
set -u
probe=$(mktemp -d)
if mount -t tmpfs -o size=16k tmpfs "$probe" 2>/dev/null; then
    umount "$probe"
    rmdir "$probe"
    exec "$@"
fi
rmdir "$probe"
if unshare --user --map-root-user --mount true 2>/dev/null; then
    echo "with_mount_rights: no mount rights here; running in a user namespace of its own"
    exec unshare --user --map-root-user --mount "$@"
fi
echo "with_mount_rights: neither mount rights nor user namespaces here"
exec "$@"
