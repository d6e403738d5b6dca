#!/usr/bin/python3
"""Stand-in for the server side of the gateway's TLS 1.2 variant.

An independent implementation of what the broker's gateway does on its side of
the handshake, used by the tests and the demo on 127.0.0.1 only.  It accepts the
gateway client's ClientHello (which ends in 00 10 where a compression list
stands), reads the ClientKeyExchange without the two-byte length in front of the
RSA output, and speaks TLS 1.2 records with AES-CBC, a random IV per record and
HMAC-SHA1 or HMAC-SHA256.

Module use (the gateway stand-in builds on this):

    key, der = generate('rsa2048')        # or load_key(path), load_certificate(path)
    opts = ServerOptions(chain=[der], key=key, suite=0x003D)
    srv = TlsServer(opts)                 # listens on 127.0.0.1, ephemeral port: srv.port
    conn = srv.accept()                   # TlsServerConnection
    conn.handshake()                      # raises TlsError on failure
    data = conn.recv()                    # one record of application data, b'' at EOF
    conn.send(b'...')                     # encrypted application data
    conn.close()

    srv.serve(handler, connections=0, threaded=True)   # handler(conn) per connection

Command line: prints the listening port on the first line of stdout, then one
line per event (see Events below), and serves connections one after another.

    tls_server.py --port 0 --gen-rsa 2048 --suite 0x2f --connections 1

Events (stdout, one per line, hex in lower case):
    client_hello <record hex>      the first record the client sent
    client_random <hex>
    established <suite hex>        both Finished messages checked
    app <hex>                      application data received (echoed back)
    alert <level> <description>    alert record received from the client
    client_bytes <hex>             raw bytes the client sent after a scripted fault
    peer_closed                    the client closed the connection
    peer_open                      the client kept the connection open (fatal_alert)
    error <text>                   the server gave up on this connection
    done                           the connection is finished
"""

import argparse
import hashlib
import hmac
import os
import select
import socket
import struct
import sys
import threading
import time

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, padding, rsa
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

# ---------------------------------------------------------------------------
# Protocol constants
# ---------------------------------------------------------------------------

CT_CHANGE_CIPHER_SPEC = 20
CT_ALERT = 21
CT_HANDSHAKE = 22
CT_APPLICATION_DATA = 23

HS_CLIENT_HELLO = 1
HS_SERVER_HELLO = 2
HS_CERTIFICATE = 11
HS_SERVER_HELLO_DONE = 14
HS_CLIENT_KEY_EXCHANGE = 16
HS_FINISHED = 20

# suite -> (AES key bytes, MAC digest name, MAC bytes)
SUITES = {
    0x003D: (32, 'sha256', 32),
    0x003C: (16, 'sha256', 32),
    0x0035: (32, 'sha1', 20),
    0x002F: (16, 'sha1', 20),
}

MAX_CONTENT = 16384

FLIGHTS = ('per_record', 'one_record', 'split')

FAULTS = (
    None,
    'wrong_finished',       # server Finished with a wrong verify data byte
    'bad_header_type',      # plain record of type 24 in place of the first flight
    'bad_header_version',   # plain record with version 02 03
    'bad_header_length',    # plain record announcing 16449 bytes
    'bad_header_encrypted', # record of type 24 after the handshake
    'flip_mac',             # one MAC bit flipped in the last greeting record
    'short_ciphertext',     # last greeting record's ciphertext not a multiple of 16
    'fatal_alert',          # fatal handshake_failure alert in place of the first flight
    'hello_twice',          # ServerHello sent twice
    'done_before_certificate',  # ServerHelloDone ahead of the Certificate
    'finished_twice',       # a second encrypted Finished after the handshake
)


class TlsError(Exception):
    pass


class PeerClosed(TlsError):
    pass


class AlertReceived(TlsError):
    def __init__(self, level, description):
        super().__init__('alert %d %d' % (level, description))
        self.level = level
        self.description = description


# ---------------------------------------------------------------------------
# Key schedule
# ---------------------------------------------------------------------------

def prf(secret, label, seed, n):
    """TLS 1.2 PRF with HMAC-SHA256 (P_SHA256 over label + seed)."""
    seed = label + seed
    out = b''
    a = seed
    while len(out) < n:
        a = hmac.new(secret, a, hashlib.sha256).digest()
        out += hmac.new(secret, a + seed, hashlib.sha256).digest()
    return out[:n]


