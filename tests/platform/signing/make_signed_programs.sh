#!/usr/bin/env bash
# Makes the signed programs of the signature tests from one unsigned program:
# a throw-away root and a code-signing certificate it issued (the private keys
# live in a temporary folder and are gone when this ends), then
#   signed.exe      signed, its root in test-root.cer
#   altered.exe     signed.exe with one byte of its signed content changed
#   unsigned.exe    the program as built
#   untrusted.exe   signed by a second root that no test trusts (another key
#                   under the same name)
#   renamed.exe     signed by a second certificate of the first root for the
#                   very key of signed.exe, under another name
#   expired.exe     signed by a certificate whose validity ended in 2021
#   garbled.exe     signed.exe with one byte of the signature itself changed
#   big-signed.exe, big-unsigned.exe
#                   the program with a few MB appended, for timing the check
#   test-root.cer   the first root, DER, for the tests to put in a trusted store
#   signer-key.txt  the SHA-256 of signed.exe's signer's public key (its DER
#                   SubjectPublicKeyInfo), upper-case hex, as Kavelin keeps it
# usage: make_signed_programs.sh OPENSSL OSSLSIGNCODE PROGRAM OUTPUT_FOLDER
set -euo pipefail
openssl=$1
osslsigncode=$2
program=$3
out=$4
signer="Kavelin Test Signer"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# root NAME COMMON_NAME: a self-signed root that may issue certificates.
root() {
  "$openssl" req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -subj "/CN=$2" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$work/$1.key" -out "$work/$1.pem" 2>/dev/null
}

# The code-signing extensions of every signer certificate.
cat >"$work/signer.ext" <<'EXT'
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EXT

# signer NAME ROOT: a signer certificate issued by ROOT, valid for ten years
# from now, and the chain file (signer, then root) that goes into signatures.
signer() {
  "$openssl" req -new -newkey rsa:2048 -nodes -subj "/CN=$signer" -keyout "$work/$1.key" -out "$work/$1.csr" 2>/dev/null
  "$openssl" x509 -req -sha256 -days 3650 -set_serial "0x$("$openssl" rand -hex 8)" -in "$work/$1.csr" \
    -CA "$work/$2.pem" -CAkey "$work/$2.key" -extfile "$work/signer.ext" -out "$work/$1.pem" 2>/dev/null
  cat "$work/$1.pem" "$work/$2.pem" >"$work/$1.chain.pem"
}

# renamed_signer NAME KEY_OF ROOT: as signer, for the key of KEY_OF and
# another common name.
renamed_signer() {
  "$openssl" req -new -key "$work/$2.key" -subj "/CN=Kavelin Renamed Signer" -out "$work/$1.csr" 2>/dev/null
  "$openssl" x509 -req -sha256 -days 3650 -set_serial "0x$("$openssl" rand -hex 8)" -in "$work/$1.csr" \
    -CA "$work/$3.pem" -CAkey "$work/$3.key" -extfile "$work/signer.ext" -out "$work/$1.pem" 2>/dev/null
  cp "$work/$2.key" "$work/$1.key"
  cat "$work/$1.pem" "$work/$3.pem" >"$work/$1.chain.pem"
}

# expired_signer NAME ROOT: as signer, but valid only during 2020; openssl ca
# is the tool that takes explicit dates.
expired_signer() {
  "$openssl" req -new -newkey rsa:2048 -nodes -subj "/CN=$signer" -keyout "$work/$1.key" -out "$work/$1.csr" 2>/dev/null
  mkdir -p "$work/ca"
  : >"$work/ca/index.txt"
  cat >"$work/ca/ca.cnf" <<CNF
[ca]
default_ca = rig
[rig]
database = $work/ca/index.txt
new_certs_dir = $work/ca
serial = $work/ca/serial
default_md = sha256
policy = anything
copy_extensions = none
[anything]
commonName = supplied
CNF
  "$openssl" rand -hex 8 >"$work/ca/serial"
  "$openssl" ca -batch -config "$work/ca/ca.cnf" -notext -cert "$work/$2.pem" -keyfile "$work/$2.key" \
    -startdate 20200101000000Z -enddate 20210101000000Z -extfile "$work/signer.ext" \
    -in "$work/$1.csr" -out "$work/$1.pem" 2>/dev/null
  cat "$work/$1.pem" "$work/$2.pem" >"$work/$1.chain.pem"
}

# sign NAME INPUT OUTPUT: an Authenticode signature by signer NAME, without a
# time stamp (the check needs no network either way).
sign() {
  rm -f "$3"
  "$osslsigncode" sign -h sha256 -certs "$work/$1.chain.pem" -key "$work/$1.key" -n "Kavelin test program" \
    -in "$2" -out "$3" >/dev/null
}

root trusted "Kavelin Test Root"
root stranger "Kavelin Stranger Root"
signer trusted_signer trusted
signer stranger_signer stranger
expired_signer expired_signer trusted
renamed_signer renamed_signer trusted_signer trusted

cp "$program" "$out/unsigned.exe"
sign trusted_signer "$program" "$out/signed.exe"
sign stranger_signer "$program" "$out/untrusted.exe"
sign expired_signer "$program" "$out/expired.exe"
sign renamed_signer "$program" "$out/renamed.exe"

# change FILE OFFSET: inverts every bit of the byte at OFFSET.
change() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "\\$(printf '%03o' $((byte ^ 0xFF)))" | dd of="$1" bs=1 seek="$2" count=1 conv=notrunc status=none
}

# One byte of the DOS stub's message (offset 78, "This program cannot be run
# in DOS mode"): covered by the signature, and harmless to change.
cp "$out/signed.exe" "$out/altered.exe"
change "$out/altered.exe" 78

# The signature ends with the signer's RSA value (no time stamp or other
# unsigned attribute follows it, only up to 7 bytes of padding): 20 bytes
# before the end lie inside it.
cp "$out/signed.exe" "$out/garbled.exe"
change "$out/garbled.exe" $(($(stat -c %s "$out/garbled.exe") - 20))

# Bytes after the last section are part of what a signature covers, so the
# big program's check reads every one of them.
cp "$program" "$work/big.exe"
head -c $((6 * 1024 * 1024)) /dev/zero | tr '\0' 'K' >>"$work/big.exe"
cp "$work/big.exe" "$out/big-unsigned.exe"
sign trusted_signer "$work/big.exe" "$out/big-signed.exe"

"$openssl" x509 -in "$work/trusted.pem" -outform DER -out "$out/test-root.cer"
"$openssl" x509 -in "$work/trusted_signer.pem" -pubkey -noout | "$openssl" pkey -pubin -outform DER |
  "$openssl" dgst -sha256 -binary | od -An -tx1 -v | tr -d ' \n' | tr 'a-f' 'A-F' >"$out/signer-key.txt"
