#!/bin/sh
# Runs a command on a test network of its own, so that the web CDU meets clients that are not
# this computer's loopback: a network namespace (nothing of it reaches the machine's real
# network) with loopback and a veth link that carries this computer's address, 192.0.2.1, and
# 39 addresses of other machines, 192.0.2.2-40 (TEST-NET-1, never a real host). The addresses
# go to the command in TAVISK_TEST_NETWORK, this computer's first; TAVISK_TEST_MOUNTS=1 says that
# it has a mount namespace of its own as well. Without the rights to make a namespace (not root)
# the command runs as it is and the cases that need the network say that they were skipped.
# usage: test_network.sh PROGRAM [ARGUMENTS...]
set -u

# A whole run already on the test network (the Windows suites: Wine makes every socket in its
# server's network namespace, so the server must be on it too) needs no namespace per program.
if [ -n "${TAVISK_TEST_NETWORK:-}" ] && [ -z "${TAVISK_IN_TEST_NETWORK:-}" ]; then
    exec "$@"
fi
if [ -z "${TAVISK_IN_TEST_NETWORK:-}" ]; then
    # With mounts of its own too where it can: the cases of a full or read-only settings folder
    # mount a small tmpfs that no one else sees.
    if unshare -n -m --propagation private true 2>/dev/null; then
        TAVISK_IN_TEST_NETWORK=mounts exec unshare -n -m --propagation private sh "$0" "$@"
    fi
    if unshare -n true 2>/dev/null; then
        TAVISK_IN_TEST_NETWORK=1 exec unshare -n sh "$0" "$@"
    fi
    echo "test_network: cannot make a network namespace here: the cases that need the test" \
         "network are skipped" >&2
    unset TAVISK_TEST_NETWORK
    exec "$@"
fi

ip link set lo up || exit 1
ip link add tavisk0 type veth peer name tavisk1 || exit 1
ip link set tavisk1 up && ip link set tavisk0 up || exit 1
addresses=""
n=1
while [ $n -le 40 ]; do
    ip addr add "192.0.2.$n/24" dev tavisk0 || exit 1
    addresses="$addresses 192.0.2.$n"
    n=$((n + 1))
done
TAVISK_TEST_NETWORK=${addresses# }
export TAVISK_TEST_NETWORK
if [ "$TAVISK_IN_TEST_NETWORK" = mounts ]; then
    TAVISK_TEST_MOUNTS=1
    export TAVISK_TEST_MOUNTS
fi
unset TAVISK_IN_TEST_NETWORK
exec "$@"
