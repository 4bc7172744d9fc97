#!/bin/sh
# Runs a command in a private mount namespace in which the system CA bundle trusts the test CA
# and the proxy tests' host name resolves to 127.0.0.1. Nothing outside the namespace changes:
#   tests/servers/in_test_namespace.sh CERT_DIR COMMAND [ARG...]
# CERT_DIR is a folder made by make_certs.sh. Without the rights for a mount namespace the
# command runs as it is, and the suites skip what needs the trust.
set -eu
certs=$(cd "${1:?usage: in_test_namespace.sh CERT_DIR COMMAND [ARG...]}" && pwd)
shift
if [ "${PRISK_IN_TEST_NAMESPACE:-}" != 1 ]; then
  if unshare -m true 2>/dev/null; then
    PRISK_IN_TEST_NAMESPACE=1 exec unshare -m "$0" "$certs" "$@"
  fi
  echo "in_test_namespace: no mount namespace; the test CA is not trusted in this run" >&2
  exec "$@"
fi
# Inside the new namespace (unshare makes its mounts private): the copies live beside the
# certificates and are bind-mounted over the originals.
cat /etc/ssl/certs/ca-certificates.crt "$certs/ca.pem" > "$certs/trusted-bundle.crt.$$"
mv "$certs/trusted-bundle.crt.$$" "$certs/trusted-bundle.crt"
mount --bind "$certs/trusted-bundle.crt" /etc/ssl/certs/ca-certificates.crt
{ cat /etc/hosts; echo "127.0.0.1 prisk-proxied.test"; } > "$certs/hosts.$$"
mv "$certs/hosts.$$" "$certs/hosts"
mount --bind "$certs/hosts" /etc/hosts
unset PRISK_IN_TEST_NAMESPACE
exec "$@"