def key_material(suite, master, client_random, server_random):
    """Returns (client MAC key, server MAC key, client AES key, server AES key)."""
    key_len, _, mac_len = SUITES[suite]
    block = prf(master, b'key expansion', server_random + client_random, 128)
    o = 0
    cmac = block[o:o + mac_len]; o += mac_len
    smac = block[o:o + mac_len]; o += mac_len
    ckey = block[o:o + key_len]; o += key_len
    skey = block[o:o + key_len]
    return cmac, smac, ckey, skey


def record(ctype, body, version=b'\x03\x03'):
    return struct.pack('!B2sH', ctype, version, len(body)) + body


def handshake_msg(htype, body):
    return struct.pack('!B', htype) + len(body).to_bytes(3, 'big') + body


def alert_record(level, description):
    return record(CT_ALERT, bytes([level, description]))


class CipherState:
    """One direction of record protection: AES-CBC with an explicit IV + HMAC."""

    def __init__(self, suite, mac_key, aes_key):
        _, self.digest, self.mac_len = SUITES[suite]
        self.mac_key = mac_key
        self.aes_key = aes_key
        self.seq = 0

    def mac(self, seq, ctype, content):
        head = struct.pack('!QB2sH', seq, ctype, b'\x03\x03', len(content))
        return hmac.new(self.mac_key, head + content, self.digest).digest()

    def seal(self, ctype, content, flip_mac=False, truncate=0):
        mac = bytearray(self.mac(self.seq, ctype, content))
        if flip_mac:
            mac[0] ^= 0x01
        plain = content + bytes(mac)
        pad = 15 - (len(plain) % 16)
        plain += bytes([pad]) * (pad + 1)
        iv = os.urandom(16)
        enc = Cipher(algorithms.AES(self.aes_key), modes.CBC(iv)).encryptor()
        body = iv + enc.update(plain) + enc.finalize()
        if truncate:
            body = body[:-truncate]
        self.seq += 1
        return record(ctype, body)

    def open(self, ctype, body):
        if len(body) < 16 + 16 or (len(body) - 16) % 16 != 0:
            raise TlsError('bad ciphertext length %d' % len(body))
        iv, ct = body[:16], body[16:]
        dec = Cipher(algorithms.AES(self.aes_key), modes.CBC(iv)).decryptor()
        plain = dec.update(ct) + dec.finalize()
        pad = plain[-1]
        if pad + 1 + self.mac_len > len(plain):
            raise TlsError('bad padding')
        if plain[-(pad + 1):] != bytes([pad]) * (pad + 1):
            raise TlsError('bad padding bytes')
        content_end = len(plain) - pad - 1 - self.mac_len
        content = plain[:content_end]
        got = plain[content_end:content_end + self.mac_len]
        if not hmac.compare_digest(got, self.mac(self.seq, ctype, content)):
            raise TlsError('bad record MAC')
        self.seq += 1
        return content


# ---------------------------------------------------------------------------
# Options
# ---------------------------------------------------------------------------

class ServerOptions:
    """What the stand-in does on each connection.

    chain      list of DER certificates, the server's own first
    key        the server's private key (RSA; anything else cannot decrypt), or
               the path of a PEM file, loaded when first needed (loading an
               8192-bit key takes seconds and most scripts never need it)
    suite      the cipher suite put in the ServerHello (any 16-bit value)
    flight     'per_record' | 'one_record' | 'split' (records of split_size bytes)
    segment    0: each flight in one write; N: writes of N bytes with a pause
    fault      one of FAULTS
    greeting   list of byte strings, each sent as one application-data record
               right after the handshake
    greeting_with_finished  put the greeting records in the same write as the
               server's ChangeCipherSpec and Finished
    session_id_len  length of the (random) session id in the ServerHello
    echo       after the handshake, send each received record back
    hold       seconds the fatal_alert fault waits for the client to close
    """

    def __init__(self, chain=None, key=None, suite=0x003D, flight='per_record',
                 split_size=40, segment=0, segment_delay=0.02, fault=None,
                 greeting=None, greeting_with_finished=False, session_id_len=0,
                 echo=True, hold=0.5):
        if flight not in FLIGHTS:
            raise ValueError('unknown flight framing %r' % flight)
        if fault not in FAULTS:
            raise ValueError('unknown fault %r' % fault)
        self.chain = list(chain or [])
        self.key = key
        self.suite = suite
        self.flight = flight
        self.split_size = max(1, split_size)
        self.segment = segment
        self.segment_delay = segment_delay
        self.fault = fault
        self.greeting = list(greeting or [])
        self.greeting_with_finished = greeting_with_finished
        self.session_id_len = session_id_len
        self.echo = echo
        self.hold = hold
        self._key_lock = threading.Lock()

    def private_key(self):
        with self._key_lock:
            if isinstance(self.key, str):
                self.key = load_key(self.key)
            return self.key


