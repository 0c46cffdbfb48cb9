#!/usr/bin/python3
"""Tiles for the tests: one colour a tile, saying which tile it is (red
40 + 10 z, green 67 x mod 256, blue 101 y mod 256), served on a free local port or
written to an MBTiles file.

  tile_server.py serve PORTFILE LOGFILE   serves /z/x/y.png; writes its port
                                          to PORTFILE, each tile served to LOGFILE
  tile_server.py mbtiles OUT LOGFILE      the tiles named in LOGFILE, as MBTiles
"""
import http.server
import sqlite3
import struct
import sys
import zlib


def tile_png(z, x, y):
    # Neighbours differ plainly to the eye; a dark line on the north and west
    # edges shows where each tile begins.
    colour = bytes((40 + 10 * z, (x * 67) & 0xFF, (y * 101) & 0xFF))
    edge = bytes((20, 20, 20))
    row = b"\0" + edge + colour * 255
    raw = b"\0" + edge * 256 + row * 255

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 256, 256, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def serve(port_file, log_file):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            parts = self.path.strip("/").split("/")
            try:
                z, x, y = int(parts[0]), int(parts[1]), int(parts[2].split(".")[0])
            except (IndexError, ValueError):
                self.send_error(404)
                return
            body = tile_png(z, x, y)
            self.send_response(200)
            self.send_header("Content-Type", "image/png")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "max-age=86400")
            self.end_headers()
            self.wfile.write(body)
            with open(log_file, "a") as log:
                log.write("%d %d %d\n" % (z, x, y))

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with open(port_file + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    import os
    os.replace(port_file + ".part", port_file)
    server.serve_forever()


def mbtiles(out, log_file):
    db = sqlite3.connect(out)
    db.execute("CREATE TABLE metadata (name TEXT, value TEXT)")
    db.execute("CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB)")
    seen = set()
    for line in open(log_file):
        z, x, y = map(int, line.split())
        if (z, x, y) in seen:
            continue
        seen.add((z, x, y))
        db.execute("INSERT INTO tiles VALUES (?, ?, ?, ?)", (z, x, (1 << z) - 1 - y, tile_png(z, x, y)))
    db.commit()
    db.close()


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        serve(sys.argv[2], sys.argv[3])
    else:
        mbtiles(sys.argv[2], sys.argv[3])
