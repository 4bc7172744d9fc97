#!/bin/sh
# Makes the throwaway TLS material of the HTTP suites in the folder given as the only argument:
#   ca.pem                the test CA that a test run trusts (scripts/test appends it to a
#                         private copy of the system bundle)
#   good.pem/.key         signed by the test CA for DNS:localhost
#   wrong_name.pem/.key   signed by the test CA for DNS:wrong.example only
#   expired.pem/.key      signed by the test CA for DNS:localhost, valid only in 2020
#   unknown_ca.pem/.key   for DNS:localhost, signed by a second CA that nobody trusts
# Names are DNS names on purpose: clients connect by "localhost", and Wine's name check is not
# satisfied by an IP-address subjectAltName. Does nothing when the folder is complete already.
#   tests/servers/make_certs.sh DIR
set -eu
dir=${1:?usage: make_certs.sh DIR}
mkdir -p "$dir"
cd "$dir"
dir=$(pwd)
# Several build folders may ask at once: one makes the files, the others wait and reuse them.
exec 9>"$dir/../.$(basename "$dir").lock"
flock 9
if [ -f complete ]; then exit 0; fi
rm -rf ./*
# The configuration names the subjectAltName through this variable; each server sets its own.
export PRISK_SAN=DNS:unused

# `openssl ca` is the only tool of OpenSSL 3.0 that sets arbitrary validity dates (the expired
# certificate); every certificate is made with it so that all of them look alike.
make_ca_config() {  # name
  mkdir -p "$1.db"
  : > "$1.db/index.txt"
  echo 1000 > "$1.db/serial"
  cat > "$1.cnf" <<EOF
[ ca ]
default_ca = this_ca
[ this_ca ]
dir = $dir/$1.db
database = \$dir/index.txt
serial = \$dir/serial
new_certs_dir = \$dir
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
[ anything ]
commonName = supplied
organizationName = optional
[ req ]
distinguished_name = dn
prompt = no
[ dn ]
CN = unused
[ ca_ext ]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[ server_ext ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = \$ENV::PRISK_SAN
EOF
}

make_ca() {  # name, common name
  make_ca_config "$1"
  openssl genrsa -out "$1.key" 2048 2>/dev/null
  openssl req -new -key "$1.key" -subj "/O=priskhttp tests/CN=$2" -config "$1.cnf" -out "$1.csr"
  openssl ca -batch -notext -selfsign -config "$1.cnf" -keyfile "$1.key" \
    -extensions ca_ext -startdate 20190101000000Z -enddate 20351231000000Z \
    -in "$1.csr" -out "$1.pem" 2>/dev/null
}

make_server() {  # name, issuing CA, subjectAltName, start date, end date
  openssl genrsa -out "$1.key" 2048 2>/dev/null
  openssl req -new -key "$1.key" -subj "/O=priskhttp tests/CN=$1" -config "$2.cnf" -out "$1.csr"
  PRISK_SAN=$3 openssl ca -batch -notext -config "$2.cnf" -cert "$2.pem" -keyfile "$2.key" \
    -extensions server_ext -startdate "$4" -enddate "$5" -in "$1.csr" -out "$1.pem" 2>/dev/null
}

make_ca ca "priskhttp test CA"
make_ca untrusted_ca "priskhttp untrusted CA"
make_server good ca DNS:localhost 20200101000000Z 20351201000000Z
make_server wrong_name ca DNS:wrong.example 20200101000000Z 20351201000000Z
make_server expired ca DNS:localhost 20200101000000Z 20200201000000Z
make_server unknown_ca untrusted_ca DNS:localhost 20200101000000Z 20351201000000Z
rm -f ./*.csr
touch complete
