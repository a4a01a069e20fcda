#!/usr/bin/env python3
"""Reads a raw sequence file (.rec) on its own, from the file format alone.

The head area (0x140000 bytes) holds the text header in 32-byte records of
Windows-1252 text up to the record holding "End of header", the 198-byte
state record at byte 4158 and zero bytes elsewhere; the frames follow back to
back, FrameWidthInPixel x FrameHeightInPixel bytes each.

Prints one JSON object: the text header's records and keys by section, the
state record's fields, the file's length, its whole frames and the bytes of a
partial last frame, whether the head area is zero outside the header and the
state record, and, with --expect FILE (frames back to back), whether every
whole frame equals the expected frame of the same number.
"""
import argparse
import json
import struct
import sys

HEAD_AREA = 0x140000
RECORD = 32
STATE_OFFSET = 4158
STATE_FORMAT = "<9ihid2i25si8x25s8xh10s2i50s"
STATE_FIELDS = (
    "Recording_mode", "frames_after_trigger", "frames_before_trigger", "offset_in_grabber",
    "lFramesRecorded", "GrabberCameraLineLen", "GrabberCameraNumLin", "frmMainLblSeqEnd",
    "CamVersLngWriteFrameLast", "CamVersbolWrapAround", "S_FRATE", "dblS_FRATE", "FirstRecord",
    "LastRecord", "PARAM_FRAMES_DATE", "lngendoftest", "reserved_text_95", "Sequencen",
    "reserved_text_130", "RingBufferRecordSize", "RingBufferRecords", "reserved_text_148")


def text_header(data):
    records = []
    for n in range(10000):
        record = data[n * RECORD:(n + 1) * RECORD]
        if len(record) < RECORD:
            break
        records.append(record)
        if b"End of header" in record:
            break
    text = b"".join(records).decode("cp1252")
    keys, section = {}, None
    for line in text.split("\r\n"):
        line = line.rstrip(" ")
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
            keys.setdefault(section, {})
        elif "=" in line and section is not None:
            key, value = line.split("=", 1)
            keys[section][key] = value
    return records, keys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--expect")
    args = parser.parse_args()
    with open(args.file, "rb") as f:
        data = f.read()
    records, keys = text_header(data)
    state = dict(zip(STATE_FIELDS, struct.unpack_from(STATE_FORMAT, data, STATE_OFFSET)))
    for name, value in state.items():
        if isinstance(value, bytes):
            state[name] = value.decode("cp1252")
    raw = keys.get("RAWHEADER", {})
    width = int(raw.get("FrameWidthInPixel", "0"))
    height = int(raw.get("FrameHeightInPixel", "0"))
    frame = width * height
    body = max(len(data) - HEAD_AREA, 0)
    header_end = len(records) * RECORD
    gaps_zero = (all(b == 0 for b in data[header_end:STATE_OFFSET]) and
                 all(b == 0 for b in data[STATE_OFFSET + 198:HEAD_AREA]))
    result = {
        "records": len(records),
        "last_record": records[-1].decode("cp1252") if records else "",
        "keys": keys,
        "state": state,
        "length": len(data),
        "frame_size": frame,
        "whole_frames": body // frame if frame else 0,
        "partial_bytes": body % frame if frame else body,
        "head_gaps_zero": gaps_zero,
    }
    if args.expect:
        with open(args.expect, "rb") as f:
            expected = f.read()
        mismatch = None
        for k in range(result["whole_frames"]):
            got = data[HEAD_AREA + k * frame:HEAD_AREA + (k + 1) * frame]
            if got != expected[k * frame:(k + 1) * frame]:
                mismatch = k + 1
                break
        result["frames_equal"] = mismatch is None
        result["first_mismatch"] = mismatch
    json.dump(result, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