# ---------------------------------------------------------------------------
# One server connection
# ---------------------------------------------------------------------------

class TlsServerConnection:
    """Server side of one connection.  Not thread-safe: one thread drives it.

    emit(name, *args) is called for every event (see the module text); by
    default events are kept in self.events.
    """

    def __init__(self, sock, options, emit=None):
        self.sock = sock
        self.opt = options
        self.events = []
        self._emit = emit or (lambda *e: self.events.append(e))
        self._rbuf = b''
        self._hbuf = b''
        self.transcript = []
        self.read_state = None   # CipherState once the client's CCS arrived
        self.write_state = None  # CipherState once our CCS went out
        self.client_hello_record = b''
        self.client_random = b''
        self.server_random = b''
        self.master_secret = b''
        self.suite = options.suite
        self.established = False

    # -- raw I/O ----------------------------------------------------------

    def send_raw(self, data):
        seg = self.opt.segment
        if seg <= 0:
            self.sock.sendall(data)
            return
        for i in range(0, len(data), seg):
            self.sock.sendall(data[i:i + seg])
            time.sleep(self.opt.segment_delay)

    def _fill(self, n):
        while len(self._rbuf) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise PeerClosed('peer closed')
            self._rbuf += chunk

    def read_record(self):
        """Returns (type, content, raw record); decrypts once the client's CCS came."""
        self._fill(5)
        ctype, ver, length = struct.unpack('!B2sH', self._rbuf[:5])
        if ctype not in (20, 21, 22, 23) or ver[0] != 3 or length > MAX_CONTENT + 2048:
            raise TlsError('bad record header %s' % self._rbuf[:5].hex())
        self._fill(5 + length)
        raw = self._rbuf[:5 + length]
        self._rbuf = self._rbuf[5 + length:]
        body = raw[5:]
        if self.read_state is not None:
            body = self.read_state.open(ctype, body)
        if ctype == CT_ALERT:
            self._emit('alert', body[0] if body else -1, body[1] if len(body) > 1 else -1)
            raise AlertReceived(body[0] if body else -1, body[1] if len(body) > 1 else -1)
        return ctype, body, raw

    def read_handshake(self):
        """Returns one whole handshake message (header included)."""
        while True:
            if len(self._hbuf) >= 4:
                n = int.from_bytes(self._hbuf[1:4], 'big')
                if len(self._hbuf) >= 4 + n:
                    msg = self._hbuf[:4 + n]
                    self._hbuf = self._hbuf[4 + n:]
                    return msg
            ctype, body, raw = self.read_record()
            if ctype != CT_HANDSHAKE:
                raise TlsError('expected handshake, got record type %d' % ctype)
            if not self.client_hello_record:
                self.client_hello_record = raw
            self._hbuf += body

    def drain_client(self, limit=2.0):
        """Collects what the client sends until it closes (or the limit passes)."""
        data = self._rbuf
        self._rbuf = b''
        end = time.monotonic() + limit
        closed = False
        while time.monotonic() < end:
            r, _, _ = select.select([self.sock], [], [], max(0.0, end - time.monotonic()))
            if not r:
                break
            try:
                chunk = self.sock.recv(65536)
            except OSError:
                chunk = b''
            if not chunk:
                closed = True
                break
            data += chunk
        self._emit('client_bytes', data.hex())
        self._emit('peer_closed' if closed else 'peer_open')
        return data, closed

    # -- handshake ----------------------------------------------------------

    def _server_flight(self):
        opt = self.opt
        self.server_random = os.urandom(32)
        sid = os.urandom(opt.session_id_len)
        hello = handshake_msg(HS_SERVER_HELLO,
                              b'\x03\x03' + self.server_random + bytes([len(sid)]) + sid +
                              struct.pack('!H', opt.suite) + b'\x00')
        certs = b''.join(len(c).to_bytes(3, 'big') + c for c in opt.chain)
        cert = handshake_msg(HS_CERTIFICATE, len(certs).to_bytes(3, 'big') + certs)
        done = handshake_msg(HS_SERVER_HELLO_DONE, b'')
        msgs = [hello, cert, done]
        if opt.fault == 'hello_twice':
            msgs = [hello, hello, cert, done]
        elif opt.fault == 'done_before_certificate':
            msgs = [hello, done, cert]
        self.transcript += msgs
        if opt.flight == 'per_record':
            return b''.join(record(CT_HANDSHAKE, m) for m in msgs)
        data = b''.join(msgs)
        if opt.flight == 'one_record':
            return record(CT_HANDSHAKE, data)
        step = opt.split_size
        return b''.join(record(CT_HANDSHAKE, data[i:i + step]) for i in range(0, len(data), step))

    def _bad_header(self):
        kind = self.opt.fault
        if kind == 'bad_header_type':
            head = struct.pack('!B2sH', 24, b'\x03\x03', 4)
        elif kind == 'bad_header_version':
            head = struct.pack('!B2sH', 22, b'\x02\x03', 4)
        else:
            head = struct.pack('!B2sH', 22, b'\x03\x03', 16449)
        return head + b'\x00\x00\x00\x00'

    def handshake(self):
        """Runs the server side of the handshake.  Scripted faults that end the
        connection early report what the client did and raise TlsError."""
        opt = self.opt
        ch = self.read_handshake()
        self._emit('client_hello', self.client_hello_record.hex())
        if ch[0] != HS_CLIENT_HELLO or len(ch) < 4 + 2 + 32 + 1:
            raise TlsError('expected ClientHello')
        self.client_random = ch[6:38]
        self._emit('client_random', self.client_random.hex())
        self.transcript.append(ch)

        if opt.fault in ('bad_header_type', 'bad_header_version', 'bad_header_length'):
            self.send_raw(self._bad_header())
            self.drain_client()
            raise TlsError('scripted bad record header')
        if opt.fault == 'fatal_alert':
            self.send_raw(alert_record(2, 40))
            self.drain_client(opt.hold)
            raise TlsError('scripted fatal alert')

        self.send_raw(self._server_flight())

        try:
            cke = self.read_handshake()
        except PeerClosed:
            self._emit('client_bytes', '')
            self._emit('peer_closed')
            raise
        if cke[0] != HS_CLIENT_KEY_EXCHANGE:
            raise TlsError('expected ClientKeyExchange, got %d' % cke[0])
        self.transcript.append(cke)
        self._derive_keys(cke[4:])

        ctype, body, _ = self.read_record()
        if ctype != CT_CHANGE_CIPHER_SPEC or body != b'\x01':
            raise TlsError('expected ChangeCipherSpec')
        cmac, smac, ckey, skey = key_material(self.suite, self.master_secret,
                                              self.client_random, self.server_random)
        self.read_state = CipherState(self.suite, cmac, ckey)
        fin = self.read_handshake()
        want = prf(self.master_secret, b'client finished',
                   hashlib.sha256(b''.join(self.transcript)).digest(), 12)
        if fin[:4] != b'\x14\x00\x00\x0c' or not hmac.compare_digest(fin[4:], want):
            self.send_raw(alert_record(2, 51))
            raise TlsError('client Finished does not verify')
        self.transcript.append(fin)

        verify = bytearray(prf(self.master_secret, b'server finished',
                               hashlib.sha256(b''.join(self.transcript)).digest(), 12))
        if opt.fault == 'wrong_finished':
            verify[0] ^= 0xFF
        self.write_state = CipherState(self.suite, smac, skey)
        out = record(CT_CHANGE_CIPHER_SPEC, b'\x01')
        sfin = b'\x14\x00\x00\x0c' + bytes(verify)
        out += self.write_state.seal(CT_HANDSHAKE, sfin)
        if opt.fault == 'wrong_finished':
            self.send_raw(out)
            self.drain_client()
            raise TlsError('scripted wrong Finished')
        if opt.greeting_with_finished:
            out += self._greeting_records()
        self.send_raw(out)
        self.established = True
        self._emit('established', '%04x' % self.suite)
        if not opt.greeting_with_finished and opt.greeting:
            self.send_raw(self._greeting_records())
        self._after_handshake_fault(sfin)

    def _derive_keys(self, encrypted):
        if self.suite not in SUITES:
            raise TlsError('no keys for suite %04x' % self.suite)
        key = self.opt.private_key()
        if not isinstance(key, rsa.RSAPrivateKey):
            raise TlsError('server key cannot decrypt')
        try:
            pre = key.decrypt(encrypted, padding.PKCS1v15())
        except ValueError as e:
            raise TlsError('premaster does not decrypt: %s' % e)
        if len(pre) != 48 or pre[:2] != b'\x03\x03':
            raise TlsError('bad premaster secret')
        self.master_secret = prf(pre, b'master secret', self.client_random + self.server_random, 48)

    def _greeting_records(self):
        greet = self.opt.greeting or [b'greeting']
        fault = self.opt.fault
        out = b''
        for i, g in enumerate(greet):
            last = i == len(greet) - 1
            out += self.write_state.seal(CT_APPLICATION_DATA, g,
                                         flip_mac=last and fault == 'flip_mac',
                                         truncate=1 if last and fault == 'short_ciphertext' else 0)
        return out

    def _after_handshake_fault(self, sfin):
        fault = self.opt.fault
        if fault in ('flip_mac', 'short_ciphertext'):
            if not self.opt.greeting:
                self.send_raw(self._greeting_records())
            self.drain_client()
            raise TlsError('scripted record fault')
        if fault == 'bad_header_encrypted':
            self.send_raw(struct.pack('!B2sH', 24, b'\x03\x03', 4) + b'\x00' * 4)
            self.drain_client()
            raise TlsError('scripted bad record header')
        if fault == 'finished_twice':
            self.send_raw(self.write_state.seal(CT_HANDSHAKE, sfin))
            self.drain_client()
            raise TlsError('scripted second Finished')

    # -- application data ---------------------------------------------------

    def send(self, data):
        """Sends application data, in records of at most 16384 bytes."""
        if not self.established:
            raise TlsError('handshake not finished')
        out = b''
        for i in range(0, max(len(data), 1), MAX_CONTENT):
            out += self.write_state.seal(CT_APPLICATION_DATA, data[i:i + MAX_CONTENT])
        self.send_raw(out)

    def recv(self):
        """Returns the content of the next application-data record, b'' when the
        client closed.  Raises AlertReceived on an alert, TlsError on bad records."""
        while True:
            try:
                ctype, body, _ = self.read_record()
            except PeerClosed:
                return b''
            if ctype == CT_APPLICATION_DATA:
                return body
            raise TlsError('unexpected record type %d after the handshake' % ctype)

    def has_buffered_record(self):
        """True when a whole record already waits in the read buffer."""
        if len(self._rbuf) < 5:
            return False
        return len(self._rbuf) >= 5 + struct.unpack('!H', self._rbuf[3:5])[0]

    def send_alert(self, level, description):
        """Alerts go out plain, as the gateway client writes its own."""
        self.send_raw(alert_record(level, description))

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


