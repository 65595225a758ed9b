"""Test controls: every entry point records its call and obeys the ULVO_STANDIN_* variables."""

import json
import os
import sys
import time
from typing import Any, Callable

PREFIX = "ULVO_STANDIN_"

# Variables the desktop runner sets for its children; recorded so tests can check them.
RECORDED_ENV = (
    "ULVO_AI_KEY",
    "OPENAI_API_KEY",
    "ANTHROPIC_API_KEY",
    "MOONSHOT_API_KEY",
    "ULVO_OMNI",
    "ULVO_TEMP",
    "ULVO_PII_LEVEL",
    "ULVO_AUTO_CREATE",
    "PYTHONUNBUFFERED",
)

_UNSET = object()


def _text(name: str) -> str | None:
    return os.environ.get(PREFIX + name)


def _bytes(name: str) -> bytes | None:
    # Raw bytes, so a test can hand over invalid UTF-8 unchanged.
    return os.environb.get((PREFIX + name).encode())


def _int(name: str, default: int | None = None) -> int | None:
    value = _text(name)
    return default if value is None else int(value)


def _json(name: str) -> Any:
    value = _text(name)
    return _UNSET if value is None else json.loads(value)


def _write(stream, data: bytes) -> None:
    stream.flush()
    stream.buffer.write(data)
    stream.buffer.flush()


def out(text: str) -> None:
    """Writes text to standard output as UTF-8, whatever the locale, and flushes."""
    _write(sys.stdout, text.encode("utf-8", "surrogateescape"))


def err(text: str) -> None:
    """Writes text to standard error as UTF-8 and flushes."""
    _write(sys.stderr, text.encode("utf-8", "surrogateescape"))


def write_chunks(chunks: list[bytes]) -> None:
    """Writes each chunk with its own flush, pausing between them so readers see separate reads."""
    pause = _int("PAUSE_MS", 20) / 1000
    for index, chunk in enumerate(chunks):
        if index:
            time.sleep(pause)
        _write(sys.stdout, chunk)


def active(entry: str) -> bool:
    """True when no target is set, or a target equals the entry or is a dotted prefix of it."""
    targets = [t.strip() for t in (_text("TARGET") or "").split(",") if t.strip()]
    return not targets or any(entry == t or entry.startswith(t + ".") for t in targets)


def record(entry: str, **details: Any) -> None:
    path = _text("RECORD")
    if not path:
        return
    line = {"entry": entry, "argv": sys.argv[1:], "cwd": os.getcwd(), **details,
            "env": {name: os.environ.get(name) for name in RECORDED_ENV}}
    # One write with O_APPEND keeps lines of concurrent children whole.
    fd = os.open(path, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
    try:
        os.write(fd, (json.dumps(line) + "\n").encode())
    finally:
        os.close(fd)


def _write_stderr() -> None:
    text = _bytes("STDERR")
    if text is not None:
        _write(sys.stderr, text)
    fill = _int("STDERR_FILL", 0)
    if fill:
        _write(sys.stderr, b"x" * fill)


def _replacement() -> list[bytes] | None:
    """The output that replaces the entry's own, as chunks; None when no output control is set."""
    chunks = _json("CHUNKS")
    if chunks is not _UNSET:
        # surrogateescape: "\udcXX" in the JSON text stands for the raw byte XX.
        return [chunk.encode("utf-8", "surrogateescape") for chunk in chunks]
    stdout = _bytes("STDOUT")
    if stdout is not None:
        return [stdout]
    lines, markers = _int("LINES"), _int("MARKERS")
    if lines is None and markers is None:
        return None
    text = "".join(f"line {i}\n" for i in range(1, (lines or 0) + 1))
    text += "".join(f"[TOKEN_UPDATE:input={i},output={i}]\n" for i in range(1, (markers or 0) + 1))
    return [text.encode()]


def _end() -> None:
    sys.stdout.flush()
    sys.stderr.flush()
    message = _text("RAISE")
    if message is not None:
        raise RuntimeError(message)
    number = _int("SIGNAL")
    if number is not None:
        os.kill(os.getpid(), number)
    status = _int("EXIT")
    if status is not None:
        sys.exit(status)


def script(entry: str, own_output: Callable[[], int | None]) -> int:
    """Runs a command-line entry: record, error output, its own or the replaced output, the ending controls.

    Returns the exit status that own_output chose (0 when it returns None or is replaced).
    """
    record(entry)
    if not active(entry):
        return own_output() or 0
    _write_stderr()
    replacement = _replacement()
    status = 0
    if replacement is None:
        status = own_output() or 0
    else:
        write_chunks(replacement)
    _end()
    return status


def call(entry: str, args: list, compute: Callable[[], Any]) -> Any:
    """Runs a platform function: record, error output, replaced output (the caller prints the result
    after it), the ending controls, then the result or its replacement."""
    record(entry, args=args)
    if not active(entry):
        return compute()
    _write_stderr()
    replacement = _replacement()
    if replacement is not None:
        write_chunks(replacement)
    _end()
    result = _json("RESULT")
    return compute() if result is _UNSET else result
