#!/bin/sh
# The namespace test's world, run as PID 1 of a PID namespace of its own
# (unshare --pid --fork --mount-proc --kill-child), so that every process it
# starts ends with it, however it ends.
#   netns-run.sh BIN_FOLDER WORK_FOLDER
# Two anonymous network namespaces, each held by a sleeping process, joined
# by a veth pair: 10.77.0.1/24 for the tool (default route through the
# veth), 10.77.0.2/24 for the unit. The simulated unit serves the wildcard
# address at port 34323 in the unit's namespace; the probe searches and sets
# from the tool's namespace with no target, port or guard settings.
# Exit 77: the namespaces or the veth pair cannot be made here.
set -u
BIN=$1
WORK=$2
echo "started"

unshare -n sleep 60 &
TOOL=$!
unshare -n sleep 60 &
UNIT=$!
own=$(readlink /proc/self/ns/net)

# Waits until the holder runs in a namespace other than this one.
other_namespace() {
    i=0
    while [ $i -lt 300 ]; do
        ns=$(readlink "/proc/$1/ns/net" 2>/dev/null)
        if [ -n "$ns" ] && [ "$ns" != "$own" ]; then return 0; fi
        sleep 0.01
        i=$((i + 1))
    done
    return 1
}
if ! other_namespace $TOOL || ! other_namespace $UNIT; then
    echo "skip: no network namespaces"
    exit 77
fi
if [ "$(readlink /proc/$TOOL/ns/net)" = "$(readlink /proc/$UNIT/ns/net)" ]; then
    echo "the two namespaces are one"
    exit 3
fi

tool() { nsenter --net=/proc/$TOOL/ns/net "$@"; }
unit() { nsenter --net=/proc/$UNIT/ns/net "$@"; }

# The pair is made inside the tool's namespace, its far end moved into the
# unit's at once: nothing touches this namespace.
if ! tool ip link add kqv-tool type veth peer name kqv-unit netns $UNIT; then
    echo "skip: no veth pair"
    exit 77
fi
tool ip link set lo up &&
    tool ip addr add 10.77.0.1/24 dev kqv-tool &&
    tool ip link set kqv-tool up &&
    tool ip route add default dev kqv-tool || exit 3
unit ip link set lo up &&
    unit ip addr add 10.77.0.2/24 dev kqv-unit &&
    unit ip link set kqv-unit up || exit 3

unit "$BIN/unitsim" "$WORK/unit.txt" --inside-netns --seconds 30 --udp-address 0.0.0.0 \
    --reply-address 10.77.0.2 --udp-port 34323 >"$WORK/unitsim.out" 2>&1 &
SIM=$!
i=0
until grep -q 34323 "$WORK/unitsim.out" 2>/dev/null; do
    if ! kill -0 $SIM 2>/dev/null || [ $i -ge 500 ]; then
        echo "the unit did not start:"
        cat "$WORK/unitsim.out"
        exit 4
    fi
    sleep 0.01
    i=$((i + 1))
done

tool env -u KQ_TEST_LOOPBACK_ONLY -u KQ_UNIT_BROADCAST -u KQ_UNIT_UDP_PORT \
    KQ_UNIT_UDP_WAIT_MS=500 "$BIN/addrel_netns_probe" NETNS-SET
code=$?
echo "probe exit $code"
exit $code