# ---------------------------------------------------------------------------
# Listener
# ---------------------------------------------------------------------------

class TlsServer:
    """Listening socket on host:port (port 0: ephemeral); see .port."""

    def __init__(self, options, host='127.0.0.1', port=0, emit=None):
        self.options = options
        self.emit = emit
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind((host, port))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]

    def accept(self):
        s, _ = self.sock.accept()
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return TlsServerConnection(s, self.options, self.emit)

    def serve(self, handler=None, connections=0, threaded=False):
        """Accepts connections and runs handler(conn) on each (default:
        serve_one: handshake, then echo).  connections=0 serves until the
        socket is closed; threaded=True runs each connection in a thread."""
        handler = handler or serve_one
        served = 0
        threads = []
        while connections <= 0 or served < connections:
            try:
                conn = self.accept()
            except OSError:
                break
            served += 1
            if threaded:
                t = threading.Thread(target=handler, args=(conn,), daemon=True)
                t.start()
                threads.append(t)
            else:
                handler(conn)
        for t in threads:
            t.join()

    def close(self):
        self.sock.close()


def echo_loop(conn):
    while True:
        data = conn.recv()
        if not data:
            conn._emit('peer_closed')
            return
        conn._emit('app', data.hex())
        if conn.opt.echo:
            conn.send(data)


