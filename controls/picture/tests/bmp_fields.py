"""Reads the headers and palette of a bitmap file with struct and prints them
as JSON, for the picture control's tests (an outside reader of the files it
writes)."""
import json
import struct
import sys

with open(sys.argv[1], "rb") as f:
    data = f.read()
magic, size, reserved1, reserved2, offset = struct.unpack_from("<2sIHHI", data, 0)
(header_size, width, height, planes, bits, compression, image_size, xppm, yppm, used,
 important) = struct.unpack_from("<IiiHHIIiiII", data, 14)
palette = [list(struct.unpack_from("<BBBB", data, 54 + 4 * i)) for i in range(used)]
print(json.dumps({
    "length": len(data), "magic": magic.decode("latin-1"), "size": size, "reserved1": reserved1,
    "reserved2": reserved2, "offset": offset, "header_size": header_size, "width": width,
    "height": height, "planes": planes, "bits": bits, "compression": compression,
    "image_size": image_size, "xppm": xppm, "yppm": yppm, "used": used, "important": important,
    "grey_palette": all(entry == [i, i, i, 0] for i, entry in enumerate(palette)),
    "pixels": list(data[offset:offset + 16]),
}))
