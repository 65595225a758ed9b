"""Where the stand-in keeps its per-user JSON files, and the clock it stamps records with."""

import json
import os
from datetime import datetime, timezone
from pathlib import Path
from typing import Any


def data_dir() -> Path:
    """ULVO_STANDIN_DATA_DIR, else $HOME/.ulvo/ecosystem, the directory the desktop app reads."""
    override = os.environ.get("ULVO_STANDIN_DATA_DIR")
    if override:
        return Path(override)
    return Path(os.environ.get("HOME") or os.getcwd()) / ".ulvo" / "ecosystem"


def read(name: str, default: Any) -> Any:
    path = data_dir() / name
    if not path.exists():
        return default
    return json.loads(path.read_text(encoding="utf-8"))


def write(name: str, value: Any) -> None:
    # Same layout as the desktop app's own stores: whole file, two-space indent, no final line feed.
    directory = data_dir()
    directory.mkdir(parents=True, exist_ok=True)
    (directory / name).write_text(json.dumps(value, indent=2, ensure_ascii=False), encoding="utf-8")


def now() -> str:
    """ULVO_STANDIN_NOW when set (fixed time for tests), else the current UTC time in ISO 8601."""
    fixed = os.environ.get("ULVO_STANDIN_NOW")
    if fixed:
        return fixed
    return datetime.now(timezone.utc).isoformat(timespec="seconds").replace("+00:00", "Z")