def serve_one(conn):
    try:
        conn.handshake()
        echo_loop(conn)
    except PeerClosed:
        pass
    except AlertReceived:
        pass
    except TlsError as e:
        conn._emit('error', str(e).replace('\n', ' '))
    except OSError as e:
        conn._emit('error', 'socket: %s' % e)
    finally:
        conn.close()
        conn._emit('done')


# ---------------------------------------------------------------------------
# Keys and certificates
# ---------------------------------------------------------------------------

def load_certificate(path):
    """DER or PEM file -> DER bytes."""
    data = open(path, 'rb').read()
    if data.startswith(b'-----'):
        return x509.load_pem_x509_certificate(data).public_bytes(serialization.Encoding.DER)
    return data


def load_key(path):
    # Our own test keys: skip the (slow, for 8192 bits) RSA consistency check.
    data = open(path, 'rb').read()
    try:
        return serialization.load_pem_private_key(data, password=None,
                                                  unsafe_skip_rsa_key_validation=True)
    except TypeError:  # older cryptography without the option
        return serialization.load_pem_private_key(data, password=None)


def generate(kind):
    """'rsa2048' | 'rsa4096' | 'ec' -> (private key, self-signed DER certificate)."""
    import datetime
    if kind == 'ec':
        key = ec.generate_private_key(ec.SECP256R1())
    else:
        key = rsa.generate_private_key(public_exponent=65537, key_size=int(kind[3:]))
    name = x509.Name([x509.NameAttribute(x509.oid.NameOID.COMMON_NAME, 'standin.gateway.test')])
    now = datetime.datetime(2020, 1, 1)
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now).not_valid_after(now + datetime.timedelta(days=36500))
            .sign(key, hashes.SHA256()))
    return key, cert.public_bytes(serialization.Encoding.DER)


