#!/usr/bin/env python3
"""Runs the real tachyra program from a fresh install against the emulated
interface and camera (nvi-emulator on 127.0.0.77), driven by a script through
the test plug-in "tachyra-emulated", and checks what it leaves behind.

  tachyra_e2e.py --bin BUILD/bin [--folder DIR] [--desktop] [--address free]
  tachyra_e2e.py --folder DIR --again

--address free (the test's) puts the emulator on a loopback address of
127.0.0.100 to .254 that nothing listens on yet, so that the run meets no demo
and no other run beside it; the folder keeps the address for --again.

The folder (printed, kept) holds the program folder (a hard-linked copy of
the build's bin folder), the empty settings folders, the emulator's trace,
the screenshots and driver.log. --desktop opens the window on the display in
use without a script: the operator picks adapter and camera. --again starts
the emulator and the program of a folder made before once more, on the
settings it left, with the window on the display in use."""

import argparse
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

EMULATOR_ADDRESS = "127.0.0.77"
# In the adapter's first three numbers (127.0.0): the camera selection asks
# before it takes a camera outside them.
FREE_ADDRESSES = ["127.0.0.%d" % n for n in range(100, 255)]
EMULATOR_PORTS = (20200, 20201, 20202)
CAMERA_MAC = "00-50-C2-10-00-01"
ADAPTER_MAC = "02-00-00-00-00-01"
HERE = os.path.dirname(os.path.abspath(__file__))
REC_HEAD_AREA = 0x140000
REC_CHECK = os.path.join(HERE, "..", "..", "..", "files", "tests", "rec_check.py")


