#!/usr/bin/env python3
"""Starts the servers of the HTTP suites on free ports of 127.0.0.1 and describes them.

  start_servers.py --source-dir TESTS_SERVERS_DIR --state-dir DIR --certs CERT_DIR

DIR receives the generated configurations, the logs, nginx's document folder and servers.json:
  {"http": p, "reset": p, "refused": p, "tls_good": p, "tls_wrong_name": p, "tls_expired": p,
   "tls_unknown_ca": p, "nginx": p, "proxy": p, "ca_trusted": bool, "proxy_target": name|null,
   "pids": {"crafted": pid, "nginx": pid, "proxy": pid}}
"refused" is a port on which nothing listens. "ca_trusted" tells whether the system bundle that
clients read holds the test CA (scripts/test runs the suites in a mount namespace where it
does). "proxy_target" is a host name that resolves to 127.0.0.1 only where scripts/test maps it
(proxied requests must not name a loopback address, which a client may refuse to proxy).
Servers left by an earlier run of the same DIR are stopped first. Nothing outside DIR is written.
"""

import argparse
import gzip
import json
import os
import socket
import subprocess
import sys
import time

import stop_servers

SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"
PROXY_TARGET = "prisk-proxied.test"
LARGE_FILE_BYTES = 200 << 20


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, proc, name, timeout=15):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if proc.poll() is not None:
            raise RuntimeError("%s ended at start (exit %s); see its log" % (name, proc.returncode))
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("%s does not listen on %d" % (name, port))


def spawn(argv, log_path):
    # Own session and no inherited standard streams: ctest waits for the streams of a fixture
    # to close, and the servers outlive it.
    with open(log_path, "ab") as log:
        return subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                start_new_session=True, close_fds=True)


def write_static_files(www):
    os.makedirs(www, exist_ok=True)
    page = ("<html><head><meta charset=\"utf-8\"><title>static</title></head><body>\n" +
            "".join("<p>line %d of a page that compresses well</p>\n" % i for i in range(400)) +
            "</body></html>\n").encode()
    with open(os.path.join(www, "page.html"), "wb") as f:
        f.write(page)
    # gzip_static serves this file, as it is, to clients that accept gzip.
    with open(os.path.join(www, "page.html.gz"), "wb") as f:
        f.write(gzip.compress(page, compresslevel=9, mtime=0))
    with open(os.path.join(www, "hello.txt"), "wb") as f:
        f.write(b"hello from nginx\n")
    with open(os.path.join(www, "1k.bin"), "wb") as f:
        f.write(bytes(i % 256 for i in range(1024)))
    large = os.path.join(www, "large.bin")
    if not os.path.exists(large) or os.path.getsize(large) != LARGE_FILE_BYTES:
        # A sparse file: made at once, read back as zeros.
        with open(large, "wb") as f:
            f.truncate(LARGE_FILE_BYTES)


def start_nginx(state, port):
    www = os.path.join(state, "www")
    write_static_files(www)
    temp = os.path.join(state, "nginx_temp")
    os.makedirs(temp, exist_ok=True)
    temp_paths = "".join("  %s_temp_path %s/%s;\n" % (kind, temp, kind)
                         for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
    # As root the workers would switch to "nobody", who may not read the build folder.
    user = "user root;\n" if os.geteuid() == 0 else ""
    conf = os.path.join(state, "nginx.conf")
    with open(conf, "w") as f:
        f.write(user + """worker_processes 1;
daemon off;
pid %(state)s/nginx.pid;
error_log %(state)s/nginx_error.log;
events { worker_connections 512; }
http {
  access_log %(state)s/nginx_access.log;
%(temp_paths)s  types { text/html html; text/plain txt; application/octet-stream bin; }
  default_type application/octet-stream;
  sendfile on;
  gzip off;
  server {
    listen 127.0.0.1:%(port)d;
    server_name localhost;
    root %(www)s;
    gzip_static on;
  }
}
""" % {"state": state, "temp_paths": temp_paths, "port": port, "www": www})
    # -e: the error log of the start-up, before the configuration is read.
    return spawn(["nginx", "-p", state, "-e", os.path.join(state, "nginx_error.log"), "-c", conf],
                 os.path.join(state, "nginx.out"))


def start_tinyproxy(state, port):
    conf = os.path.join(state, "tinyproxy.conf")
    with open(conf, "w") as f:
        f.write("""Port %d
Listen 127.0.0.1
Timeout 60
MaxClients 64
Allow 127.0.0.1
LogFile "%s/tinyproxy.log"
LogLevel Info
PidFile "%s/tinyproxy.pid"
""" % (port, state, state))
        if os.geteuid() == 0:
            f.write("User root\nGroup root\n")
    return spawn(["tinyproxy", "-d", "-c", conf], os.path.join(state, "tinyproxy.out"))


def ca_trusted(certs):
    try:
        with open(os.path.join(certs, "ca.pem"), "rb") as f:
            ca = f.read().strip()
        with open(SYSTEM_BUNDLE, "rb") as f:
            return ca in f.read()
    except OSError:
        return False


def proxy_target():
    try:
        addresses = {info[4][0] for info in socket.getaddrinfo(PROXY_TARGET, 80, socket.AF_INET)}
    except OSError:
        return None
    return PROXY_TARGET if addresses == {"127.0.0.1"} else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--state-dir", required=True)
    parser.add_argument("--certs", required=True)
    args = parser.parse_args()
    state = os.path.abspath(args.state_dir)
    os.makedirs(state, exist_ok=True)
    servers_json = os.path.join(state, "servers.json")
    stop_servers.stop(servers_json)

    subprocess.run(["sh", os.path.join(args.source_dir, "make_certs.sh"), args.certs], check=True)

    info = {}
    pids = {}
    procs = []
    try:
        ports_file = os.path.join(state, "crafted_ports.json")
        if os.path.exists(ports_file):
            os.remove(ports_file)
        crafted = spawn([sys.executable, os.path.join(args.source_dir, "crafted_server.py"),
                         "--ports-file", ports_file, "--certs", args.certs],
                        os.path.join(state, "crafted.log"))
        procs.append(crafted)
        pids["crafted"] = crafted.pid
        deadline = time.time() + 15
        while not os.path.exists(ports_file):
            if crafted.poll() is not None or time.time() > deadline:
                raise RuntimeError("the crafted server did not start; see crafted.log")
            time.sleep(0.05)
        with open(ports_file) as f:
            info.update(json.load(f))
        info["refused"] = free_port()

        for name, starter in (("nginx", start_nginx), ("proxy", start_tinyproxy)):
            port = free_port()
            proc = starter(state, port)
            procs.append(proc)
            pids[name] = proc.pid
            wait_for_port(port, proc, name)
            info[name] = port
    except Exception as e:
        for proc in procs:
            proc.kill()
        print("start_servers: %s" % e, file=sys.stderr)
        return 1

    info["ca_trusted"] = ca_trusted(args.certs)
    info["proxy_target"] = proxy_target()
    info["pids"] = pids
    with open(servers_json + ".tmp", "w") as f:
        json.dump(info, f, indent=1)
    os.replace(servers_json + ".tmp", servers_json)
    print(json.dumps(info))
    return 0


if __name__ == "__main__":
    sys.exit(main())