# ---------------------------------------------------------------------------
# Command line
# ---------------------------------------------------------------------------

def parse_args(argv):
    p = argparse.ArgumentParser(description='Stand-in TLS server of the gateway link.')
    p.add_argument('--host', default='127.0.0.1')
    p.add_argument('--port', type=int, default=0)
    p.add_argument('--cert', action='append', default=[],
                   help='certificate file (DER or PEM); repeat for a chain, the server\'s first')
    p.add_argument('--key', help='PEM private key of the first certificate')
    p.add_argument('--gen', default=None, help='generate the key: rsa2048, rsa4096 or ec')
    p.add_argument('--suite', type=lambda s: int(s, 0), default=0x003D)
    p.add_argument('--flight', choices=FLIGHTS, default='per_record')
    p.add_argument('--split-size', type=int, default=40)
    p.add_argument('--segment', type=int, default=0)
    p.add_argument('--segment-delay', type=float, default=0.02)
    p.add_argument('--fault', choices=[f for f in FAULTS if f], default=None)
    p.add_argument('--greeting', action='append', default=[],
                   help='application data (text) sent after the handshake; repeat for more records')
    p.add_argument('--greeting-with-finished', action='store_true')
    p.add_argument('--session-id-len', type=int, default=0)
    p.add_argument('--no-echo', action='store_true')
    p.add_argument('--hold', type=float, default=0.5)
    p.add_argument('--connections', type=int, default=0, help='0: serve until killed')
    p.add_argument('--watch-stdin', action='store_true',
                   help='exit when standard input closes (the parent went away)')
    return p.parse_args(argv)


def options_from_args(a):
    chain = [load_certificate(c) for c in a.cert]
    key = a.key  # loaded when a ClientKeyExchange needs it
    if a.gen or not chain:
        key, der = generate(a.gen or 'rsa2048')
        chain = [der] + chain
    return ServerOptions(chain=chain, key=key, suite=a.suite, flight=a.flight,
                         split_size=a.split_size, segment=a.segment,
                         segment_delay=a.segment_delay, fault=a.fault,
                         greeting=[g.encode() for g in a.greeting],
                         greeting_with_finished=a.greeting_with_finished,
                         session_id_len=a.session_id_len, echo=not a.no_echo, hold=a.hold)


def _print_event(*e):
    sys.stdout.write(' '.join(str(x) for x in e) + '\n')
    sys.stdout.flush()


def _watch_stdin():
    try:
        while sys.stdin.buffer.read(4096):
            pass
    except OSError:
        pass
    os._exit(0)


def main(argv=None):
    a = parse_args(sys.argv[1:] if argv is None else argv)
    opts = options_from_args(a)
    srv = TlsServer(opts, a.host, a.port, emit=_print_event)
    _print_event(srv.port)
    if a.watch_stdin:
        threading.Thread(target=_watch_stdin, daemon=True).start()
    srv.serve(serve_one, a.connections)
    srv.close()


if __name__ == '__main__':
    main()
