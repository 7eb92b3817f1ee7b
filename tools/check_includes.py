#!/usr/bin/env python3
"""Checks that the includes under src/ run one way.

Each engine has a folder of its own: the classic engine src/classic/, Zelvora
Plus src/plus/. An engine includes its own folder and the common layer, never
the other engine. The common layer (the platform layer: lines in and out, the
clock, the random source) includes nothing of either engine. The reference
(src/reference/), the classic engine's straightforward twin, may include its
own folder, the classic engine and the common layer, and nothing under src/
includes the reference.

Inside the classic folder its core modules form a chain, board <- patterns <-
geometry <- position <- analysis: each includes only those before it (and its
own header), so the core stays free of the search, the protocol, clocks and
I/O. Of all the files under src/, only common/real_streams.cpp includes
operating-system headers.

The web page's entry points (web/, beside src/) wrap an engine's command
loop and hold no engine logic of their own: they include an engine's
headers, the common layer and their own, never a module of the classic
core's chain nor the reference.

Usage: check_includes.py SRC_DIR [WEB_DIR]     (exit 1 and one line per breach)
"""
import pathlib
import re
import sys

# The common layer's folder under src/, included as "common/...".
COMMON = "common"

CLASSIC = "classic"
CLASSIC_CHAIN = ["board", "patterns", "geometry", "position", "analysis"]
REFERENCE = "reference"
ENGINE_FOLDERS = [CLASSIC, "plus"]
# What each folder may include besides the common layer.
FOLDER_REACH = {CLASSIC: {CLASSIC}, "plus": {"plus"}, REFERENCE: {REFERENCE, CLASSIC}, COMMON: set()}

# The one file that talks to the operating system, and the headers that do.
SYSTEM_FILE = "common/real_streams.cpp"
SYSTEM_HEADER = re.compile(
    r"^\s*#\s*include\s*<(windows\.h|unistd\.h|poll\.h|fcntl\.h|spawn\.h|signal\.h|csignal"
    r"|time\.h|ctime|chrono|pthread\.h|sys/[^>]+)>")

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def included_folder(name):
    """The folder an included name lies in (COMMON for the common layer), or None."""
    if "/" in name:
        return name.split("/", 1)[0]
    return None


def stem(name):
    return name.rsplit("/", 1)[-1].rsplit(".", 1)[0]


def includes(paths):
    """(path, line number, included name, its folder or None) of every quoted include."""
    for path in sorted(paths):
        if path.suffix not in (".h", ".cpp"):
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if match:
                name = match.group(1)
                yield path, number, name, included_folder(name)


def breaches(src):
    found = []
    for path, number, name, target in includes(src.rglob("*")):
        relative = path.relative_to(src)
        folder = relative.parts[0] if len(relative.parts) > 1 else COMMON
        where = f"{relative}:{number}: includes \"{name}\""
        if target is None:
            found.append(f"{where}, which names no folder (name the folder)")
            continue
        if target == REFERENCE and folder != REFERENCE:
            found.append(f"{where}: nothing but the reference includes the reference")
            continue
        if folder == COMMON:
            if target != COMMON:
                found.append(f"{where}: the common layer includes nothing of the engines")
            continue
        if target != COMMON and target not in FOLDER_REACH.get(folder, {folder}):
            found.append(f"{where}: {folder}/ may not include {target}/")
            continue
        own = relative.stem
        if folder == CLASSIC and own in CLASSIC_CHAIN:
            module = stem(name)
            if target != CLASSIC or module not in CLASSIC_CHAIN:
                found.append(f"{where}: the classic core's {own} includes only the modules "
                             "before it in its chain")
            elif CLASSIC_CHAIN.index(module) > CLASSIC_CHAIN.index(own):
                found.append(f"{where}: {own} comes before {module} in the classic core's chain")
    return found


def system_breaches(src):
    """Operating-system headers anywhere under src/ but in the one file."""
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.relative_to(src).as_posix() == SYSTEM_FILE:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = SYSTEM_HEADER.match(line)
            if match:
                found.append(f"{path.relative_to(src)}:{number}: includes <{match.group(1)}>: "
                             f"only {SYSTEM_FILE} talks to the operating system")
    return found


def web_breaches(web):
    found = []
    for path, number, name, target in includes(web.glob("*")):
        where = f"web/{path.name}:{number}: includes \"{name}\""
        if target is None:
            if not (web / name).is_file():
                found.append(f"{where}, which is neither an engine's header nor one of web/")
        elif target == CLASSIC and stem(name) in CLASSIC_CHAIN:
            found.append(f"{where}: an entry point reaches the classic core only through the engine")
        elif target != COMMON and target not in ENGINE_FOLDERS:
            found.append(f"{where}: an entry point includes engines and the common layer only")
    return found


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    src = pathlib.Path(sys.argv[1])
    web = pathlib.Path(sys.argv[2]) if len(sys.argv) == 3 else None
    for folder in (src, web):
        if folder is not None and not folder.is_dir():
            print(f"{folder} is no folder", file=sys.stderr)
            return 2
    found = breaches(src) + system_breaches(src)
    if web is not None:
        found += web_breaches(web)
    for line in found:
        print(line)
    if found:
        return 1
    print("includes run one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