def prepare(bin_dir, folder):
    """The program's environment in the folder; the program copied into it
    from bin_dir first, unless bin_dir is None (a folder made before)."""
    program = os.path.join(folder, "program")
    if bin_dir is not None:
        shutil.copytree(bin_dir, program, copy_function=os.link, symlinks=True)
        # No compressor options to copy into the data folder: the AVI
        # dialog opens the compressor choice when it loads.
        os.remove(os.path.join(program, "AVIOptsCmp.opt"))
        with open(os.path.join(program, "CameraTemperatureLimits.ini"), "w", newline="") as f:
            f.write("[Temperature limits]\r\nKestra6=45\r\n")
    env = dict(os.environ)
    for name, sub in (("APPDATA", "appdata"), ("WINDIR", "windir"), ("XDG_CONFIG_HOME", "config"),
                      ("XDG_RUNTIME_DIR", "runtime")):
        path = os.path.join(folder, sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        os.chmod(path, 0o700)
        env[name] = path
    env["DRAVENOR_ROOT"] = os.path.join(folder, "dravenor")
    os.makedirs(os.path.join(env["DRAVENOR_ROOT"], "Binaries"), exist_ok=True)
    env["QT_QPA_GENERIC_PLUGINS"] = "tachyra-emulated"
    env["QT_PLUGIN_PATH"] = os.path.join(program, "plugins")
    # The emulator's MAC answers a probe of its address (nothing answers ARP
    # on loopback), as a device on Ethernet answers for its own.
    env["QV_EMULATED_NVI_MAC"] = CAMERA_MAC
    return program, env


def unused(address):
    """Whether nothing listens on the emulator's ports of the address."""
    sockets = []
    try:
        for port in EMULATOR_PORTS:
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            sockets.append(s)
            s.bind((address, port))
        return True
    except OSError:
        return False
    finally:
        for s in sockets:
            s.close()


HELD = []


def hold(address):
    """Holds the address for this run, as the test programs hold theirs (an
    abstract socket name kept for the run's life): false when another run
    holds it. Two roads started at once otherwise both found one address
    unused and put their emulators on it."""
    s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    try:
        s.bind("\0qv-test-loopback-" + address)
    except OSError:
        s.close()
        return False
    HELD.append(s)
    return True


def choose_address(folder, wanted):
    """The address wanted, or a free one ("free"); --again (None) takes the
    one kept in the folder."""
    kept = os.path.join(folder, "emulator-address")
    if wanted is None:
        wanted = read(kept).strip() if os.path.exists(kept) else EMULATOR_ADDRESS
    if wanted == "free":
        wanted = next((a for a in FREE_ADDRESSES if unused(a) and hold(a)), None)
        if wanted is None:
            raise SystemExit("the emulator did not start on a free address")
    with open(kept, "w") as f:
        f.write(wanted + "\n")
    return wanted


class Emulator:
    """The emulated interface with camera 7500 on EMULATOR_ADDRESS. Its
    process id is kept in the folder's "emulator.pid" (QV_EMULATOR_PID_FILE)
    for the road, which stops it, lets it go on, or ends it: an emulator that
    ended while the road runs is started anew on the same address (its trace
    in a file of its own, its camera on the same permanent store), as an
    interface restarted in the field."""

    def __init__(self, program, folder, env):
        self.program, self.folder = program, folder
        self.traces = []
        # The emulator's control lines come through a FIFO held open here, so
        # that the driver's writes never find it without a reader.
        control = os.path.join(folder, "emulator-control")
        if not os.path.exists(control):
            os.mkfifo(control)
        self.control_fd = os.open(control, os.O_RDWR)
        env["QV_EMULATOR_CONTROL"] = control
        self.pid_file = os.path.join(folder, "emulator.pid")
        env["QV_EMULATOR_PID_FILE"] = self.pid_file
        self.lock = threading.Lock()
        self.ending = False
        self.process = None
        self.start()
        self.watcher = threading.Thread(target=self.watch, daemon=True)
        self.watcher.start()

    def start(self):
        trace = os.path.join(self.folder, "camera-trace.txt" if not self.traces else
                             "camera-trace-%d.txt" % (len(self.traces) + 1))
        self.traces.append(trace)
        # The camera keeps its permanent store in the folder: an emulator
        # started again on it powers up with what the program stored in the
        # camera.
        process = subprocess.Popen(
            [os.path.join(self.program, "nvi-emulator"), "--address", EMULATOR_ADDRESS, "--mac", CAMERA_MAC,
             "--camera", "7500", "--fault", "trigger-at=20", "--trace", trace,
             "--store", os.path.join(self.folder, "camera-store.txt")],
            stdin=self.control_fd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        first = process.stdout.readline()
        print("emulator:", first.strip())
        if process.poll() is not None or not first.startswith("nvi-emulator: device on"):
            process.wait()
            raise SystemExit("the emulator did not start on %s: %s" % (EMULATOR_ADDRESS, first))
        self.process = process
        with open(self.pid_file + ".new", "w") as f:
            f.write("%d\n" % process.pid)
        os.replace(self.pid_file + ".new", self.pid_file)

    def watch(self):
        while True:
            with self.lock:
                if self.ending:
                    return
                if self.process.poll() is not None:
                    print("emulator ended (status %d): started anew" % self.process.returncode)
                    self.start()
            time.sleep(0.05)

    def stop(self):
        with self.lock:
            self.ending = True
            process = self.process
        process.send_signal(signal.SIGCONT)  # a stopped one ends only once it runs
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def language_text(program, number):
    with open(os.path.join(program, "CORVAeng.txt"), encoding="latin-1") as f:
        for line in f:
            m = re.match(r'#%d "(.*)"' % number, line)
            if m:
                return m.group(1)
    raise SystemExit("no language text %d" % number)


def run_script(program, env, folder):
    shots = os.path.join(folder, "shots")
    os.makedirs(shots, exist_ok=True)
    script = os.path.join(folder, "road.txt")
    with open(os.path.join(HERE, "road.txt")) as f:
        text = f.read().replace("@TEXT293@", language_text(program, 293)).replace(
            "@TEXT356@", language_text(program, 356))
    saves = os.path.join(folder, "saves")
    os.makedirs(saves, exist_ok=True)
    text = text.replace("@SAVES@", saves)
    with open(script, "w") as f:
        f.write(text)
    env = dict(env)
    env["QV_DRIVER_SCRIPT"] = script
    env["QV_SCREENSHOT_DIR"] = shots
    env["QT_QPA_PLATFORM"] = "xcb"
    env["LSAN_OPTIONS"] = "suppressions=" + os.path.join(HERE, "lsan.supp") + ":print_suppressions=0"
    command = ["xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", os.path.join(program, "tachyra")]
    started = time.monotonic()
    result = subprocess.run(command, env=env, cwd=folder, timeout=500)
    print("tachyra ended with status %d after %.1f s" % (result.returncode, time.monotonic() - started))
    return result.returncode, shots


def read(path, encoding="latin-1"):
    with open(path, encoding=encoding) as f:
        return f.read()


def check(status, program, env, folder, shots, traces):
    failures = []

    def expect(condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            failures.append(what)

    driver = read(os.path.join(shots, "driver.log"), "utf-8")
    expect("script done" in driver and "failed" not in driver, "driver.log: every step passed")
    first_start = driver.split("wait-shown frmMain")[0]
    expect("box: " not in first_start, "no message box from the start to the main window")
    # The connection's figures, as the road measured them.
    for name, what in (("connect", "first connection"), ("reconnect", "reconnection")):
        figure = re.search(r"^figure %s: ([0-9.]+) s, (.*)$" % name, driver, re.M)
        if figure:
            print("connection figure: %s %s s (%s)" % (what, figure.group(1), figure.group(2)))
        expect(figure is not None, "driver.log: the %s's time" % what)
    # The camera lost in live mode: the window thread's longest gaps.
    gaps = [int(g) for g in re.findall(r"^gap: the window thread's longest gap (\d+) ms", driver, re.M)]
    print("window thread's longest gaps while the camera was lost: %s ms" % gaps)
    expect(len(gaps) == 2 and max(gaps) <= 1000, "the window answered while the camera was lost (gaps %s ms)" % gaps)
    expect(status == 0, "status 0 after File > Exit")
    # The data folder: the program's name and its "inifiles" value ("\\1").
    data = os.path.join(env["APPDATA"], "tachyra", "1")
    ini = read(os.path.join(data, "hpxgb.ini")) if os.path.exists(os.path.join(data, "hpxgb.ini")) else ""
    expect("AdapterMAC=" + ADAPTER_MAC in ini, "hpxgb.ini: AdapterMAC from the adapter dialog")
    expect("CameraMAC00=" + CAMERA_MAC in ini, "hpxgb.ini: CameraMAC00 from the camera dialog")
    log_file = os.path.join(data, "qktest.log")
    log = read(log_file) if os.path.exists(log_file) else ""
    expect("MAC address of camera in use: " + CAMERA_MAC in log, "qktest.log: the camera in use")
    expect("file => exit tachyra" in log, "qktest.log: file => exit tachyra")
    lost = log.count("--- no frame from the camera in live mode")
    expect(lost == 1, "qktest.log: the camera lost in live mode logged once (%d times)" % lost)
    expect(re.search(r"(?<!=> )exit tachyra", log) is not None, "qktest.log: exit tachyra")
    camera = "".join(read(trace) for trace in traces if os.path.exists(trace))
    asked = len(re.findall(r"^\d+\t:T\t", camera, re.M))
    expect(asked >= 2, "the camera was asked its temperature after the connection and when its display came on "
                       "(%d times)" % asked)
    expect(":AY" not in camera, "no :AY sent")
    for name in ("01-adapter-select", "02-camera-select", "03-connected", "04-temperature-off", "05-temperature-on",
                 "05a-reconnecting", "05b-reconnected", "05c-third-reconnection",
                 "06-live", "07-stopped", "08-recording", "09-recorded", "10-first-frame", "11-last-frame",
                 "12-stepped-back", "13-played-back", "14-played-forward", "15-save-raw", "16-saved-raw",
                 "17-bitmap-name", "18-save-bitmaps", "19-saved-bitmaps", "19a-saved-again", "20-compressor",
                 "21-save-camera-avi", "22-saved-camera-avi", "23-saved-camera-mjpeg", "24-loaded-raw",
                 "24a-raw-file-at-its-end", "24b-raw-file-played-back", "25-avi-dialog-of-the-raw-file",
                 "26-save-avi-range", "27-saved-avi-range", "27a-emptied-stop-limited", "27b-pasted-and-typed-over",
                 "29-stopped-without-interface", "30-camera-lost", "31-camera-found"):
        path = os.path.join(shots, name + ".png")
        ok = os.path.exists(path) and open(path, "rb").read(8) == b"\x89PNG\r\n\x1a\n"
        # Qt's image reader read each one back in the program (driver.log).
        ok = ok and re.search(r"^screenshot %s: \d+ x \d+, " % re.escape(name), driver, re.M) is not None
        expect(ok, "screenshot " + name + " (read back by Qt's image reader)")
    # The main window keeps its width and its height through the connections
    # (each one fits the window to the picture, its zoom bars, its tool bar
    # and its sequence and status bars).
    sizes = re.findall(r"^screenshot [0-9a-z-]+-frmMain: (\d+) x (\d+), ", driver, re.M)
    widths = sorted(set(w for w, _ in sizes))
    expect(len(widths) == 1, "the main window keeps its width through the reconnection: %s" % widths)
    heights = sorted(set(h for _, h in sizes))
    expect(len(heights) == 1, "the main window keeps its height through the reconnection: %s" % heights)
    expect(re.search(r"^screenshot 06-live-frmMain: \d+ x \d+, several colours", driver, re.M) is not None,
           "the live picture is not of one colour")
    expect(re.search(r"^screenshot 09-recorded-frmMain: \d+ x \d+, several colours", driver, re.M) is not None,
           "the recorded frame read back is not of one colour")
    # The frame slider: at 1, then at its end, the last frame recorded; one
    # back, forward again, played back to 1 and forward to the end.
    at = re.findall(r"^hsbFrame at (\d+) \((\d+) \.\. (\d+)\)$", driver, re.M)
    expect(len(at) >= 1 and at[0][0] == "1" and at[0][1] == "1", "the frame slider at frame 1")
    frames = int(at[1][0]) if len(at) >= 2 and at[1][0] == at[1][2] else 0
    expect(frames > 1, "the frame slider at its end, frame %d" % frames)
    walked = [int(a[0]) for a in at[2:6]]
    expect(walked == [frames - 1, frames, 1, frames],
           "the recording stepped back and forward, played back and forward: %s" % walked)
    walked = [int(a[0]) for a in at[6:8]]
    expect(walked == [frames, 1], "the raw file loaded slid to its end and played back to 1: %s" % walked)
    saves = os.path.join(folder, "saves")
    rec = os.path.join(saves, "road.rec")
    check_rec(expect, rec, frames)
    # Named "shot" in the standard dialog: frames 1 to 3, then 3 (kept) and
    # 4, then 5.
    bitmaps = [os.path.join(saves, "shot%05d.bmp" % n) for n in (1, 2, 3, 4, 5)]
    expect(sorted(f for f in os.listdir(saves) if f.endswith(".bmp")) == [os.path.basename(b) for b in bitmaps],
           "the bitmap series carries the stem given in the file dialog without extension: %s" %
           sorted(f for f in os.listdir(saves) if f.endswith(".bmp")))
    asked = re.findall(r"^box: (.*)$", driver, re.M)
    expect(any("shot00003.bmp" in a for a in asked) and not any(re.search(r"shot0000[1245]", a) for a in asked),
           "the overwrite question of frame 3's file alone: %s" % asked)
    check_bitmaps(expect, bitmaps, rec)
    # The picture's full height, info rows included, as the bitmap saves it.
    first = read_bitmap(bitmaps[0]) if os.path.exists(bitmaps[0]) else None
    height = first[1] if first else 0
    check_avi(expect, os.path.join(saves, "camera.avi"), rec, height, range(1, frames + 1), "rawvideo")
    check_avi(expect, os.path.join(saves, "camera-mjpeg.avi"), rec, height, range(1, frames + 1), "mjpeg")
    check_avi(expect, os.path.join(saves, "road.avi"), rec, height, range(3, 13), "rawvideo")
    # The stop box emptied with Delete: limited to the first frame, never frame
    # 0; pasted into and typed over: 5.
    check_avi(expect, os.path.join(saves, "road-emptied.avi"), rec, height, range(3, 0, -1), "rawvideo")
    check_avi(expect, os.path.join(saves, "road-pasted.avi"), rec, height, range(3, 6), "rawvideo")
    check_rec_avi_type(expect, os.path.join(saves, "road.ini"), rec)
    return failures


def rec_frames(rec, numbers):
    """The frames of these numbers (from 1) of the raw file, by its layout."""
    with open(rec, "rb") as f:
        for number in numbers:
            f.seek(REC_HEAD_AREA + (number - 1) * 1280 * 1024)
            yield f.read(1280 * 1024)


def check_avi(expect, path, rec, full_height, numbers, codec):
    """The AVI file as ffprobe and ffmpeg read it: one video stream of the
    frames of these numbers, the camera's width and the picture's full height
    rounded down to a multiple of 4; each frame decoded is grey, its rows
    those of the raw file's frame (byte for byte uncompressed, within a few
    levels for motion JPEG); the metadata file beside it counts every frame
    in sequence 0."""
    name = os.path.basename(path)
    numbers = list(numbers)
    if not os.path.exists(path):
        expect(False, "the AVI file %s saved" % path)
        return
    probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_streams", "-show_format", "-of", "json",
                            path], capture_output=True, text=True)
    streams = json.loads(probe.stdout or "{}").get("streams", []) if probe.returncode == 0 else []
    video = [s for s in streams if s.get("codec_type") == "video"]
    stream = video[0] if len(video) == 1 else {}
    width, height = stream.get("width"), stream.get("height")
    print("%s: %s, %s x %s, %s frames" % (name, stream.get("codec_name"), width, height, stream.get("nb_read_frames")))
    expect(probe.returncode == 0 and len(streams) == 1 and len(video) == 1,
           "ffprobe reads one stream, a video stream, of %s %s" % (name, probe.stderr.strip()))
    expect(stream.get("codec_name") == codec, "%s: %s" % (name, codec))
    expect((width, height) == (1280, full_height // 4 * 4),
           "%s: 1280 x %d (the picture's %d rows rounded down to a multiple of 4)" %
           (name, full_height // 4 * 4, full_height))
    expect(stream.get("nb_read_frames") == str(len(numbers)),
           "%s holds frames %d to %d" % (name, numbers[0], numbers[-1]))
    ini = os.path.splitext(path)[0] + ".ini"
    general = read(ini).splitlines() if os.path.exists(ini) else []
    expect("[AviGeneral]" in general and "FrameWidthInPixel=1280" in general,
           "the ini file beside %s: [AviGeneral], FrameWidthInPixel=1280" % name)
    dates = [line for line in general if line.startswith("TriggerFrameLocalDate_00=")]
    expect(len(dates) == 1 and re.fullmatch(r"TriggerFrameLocalDate_00=\d\d\.\d\d\.\d{4}", dates[0]) is not None,
           "the ini file beside %s: the whole date of sequence 0 (%s)" % (name, dates))
    expect("NumberOfSequences=1" in general and "NumberOfFrames_00=%d" % len(numbers) in general and
           "FirstFrameNumber_00=%d" % numbers[0] in general,
           "the ini file beside %s: one sequence of %d frames from frame %d" % (name, len(numbers), numbers[0]))
    if (width, height) != (1280, full_height // 4 * 4):
        return
    decoded = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                             capture_output=True)
    size = width * height * 3
    pictures = [decoded.stdout[i:i + size] for i in range(0, len(decoded.stdout), size)]
    expect(decoded.returncode == 0 and len(pictures) == len(numbers) and all(len(p) == size for p in pictures),
           "ffmpeg decodes %d frames of %s to RGB %s" % (len(numbers), name,
                                                        decoded.stderr.decode(errors="replace").strip()))
    # The rows cut to make a multiple of 4 are the picture's first ones: the
    # movie's rows start that many rows into the frame.
    cut = full_height - height
    rows = min(height, 1024 - cut)
    for number, picture, frame in zip(numbers, pictures, rec_frames(rec, numbers)):
        red, green, blue = picture[0::3], picture[1::3], picture[2::3]
        frame = frame[cut * width:]
        if codec == "rawvideo":
            expect(red == green == blue, "%s: frame %d is grey (R = G = B)" % (name, number))
            expect(red[:rows * width] == frame[:rows * width],
                   "%s: frame %d, its %d rows are those of the raw file's frame %d" % (name, number, rows, number))
        else:
            grey = [(r + g + b) // 3 for r, g, b in zip(red[:rows * width:97], green[:rows * width:97],
                                                         blue[:rows * width:97])]
            difference = sum(abs(a - b) for a, b in zip(grey, frame[:rows * width:97])) / len(grey)
            expect(difference < 6, "%s: frame %d is the raw file's frame %d within %.1f levels on average" %
                   (name, number, number, difference))


def check_rec_avi_type(expect, ini, rec):
    """CameraType beside an AVI of the raw file: the characters of the header's
    fixed info from four behind its "*" up to just before its "#"."""
    result = subprocess.run([sys.executable, REC_CHECK, rec], capture_output=True, text=True)
    if result.returncode != 0 or not os.path.exists(ini):
        expect(False, "the raw file and %s read for the camera type" % ini)
        return
    fixed = json.loads(result.stdout)["keys"].get("RAWHEADER", {}).get("CompleteFixedInfoPart", "")
    with open(ini, "rb") as f:
        lines = f.read().decode("cp1252").split("\r\n")
    written = [line[len("CameraType="):] for line in lines if line.startswith("CameraType=")]
    star, hash_ = fixed.find("*"), fixed.find("#")
    wanted = ""
    if star >= 0:
        n = hash_ - (star + 4) if hash_ >= 0 else 0
        wanted = fixed[star + 4:star + 4 + (n if n >= 1 else 12)]
    expect(written == [wanted], "%s: CameraType=%r as the raw file's fixed info %r gives it (%r)" %
           (os.path.basename(ini), wanted, fixed, written))


def read_bitmap(path):
    """Width, height, bits a pixel and the rows top first of an uncompressed
    bitmap file, read from its own headers; None where it is not one."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 54 or data[:2] != b"BM":
        return None
    size, offset = struct.unpack_from("<I4xI", data, 2)
    width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    stride = (width * bits + 31) // 32 * 4
    if size != len(data) or planes != 1 or compression != 0 or offset + stride * abs(height) > len(data):
        return None
    rows = [data[offset + r * stride:offset + r * stride + width * bits // 8] for r in range(abs(height))]
    return width, abs(height), bits, rows[::-1] if height > 0 else rows


def check_bitmaps(expect, paths, rec):
    """The bitmap series: each file read by its headers alone, its pixels
    those of the same frame of the raw file."""
    frames = []
    if os.path.exists(rec):
        with open(rec, "rb") as f:
            f.seek(REC_HEAD_AREA)
            frames = [f.read(1280 * 1024) for _ in paths]
    for number, path in enumerate(paths, 1):
        bitmap = read_bitmap(path) if os.path.exists(path) else None
        # The picture saved whole: the frame's 1024 rows, then the info line's
        # rows where the info line is on.
        expect(bitmap is not None and bitmap[0] == 1280 and bitmap[1] >= 1024 and bitmap[2] == 8,
               "the bitmap %s: 1280 x 1024 or more (%s), 8 bits" %
               (os.path.basename(path), "x".join(str(v) for v in bitmap[:3]) if bitmap else "none"))
        if bitmap is None:
            continue
        expect(b"".join(bitmap[3][:1024]) == frames[number - 1] if frames else False,
               "the bitmap %s holds frame %d of the raw file in its first 1024 rows" % (os.path.basename(path), number))


def check_rec(expect, path, frames):
    """The saved raw file, read by the reader of the file format alone."""
    if not os.path.exists(path):
        expect(False, "the raw file %s saved" % path)
        return
    result = subprocess.run([sys.executable, REC_CHECK, path], capture_output=True, text=True)
    expect(result.returncode == 0, "the raw file read by the format's reader " + result.stderr.strip())
    if result.returncode != 0:
        return
    rec = json.loads(result.stdout)
    raw = rec["keys"].get("RAWHEADER", {})
    print("raw file: %d bytes, %s x %s, %d whole frames, %d bytes over, state frames %d" %
          (rec["length"], raw.get("FrameWidthInPixel"), raw.get("FrameHeightInPixel"), rec["whole_frames"],
           rec["partial_bytes"], rec["state"]["lFramesRecorded"]))
    expect("End of header" in rec["last_record"] and rec["head_gaps_zero"], "the raw file's head area")
    expect(rec["frame_size"] > 0 and rec["partial_bytes"] == 0, "the raw file holds whole frames only")
    expect(rec["whole_frames"] == frames, "the raw file holds the %d frames recorded (%d)" %
           (frames, rec["whole_frames"]))
    expect(rec["state"]["lFramesRecorded"] == frames, "the raw file's state record: %d frames recorded" % frames)


def print_places(folder, env):
    """Where the run left what it made: the last lines of its output."""
    data = os.path.join(env["APPDATA"], "tachyra", "1")
    places = [("saved files", os.path.join(folder, "saves")), ("screenshots", os.path.join(folder, "shots")),
              ("the road's log", os.path.join(folder, "shots", "driver.log")),
              ("the program's log", os.path.join(data, "qktest.log")), ("its settings", data),
              ("the camera's trace", os.path.join(folder, "camera-trace.txt"))]
    print("folder:", folder)
    for what, path in places:
        if os.path.exists(path):
            print("  %-19s %s" % (what + ":", path))


def main():
    global EMULATOR_ADDRESS
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin")
    parser.add_argument("--folder")
    parser.add_argument("--desktop", action="store_true")
    parser.add_argument("--again", action="store_true")
    parser.add_argument("--address", help="the emulator's loopback address, or free (default %s)" % EMULATOR_ADDRESS)
    args = parser.parse_args()
    if args.again:
        if not args.folder or not os.path.isdir(os.path.join(args.folder, "program")):
            parser.error("--again takes the --folder of an earlier run (with its program folder)")
        if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
            parser.error("--again opens the window on the display in use, and there is none (DISPLAY)")
    elif not args.bin:
        parser.error("--bin is needed (the build's bin folder)")
    folder = args.folder or tempfile.mkdtemp(prefix="tachyra-demo-")
    folder = os.path.abspath(folder)
    if args.folder and os.path.exists(folder) and not args.again:
        shutil.rmtree(folder)  # every run starts from an empty folder
    os.makedirs(folder, exist_ok=True)
    print("folder:", folder)
    program, env = prepare(None if args.again else os.path.abspath(args.bin), folder)
    # Two interfaces on one address take each other's traffic.
    EMULATOR_ADDRESS = choose_address(folder, None if args.again else args.address or EMULATOR_ADDRESS)
    env["QV_EMULATED_NVI"] = EMULATOR_ADDRESS
    emulator = Emulator(program, folder, env)
    try:
        if args.desktop or args.again:
            status = subprocess.run([os.path.join(program, "tachyra")], env=env, cwd=folder).returncode
            print("tachyra ended with status", status)
            print_places(folder, env)
            return 0
        status, shots = run_script(program, env, folder)
    finally:
        emulator.stop()
    failures = check(status, program, env, folder, shots, emulator.traces)
    print_places(folder, env)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
