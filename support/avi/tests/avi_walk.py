#!/usr/bin/env python3
"""Walks the chunk tree of an AVI file on its own (Python struct only) and
prints what the tests check as JSON: the RIFFs, the main and stream headers,
the stream format with its palette, the stream name, the frame chunks of each
"movi" list, the "idx1" entries, the OpenDML super index and "dmlh".

    avi_walk.py FILE [--dump N OUT]   (--dump writes frame N's bytes to OUT)
"""
import json
import struct
import sys


def fourcc(raw):
    return raw.decode("latin-1")


def walk(f, start, end, path, out, state):
    pos = start
    while pos + 8 <= end:
        f.seek(pos)
        header = f.read(8)
        if len(header) < 8:
            break
        cid, size = fourcc(header[:4]), struct.unpack("<I", header[4:])[0]
        body = pos + 8
        if cid in ("RIFF", "LIST"):
            kind = fourcc(f.read(4))
            if cid == "RIFF":
                out["riffs"].append({"form": kind, "offset": pos, "size": size})
                state["riff"] = len(out["riffs"]) - 1
            if kind == "movi":
                state["movi"] = body
                out["movi"].append({"riff": state["riff"], "offset": body, "frames": []})
            walk(f, body + 4, body + size, path + [kind], out, state)
        else:
            parent = path[-1] if path else ""
            if parent == "movi":
                if cid[2:] in ("dc", "db"):
                    out["movi"][-1]["frames"].append({"id": cid, "offset": body, "size": size})
                elif cid.startswith("ix"):
                    out["ix"].append({"id": cid, "riff": state["riff"]})
            elif cid in ("avih", "strh", "strf", "strn", "idx1", "indx", "dmlh"):
                data = f.read(size)
                read_chunk(cid, data, out, state)
            elif cid.startswith("ix"):
                out["ix"].append({"id": cid, "riff": state["riff"]})
        pos = body + size + (size & 1)


def read_chunk(cid, data, out, state):
    if cid == "avih":
        v = struct.unpack("<10I", data[:40])
        out["avih"] = {"usPerFrame": v[0], "maxBytesPerSec": v[1], "flags": v[3], "totalFrames": v[4],
                       "initialFrames": v[5], "streams": v[6], "suggestedBuffer": v[7], "width": v[8],
                       "height": v[9]}
    elif cid == "strh":
        t, h = fourcc(data[:4]), fourcc(data[4:8])
        flags, prio, lang, initial, scale, rate, start, length, buf, quality, sample = struct.unpack(
            "<IHHIIIIIIiI", data[8:48])
        out["strh"].append({"type": t, "handler": h, "handlerCode": struct.unpack("<I", data[4:8])[0],
                            "scale": scale, "rate": rate, "start": start, "length": length,
                            "quality": quality, "sampleSize": sample})
    elif cid == "strf":
        bi = struct.unpack("<IiiHHIIiiII", data[:40])
        entry = {"size": len(data), "biSize": bi[0], "width": bi[1], "height": bi[2], "planes": bi[3],
                 "bits": bi[4], "compression": bi[5], "sizeImage": bi[6], "clrUsed": bi[9],
                 "extraBytes": len(data) - 40}
        palette = data[40:]
        if len(palette) >= 1024:
            entry["greyPalette"] = all(palette[4 * i:4 * i + 4] == bytes([i, i, i, 0]) for i in range(256))
        out["strf"].append(entry)
    elif cid == "strn":
        out["strn"].append(data.split(b"\0")[0].decode("latin-1"))
    elif cid == "idx1":
        entries = []
        for i in range(len(data) // 16):
            e = struct.unpack("<4sIII", data[16 * i:16 * i + 16])
            entries.append({"id": fourcc(e[0]), "flags": e[1], "offset": e[2], "size": e[3]})
        out["idx1"].append({"riff": state["riff"], "entries": entries})
    elif cid == "indx":
        longs, subtype, itype, used = struct.unpack("<HBBI", data[:8])
        out["indx"].append({"entriesInUse": used, "indexType": itype, "chunkId": fourcc(data[8:12])})
    elif cid == "dmlh":
        out["dmlh"] = struct.unpack("<I", data[:4])[0]


def main():
    name = sys.argv[1]
    out = {"riffs": [], "strh": [], "strf": [], "strn": [], "movi": [], "idx1": [], "indx": [], "ix": []}
    with open(name, "rb") as f:
        f.seek(0, 2)
        walk(f, 0, f.tell(), [], out, {"riff": -1, "movi": 0})
        if len(sys.argv) >= 5 and sys.argv[2] == "--dump":
            wanted = int(sys.argv[3])
            frames = [fr for m in out["movi"] for fr in m["frames"]]
            f.seek(frames[wanted]["offset"])
            with open(sys.argv[4], "wb") as dump:
                dump.write(f.read(frames[wanted]["size"]))
    out["frameCount"] = sum(len(m["frames"]) for m in out["movi"])
    if out["frameCount"] > 64:
        for m in out["movi"]:
            m["frameCount"] = len(m["frames"])
            del m["frames"]
        for i in out["idx1"]:
            i["count"] = len(i["entries"])
            del i["entries"]
    print(json.dumps(out))


if __name__ == "__main__":
    main()
