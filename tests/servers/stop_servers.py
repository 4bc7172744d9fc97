#!/usr/bin/env python3
"""Stops the servers that start_servers.py listed in a servers.json, by their pids.

  stop_servers.py DIR/servers.json

A pid is signalled only while its command line is still the server's (pids are reused), and the
file is removed afterwards. A missing file is no error.
"""

import json
import os
import signal
import sys
import time

MARKERS = {"crafted": b"crafted_server.py", "nginx": b"nginx", "proxy": b"tinyproxy"}


def is_ours(pid, name):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return MARKERS[name] in f.read()
    except (OSError, KeyError):
        return False


def stop(servers_json):
    try:
        with open(servers_json) as f:
            pids = json.load(f).get("pids", {})
    except (OSError, ValueError):
        return
    live = {name: pid for name, pid in pids.items() if is_ours(pid, name)}
    for pid in live.values():
        try:
            # nginx's master ends its workers on SIGTERM ("fast shutdown").
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass
    deadline = time.time() + 5
    for name, pid in live.items():
        while is_ours(pid, name) and time.time() < deadline:
            try:
                if os.waitpid(pid, os.WNOHANG)[0] == pid:
                    break
            except ChildProcessError:
                pass
            time.sleep(0.05)
        if is_ours(pid, name):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
    os.remove(servers_json)


if __name__ == "__main__":
    stop(sys.argv[1])
